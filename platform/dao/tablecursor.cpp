/*
 * Implements a table-type recordset over SQLite that keeps only the current record: its row id,
 * its values for the current index's keys and its columns. Each move runs a one-row query. First
 * and last order by the index keys and then the row id. Next and previous compare the row value
 * (keys..., rowid) with the current record's, so each step continues from that record rather than
 * from an offset. Statements are prepared at first use into an Order kept per index number (-1 for
 * row order) and are reset after every step; DropStatements discards them all. AddNew and Edit
 * fill m_buffer and set m_mode, and Update writes the buffer back with an INSERT or an UPDATE of
 * the changed fields.
 */
#include "tablecursor.h"

#include "daoconst.h"
#include "jeterror.h"
#include "jetnames.h"

#include <cstring>

namespace qeldao {

namespace {

// Resets a statement when it goes out of scope, also after an error was raised from it.
struct ResetOnExit {
    // The statement to reset. Resetting in the destructor also runs when Fail or ThrowJet leaves
    // the scope, so the cached statement can be bound and stepped again on the next call.
    sqlite3_stmt *statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

// Builds numbered placeholders: count 3 gives "?1, ?2, ?3" (i=1 adds "?1", each later i adds ",
// ?i"), and count 0 gives an empty string.
std::string Placeholders(size_t count)
{
    std::string text;
    for (size_t i = 1; i <= count; ++i)
        text += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return text;
}

} // namespace

// Copies the schema's fields into m_columns, takes the table's shared counters, and positions on
// the first row in row order (m_index is still -1), so an empty table starts with both EOF and BOF
// set.
TableCursor::TableCursor(std::shared_ptr<DatabaseImpl> db, std::shared_ptr<const TableSchema> table, bool readOnly)
    : RecordsetImpl(std::move(db), readOnly), m_table(std::move(table))
{
    for (const FieldSchema &field : m_table->fields)
        m_columns.push_back(ColumnInfo{field.name, field.type, field.size, field.attributes});
    m_counters = m_db->Counters(*m_table);
    bool found = FetchFirst(false);
    m_eof = m_bof = !found;
}

const IndexSchema *TableCursor::CurrentIndex() const
{
    // An m_index of -1 stands for the table's row order, which has no index.
    return m_index < 0 ? nullptr : &m_table->indexes[m_index];
}

// The column layout that Fetch reads: column 0 is the row id, then one column per index key, then
// the table's columns. With keys a and b this gives "SELECT rowid, a, b, " followed by the column
// list and the FROM clause.
std::string TableCursor::Select() const
{
    std::string sql = "SELECT rowid";
    if (const IndexSchema *index = CurrentIndex())
        for (const std::string &key : index->keys)
            sql += ", " + key;
    return sql + ", " + m_table->ColumnList() + " FROM " + QuoteName(m_table->name);
}

// The row id always closes the ordering so that records with equal keys still have a fixed order.
// LIMIT 1 is used because each query yields one record. Descending with one key a gives " ORDER BY
// a DESC, rowid DESC LIMIT 1".
std::string TableCursor::OrderBy(bool descending) const
{
    const char *direction = descending ? " DESC" : "";
    std::string sql = " ORDER BY ";
    if (const IndexSchema *index = CurrentIndex())
        for (const std::string &key : index->keys)
            sql += key + direction + ", ";
    return sql + "rowid" + direction + " LIMIT 1";
}

// Builds an SQLite row value from the first keyCount index keys: 2 keys with the row id give "(k1,
// k2, rowid)", and 0 keys with the row id give "(rowid)". A keyCount above 0 needs a current
// index.
std::string TableCursor::RowValue(size_t keyCount, bool withRowId) const
{
    std::string sql = "(";
    const IndexSchema *index = CurrentIndex();
    for (size_t k = 0; k < keyCount; ++k)
        sql += (k ? ", " : "") + index->keys[k];
    if (withRowId)
        sql += keyCount ? ", rowid" : "rowid";
    return sql + ")";
}

// makeSql runs only while the slot is empty, so the SQL is built from the index state at the first
// use of that slot. Later calls return the cached statement.
template <class MakeSql>
sqlite3_stmt *TableCursor::Prepared(Statement &statement, MakeSql makeSql)
{
    if (!statement)
        statement = m_db->Prepare(makeSql(), SRC_RECORDSET);
    return statement.get();
}

TableCursor::Order &TableCursor::CurrentOrder()
{
    // std::map's operator[] creates an empty Order the first time an index, or row order (-1), is
    // used.
    return m_orders[m_index];
}

// On SQLITE_DONE it returns false and leaves m_rowId, m_keys and m_row as they were. Any other
// code but a row goes to Fail.
bool TableCursor::Fetch(sqlite3_stmt *statement)
{
    ResetOnExit reset{statement};
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        m_db->Fail(rc, SRC_RECORDSET);
    const IndexSchema *index = CurrentIndex();
    size_t keyCount = index ? index->keys.size() : 0;
    m_rowId = sqlite3_column_int64(statement, 0);
    // Sized to the current index's key count, which is 0 in row order. MoveNext and MovePrevious
    // take their key count from this.
    m_keys.resize(keyCount);
    for (size_t k = 0; k < keyCount; ++k)
        ReadColumnInto(statement, static_cast<int>(1 + k), &m_keys[k]);
    m_row.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        ReadColumnInto(statement, static_cast<int>(1 + keyCount + c), &m_row[c]);
    return true;
}

bool TableCursor::FetchFirst(bool last)
{
    const IndexSchema *index = CurrentIndex();
    Order &order = CurrentOrder();
    // First and last use separate cached statements, since their ORDER BY directions differ. An
    // index filter, if present, limits the query to that index's records.
    return Fetch(Prepared(last ? order.last : order.first, [&] {
        std::string where = index && !index->filter.empty() ? " WHERE " + index->filter : std::string();
        return Select() + where + OrderBy(last);
    }));
}

bool TableCursor::FetchByRowId(int64_t rowId)
{
    // No ORDER BY is needed for a row id lookup, but Select still reads the current index's keys,
    // so m_keys stays right for the next move.
    sqlite3_stmt *statement = Prepared(CurrentOrder().byRowId, [&] { return Select() + " WHERE rowid = ?1"; });
    sqlite3_bind_int64(statement, 1, rowId);
    return Fetch(statement);
}

void TableCursor::MoveFirst()
{
    CheckOpen();
    // Any pending AddNew or Edit is dropped by a move.
    m_mode = NoEdit;
    bool found = FetchFirst(false);
    // On an empty result both flags are set before the throw, so the recordset reads as empty
    // afterwards.
    m_eof = m_bof = !found;
    if (!found)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
}

void TableCursor::MoveLast()
{
    CheckOpen();
    m_mode = NoEdit;
    bool found = FetchFirst(true);
    m_eof = m_bof = !found;
    if (!found)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
}

void TableCursor::MoveNext()
{
    CheckOpen();
    m_mode = NoEdit;
    if (m_eof)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    bool found;
    // From BOF the next record is the first one, not one after a current record.
    if (m_bof) {
        found = FetchFirst(false);
        m_bof = false;
    } else {
        const IndexSchema *index = CurrentIndex();
        size_t keyCount = m_keys.size();
        sqlite3_stmt *next = Prepared(CurrentOrder().next, [&] {
            std::string where = " WHERE ";
            if (index && !index->filter.empty())
                where += index->filter + " AND ";
            where += RowValue(keyCount, true) + " > (" + Placeholders(keyCount + 1) + ")";
            return Select() + where + OrderBy(false);
        });
        for (size_t k = 0; k < keyCount; ++k)
            BindValue(next, static_cast<int>(k + 1), m_keys[k]);
        sqlite3_bind_int64(next, static_cast<int>(keyCount + 1), m_rowId);
        found = Fetch(next);
    }
    // When nothing follows, only EOF is set. The old values stay in m_row, and MovePrevious from
    // EOF fetches the last record again.
    m_eof = !found;
}

void TableCursor::MovePrevious()
{
    CheckOpen();
    m_mode = NoEdit;
    if (m_bof)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    bool found;
    // From EOF the previous record is the last one, found with the descending query.
    if (m_eof) {
        found = FetchFirst(true);
        m_eof = false;
    } else {
        const IndexSchema *index = CurrentIndex();
        size_t keyCount = m_keys.size();
        sqlite3_stmt *previous = Prepared(CurrentOrder().previous, [&] {
            std::string where = " WHERE ";
            if (index && !index->filter.empty())
                where += index->filter + " AND ";
            where += RowValue(keyCount, true) + " < (" + Placeholders(keyCount + 1) + ")";
            return Select() + where + OrderBy(true);
        });
        for (size_t k = 0; k < keyCount; ++k)
            BindValue(previous, static_cast<int>(k + 1), m_keys[k]);
        sqlite3_bind_int64(previous, static_cast<int>(keyCount + 1), m_rowId);
        found = Fetch(previous);
    }
    m_bof = !found;
}

LONG TableCursor::RecordCount()
{
    CheckOpen();
    int64_t count = m_db->RowCount(*m_table, SRC_RECORDSET);
    // Clamps to the largest 32-bit LONG, so 3,000,000,000 rows report 2147483647.
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(count);
}

void TableCursor::SetIndex(std::string_view name)
{
    CheckOpen();
    m_mode = NoEdit;
    int index = -1;
    // A name that is empty once its brackets are stripped returns the cursor to row order.
    if (!StripBrackets(name).empty()) {
        index = m_table->FindIndex(StripBrackets(name));
        // An unknown name throws before m_index changes, so the cursor keeps its old order.
        if (index < 0)
            ThrowJet(SRC_RECORDSET, JET_NOT_AN_INDEX, std::string(name));
        // Only a writable database has the index order made; a read-only one walks the same order
        // without it.
        if (!m_readOnly)
            m_db->MakeIndexOrder(*m_table, static_cast<size_t>(index));
    }
    m_index = index;
    // Changing the order always repositions on the first record.
    bool found = FetchFirst(false);
    m_eof = m_bof = !found;
}

void TableCursor::Seek(const char *comparison, int keyCount, const VARIANT *const *keys)
{
    CheckOpen();
    m_mode = NoEdit;
    const IndexSchema *index = CurrentIndex();
    if (!index)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_INDEX);
    // The order of these strings matches the kSeek enum, so the loop's k is the seek kind.
    static const char *const kComparisons[kSeekKinds] = {"=", ">=", ">", "<=", "<"};
    int kind = -1;
    for (int k = 0; k < kSeekKinds; ++k)
        if (comparison && std::strcmp(comparison, kComparisons[k]) == 0)
            kind = k;
    // One to three keys, and no more than the index has fields. An unknown or null comparison
    // leaves kind at -1.
    if (kind < 0 || keyCount < 1 || keyCount > 3 || static_cast<size_t>(keyCount) > index->fields.size())
        ThrowJet(SRC_RECORDSET, JET_INVALID_ARGUMENT);
    for (int k = 0; k < keyCount; ++k)
        if (!keys[k])
            ThrowJet(SRC_RECORDSET, JET_INVALID_ARGUMENT);

    // A partial key compares the leading fields of the index; "<" and "<=" find the
    // last record that holds, the others the first.
    bool backwards = kind == kSeekAtMost || kind == kSeekBelow;
    // firstKey[n] counts the key components used by the first n fields. A field with two
    // components adds a Null flag before its value.
    size_t components = index->firstKey[keyCount];
    // One statement is cached for each comparison kind and key count, because the number of
    // components changes the SQL.
    sqlite3_stmt *seek = Prepared(CurrentOrder().seek[kind][keyCount - 1], [&] {
        std::string where = " WHERE ";
        if (!index->filter.empty())
            where += index->filter + " AND ";
        where += RowValue(components, false) + " " + kComparisons[kind] + " (" + Placeholders(components) + ")";
        return Select() + where + OrderBy(backwards);
    });
    int parameter = 1;
    for (int k = 0; k < keyCount; ++k) {
        const FieldSchema &field = m_table->fields[index->fields[k]];
        JetValue key = ValueFromVariant(*keys[k], field.type, SRC_RECORDSET);
        // For a two-component field, a Null key binds flag 0 and then 0, or '' for text. Any other
        // key binds flag 1 and then its value, so Null and 0 stay apart.
        if (index->firstKey[k + 1] - index->firstKey[k] == 2) {
            // The Null flag and the key with Null as 0 or '', as the index orders them.
            bool isNull = key.kind == JetValue::Null;
            BindValue(seek, parameter++, JetValue::OfInteger(isNull ? 0 : 1));
            if (isNull)
                key = field.type == dbText ? JetValue::OfText(std::string()) : JetValue::OfInteger(0);
        }
        BindValue(seek, parameter++, key);
    }
    bool found = Fetch(seek);
    // m_noMatch reflects only the last Seek; moves do not change it.
    m_noMatch = !found;
    // After a failed Seek there is no current record.
    m_eof = !found;
    m_bof = false;
}

bool TableCursor::NoMatch() const
{
    CheckOpen();
    return m_noMatch;
}

void TableCursor::AddNew()
{
    CheckWritable();
    // The edit mode is cleared first, so if TakeAutoNumber throws no half-built add is left
    // pending.
    m_mode = NoEdit;
    // Each field starts from its schema's newValue.
    m_buffer.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_buffer[c] = m_table->fields[c].newValue;
    // Jet gives the auto number at AddNew, so that the new record shows it at once.
    if (m_table->autoField >= 0)
        m_buffer[m_table->autoField] =
            JetValue::OfInteger(m_db->TakeAutoNumber(*m_table, *m_counters, SRC_RECORDSET));
    m_mode = Adding;
}

void TableCursor::Edit()
{
    CheckWritable();
    // Cleared before the check, so an Edit with no current record also cancels a pending edit.
    m_mode = NoEdit;
    if (!HasCurrent())
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    m_buffer = m_row;
    m_mode = Editing;
}

void TableCursor::Update()
{
    CheckOpen();
    if (m_mode == NoEdit)
        ThrowJet(SRC_RECORDSET, JET_UPDATE_WITHOUT_EDIT);
    const size_t count = m_columns.size();
    if (m_mode == Adding) {
        // The INSERT is cached per recordset; it lists every column in schema order, matching
        // m_buffer.
        sqlite3_stmt *insert = Prepared(m_insert, [&] {
            return "INSERT INTO " + QuoteName(m_table->name) + "(" + m_table->ColumnList() + ") VALUES(" +
                   Placeholders(count) + ")";
        });
        m_db->BeforeChange();
        // The buffer stays untouched until the insert has been reset.
        ResetOnExit reset{insert};
        for (size_t c = 0; c < count; ++c)
            BindHeldValue(insert, static_cast<int>(c + 1), m_buffer[c]);
        int rc = sqlite3_step(insert);
        if (rc != SQLITE_DONE)
            m_db->Fail(rc, SRC_RECORDSET);
        // The last-modified bookmark is the auto number when the table has one, otherwise the row
        // id SQLite just gave.
        m_lastModified = m_table->autoField >= 0 ? m_buffer[m_table->autoField].integer
                                                 : sqlite3_last_insert_rowid(m_db->Handle(SRC_RECORDSET));
        m_hasLastModified = true;
        // A negative rowCount is left alone; only a nonnegative count is advanced.
        if (m_counters->rowCount >= 0)
            ++m_counters->rowCount;
        m_mode = NoEdit;
        return;
    }
    // Only the fields that the edit changed are written, so that the table's keys on
    // the others are left as they are; with none changed the first is written as it
    // stands, so that a record deleted meanwhile still fails.
    std::vector<int> fields;
    int first = -1;
    // Auto fields are never written. first remembers the first writable field as a fallback.
    for (size_t c = 0; c < count; ++c) {
        if (m_table->fields[c].IsAuto())
            continue;
        if (first < 0)
            first = static_cast<int>(c);
        if (!SameValue(m_buffer[c], m_row[c]))
            fields.push_back(static_cast<int>(c));
    }
    if (first < 0) { // nothing but the auto number: nothing to write
        m_mode = NoEdit;
        return;
    }
    if (fields.empty())
        fields.push_back(first);
    // Prepared on each Update rather than cached, because the set of changed fields differs from
    // one update to the next. Its parameters are the fields in order, then the row id.
    Statement statement = m_db->Prepare(m_table->UpdateSql(fields), SRC_RECORDSET);
    sqlite3_stmt *update = statement.get();
    m_db->BeforeChange();
    {
        ResetOnExit reset{update};
        for (size_t k = 0; k < fields.size(); ++k)
            BindHeldValue(update, static_cast<int>(k + 1), m_buffer[fields[k]]);
        sqlite3_bind_int64(update, static_cast<int>(fields.size() + 1), m_rowId);
        int rc = sqlite3_step(update);
        if (rc != SQLITE_DONE)
            m_db->Fail(rc, SRC_RECORDSET);
        // No changed row means the record is gone, for example because another recordset deleted
        // it.
        if (sqlite3_changes(m_db->Handle(SRC_RECORDSET)) == 0)
            ThrowJet(SRC_RECORDSET, JET_RECORD_DELETED);
    }
    m_lastModified = m_rowId;
    m_hasLastModified = true;
    m_mode = NoEdit;
    // The keys of the index order may have changed with the record.
    if (!FetchByRowId(m_rowId))
        m_eof = true;
}

const JetRow &TableCursor::CurrentRow()
{
    if (!HasCurrent())
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    // Returns the stored row, not the edit buffer.
    return m_row;
}

void TableCursor::GetBookmark(VARIANT *out)
{
    CheckOpen();
    if (!HasCurrent())
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    // A bookmark carries the row id of the current record.
    MakeBookmark(m_rowId, out);
}

void TableCursor::SetBookmark(const VARIANT &bookmark)
{
    CheckOpen();
    m_mode = NoEdit;
    int64_t rowId = ReadBookmark(bookmark, SRC_RECORDSET);
    // A row id with no record gives a bad-bookmark error and leaves the current record as it was.
    if (!FetchByRowId(rowId))
        ThrowJet(SRC_RECORDSET, JET_BAD_BOOKMARK);
    m_eof = m_bof = false;
}

void TableCursor::GetLastModified(VARIANT *out)
{
    CheckOpen();
    // Set only by an Update in this recordset.
    if (!m_hasLastModified)
        ThrowJet(SRC_RECORDSET, JET_NO_CURRENT_RECORD);
    MakeBookmark(m_lastModified, out);
}

void TableCursor::DropStatements()
{
    // Clearing m_orders drops the cached statements of every order; each is prepared again at its
    // next use.
    m_orders.clear();
    m_insert = Statement();
}

} // namespace qeldao
