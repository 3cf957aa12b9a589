#include "plaininserts.h"

#include "benchfirmware.h"

namespace qelbench {

namespace {

// The tables that a module pass fills.
const char *const kTables[] = {"Symbols", "Types", "SourceLines"};

struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

struct Prepared {
    sqlite3_stmt *statement = nullptr;
    ~Prepared() { sqlite3_finalize(statement); }
};

bool Fail(sqlite3 *db, const std::string &what, std::string &failure)
{
    failure = what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    return false;
}

bool OpenFile(const std::string &path, int flags, Connection &connection, std::string &failure)
{
    if (sqlite3_open_v2(path.c_str(), &connection.db, flags, nullptr) != SQLITE_OK)
        return Fail(connection.db, path + " cannot be opened", failure);
    return true;
}

// The last row id of `table`, 0 when it has none.
bool LastRowId(sqlite3 *db, const std::string &table, sqlite3_int64 *last, std::string &failure)
{
    Prepared query;
    const std::string sql = "SELECT COALESCE(MAX(rowid), 0) FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(query.statement) != SQLITE_ROW)
        return Fail(db, sql, failure);
    *last = sqlite3_column_int64(query.statement, 0);
    return true;
}

} // namespace

PlainInserts::~PlainInserts()
{
    for (Table &table : m_tables)
        for (sqlite3_value *value : table.values)
            sqlite3_value_free(value);
}

bool PlainInserts::Read(const std::string &before, const std::string &after, std::string &failure)
{
    Connection first, last;
    if (!OpenFile(before, SQLITE_OPEN_READONLY, first, failure) || !OpenFile(after, SQLITE_OPEN_READONLY, last, failure))
        return false;
    for (const char *name : kTables) {
        sqlite3_int64 from = 0;
        if (!LastRowId(first.db, name, &from, failure))
            return false;
        Prepared rows;
        const std::string sql = "SELECT * FROM \"" + std::string(name) + "\" WHERE rowid > ?1 ORDER BY rowid";
        if (sqlite3_prepare_v2(last.db, sql.c_str(), -1, &rows.statement, nullptr) != SQLITE_OK)
            return Fail(last.db, sql, failure);
        sqlite3_bind_int64(rows.statement, 1, from);
        Table table;
        table.name = name;
        table.columns = sqlite3_column_count(rows.statement);
        int rc;
        while ((rc = sqlite3_step(rows.statement)) == SQLITE_ROW)
            for (int c = 0; c < table.columns; ++c)
                table.values.push_back(sqlite3_value_dup(sqlite3_column_value(rows.statement, c)));
        if (rc != SQLITE_DONE)
            return Fail(last.db, sql, failure);
        m_tables.push_back(std::move(table));
    }
    return true;
}

size_t PlainInserts::RowCount() const
{
    size_t rows = 0;
    for (const Table &table : m_tables)
        rows += table.values.size() / table.columns;
    return rows;
}

double PlainInserts::Write(const std::string &database, std::string &failure) const
{
    Connection connection;
    if (!OpenFile(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, connection, failure))
        return -1;
    sqlite3 *db = connection.db;
    // As the engine's connection is: no sync, a rollback journal, the file held alone.
    if (sqlite3_exec(db,
                     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF; PRAGMA secure_delete=OFF;"
                     " PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=268435456",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db, "the connection cannot be tuned", failure);
        return -1;
    }
    std::vector<Prepared> inserts(m_tables.size());
    for (size_t t = 0; t < m_tables.size(); ++t) {
        std::string sql = "INSERT INTO \"" + m_tables[t].name + "\" VALUES(";
        for (int c = 0; c < m_tables[t].columns; ++c)
            sql += c ? ", ?" : "?";
        if (sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &inserts[t].statement, nullptr) != SQLITE_OK) {
            Fail(db, sql, failure);
            return -1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db, "BEGIN", failure);
        return -1;
    }
    for (size_t t = 0; t < m_tables.size(); ++t) {
        const Table &table = m_tables[t];
        sqlite3_stmt *insert = inserts[t].statement;
        for (size_t at = 0; at < table.values.size(); at += table.columns) {
            for (int c = 0; c < table.columns; ++c)
                sqlite3_bind_value(insert, c + 1, table.values[at + c]);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                Fail(db, "a row of " + table.name + " cannot be written", failure);
                return -1;
            }
            sqlite3_reset(insert);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db, "COMMIT", failure);
        return -1;
    }
    return SecondsSince(start);
}

} // namespace qelbench
