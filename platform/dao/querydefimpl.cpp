/*
 * Runs a query through its life: the Jet SQL is translated on first use, which also sizes the
 * parameter values and their set flags, and each statement kind is prepared once and then lent
 * through Take and GiveBack so that later runs reuse it. Bit 0 of a kind picks the keyed SQL with
 * the row id in front, and each higher bit picks a LIKE parameter written as an equality; the
 * translation for each such set of bits is kept once made. The base table and the column shapes
 * are worked out again only when the database's schema generation moves on. Execute takes the
 * plain statement, binds, steps it to its end and gives it back.
 */
#include "querydefimpl.h"

#include "daoconst.h"
#include "jeterror.h"
#include "jetnames.h"
#include "jetsqllikes.h"

namespace qeldao {

namespace {

// A missing declaration, as for a computed column, or any name not listed gives 0, a value taken
// as it comes. Any declaration that begins with TEXT, such as "TEXT(50)", is Text; the other names
// must match whole.
short TypeOfDeclaration(const char *declared)
{
    if (!declared)
        return 0;
    std::string_view text(declared);
    if (SameName(text, "INTEGER"))
        return dbLong;
    if (text.size() >= 4 && SameName(text.substr(0, 4), "TEXT"))
        return dbText;
    if (SameName(text, "DATETIME"))
        return dbDate;
    if (SameName(text, "BOOLEAN"))
        return dbBoolean;
    return 0;
}

} // namespace

QueryDefImpl::QueryDefImpl(std::shared_ptr<DatabaseImpl> db, std::string name, std::string jetSql)
    : m_db(std::move(db)), m_name(std::move(name)), m_sql(std::move(jetSql))
{
}

void QueryDefImpl::CheckOpen(const char *source) const
{
    // Detach sets m_detached, and a closed database also closes its queries.
    if (m_detached || !m_db->IsOpen())
        ThrowJet(source, JET_OBJECT_CLOSED);
}

const TranslatedQuery &QueryDefImpl::Translation(const char *source)
{
    CheckOpen(source);
    // Parameter values and set flags are sized only here, so a value set once holds for every
    // later run.
    if (!m_translated) {
        m_translation = TranslateJetSql(m_sql, m_name, m_db->Catalog(), source);
        m_values.assign(m_translation.parameters.size(), JetValue());
        m_isSet.assign(m_translation.parameters.size(), false);
        m_translated = true;
    }
    return m_translation;
}

std::shared_ptr<const TableSchema> QueryDefImpl::BaseTable(const char *source)
{
    const TranslatedQuery &translation = Translation(source);
    // m_baseGeneration starts at UINT64_MAX so that the first call looks the table up.
    if (m_baseGeneration != m_db->SchemaGeneration()) {
        // A query with no keyed SQL is no plain SELECT of one table, so it has no base table.
        m_base = translation.keyedSql.empty() ? nullptr : m_db->FindTable(translation.baseTable);
        m_baseGeneration = m_db->SchemaGeneration();
    }
    return m_base;
}

std::shared_ptr<const QueryShape> QueryDefImpl::Shape(int kind, sqlite3_stmt *statement)
{
    // operator[] adds an entry with a null shape for a kind not seen before.
    KnownShape &known = m_shapes[kind];
    if (known.shape && known.generation == m_db->SchemaGeneration())
        return known.shape;
    const bool keyed = IsKeyed(kind);
    const std::shared_ptr<const TableSchema> base = keyed ? BaseTable(SRC_RECORDSET) : nullptr;
    auto shape = std::make_shared<QueryShape>();
    // A keyed statement has the row id in column 0, so shape column c - 1 is statement column c.
    const int first = keyed ? 1 : 0;
    const int count = sqlite3_column_count(statement);
    // An unkeyed query always needs its rows; a keyed one needs them as soon as one column cannot
    // be read from the base table.
    shape->rowsNeeded = !keyed;
    for (int c = first; c < count; ++c) {
        ColumnInfo info;
        const char *name = sqlite3_column_name(statement, c);
        info.name = name ? name : "";
        info.type = TypeOfDeclaration(sqlite3_column_decltype(statement, c));
        int baseField = -1;
        const char *table = sqlite3_column_table_name(statement, c);
        const char *column = sqlite3_column_origin_name(statement, c);
        if (table && column) {
            if (std::shared_ptr<const TableSchema> origin = m_db->FindTable(table)) {
                int field = origin->FindField(column);
                if (field >= 0) {
                    info.size = origin->fields[field].size;
                    info.attributes = origin->fields[field].attributes;
                    // The pointers are compared: a column of another table in a join keeps -1 even
                    // if the field name matches.
                    if (origin == base)
                        baseField = field;
                }
            }
        }
        shape->rowsNeeded = shape->rowsNeeded || baseField < 0;
        shape->columns.push_back(std::move(info));
        shape->baseField.push_back(baseField);
    }
    known.shape = std::move(shape);
    known.generation = m_db->SchemaGeneration();
    return known.shape;
}

void QueryDefImpl::Open(const char *source)
{
    Translation(source);
    // Slot 0 holds the plain kind, neither keyed nor with any pattern rewritten, so that errors in
    // the SQL surface when the query is opened.
    Statement &plain = m_statements[0];
    if (!plain)
        plain = m_db->Prepare(m_translation.sql, source);
}

const std::string &QueryDefImpl::SqlOf(int kind, const char *source)
{
    // Example: kind 5 (binary 101) is keyed, and literal 2 (binary 10) picks the second LIKE
    // pattern, which StatementKind marked with 2 << 1.
    const int literal = kind >> 1;
    const TranslatedQuery *translation = &Translation(source);
    if (literal != 0) {
        auto found = m_literalTranslations.find(literal);
        if (found == m_literalTranslations.end()) {
            std::vector<std::string> names;
            // The names of those pattern parameters go to TranslateJetSql, and the result is
            // stored under literal, so each combination is translated only once.
            for (size_t k = 0; k < translation->likePatterns.size(); ++k)
                if (literal & (1 << k))
                    names.push_back(translation->parameters[translation->likePatterns[k]].name);
            found = m_literalTranslations
                        .emplace(literal, TranslateJetSql(m_sql, m_name, m_db->Catalog(), source, names))
                        .first;
        }
        translation = &found->second;
    }
    // The keyed SQL is empty for a query with no base table, and Take then gives an empty
    // statement.
    return IsKeyed(kind) ? translation->keyedSql : translation->sql;
}

int QueryDefImpl::StatementKind(bool keyed, const char *source)
{
    const TranslatedQuery &translation = Translation(source);
    int kind = keyed ? kKeyed : 0;
    // A query with more patterns than these is left as it is written.
    const size_t kMostPatterns = 8;
    // Only the first eight patterns can become equalities, on bits 1 to 8 of the kind.
    for (size_t k = 0; k < translation.likePatterns.size() && k < kMostPatterns; ++k) {
        const size_t i = translation.likePatterns[k];
        // An unset parameter, or a value that is not text, keeps its LIKE.
        if (m_isSet[i] && m_values[i].kind == JetValue::Text && IsLiteralPattern(m_values[i].text))
            kind |= 2 << k;
    }
    return kind;
}

void QueryDefImpl::SetParameter(std::string_view name, const VARIANT &value)
{
    const TranslatedQuery &translation = Translation(SRC_QUERYDEF);
    // With the brackets gone, "[Name]" and "Name" find the same parameter; the first that matches
    // takes the value.
    name = StripBrackets(name);
    for (size_t i = 0; i < translation.parameters.size(); ++i) {
        if (SameName(translation.parameters[i].name, name)) {
            // If the conversion raises, the old value and its set flag are left as they were.
            m_values[i] = ValueFromVariant(value, translation.parameters[i].type, SRC_QUERYDEF);
            m_isSet[i] = true;
            return;
        }
    }
    ThrowJet(SRC_QUERYDEF, JET_ITEM_NOT_FOUND);
}

Statement QueryDefImpl::Take(int kind, const char *source)
{
    // Open runs first, so translation errors surface and the plain statement exists even when
    // another kind is asked for.
    Open(source);
    const std::string &sql = SqlOf(kind, source);
    if (sql.empty())
        return Statement();
    // Moving the statement out leaves its slot empty, so a second Take of this kind while it is
    // lent prepares its own.
    Statement &slot = m_statements[kind];
    if (!slot)
        slot = m_db->Prepare(sql, source);
    return std::move(slot);
}

void QueryDefImpl::GiveBack(int kind, Statement statement)
{
    // After Detach nothing is kept.
    if (m_detached || !statement)
        return;
    Statement &slot = m_statements[kind];
    // If another statement of this kind was given back first, this one is not kept.
    if (slot)
        return;
    // Reset and cleared bindings mean the next taker starts before the first row and must bind
    // again.
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    slot = std::move(statement);
}

void QueryDefImpl::Bind(sqlite3_stmt *statement, const char *source)
{
    Translation(source);
    size_t unset = 0;
    for (bool isSet : m_isSet)
        unset += isSet ? 0 : 1;
    // The message carries the count of unset parameters, such as "2" when two are unset.
    if (unset)
        ThrowJet(source, JET_TOO_FEW_PARAMETERS, std::to_string(unset));
    // SQLite refuses to bind to a statement that is part way through a run, so it is reset first.
    // Values are bound by position i + 1, and at most as many as the statement has.
    sqlite3_reset(statement);
    int count = sqlite3_bind_parameter_count(statement);
    for (size_t i = 0; i < m_values.size() && static_cast<int>(i) < count; ++i) {
        int rc = BindValue(statement, static_cast<int>(i + 1), m_values[i]);
        if (rc != SQLITE_OK)
            m_db->Fail(rc, source);
    }
}

void QueryDefImpl::Execute(LONG options)
{
    // Besides dbFailOnError, deny write (1), inconsistent (16), consistent (32) and see
    // changes (512) mean nothing more for a file one connection holds alone.
    const LONG kTaken = 1 | 16 | 32 | dbFailOnError | 512;
    // -1 means no options were given; a negative value or any bit outside kTaken raises invalid
    // argument.
    if (options != -1 && (options < 0 || (options & ~kTaken)))
        ThrowJet(SRC_QUERYDEF, JET_INVALID_ARGUMENT);
    Statement taken = Take(0, SRC_QUERYDEF);
    sqlite3_stmt *statement = taken.get();
    Bind(statement, SRC_QUERYDEF);
    // A statement that writes nothing, such as a SELECT, is refused before the database is told of
    // any change.
    if (sqlite3_stmt_readonly(statement))
        ThrowJet(SRC_QUERYDEF, JET_EXECUTE_SELECT);
    // The database is told before any row is written, so that open recordsets can act first.
    m_db->BeforeChange();
    // Every statement of SQLite is atomic: a failure leaves the tables as they were,
    // which is what dbFailOnError asks for.
    int rc;
    // Any rows the statement yields are passed over until it ends.
    do
        rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW);
    m_db->ForgetCounts();
    if (rc != SQLITE_DONE) {
        // The guard resets the statement even though Fail raises; the failed statement is then not
        // given back, and the next Take prepares a new one.
        struct Reset {
            sqlite3_stmt *s;
            ~Reset() { sqlite3_reset(s); }
        } reset{statement};
        m_db->Fail(rc, SRC_QUERYDEF);
    }
    GiveBack(0, std::move(taken));
}

void QueryDefImpl::Detach()
{
    // Lent statements that come back later are dropped, because m_detached is now set.
    m_statements.clear();
    m_detached = true;
}

} // namespace qeldao
