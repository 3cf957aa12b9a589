/*
 * Implements table and index definitions: a definition collects fields and indexes in memory until
 * CdbTableDefs::Append turns it into a TableSchema and hands it to the database. An index appended
 * to a table that already exists is built in the database at once, and only then. TableDefImpl and
 * IndexDef are shared through shared_ptr between the wrapper objects, and their appended flags
 * decide what may still change. Index lists of a stored table are read back from the database
 * schema on each call rather than cached.
 */
#include "daoaccess.h"
#include "jeterror.h"
#include "jetnames.h"

#include <algorithm>

using namespace qeldao;

namespace {

// Gives the index definition for a change: a missing definition reads as closed, and one already
// appended can no longer be changed, so every setter below fails after Append.
IndexDef &Definition(const std::shared_ptr<IndexDef> &index)
{
    if (!index)
        ThrowJet(SRC_INDEX, JET_OBJECT_CLOSED);
    if (index->appended)
        ThrowJet(SRC_INDEX, JET_NOT_SUPPORTED);
    return *index;
}

// Only checks that the table definition exists; whether it is appended is left to each caller.
TableDefImpl &Definition(const std::shared_ptr<TableDefImpl> &table)
{
    if (!table)
        ThrowJet(SRC_TABLEDEF, JET_OBJECT_CLOSED);
    return *table;
}

} // namespace

CString CdbIndex::GetName()
{
    if (!m_pIndex)
        ThrowJet(SRC_INDEX, JET_OBJECT_CLOSED);
    return CString(m_pIndex->name.c_str());
}

// The type and size arguments are ignored: an index field carries only its name, resolved against
// the table's fields when the index is made.
CdbField CdbIndex::CreateField(LPCTSTR pstrName, LONG, LONG)
{
    Definition(m_pIndex);
    auto def = std::make_shared<FieldDef>();
    def->schema.name = pstrName ? pstrName : "";
    return DaoAccess::DefinedField(def);
}

VOID CdbIndex::SetPrimary(BOOL bPrimary)
{
    Definition(m_pIndex).primary = bPrimary != FALSE;
}

VOID CdbIndex::SetUnique(BOOL bUnique)
{
    Definition(m_pIndex).unique = bUnique != FALSE;
}

// Still checks the definition, so an appended or missing index fails here as in the other setters,
// but nothing is stored.
VOID CdbIndex::SetClustered(BOOL)
{
    Definition(m_pIndex);
}

VOID CdbIndex::SetIgnoreNulls(BOOL bIgnoreNulls)
{
    Definition(m_pIndex).ignoreNulls = bIgnoreNulls != FALSE;
}

VOID CdbIndex::SetRequired(BOOL bRequired)
{
    Definition(m_pIndex).required = bRequired != FALSE;
}

VOID CdbIndexes::Append(CdbIndex &index)
{
    TableDefImpl &table = Definition(m_pTableDef);
    const std::shared_ptr<IndexDef> &def = DaoAccess::Impl(index);
    // A missing or appended index, or one already in this table's pending list, is refused before
    // its name is checked.
    if (!def || def->appended || std::find(table.indexes.begin(), table.indexes.end(), def) != table.indexes.end())
        ThrowJet(SRC_TABLEDEF, JET_INVALID_OPERATION);
    if (!IsValidObjectName(def->name))
        ThrowJet(SRC_TABLEDEF, JET_BAD_NAME, def->name);
    if (table.appended) {
        // The table exists: the index is made at once, over the rows it holds.
        IndexSchema schema;
        schema.name = def->name;
        schema.primary = def->primary;
        schema.unique = def->unique;
        schema.ignoreNulls = def->ignoreNulls;
        schema.required = def->required;
        // Fields are passed by name; the database resolves them and can refuse the index, and in
        // that case appended stays false and table.indexes is left untouched.
        table.db->AppendIndex(table.name, std::move(schema), def->fields, SRC_TABLEDEF);
        def->appended = true;
        return;
    }
    // Pending names are compared with SameName, so "Key" and "KEY" clash; an index on an existing
    // table is never pushed here, which is why GetCount and operator[] read the database instead.
    for (const std::shared_ptr<IndexDef> &other : table.indexes)
        if (SameName(other->name, def->name))
            ThrowJet(SRC_TABLEDEF, JET_INDEX_EXISTS);
    table.indexes.push_back(def);
}

namespace {

// The indexes of a table that the database holds, as definitions that are appended.
std::vector<std::shared_ptr<IndexDef>> HeldIndexes(const TableDefImpl &table)
{
    // The table can be gone from the database (for instance after a rolled-back transaction),
    // which reads as a closed object.
    std::shared_ptr<const TableSchema> schema = table.db->FindTable(table.name);
    if (!schema)
        ThrowJet(SRC_TABLEDEF, JET_OBJECT_CLOSED);
    std::vector<std::shared_ptr<IndexDef>> indexes;
    for (const IndexSchema &index : schema->indexes) {
        auto def = std::make_shared<IndexDef>();
        def->name = index.name;
        // Index fields are stored as column positions; they are mapped back to the table's field
        // names so the definition reads as it was built.
        for (int field : index.fields)
            def->fields.push_back(schema->fields[field].name);
        def->primary = index.primary;
        def->unique = index.unique;
        def->ignoreNulls = index.ignoreNulls;
        def->required = index.required;
        def->appended = true;
        indexes.push_back(std::move(def));
    }
    return indexes;
}

} // namespace

LONG CdbIndexes::GetCount()
{
    TableDefImpl &table = Definition(m_pTableDef);
    return static_cast<LONG>(table.appended ? HeldIndexes(table).size() : table.indexes.size());
}

CdbIndex CdbIndexes::operator[](LONG lIndex)
{
    TableDefImpl &table = Definition(m_pTableDef);
    // A copy, since HeldIndexes returns a new list each time; for a stored table every IndexDef
    // returned is a new object marked appended.
    std::vector<std::shared_ptr<IndexDef>> indexes = table.appended ? HeldIndexes(table) : table.indexes;
    if (lIndex < 0 || static_cast<size_t>(lIndex) >= indexes.size())
        ThrowJet(SRC_TABLEDEF, JET_ITEM_NOT_FOUND);
    return DaoAccess::Index(indexes[lIndex]);
}

CString CdbTableDef::GetName()
{
    return CString(Definition(m_pTableDef).name.c_str());
}

CdbField CdbTableDef::CreateField(LPCTSTR pstrName, LONG lType, LONG lSize)
{
    Definition(m_pTableDef);
    auto def = std::make_shared<FieldDef>();
    def->schema.name = pstrName ? pstrName : "";
    def->schema.type = static_cast<short>(lType);
    def->schema.size = lSize;
    // The type is checked after the definition is filled in, but on failure the definition is
    // simply dropped; only the four types are accepted, so 12 fails here.
    if (lType != dbLong && lType != dbText && lType != dbDate && lType != dbBoolean)
        ThrowJet(SRC_TABLEDEF, JET_BAD_FIELD_TYPE);
    return DaoAccess::DefinedField(def);
}

CdbIndex CdbTableDef::CreateIndex(LPCTSTR pstrName)
{
    Definition(m_pTableDef);
    auto def = std::make_shared<IndexDef>();
    def->name = pstrName ? pstrName : "";
    return DaoAccess::Index(def);
}

CdbTableDef CdbTableDefs::operator[](LPCTSTR pstrName)
{
    if (!m_pDatabase)
        ThrowJet(SRC_DATABASE, JET_OBJECT_CLOSED);
    // Called before the lookup, so a closed database fails here rather than in FindTable.
    m_pDatabase->Handle(SRC_DATABASE);
    // StripBrackets lets "[program]" find Program; the stored name is taken from the schema, so
    // the definition keeps the database's own spelling.
    std::shared_ptr<const TableSchema> schema = m_pDatabase->FindTable(StripBrackets(pstrName ? pstrName : ""));
    if (!schema)
        ThrowJet(SRC_DATABASE, JET_ITEM_NOT_FOUND);
    auto table = std::make_shared<TableDefImpl>();
    table->db = m_pDatabase;
    table->name = schema->name;
    table->appended = true;
    return DaoAccess::TableDef(table);
}

VOID CdbTableDefs::Append(CdbTableDef &tableDef)
{
    const std::shared_ptr<TableDefImpl> &impl = DaoAccess::Impl(tableDef);
    TableDefImpl &table = Definition(impl);
    // A definition can only be appended to the database that created it.
    if (!m_pDatabase || table.db != m_pDatabase)
        ThrowJet(SRC_TABLEDEF, JET_INVALID_OPERATION);
    if (table.appended)
        ThrowJet(SRC_TABLEDEF, JET_TABLE_EXISTS, table.name);

    // Columns stand in ordinal order; fields of the same position in the order they
    // were appended.
    std::vector<std::shared_ptr<FieldDef>> fields = table.fields;
    // stable_sort keeps ties in append order: fields X, Y, Z with ordinals 2, 1, 1 become Y, Z, X.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const std::shared_ptr<FieldDef> &a, const std::shared_ptr<FieldDef> &b) {
                         return a->ordinal < b->ordinal;
                     });
    TableSchema schema;
    schema.name = table.name;
    for (const std::shared_ptr<FieldDef> &field : fields)
        schema.fields.push_back(field->schema);
    for (const std::shared_ptr<IndexDef> &def : table.indexes) {
        IndexSchema index;
        index.name = def->name;
        index.primary = def->primary;
        index.unique = def->unique;
        index.ignoreNulls = def->ignoreNulls;
        index.required = def->required;
        for (const std::string &name : def->fields) {
            // Looked up in the sorted schema, so each index refers to the column positions the
            // table will actually have.
            int field = schema.FindField(name);
            if (field < 0)
                ThrowDao(SRC_TABLEDEF, JET_ITEM_NOT_FOUND,
                         "The index '" + def->name + "' names the field '" + name + "', which the table does not have.");
            index.fields.push_back(field);
        }
        schema.indexes.push_back(index);
    }
    // Nothing is marked until the database accepts the table, so a refused definition can be fixed
    // and appended again.
    m_pDatabase->AppendTable(std::move(schema), SRC_TABLEDEF);
    table.appended = true;
    for (const std::shared_ptr<FieldDef> &field : table.fields)
        field->frozen = true;
    for (const std::shared_ptr<IndexDef> &index : table.indexes)
        index->appended = true;
}
