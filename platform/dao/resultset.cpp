#include "resultset.h"

#include "daoconst.h"
#include "jeterror.h"
#include "jetnames.h"

#include <cstring>

namespace qeldao {

namespace {

struct ResetOnExit {
    sqlite3_stmt *statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

// A snapshot that cannot read a row again by its id keeps this many rows as it reads
// them: a walk over a short result that starts over from the first (as the analysis of
// source files does) finds them kept. Past them it keeps no more.
const size_t kRowsKeptAtFirst = 256;

} // namespace

ResultSet::ResultSet(std::shared_ptr<QueryDefImpl> query, bool dynaset, bool readOnly)
    : RecordsetImpl(query->Database(), readOnly || !dynaset), m_query(std::move(query)), m_dynaset(dynaset)
{
    m_base = m_query->BaseTable(SRC_RECORDSET);
    m_keyed = m_base != nullptr;
    if (!m_keyed)
        m_readOnly = true;
    TakeStatement(m_query->StatementKind(m_keyed, SRC_RECORDSET));
    Load();
}

ResultSet::~ResultSet()
{
    m_db->Unwatch(this);
    m_query->GiveBack(m_kind, std::move(m_statement));
}

void ResultSet::TakeStatement(int kind)
{
    m_kind = kind;
    m_statement = m_query->Take(kind, SRC_RECORDSET);
    if (!sqlite3_stmt_readonly(m_statement.get()))
        ThrowJet(SRC_RECORDSET, JET_INVALID_OPERATION);
    m_shape = m_query->Shape(kind, m_statement.get());
    m_columns = m_shape->columns;
    m_rereadable = m_keyed && !m_shape->rowsNeeded;
}

void ResultSet::Load()
{
    m_mode = NoEdit;
    m_db->Unwatch(this);
    // The parameters as they stand now may ask for the other form of the query.
    const int kind = m_query->StatementKind(m_keyed, SRC_RECORDSET);
    if (kind != m_kind) {
        m_query->GiveBack(m_kind, std::move(m_statement));
        TakeStatement(kind);
    }
    m_rows.clear();
    m_rowEpochs.clear();
    m_rowIds.clear();
    m_readCount = 0;
    // A dynaset that reads its rows again by id keeps its first ones too, so that a walk
    // back over them (as the analysis of a source file writes its lengths) need not read
    // again rows that have not changed.
    m_keepRows = !m_rereadable || m_dynaset;
    m_mayStopKeeping = m_dynaset ? m_rereadable : !m_rereadable;
    m_steppedAt = SIZE_MAX;
    m_currentAt = SIZE_MAX;
    m_currentDeleted = false;
    m_position = 0;
    m_eof = m_bof = true;
    m_query->Bind(m_statement.get(), SRC_RECORDSET);
    m_stepping = true;
    Watch();
    try {
        if (Reach(0))
            MoveTo(0);
    } catch (...) {
        m_stepping = false;
        m_db->Unwatch(this);
        throw;
    }
}

void ResultSet::Watch()
{
    // A snapshot that keeps row ids only reads its rows from the table as they stand: it
    // has to keep them before the table changes, even when its query has ended.
    if (m_stepping || (!m_dynaset && !m_keepRows))
        m_db->Watch(this);
}

bool ResultSet::Reach(size_t position)
{
    sqlite3_stmt *statement = m_statement.get();
    const int first = m_keyed ? 1 : 0;
    while (ReadCount() <= position) {
        if (!m_stepping)
            return false;
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW) {
            m_stepping = false;
            if (m_dynaset || m_keepRows)
                m_db->Unwatch(this);
            ResetOnExit reset{statement};
            if (rc != SQLITE_DONE)
                m_db->Fail(rc, SRC_RECORDSET);
            return false;
        }
        if (m_keepRows && m_mayStopKeeping && m_rows.size() == kRowsKeptAtFirst)
            StopKeeping();
        // A row that is not kept is read into the buffers of the one read before it.
        JetRow &row = m_keepRows ? m_rows.emplace_back(m_columns.size()) : m_stepped;
        if (m_keepRows)
            m_rowEpochs.push_back(Epoch());
        row.resize(m_columns.size());
        for (size_t c = 0; c < row.size(); ++c)
            ReadColumnInto(statement, static_cast<int>(first + c), &row[c]);
        if (m_keyed)
            m_rowIds.push_back(sqlite3_column_int64(statement, 0));
        m_steppedAt = m_readCount++;
    }
    return true;
}

void ResultSet::ReadRest()
{
    while (Reach(ReadCount())) {
    }
}

bool ResultSet::ReadById(int64_t rowId, JetRow &row)
{
    if (!m_refresh)
        m_refresh = m_db->Prepare("SELECT " + m_base->ColumnList() + " FROM " + QuoteName(m_base->name) +
                                      " WHERE rowid = ?1",
                                  SRC_RECORDSET);
    sqlite3_stmt *statement = m_refresh.get();
    sqlite3_bind_int64(statement, 1, rowId);
    ResetOnExit reset{statement};
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        m_db->Fail(rc, SRC_RECORDSET);
    row.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_shape->baseField[c] >= 0)
            ReadColumnInto(statement, m_shape->baseField[c], &row[c]);
    return true;
}

void ResultSet::MoveTo(size_t position)
{
    // The row read last is as it stands now: nothing has changed since it was read.
    const bool fresh = position == m_steppedAt;
    m_position = position;
    m_eof = m_bof = false;
    m_currentDeleted = false;
    if (m_keepRows) {
        // Once moved to, a kept row is no longer the one stepped last.
        m_steppedAt = SIZE_MAX;
        if (m_dynaset && m_keyed && !fresh && !Stands(position)) {
            m_currentDeleted = !ReadById(m_rowIds[position], m_rows[position]);
            m_rowEpochs[position] = m_currentDeleted ? 0 : Epoch();
        }
        return;
    }
    if (fresh) {
        std::swap(m_current, m_stepped);
        m_steppedAt = SIZE_MAX;
        m_currentAt = position;
        return;
    }
    // A snapshot's row is as it was read: the file has not changed while it keeps no
    // rows (BeforeChange).
    if (!m_dynaset && position == m_currentAt)
        return;
    if (m_rereadable) {
        m_currentDeleted = !ReadById(m_rowIds[position], m_current);
        m_currentAt = m_currentDeleted ? SIZE_MAX : position;
        return;
    }
    KeepRows();
}

uint64_t ResultSet::Epoch()
{
    const uint64_t generation = m_db->ChangeGeneration();
    if (generation != m_epochGeneration) {
        ++m_epoch;
        m_epochGeneration = generation;
    }
    return m_epoch;
}

bool ResultSet::Stands(size_t position)
{
    return m_db->HoldsFileAlone() && position < m_rowEpochs.size() && m_rowEpochs[position] == Epoch();
}

void ResultSet::StopKeeping()
{
    // The current row stays current; any other earlier one is read again if asked for.
    if (HasCurrent() && m_position < m_rows.size()) {
        m_current = std::move(m_rows[m_position]);
        m_currentAt = m_position;
    }
    m_rows.clear();
    m_rowEpochs.clear();
    m_steppedAt = SIZE_MAX;
    m_keepRows = false;
}

void ResultSet::KeepRows()
{
    // The query runs again with the parameters that its statement still holds, on the
    // file as it was, so it gives the same rows in the same order.
    const size_t read = m_readCount;
    const bool ended = !m_stepping;
    sqlite3_reset(m_statement.get());
    m_rows.clear();
    m_rowEpochs.clear();
    m_rowIds.clear();
    m_readCount = 0;
    m_keepRows = true;
    m_mayStopKeeping = false;
    m_stepping = true;
    m_steppedAt = SIZE_MAX;
    m_currentAt = SIZE_MAX;
    if (read > 0 && !Reach(read - 1))
        ThrowJet(SRC_RECORDSET, JET_RECORD_DELETED);
    if (ended)
        ReadRest();
}

void ResultSet::BeforeChange()
{
    try {
        ReadRest();
        m_steppedAt = SIZE_MAX; // its values may change now
        m_currentAt = SIZE_MAX;
        if (!m_dynaset && !m_keepRows && m_rereadable) {
            std::vector<JetRow> rows(m_rowIds.size());
            for (size_t k = 0; k < rows.size(); ++k)
                if (!ReadById(m_rowIds[k], rows[k]))
                    ThrowJet(SRC_RECORDSET, JET_RECORD_DELETED);
            m_rows = std::move(rows);
            m_rowEpochs.assign(m_rows.size(), 0);
            m_keepRows = true;
        } else if (!m_dynaset && !m_keepRows) {
            KeepRows();
        }
    } catch (...) {
        // Its rows could not be kept as they stand: it shows none rather than others.
        Close();
        throw;
    }
}

void ResultSet::MoveFirst()
{
    CheckOpen();
    m_mode = NoEdit;
    if (!Reach(0))
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    MoveTo(0);
}

void ResultSet::MoveLast()
{
    CheckOpen();
    m_mode = NoEdit;
    ReadRest();
    if (ReadCount() == 0)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    MoveTo(ReadCount() - 1);
}

void ResultSet::MoveNext()
{
    CheckOpen();
    m_mode = NoEdit;
    if (m_eof)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    size_t next = m_bof ? 0 : m_position + 1;
    if (!Reach(next)) {
        m_eof = true;
        m_bof = false;
        m_position = ReadCount();
        return;
    }
    MoveTo(next);
}

void ResultSet::MovePrevious()
{
    CheckOpen();
    m_mode = NoEdit;
    if (m_bof)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    if (m_eof ? ReadCount() == 0 : m_position == 0) {
        m_bof = true;
        m_eof = false;
        return;
    }
    MoveTo(m_eof ? ReadCount() - 1 : m_position - 1);
}

LONG ResultSet::RecordCount()
{
    CheckOpen();
    ReadRest();
    return static_cast<LONG>(ReadCount() > 0x7FFFFFFF ? 0x7FFFFFFF : ReadCount());
}

const JetRow &ResultSet::CurrentRow()
{
    if (!HasCurrent())
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    if (m_currentDeleted)
        ThrowJet(SRC_RECORDSET, JET_RECORD_DELETED);
    return m_keepRows ? m_rows[m_position] : m_current;
}

bool ResultSet::IsUpdatable(int column) const
{
    return m_shape->baseField[column] >= 0;
}

void ResultSet::AddNew()
{
    CheckWritable();
    // The system adds records through table-type recordsets only.
    ThrowJet(SRC_RECORDSET, JET_NOT_SUPPORTED);
}

void ResultSet::Edit()
{
    CheckWritable();
    m_mode = NoEdit;
    m_buffer = CurrentRow();
    m_mode = Editing;
}

void ResultSet::Update()
{
    CheckOpen();
    if (m_mode == NoEdit)
        ThrowJet(SRC_RECORDSET, JET_UPDATE_WITHOUT_EDIT);
    if (!m_updatesKnown) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            int field = m_shape->baseField[c];
            if (field < 0 || m_base->fields[field].IsAuto())
                continue;
            bool seen = false;
            for (const auto &[column, baseField] : m_updatable)
                seen = seen || baseField == field;
            if (!seen)
                m_updatable.emplace_back(static_cast<int>(c), field);
        }
        m_updatesKnown = true;
    }
    if (m_updatable.empty()) {
        m_mode = NoEdit;
        return;
    }
    // Only the fields that the edit changed are written, so that the table's keys on
    // the others are left as they are; with none changed the first is written as it
    // stands, so that a record deleted meanwhile still fails.
    const JetRow &before = CurrentRow();
    std::vector<int> columns, fields;
    for (const auto &[column, field] : m_updatable) {
        if (!SameValue(m_buffer[column], before[column])) {
            columns.push_back(column);
            fields.push_back(field);
        }
    }
    if (columns.empty()) {
        columns.push_back(m_updatable.front().first);
        fields.push_back(m_updatable.front().second);
    }
    Statement statement = m_db->Prepare(m_base->UpdateSql(fields), SRC_RECORDSET);
    sqlite3_stmt *update = statement.get();
    for (size_t k = 0; k < columns.size(); ++k)
        BindValue(update, static_cast<int>(k + 1), m_buffer[columns[k]]);
    sqlite3_bind_int64(update, static_cast<int>(columns.size() + 1), m_rowIds[m_position]);
    const uint64_t epoch = Epoch();
    m_db->BeforeChange();
    {
        ResetOnExit reset{update};
        int rc = sqlite3_step(update);
        if (rc != SQLITE_DONE)
            m_db->Fail(rc, SRC_RECORDSET);
        if (sqlite3_changes(m_db->Handle(SRC_RECORDSET)) == 0)
            ThrowJet(SRC_RECORDSET, JET_RECORD_DELETED);
    }
    // This change is the file's only one since the epoch and touched the current row
    // alone: the other rows read in the epoch stand. The current row is read again, as
    // the table holds what was written.
    if (m_epoch == epoch && m_epochGeneration + 1 == m_db->ChangeGeneration())
        m_epochGeneration = m_db->ChangeGeneration();
    if (m_position < m_rowEpochs.size())
        m_rowEpochs[m_position] = 0;
    m_steppedAt = SIZE_MAX;
    m_mode = NoEdit;
    m_lastModified = m_position;
    m_hasLastModified = true;
    MoveTo(m_position);
}

void ResultSet::GetBookmark(VARIANT *out)
{
    CheckOpen();
    if (!HasCurrent())
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    MakeBookmark(static_cast<int64_t>(m_position) + 1, out);
}

void ResultSet::SetBookmark(const VARIANT &bookmark)
{
    CheckOpen();
    m_mode = NoEdit;
    int64_t id = ReadBookmark(bookmark, SRC_RECORDSET);
    if (id < 1 || !Reach(static_cast<size_t>(id - 1)))
        ThrowJet(SRC_RECORDSET, JET_BAD_BOOKMARK);
    MoveTo(static_cast<size_t>(id - 1));
}

void ResultSet::GetLastModified(VARIANT *out)
{
    CheckOpen();
    if (!m_hasLastModified)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    MakeBookmark(static_cast<int64_t>(m_lastModified) + 1, out);
}

void ResultSet::Requery()
{
    CheckOpen();
    m_hasLastModified = false;
    Load();
}

void ResultSet::DropStatements()
{
    m_db->Unwatch(this);
    m_stepping = false;
    m_refresh = Statement();
    m_updatable.clear();
    m_updatesKnown = false;
    m_query->GiveBack(m_kind, std::move(m_statement));
}

} // namespace qeldao
