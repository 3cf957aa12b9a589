/*
 * Checks a Jet table definition and turns it into the SQLite statements that build it. Derive
 * validates the definition, then fills each field's size, NOT NULL flag and new-record value, and
 * each index's key expressions, per-field key starts, key types and filter. Every statement and
 * name builder here reads those derived parts, so Derive must run first and again after any change
 * to the definition. Whether an index has a Null flag is never stored: HasNullFlag infers it
 * because a field that may be Null contributes two keys instead of one.
 */
#include "tableschema.h"

#include "daoconst.h"
#include "jeterror.h"
#include "jetnames.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace qeldao {

namespace {

// The only attribute bits a field may carry; Derive rejects any other bit with
// JET_INVALID_ARGUMENT.
const LONG kKnownAttributes = dbFixedField | dbVariableField | dbAutoIncrField;

[[noreturn]] void BadDefault(const FieldSchema &field, const char *source)
{
    // The message quotes the raw default text, not the parsed value.
    ThrowDao(source, JET_INVALID_ARGUMENT,
             "The default value '" + field.defaultValue + "' of field '" + field.name + "' is not supported.");
}

// Jet's default value texts that this engine takes: a whole number for Long, True,
// False, Yes, No or a number for Boolean, a quoted text for Text.
JetValue ParseDefault(const FieldSchema &field, const char *source)
{
    const std::string &text = field.defaultValue;
    // Text needs matching opening and closing quotes, either kind, with each inner quote doubled.
    // For example 'it''s' gives it's, and '' gives an empty text.
    if (field.type == dbText) {
        if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0])
            BadDefault(field, source);
        std::string value;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == text[0]) {
                // A quote inside must be doubled, and the doubled pair must not be the closing
                // quote. For ''' (size 3), i=1 sees a quote, and i+2=3 is not below 3, so it is
                // rejected.
                if (text[i + 1] != text[0] || i + 2 >= text.size())
                    BadDefault(field, source);
                ++i;
            }
            value += text[i];
        }
        return JetValue::OfText(value);
    }
    // Jet's True is stored as -1. A word that matches none of these falls through to the number
    // parse below.
    if (field.type == dbBoolean) {
        if (SameName(text, "True") || SameName(text, "Yes"))
            return JetValue::OfInteger(-1);
        if (SameName(text, "False") || SameName(text, "No"))
            return JetValue::OfInteger(0);
    }
    // Date and every other type reach here only when they have a default, and none is accepted.
    if (field.type != dbLong && field.type != dbBoolean)
        BadDefault(field, source);
    char *end = nullptr;
    // errno is cleared so that an ERANGE from strtoll can be told apart. The empty check is needed
    // because strtoll on an empty text leaves end at a terminating zero. Leading white space and a
    // sign are accepted, trailing characters are not, and values outside the 32-bit range are
    // rejected.
    errno = 0;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || number < -2147483648LL || number > 2147483647LL)
        BadDefault(field, source);
    if (field.type == dbBoolean)
        number = number ? -1 : 0;
    return JetValue::OfInteger(number);
}

// Integers become decimal text. Text is single-quoted with each quote doubled, so it's becomes
// 'it''s'.
std::string SqlLiteral(const JetValue &value)
{
    if (value.kind == JetValue::Integer)
        return std::to_string(value.integer);
    std::string quoted = "'";
    for (char c : value.text) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

std::string TypeSql(const FieldSchema &field)
{
    switch (field.type) {
    case dbLong:
        return "INTEGER";
    case dbText:
        return "TEXT(" + std::to_string(field.size) + ") COLLATE NOCASE";
    case dbDate:
        return "DATETIME";
    default:
        // Derive lets only four types through, so this branch serves dbBoolean.
        return "BOOLEAN";
    }
}

std::string SqliteIndexName(const TableSchema &table, const IndexSchema &index, const char *suffix)
{
    // The whole "T.I" plus suffix is quoted as one identifier. For table Orders, index ByDate and
    // suffix ".seek", that is Orders.ByDate.seek.
    return QuoteName(table.name + "." + index.name + suffix);
}

bool HasNullFlag(const IndexSchema &index)
{
    // Derive gives each field one key, or two when it may be Null and the index keeps Nulls. So
    // for two fields with three keys, one of them has the flag.
    return index.keys.size() > index.fields.size();
}

} // namespace

bool FieldSchema::IsAuto() const
{
    return (attributes & dbAutoIncrField) != 0;
}

int TableSchema::FindField(std::string_view fieldName) const
{
    // Returns the first match by SameName, or -1. Derive rejects duplicate names, so there is at
    // most one.
    for (size_t i = 0; i < fields.size(); ++i)
        if (SameName(fields[i].name, fieldName))
            return static_cast<int>(i);
    return -1;
}

int TableSchema::FindIndex(std::string_view indexName) const
{
    for (size_t i = 0; i < indexes.size(); ++i)
        if (SameName(indexes[i].name, indexName))
            return static_cast<int>(i);
    return -1;
}

void TableSchema::Derive(const char *source)
{
    if (!IsValidObjectName(name))
        ThrowJet(source, JET_BAD_NAME, name);
    if (fields.empty())
        ThrowJet(source, JET_NO_FIELDS);
    // Reset so that a second Derive after the fields change keeps no stale position.
    autoField = -1;
    std::set<std::string> fieldNames;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldSchema &field = fields[i];
        if (!IsValidFieldName(field.name))
            ThrowJet(source, JET_BAD_NAME, field.name);
        // Names are compared after FoldName, so two names that fold alike count as the same field.
        if (!fieldNames.insert(FoldName(field.name)).second)
            ThrowJet(source, JET_FIELD_TWICE);
        switch (field.type) {
        case dbLong:
            field.size = 4;
            break;
        case dbDate:
            field.size = 8;
            break;
        case dbBoolean:
            field.size = 1;
            break;
        case dbText:
            if (field.size <= 0)
                field.size = 50; // Jet's default size
            if (field.size > 255)
                ThrowJet(source, JET_INVALID_ARGUMENT);
            break;
        default:
            ThrowJet(source, JET_BAD_FIELD_TYPE);
        }
        if (field.attributes & ~kKnownAttributes)
            ThrowJet(source, JET_INVALID_ARGUMENT);
        if (field.IsAuto()) {
            if (field.type != dbLong)
                ThrowJet(source, JET_BAD_FIELD_TYPE);
            if (autoField >= 0)
                ThrowDao(source, JET_INVALID_ARGUMENT, "A table can have only one auto-increment field.");
            autoField = static_cast<int>(i);
        }
        // Cleared first so that a removed default leaves nothing behind. A Boolean without a
        // default starts at 0 and thus is never Null.
        field.newValue = JetValue();
        if (!field.defaultValue.empty())
            field.newValue = ParseDefault(field, source);
        else if (field.type == dbBoolean)
            field.newValue = JetValue::OfInteger(0);
        field.notNull = field.required || field.IsAuto() || field.type == dbBoolean;
    }

    std::set<std::string> indexNames;
    bool hasPrimary = false;
    // Expects every entry of index.fields to be a valid position in fields.
    for (IndexSchema &index : indexes) {
        if (!IsValidObjectName(index.name))
            ThrowJet(source, JET_BAD_NAME, index.name);
        if (!indexNames.insert(FoldName(index.name)).second)
            ThrowJet(source, JET_INDEX_EXISTS);
        if (index.fields.empty())
            ThrowJet(source, JET_NO_FIELDS);
        if (index.primary) {
            if (hasPrimary)
                ThrowJet(source, JET_PRIMARY_EXISTS);
            hasPrimary = true;
            index.unique = true;
        }
        // This pass must finish before the key pass below, because a primary or required index
        // makes its fields NOT NULL, and NOT NULL decides how many keys each field gets.
        if (index.primary || index.required)
            for (int f : index.fields)
                fields[f].notNull = true;
    }

    for (IndexSchema &index : indexes) {
        // The index is the row id's own order only when its single field is the auto field.
        index.onRowId = index.fields.size() == 1 && index.fields[0] == autoField;
        index.keys.clear();
        index.firstKey.clear();
        index.keyTypes.clear();
        index.filter.clear();
        for (int f : index.fields) {
            const FieldSchema &field = fields[f];
            std::string column = QuoteName(field.name);
            // For field A that is NOT NULL and field B that may be Null: keys are A, (B IS NOT
            // NULL), IFNULL(B, 0), and firstKey is 0, 1, 3.
            index.firstKey.push_back(index.keys.size());
            // An index that ignores Nulls keeps one key per field and adds a condition that drops
            // rows where a nullable field is Null.
            if (field.notNull || index.ignoreNulls) {
                index.keys.push_back(column);
                index.keyTypes.push_back(field.type);
                if (!field.notNull)
                    index.filter += (index.filter.empty() ? "" : " AND ") + column + " IS NOT NULL";
            } else {
                index.keys.push_back("(" + column + " IS NOT NULL)");
                index.keyTypes.push_back(dbBoolean);
                // A Text field's Null becomes '' under NOCASE, so it compares like the column
                // itself.
                index.keys.push_back(field.type == dbText ? "IFNULL(" + column + ", '') COLLATE NOCASE"
                                                          : "IFNULL(" + column + ", 0)");
                index.keyTypes.push_back(field.type);
            }
        }
        index.firstKey.push_back(index.keys.size());
    }
}

std::string TableSchema::CreateTableSql() const
{
    std::string sql = "CREATE TABLE " + QuoteName(name) + "(";
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSchema &field = fields[i];
        std::string column = QuoteName(field.name);
        sql += (i ? ", " : "") + column + " " + TypeSql(field);
        // The auto field becomes the INTEGER PRIMARY KEY, which is the row id. It is NOT NULL by
        // being the key, so no NOT NULL is written, and it gets no DEFAULT.
        if (field.IsAuto())
            sql += " PRIMARY KEY";
        else if (field.notNull)
            sql += " NOT NULL";
        if (field.newValue.kind != JetValue::Null && !field.IsAuto())
            sql += " DEFAULT " + SqlLiteral(field.newValue);
        // The CHECK constraint takes the column's quoted name.
        if (field.type == dbText && !field.allowZeroLength)
            sql += " CONSTRAINT " + column + " CHECK(" + column + " <> '')";
    }
    return sql + ")";
}

std::vector<std::string> TableSchema::CreateIndexSql() const
{
    std::vector<std::string> statements;
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Statements are collected in index order, each index contributing what the single-index
        // overload makes.
        std::vector<std::string> made = CreateIndexSql(i);
        statements.insert(statements.end(), made.begin(), made.end());
    }
    return statements;
}

std::vector<std::string> TableSchema::CreateIndexSql(size_t position) const
{
    std::vector<std::string> statements;
    const IndexSchema &index = indexes[position];
    if (index.onRowId)
        return statements;
    std::string on = " ON " + QuoteName(name) + "(";
    // A flagged index never has a filter, because ignoreNulls gives every field a single key. The
    // unique plain index takes the name T.I; a non-unique one takes T.I.seek, leaving T.I for the
    // order.
    if (HasNullFlag(index)) {
        // SQL compares the plain columns, which the planner cannot find in keys
        // with the Null flag: "X = ?" would read the whole table.
        std::string columns;
        for (size_t k = 0; k < index.fields.size(); ++k)
            columns += (k ? ", " : "") + QuoteName(fields[index.fields[k]].name);
        statements.push_back(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                             SqliteIndexName(*this, index, index.unique ? "" : ".seek") + on + columns + ")");
        return statements;
    }
    // Without a flag, the keys are the plain columns, and the filter makes a partial index.
    std::string keys;
    for (size_t k = 0; k < index.keys.size(); ++k)
        keys += (k ? ", " : "") + index.keys[k];
    std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                      SqliteIndexName(*this, index, "") + on + keys + ")";
    if (!index.filter.empty())
        sql += " WHERE " + index.filter;
    statements.push_back(sql);
    return statements;
}

std::string TableSchema::OrderIndexName(size_t position) const
{
    const IndexSchema &index = indexes[position];
    if (index.onRowId || !HasNullFlag(index))
        return std::string();
    // The name is returned unquoted; CreateOrderIndexSql quotes it.
    return name + "." + index.name + (index.unique ? ".order" : "");
}

std::string TableSchema::CreateOrderIndexSql(size_t position) const
{
    const std::string orderName = OrderIndexName(position);
    if (orderName.empty())
        return std::string();
    const IndexSchema &index = indexes[position];
    std::string keys;
    for (size_t k = 0; k < index.keys.size(); ++k)
        keys += (k ? ", " : "") + index.keys[k];
    // The flagged order is never unique; uniqueness stays in the plain index.
    return "CREATE INDEX " + QuoteName(orderName) + " ON " + QuoteName(name) + "(" + keys + ")";
}

std::vector<std::string> TableSchema::SqliteIndexNames() const
{
    std::vector<std::string> names;
    for (const IndexSchema &index : indexes) {
        // The plain index of a unique one keeps its uniqueness; every other index but
        // the orders with the Null flag, which are made when first walked.
        if (!index.onRowId && (index.unique || !HasNullFlag(index)))
            names.push_back(name + "." + index.name);
    }
    return names;
}

std::string TableSchema::ColumnList() const
{
    std::string list;
    for (size_t i = 0; i < fields.size(); ++i)
        list += (i ? ", " : "") + QuoteName(fields[i].name);
    return list;
}

std::string TableSchema::UpdateSql(const std::vector<int> &changedFields) const
{
    std::string sql = "UPDATE " + QuoteName(name) + " SET ";
    for (size_t i = 0; i < changedFields.size(); ++i)
        sql += (i ? ", " : "") + QuoteName(fields[changedFields[i]].name) + " = ?" + std::to_string(i + 1);
    return sql + " WHERE rowid = ?" + std::to_string(changedFields.size() + 1);
}

} // namespace qeldao
