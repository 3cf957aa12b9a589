/*
 * Checks the schema that CreateSymbolDatabaseSchema makes and the stored-query loader against
 * fixed expectations. SchemaTest gives every test a new database with the schema already made,
 * then inspects its tables, indexes, required fields, Version row and stored queries through
 * recordsets and the engine's catalog. QueryLoaderTest starts from a database without queries and
 * feeds CreateStoredQueries a small string table through a lambda, so the grouping rules can be
 * traced id by id. Errors are compared by the code that the engine's exception carries.
 */
#include "dbschema.h"

#include "qeldbexception.h"
#include "qelquerydef.h"
#include "symboltables.h"
#include "symdbstrings.h"
#include "testing/symdbtesting.h"

#include <map>
#include <string>
#include <vector>

namespace {

class SchemaTest : public symdbtest::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        m_db = m_engine.CreateWorkspace("ws", "admin", "").CreateDatabase(PathOf("prog.mdb"), dbLangGeneral, 0);
        m_created = COleDateTime(CTime(1700000000, 5000000));
        // The schema is made before each test body runs, so each test sees empty tables and the
        // Version row written with this fixed time.
        CreateSymbolDatabaseSchema(&m_db, m_created);
    }
    void TearDown() override
    {
        m_db.Close();
        FolderTest::TearDown();
    }

    // Runs the call and turns a thrown CQeldbException into its code; the exception is a heap
    // object and must be freed with Delete. A result of 0 means nothing was thrown, so expecting 0
    // checks that the call succeeded.
    template <class Call>
    UINT ErrorOf(Call call)
    {
        try {
            call();
        } catch (CQeldbException *e) {
            UINT code = e->m_nErrorCode;
            e->Delete();
            return code;
        }
        return 0;
    }

    // Declared before m_db, so the engine is built before the database and destroyed after it.
    CdbDBEngine m_engine;
    CdbDatabase m_db;
    COleDateTime m_created;
};

// Per table its fields in order: name, type letter (L, T, D, B), 'a' for auto number.
const std::map<std::string, std::vector<std::string>> kTables = {
    {"Version", {"Version L", "CreationTime D"}},
    {"Program",
     {"ProgramIndex L", "Name T", "Type L", "ModifiedTime D", "Source T", "EntryPoint T", "MainFunction T",
      "AlternateEntryPoint T", "AlternateMainFunction T", "Analyzed B"}},
    {"Sections", {"SectionIndex L", "Name T", "Type L", "AddressMode L", "AddressValue L", "Length L"}},
    {"Moduls", {"ModulIndex L", "Name T", "Offset L", "Analyzed B"}},
    {"SourceFiles", {"SourceFileIndex L", "Type L", "Name T", "EntryInFile T", "Analyzed B"}},
    {"SourceLines",
     {"SourceLineIndex La", "SourceLine L", "AddressMode L", "AddressValue L", "Length L", "SectionIndex L",
      "SourceFileIndex L"}},
    {"Functions",
     {"FunctionIndex L", "Name T", "NameString T", "AddressMode L", "AddressValue L", "Length L", "SectionIndex L",
      "ReturnType L", "Scope L", "CallType L"}},
    {"Types", {"TypeIndex L", "ModulIndex L", "TypeID L", "Name T", "Data_1 L", "Data_2 L", "Data_3 L", "Data_4 L"}},
    {"Symbols",
     {"SymbolIndex La", "ModulIndex L", "SymbolID L", "ScopeIndex L", "Name T", "NameString T", "Data_1 L",
      "Data_2 L", "Data_3 L", "Data_4 L", "Data_5 L", "Data_6 L"}},
    {"ModulSectionRelation", {"ModulIndex L", "SectionIndex L"}},
    {"ModulSourceFileRelation", {"ModulIndex L", "SourceFileIndex L"}},
    {"SectionSourceFileRelation", {"SectionIndex L", "SourceFileIndex L"}},
    {"RegisterMap", {"Name T", "Number L"}},
};

// Builds a "Name letter" string per field, with "a" added for an auto number, so one comparison
// checks name, type, auto numbering and order together; an unexpected type yields "?" and fails
// visibly.
TEST_F(SchemaTest, TheThirteenTablesHaveTheirFieldsInOrder)
{
    ASSERT_EQ(kTables.size(), 13u);
    for (const auto &[table, fields] : kTables) {
        SCOPED_TRACE(table);
        CdbRecordset rs = m_db.OpenRecordset(table.c_str(), dbOpenTable);
        ASSERT_EQ(rs.Fields.GetCount(), static_cast<LONG>(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            CdbField field = rs.Fields[static_cast<LONG>(i)];
            std::string got = std::string(field.GetName()) + " ";
            switch (field.GetType()) {
            case dbLong: got += "L"; break;
            case dbText: got += "T"; break;
            case dbDate: got += "D"; break;
            case dbBoolean: got += "B"; break;
            default: got += "?"; break;
            }
            if (field.GetAttributes() & dbAutoIncrField)
                got += "a";
            EXPECT_EQ(got, fields[i]);
            // Every text field is expected to be 255 characters long.
            if (field.GetType() == dbText) {
                EXPECT_EQ(field.GetSize(), 255);
            }
        }
    }
}

// First checks that each named index exists on its table, then that a key index rejects a
// duplicate while a plain field may repeat.
TEST_F(SchemaTest, EveryIndexSeeksAndKeysAreUnique)
{
    const std::pair<const char *, const char *> indexes[] = {
        {"Program", "ProgramIndexKey"},           {"Sections", "SectionIndexKey"},
        {"Moduls", "ModulIndexKey"},              {"SourceFiles", "SourceFileIndexKey"},
        {"SourceFiles", "EntryInFileKey"},        {"SourceLines", "SourceLineIndexKey"},
        {"Functions", "FunctionIndexKey"},
        {"Types", "TypeIndexKey"},                {"Types", "Data_4Key"},
        {"Symbols", "SymbolIndexkey"},            {"ModulSectionRelation", "ModulSectionKey"},
        {"ModulSourceFileRelation", "ModulSourceFileKey"}, {"SectionSourceFileRelation", "SectionSourceFileKey"}};
    for (const auto &[table, index] : indexes) {
        SCOPED_TRACE(index);
        CdbRecordset rs = m_db.OpenRecordset(table, dbOpenTable);
        EXPECT_NO_THROW(rs.SetIndex(index));
    }
    CDBSections sections(&m_db);
    // The first pass commits SectionIndex 1; the second leaves a second row with the same value
    // pending, so the duplicate is tried by the Update below.
    for (int i = 0; i < 2; ++i) {
        sections.AddNew();
        sections.m_SectionIndex = 1;
        if (i == 0)
            sections.Update();
    }
    EXPECT_EQ(ErrorOf([&] { sections.Update(); }), 3022u);
    // Drops the rejected pending row so the recordset leaves add mode before it goes out of scope.
    sections.CancelUpdate();
    // SectionIndex is no key of SourceLines: two lines share a section.
    CDBSourceLines lines(&m_db);
    for (LONG line : {1, 2}) {
        lines.AddNew();
        lines.m_SourceLine = line;
        lines.m_SectionIndex = 1;
        lines.Update();
    }
    EXPECT_EQ(lines.GetRecordCount(), 2);
}

// EntryInFile is required to be non-empty while Name is not; a Functions row with no name set is
// refused the same way.
TEST_F(SchemaTest, RequiredTextsMayOrMayNotBeEmptyAsTheSchemaSays)
{
    CDBSourceFiles files(&m_db);
    files.AddNew();
    files.m_SourceFileIndex = 1;
    files.m_Name = ""; // may be empty
    files.m_EntryInFile = "a.c";
    EXPECT_EQ(ErrorOf([&] { files.Update(); }), 0u);
    // After a successful Update the recordset may start another new row at once.
    files.AddNew();
    files.m_SourceFileIndex = 2;
    files.m_EntryInFile = ""; // may not
    EXPECT_EQ(ErrorOf([&] { files.Update(); }), 3315u);
    files.CancelUpdate();
    CDBFunctions functions(&m_db);
    functions.AddNew();
    functions.m_FunctionIndex = 1;
    EXPECT_EQ(ErrorOf([&] { functions.Update(); }), 3315u); // a function has a name
    functions.CancelUpdate();
}

TEST_F(SchemaTest, TheVersionTableHoldsOneRowOfTheSchemaVersion)
{
    CDBVersion version(&m_db);
    version.Open();
    EXPECT_EQ(version.GetRecordCount(), 1);
    // Must equal kSymbolDatabaseVersion, and CreationTime must round-trip the value given in
    // SetUp.
    EXPECT_EQ(version.m_Version, 214);
    EXPECT_EQ(version.m_CreationTime, m_created);
}

TEST_F(SchemaTest, EveryStoredQueryOfTheStringTableIsStoredAsItStands)
{
    int count = 0;
    for (size_t i = 0; i < g_SymdbStringCount; ++i) {
        UINT id = g_SymdbStrings[i].id;
        // Query names sit at even ids from 1020 up to IDS_DB_QUERY_END and each SQL text at the
        // next odd id: the name at 1020 has its SQL at 1021.
        if (id < 1020 || id >= IDS_DB_QUERY_END || id % 2 != 0)
            continue;
        SCOPED_TRACE(g_SymdbStrings[i].text);
        CdbQueryDef query = m_db.QueryDefs[g_SymdbStrings[i].text];
        EXPECT_STREQ(query.GetName(), g_SymdbStrings[i].text);
        CString sql;
        sql.LoadString(id + 1);
        EXPECT_STREQ(query.GetSQL(), sql);
        ++count;
    }
    // Each of the 63 names must be found, so a lost query fails the lookup above and a missing one
    // changes this count.
    EXPECT_EQ(count, 63);
}

// Shows that the engine, not the caller, assigns the auto number: AddNew already shows the next
// value, and the 999 written over it is discarded.
TEST_F(SchemaTest, AutoNumbersAreTheEnginesAndAddNewShowsThem)
{
    CDBSymbolInfo symbols(&m_db);
    symbols.Open(-1, nullptr, 0);
    symbols.SetCurrentIndex("SymbolIndexkey"); // a table-type recordset
    symbols.AddNew();
    LONG first = symbols.m_SymbolIndex;
    symbols.m_SymbolIndex = 999;
    symbols.Update();
    symbols.AddNew();
    EXPECT_EQ(symbols.m_SymbolIndex, first + 1);
    symbols.Update();
    symbols.MoveFirst();
    // Had 999 been stored, the row with first + 1 would come first on this index; finding first
    // proves the engine's value was kept.
    EXPECT_EQ(symbols.m_SymbolIndex, first);
}

// The stored-query loader on a string table of its own, in a database without them.
class QueryLoaderTest : public symdbtest::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        m_db = m_engine.CreateWorkspace("ws", "admin", "").CreateDatabase(PathOf("q.mdb"), dbLangGeneral, 0);
    }
    void TearDown() override
    {
        m_db.Close();
        FolderTest::TearDown();
    }

    // Adapts a map to a StringSource: an absent id answers FALSE, as a missing string-table entry
    // does.
    BOOL Load(const std::map<UINT, std::string> &table)
    {
        return CreateStoredQueries(&m_db, [&](UINT id, CString &text) {
            auto found = table.find(id);
            if (found == table.end())
                return FALSE;
            text = found->second.c_str();
            return TRUE;
        });
    }

    bool Stored(const char *name)
    {
        // Looking up an absent query throws, so the throw alone tells whether the loader stored
        // it.
        try {
            m_db.QueryDefs[name];
            return true;
        } catch (const CdbException &) {
            return false;
        }
    }

    CdbDBEngine m_engine;
    CdbDatabase m_db;
};

// Any SQL text will do; these tests check only which names get stored.
const char kSql[] = "SELECT 1;";

TEST_F(QueryLoaderTest, TheShippedTableMakesItsQueriesInIdOrder)
{
    std::vector<std::string> made, listed;
    // Records a name each time the loader asks for an odd id in the query range, so the list shows
    // the order in which queries are made.
    BOOL result = CreateStoredQueries(&m_db, [&](UINT id, CString &text) {
        BOOL found = text.LoadString(id);
        if (found && id > 1020 && id < IDS_DB_QUERY_END && id % 2 == 1) {
            CString name;
            name.LoadString(id - 1);
            made.push_back(static_cast<LPCTSTR>(name));
        }
        return found;
    });
    EXPECT_TRUE(result);
    for (size_t i = 0; i < g_SymdbStringCount; ++i) {
        UINT id = g_SymdbStrings[i].id;
        if (id >= 1020 && id < IDS_DB_QUERY_END && id % 2 == 0)
            listed.push_back(g_SymdbStrings[i].text);
    }
    ASSERT_EQ(listed.size(), 63u);
    // Equal lists show that all 63 listed queries were made, in the same order as the string table
    // lists them.
    EXPECT_EQ(made, listed);
}

TEST_F(QueryLoaderTest, AMissingNameEndsItsGroupAndAnEmptyGroupEndsTheList)
{
    // With a group size of 20 (id 1001), the group from 1020 holds First and Second; 1024 is
    // missing, so 1030 is never read and the next group starts at 1040. After Third, 1042 is
    // missing, nothing sits at 1060, and that empty group ends the list before 1080.
    EXPECT_TRUE(Load({{1001, "20"},
                      {1020, "First"}, {1021, kSql},
                      {1022, "Second"}, {1023, kSql},
                      // 1024 is empty: on to the group of 1040
                      {1030, "Skipped"}, {1031, kSql},
                      {1040, "Third"}, {1041, kSql},
                      // the group of 1060 is empty: the list ends
                      {1080, "Later"}, {1081, kSql}}));
    EXPECT_TRUE(Stored("First"));
    EXPECT_TRUE(Stored("Second"));
    EXPECT_TRUE(Stored("Third"));
    EXPECT_FALSE(Stored("Skipped"));
    EXPECT_FALSE(Stored("Later"));
}

TEST_F(QueryLoaderTest, ANameWithoutSqlStopsTheLoader)
{
    // Queries made before the name without SQL remain stored, while that name and everything after
    // it are not.
    EXPECT_FALSE(Load({{1001, "20"}, {1020, "First"}, {1021, kSql}, {1022, "NoSql"}, {1024, "After"}, {1025, kSql}}));
    EXPECT_TRUE(Stored("First"));
    EXPECT_FALSE(Stored("NoSql"));
    EXPECT_FALSE(Stored("After"));
}

TEST_F(QueryLoaderTest, WithoutAGroupSizeNoQueryIsMade)
{
    // Without the group size at 1001 the loader fails before storing anything, even though a valid
    // pair is present.
    EXPECT_FALSE(Load({{1020, "First"}, {1021, kSql}}));
    EXPECT_FALSE(Stored("First"));
}

} // namespace
