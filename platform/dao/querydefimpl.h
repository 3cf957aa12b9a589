// A query: a stored one taken by name, or a text. Internal to the library.
//
// A query is translated from Jet SQL and prepared when it is opened (taken from
// QueryDefs, or made without a name), not when it is stored, since a schema stores its
// queries before the last of their tables exist. Its statements are prepared once and
// run again with the parameters as they stand at each run.
#pragma once

#include "databaseimpl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qeldao {

// What the recordsets of a query show, worked out from the statement that they step
// through.
struct QueryShape {
    std::vector<ColumnInfo> columns;
    std::vector<int> baseField; // per column: the field of the base table it shows, or -1
    bool rowsNeeded = true;     // some column cannot be read again by row id
};

class QueryDefImpl final : public DatabaseChild {
public:
    QueryDefImpl(std::shared_ptr<DatabaseImpl> db, std::string name, std::string jetSql);
    ~QueryDefImpl() override { m_db->ForgetGoneChildren(); }

    const std::string &Name() const { return m_name; }
    const std::string &JetSql() const { return m_sql; }
    const std::shared_ptr<DatabaseImpl> &Database() const { return m_db; }

    // Translates the query and prepares its statement, raising what is wrong with it.
    void Open(const char *source);

    // By name, blind to case, with or without brackets; the value takes the declared
    // type of the parameter.
    void SetParameter(std::string_view name, const VARIANT &value);

    // Which of the query's statements a run takes: as written or (keyed) with the row id
    // of its one table in front, and with the LIKEs of those parameter patterns that
    // hold no wildcard now written as equalities (jetsql.h).
    int StatementKind(bool keyed, const char *source);
    static bool IsKeyed(int kind) { return (kind & 1) != 0; }
    // The statement of that kind, empty for a keyed one of a query that is no plain
    // SELECT of one table. It is lent: a recordset steps through it for as long as it
    // reads and gives it back, so that the next one needs no new one; a reader meanwhile
    // gets its own.
    Statement Take(int kind, const char *source);
    void GiveBack(int kind, Statement statement);
    // Binds every parameter as it stands now, raising 3061 while one is unset.
    void Bind(sqlite3_stmt *statement, const char *source);
    const TranslatedQuery &Translation(const char *source);
    // The table whose rows the keyed statement reads; null when there is none. The
    // shape of the statement of `keyed`, which is `statement`. Both are worked out once
    // for each definition of the tables (DatabaseImpl::SchemaGeneration), since every
    // recordset of a query asks them.
    std::shared_ptr<const TableSchema> BaseTable(const char *source);
    std::shared_ptr<const QueryShape> Shape(int kind, sqlite3_stmt *statement);

    // Runs an action query.
    void Execute(LONG options);

    void Detach() override;

private:
    static const int kKeyed = 1; // then a bit for each pattern written as an equality
    void CheckOpen(const char *source) const;
    const std::string &SqlOf(int kind, const char *source);

    std::shared_ptr<DatabaseImpl> m_db;
    std::string m_name;
    std::string m_sql;
    bool m_translated = false;
    bool m_detached = false;
    TranslatedQuery m_translation;
    std::vector<JetValue> m_values;
    std::vector<bool> m_isSet;
    std::map<int, Statement> m_statements; // by kind
    std::map<int, TranslatedQuery> m_literalTranslations; // by the patterns written so
    std::shared_ptr<const TableSchema> m_base;
    uint64_t m_baseGeneration = UINT64_MAX;
    struct KnownShape {
        std::shared_ptr<const QueryShape> shape;
        uint64_t generation = 0;
    };
    std::map<int, KnownShape> m_shapes; // by kind
};

} // namespace qeldao
