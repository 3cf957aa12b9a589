// Dynaset and snapshot recordsets: the rows of a query. Internal to the library.
//
// Both step through their query as they are moved, not at open: a query over a large
// table that is read once from the front holds one row at a time. What they keep of
// the rows read so far, to move back, depends on the query:
// - a plain SELECT of one table whose every column is one of the table's keeps the row
//   ids alone, and reads a row again by its id when it becomes current; as a dynaset it
//   keeps its first rows too, and reads one again only when the file may have changed
//   since it was read (by anyone but its own Update, which reads the row it wrote);
// - a snapshot of any other query keeps its first rows only (most are read once from
//   the front, and some give a thousand rows): to show an earlier row that it did not
//   keep it runs its query again from the first and keeps every row from then on;
// - a dynaset of any other query keeps the rows themselves.
// The record count reads to the end (row ids only, for the first kind), so it is exact
// at once, as callers rely on it.
//
// A dynaset of a plain SELECT of one table shows a row as it stands in the table
// whenever it becomes current again, and Edit and Update change the table's row. A
// dynaset of any other query is read-only, as a snapshot. A snapshot shows the rows as
// they stood at open (or at Requery): before anything changes the file, it reads the
// rest of its query and keeps every row, by its id or as it is.
#pragma once

#include "querydefimpl.h"
#include "recordsetimpl.h"

namespace qeldao {

class ResultSet final : public RecordsetImpl, private ChangeWatcher {
public:
    ResultSet(std::shared_ptr<QueryDefImpl> query, bool dynaset, bool readOnly);
    ~ResultSet() override;

    void AddNew() override;
    void Edit() override;
    void Update() override;

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    LONG RecordCount() override;

    void GetBookmark(VARIANT *out) override;
    void SetBookmark(const VARIANT &bookmark) override;
    void GetLastModified(VARIANT *out) override;
    void Requery() override;

private:
    const JetRow &CurrentRow() override;
    bool IsUpdatable(int column) const override;
    void DropStatements() override;
    void BeforeChange() override;

    size_t ReadCount() const { return m_readCount; }
    // Takes the query's statement of that kind (QueryDefImpl::StatementKind) and its shape.
    void TakeStatement(int kind);
    void Load();
    // Steps the query until the row at `position` has been read; false when the query
    // ends before it.
    bool Reach(size_t position);
    void ReadRest();
    // The values of the row of that id as they stand in the table; false when it is gone.
    bool ReadById(int64_t rowId, JetRow &row);
    void MoveTo(size_t position);
    // Reads the rows again from the first and keeps them, for a snapshot that has to
    // show a row it did not keep or is about to see the file change.
    void KeepRows();
    // Lets go of the rows kept so far but the current one.
    void StopKeeping();
    void Watch();
    // The epoch of the rows read now: it moves on when the file changes other than by
    // this recordset's own Update.
    uint64_t Epoch();
    // The kept row at `position` was read in this epoch and nobody else may write the
    // file: it is as the table holds it.
    bool Stands(size_t position);

    std::shared_ptr<QueryDefImpl> m_query;
    bool m_dynaset;
    int m_kind = 0;            // of m_statement
    bool m_keyed = false;      // the row id of each row is read and kept
    bool m_rereadable = false; // keyed, and every column is read again by row id
    bool m_keepRows = true;    // the rows read are kept
    bool m_mayStopKeeping = false; // a snapshot that keeps its first rows only
    std::shared_ptr<const TableSchema> m_base;
    std::shared_ptr<const QueryShape> m_shape;
    Statement m_statement;        // the query's, stepped as the recordset moves
    bool m_stepping = false;      // the statement has rows left to read
    size_t m_readCount = 0;       // rows stepped so far
    std::vector<int64_t> m_rowIds;
    std::vector<JetRow> m_rows;
    std::vector<uint64_t> m_rowEpochs; // of each kept row, 0 where it must be read again
    uint64_t m_epoch = 1;
    uint64_t m_epochGeneration = 0; // the file's ChangeGeneration in m_epoch
    JetRow m_current;                // the current row, when the rows are not kept
    size_t m_currentAt = SIZE_MAX;   // its position, while it holds one
    JetRow m_stepped;                // the row read last, when the rows are not kept
    size_t m_steppedAt = SIZE_MAX;   // its position, while its values are those of now
    bool m_currentDeleted = false;
    size_t m_position = 0;
    Statement m_refresh;
    std::vector<std::pair<int, int>> m_updatable; // (column, base field) that Update may write
    bool m_updatesKnown = false;
    size_t m_lastModified = 0;
    bool m_hasLastModified = false;
};

} // namespace qeldao
