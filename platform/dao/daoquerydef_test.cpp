/*
 * Tests stored queries against a fresh database: SetUp stores eight queries first, then builds the
 * Sections, Moduls and ModulSectionRelation tables and fills them with four sections and two
 * moduls. Most tests fetch a query from QueryDefs, set its parameters with SetParamValue and open
 * a snapshot, reading one text column through Column. Error cases are checked by the Jet error
 * number that JetErrorOf catches, sometimes with the description or source held in
 * CdbLastOLEError. The expected rows follow from the address ranges set up here: each section
 * covers AddressValue up to, not including, AddressValue + Length.
 */
#include "testing/daotestfolder.h"

#include <vector>

using namespace qeldaotest;

namespace {

class QueryDefTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_db = NewDatabase();
        // Stored before the tables exist, as the schema does.
        m_db.CreateQueryDef("SectionByAddress",
                            "PARAMETERS [_AddressMode] Long, [_AddressValue] Long; SELECT * FROM Sections WHERE "
                            "Sections.AddressMode = [_AddressMode] AND Sections.AddressValue <= [_AddressValue] AND "
                            "[_AddressValue] < (Sections.AddressValue + Sections.Length);");
        // Its FROM uses SectionByAddress, so this query takes that query's two parameters as well
        // as its own.
        m_db.CreateQueryDef("$ModulByAddress",
                            "PARAMETERS [_AddressMode] Long, [_AddressValue] Long; SELECT Moduls.ModulIndex, "
                            "Moduls.Name FROM Moduls, ModulSectionRelation, SectionByAddress WHERE "
                            "Moduls.ModulIndex=ModulSectionRelation.ModulIndex AND "
                            "ModulSectionRelation.SectionIndex=[SectionByAddress].SectionIndex;");
        m_db.CreateQueryDef("ModulAndSection",
                            "SELECT [$ModulByAddress].[Name], [SectionByAddress].[Name], [SectionByAddress].[Length] "
                            "FROM [$ModulByAddress], SectionByAddress;");
        m_db.CreateQueryDef("SectionByName", "PARAMETERS [_Name] Text; SELECT * FROM Sections WHERE "
                                             "(((Sections.Name) LIKE [_Name]));");
        m_db.CreateQueryDef("ModulByName", "PARAMETERS [_Name] Text ( 255 ); SELECT * FROM Moduls WHERE Name=[_NAME];");
        m_db.CreateQueryDef("DeleteModulRelations", "PARAMETERS [_ModulIndex] Long; DELETE * FROM "
                                                    "ModulSectionRelation WHERE ModulIndex=[_ModulIndex];");
        m_db.CreateQueryDef("NamesLike", "PARAMETERS [_Name] Text; SELECT Sections.Name FROM Sections WHERE "
                                         "Sections.Name LIKE [_Name] UNION ALL SELECT Moduls.Name FROM Moduls WHERE "
                                         "Moduls.Name LIKE [_Name] ORDER BY Name;");
        // Right-joins the moduls found for an address to the sections found for it, so a section
        // with no modul still yields a row.
        m_db.CreateQueryDef("LocationByAddress",
                            "SELECT [$ModulByAddress].Name, SectionByAddress.Name FROM [$ModulByAddress] RIGHT JOIN "
                            "SectionByAddress ON [$ModulByAddress].ModulIndex=[SectionByAddress].[Length];");

        CdbTableDef sections = m_db.CreateTableDef("Sections");
        AddField(sections, "SectionIndex", dbLong, 0, TRUE);
        AddField(sections, "Name", dbText);
        AddField(sections, "AddressMode", dbLong);
        AddField(sections, "AddressValue", dbLong);
        AddField(sections, "Length", dbLong);
        m_db.TableDefs.Append(sections);
        CdbTableDef moduls = m_db.CreateTableDef("Moduls");
        AddField(moduls, "ModulIndex", dbLong, 0, TRUE);
        AddField(moduls, "Name", dbText);
        m_db.TableDefs.Append(moduls);
        CdbTableDef relation = m_db.CreateTableDef("ModulSectionRelation");
        AddField(relation, "ModulIndex", dbLong, 0, TRUE);
        AddField(relation, "SectionIndex", dbLong, 0, TRUE);
        m_db.TableDefs.Append(relation);

        AddSection(1, "code_a", 1, 0x1000, 0x100);
        AddSection(2, "data_b", 1, 0x2000, 0x100);
        // 0x80000000 does not fit a signed LONG, so it is stored as -2147483648;
        // ParametersAreCoercedToTheirDeclaredTypes relies on that negative value.
        AddSection(3, "high", 1, static_cast<LONG>(0x80000000u), 0x100);
        AddSection(4, "axb", 1, 0x3000, 0x10);
        AddModul(1, "main.c", 1);
        // Modul 1 lies in section 1 (0x1000 to 0x1100) and modul 2 in section 2 (0x2000 to
        // 0x2100); sections 3 and 4 have no modul.
        AddModul(2, "Timer.c", 2);
    }
    void TearDown() override
    {
        m_db.Close();
        DaoTest::TearDown();
    }

    void AddSection(LONG index, const char *name, LONG mode, LONG value, LONG length)
    {
        // A fresh recordset per row; it is not kept between calls.
        CdbRecordset rs = m_db.OpenRecordset("Sections");
        rs.AddNew();
        Set(rs, "SectionIndex", index);
        Set(rs, "Name", name);
        Set(rs, "AddressMode", mode);
        Set(rs, "AddressValue", value);
        Set(rs, "Length", length);
        rs.Update();
    }

    void AddModul(LONG index, const char *name, LONG section)
    {
        CdbRecordset rs = m_db.OpenRecordset("Moduls");
        rs.AddNew();
        Set(rs, "ModulIndex", index);
        Set(rs, "Name", name);
        rs.Update();
        // The Moduls recordset is replaced by one on the relation table to record which section
        // holds the modul.
        rs = m_db.OpenRecordset("ModulSectionRelation");
        rs.AddNew();
        Set(rs, "ModulIndex", index);
        Set(rs, "SectionIndex", section);
        rs.Update();
    }

    // The values of one text field over all records.
    static std::vector<std::string> Column(CdbRecordset rs, const char *field)
    {
        std::vector<std::string> values;
        // Walks forward from the current record, so a recordset already moved past some rows
        // yields only the rest.
        for (; !rs.IsEOF(); rs.MoveNext())
            values.push_back(TextOf(rs.GetField(field)));
        return values;
    }

    std::vector<std::string> SectionsLike(const char *pattern)
    {
        CdbQueryDef q = m_db.QueryDefs["SectionByName"];
        q.SetParamValue("_Name", CdbVariant(pattern));
        // Rows come in the table's own order, since SectionByName has no ORDER BY.
        return Column(q.OpenRecordset(dbOpenSnapshot), "Name");
    }

    CdbDatabase m_db;
};

using Texts = std::vector<std::string>;

TEST_F(QueryDefTest, AStoredQueryIsFoundByNameBlindToCaseAndKeepsItsText)
{
    CdbQueryDef q = m_db.QueryDefs["sectionbyname"];
    EXPECT_STREQ(q.GetName(), "SectionByName");
    EXPECT_STREQ(q.GetSQL(), "PARAMETERS [_Name] Text; SELECT * FROM Sections WHERE (((Sections.Name) LIKE [_Name]));");
    // Fetching an unknown name fails, and creating a query whose name differs only in case, or
    // matches a table, fails with one shared error.
    EXPECT_EQ(JetErrorOf([&] { m_db.QueryDefs["NoSuchQuery"]; }), 3265);
    EXPECT_EQ(JetErrorOf([&] { m_db.CreateQueryDef("SECTIONBYNAME", "SELECT 1"); }), 3012);
    EXPECT_EQ(JetErrorOf([&] { m_db.CreateQueryDef("Sections", "SELECT 1"); }), 3012);
}

TEST_F(QueryDefTest, StoredQueriesOutliveTheConnection)
{
    m_db.Close();
    m_db = Workspace().OpenDatabase(PathOf("test.mdb").c_str(), TRUE, FALSE, "MS Access");
    EXPECT_EQ(SectionsLike("code*"), Texts({"code_a"}));
}

TEST_F(QueryDefTest, AQueryIsCheckedWhenItIsOpened)
{
    m_db.CreateQueryDef("Broken", "SELECT * FROM NoSuchTable");
    // Each broken query is stored without complaint and only fails when QueryDefs fetches it, each
    // kind of fault with its own error.
    EXPECT_EQ(JetErrorOf([&] { m_db.QueryDefs["Broken"]; }), 3078);
    m_db.CreateQueryDef("BadColumn", "SELECT NoSuchColumn FROM Sections");
    EXPECT_EQ(JetErrorOf([&] { m_db.QueryDefs["BadColumn"]; }), 3061);
    m_db.CreateQueryDef("BadSyntax", "SELECT * FROM Sections WHERE");
    EXPECT_EQ(JetErrorOf([&] { m_db.QueryDefs["BadSyntax"]; }), 3075);
    CdbLastOLEError error;
    EXPECT_STRNE(error.GetDescription(), "");
}

TEST_F(QueryDefTest, LikeUsesJetsWildcards)
{
    EXPECT_EQ(SectionsLike("*"), Texts({"code_a", "data_b", "high", "axb"}));
    // Only '*' and '?' are wildcards, so "a_b" needs a literal underscore and "axb" is not
    // matched.
    EXPECT_EQ(SectionsLike("a_b"), Texts()); // '_' is no wildcard: "axb" does not match
    EXPECT_EQ(SectionsLike("?ata*"), Texts({"data_b"}));
    // The character class takes names starting with a, b or c, in table order: code_a before axb.
    EXPECT_EQ(SectionsLike("[a-c]*"), Texts({"code_a", "axb"}));
    EXPECT_EQ(SectionsLike("CODE_A"), Texts({"code_a"}));
    EXPECT_EQ(SectionsLike("code_a "), Texts()); // every character counts
    // A recordset run again with a pattern of the other kind answers by that pattern.
    CdbQueryDef q = m_db.QueryDefs["SectionByName"];
    // An exact-match pattern first, then one with wildcards, to show Requery applies the new value
    // rather than the one the recordset was opened with.
    q.SetParamValue("_Name", CdbVariant("HIGH"));
    CdbRecordset rs = q.OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(TextOf(rs.GetField("Name")), "high");
    q.SetParamValue("_Name", CdbVariant("*a*"));
    rs.Requery();
    EXPECT_EQ(Column(rs, "Name"), Texts({"code_a", "data_b", "axb"}));
    q.SetParamValue("_Name", CdbVariant("Axb"));
    rs.Requery();
    EXPECT_EQ(Column(rs, "Name"), Texts({"axb"}));
}

TEST_F(QueryDefTest, EqualityOnTextIsBlindToCase)
{
    CdbQueryDef q = m_db.QueryDefs["ModulByName"];
    // The parameter is named in brackets and lower case, and the SQL writes it as [_NAME]; all
    // three forms match.
    q.SetParamValue("[_name]", CdbVariant("TIMER.C"));
    EXPECT_EQ(Column(q.OpenRecordset(dbOpenSnapshot), "Name"), Texts({"Timer.c"}));
}

TEST_F(QueryDefTest, ParametersAreCoercedToTheirDeclaredTypes)
{
    CdbQueryDef q = m_db.QueryDefs["SectionByAddress"];
    q.SetParamValue("_AddressMode", CdbVariant("1")); // text to Long
    VARIANT address;
    address.vt = VT_UI4;
    // Coerced to Long this is -2147483632; for section "high" -2147483648 <= -2147483632 holds and
    // -2147483632 < -2147483648 + 0x100 = -2147483392 holds, while the positive ranges of the
    // other sections fail the first test.
    address.ulVal = 0x80000010u; // stored negative, as in Jet
    q.SetParamValue("_AddressValue", address);
    EXPECT_EQ(Column(q.OpenRecordset(dbOpenSnapshot), "Name"), Texts({"high"}));

    CdbQueryDef byName = m_db.QueryDefs["ModulByName"];
    // The number becomes the text "5", which names no modul, so the result is empty rather than an
    // error.
    byName.SetParamValue("_Name", CdbVariant(5L)); // Long to Text
    EXPECT_TRUE(byName.OpenRecordset(dbOpenSnapshot).IsEOF());
    // Text that does not read as a number cannot become a Long and fails as soon as it is set, not
    // when the query is opened.
    EXPECT_EQ(JetErrorOf([&] { q.SetParamValue("_AddressMode", CdbVariant("one")); }), 3421);
    EXPECT_EQ(JetErrorOf([&] { q.SetParamValue("_NoSuchParameter", CdbVariant(1L)); }), 3265);
}

TEST_F(QueryDefTest, AnUnsetParameterIsAnErrorNotNull)
{
    CdbQueryDef q = m_db.QueryDefs["SectionByAddress"];
    q.SetParamValue("_AddressMode", CdbVariant(1L));
    // _AddressValue is still unset, so opening fails rather than treating it as Null; the
    // description counts the one that is missing.
    EXPECT_EQ(JetErrorOf([&] { q.OpenRecordset(dbOpenSnapshot); }), 3061);
    CdbLastOLEError error;
    EXPECT_STREQ(error.GetDescription(), "Too few parameters. Expected 1.");
    // Opening the query by name through the database sets no parameters, so it fails the same way.
    EXPECT_EQ(JetErrorOf([&] { m_db.OpenRecordset("SectionByAddress", dbOpenSnapshot); }), 3061);
}

TEST_F(QueryDefTest, AStoredQueryUsedInsideAnotherSharesItsParameters)
{
    CdbQueryDef q = m_db.QueryDefs["ModulAndSection"];
    q.SetParamValue("_AddressMode", CdbVariant(1L));
    // Parameter names are matched blind to case. 0x2010 lies in section 2 (0x2000 to 0x2100),
    // whose only modul is Timer.c, so the cross join of one row by one row yields one row.
    q.SetParamValue("_ADDRESSVALUE", CdbVariant(0x2010L));
    CdbRecordset rs = q.OpenRecordset(dbOpenSnapshot);
    ASSERT_EQ(rs.GetRecordCount(), 1);
    // Both sources have a Name: the columns are named after their sources; Length is
    // alone and keeps its name.
    EXPECT_EQ(TextOf(rs.GetField("[$ModulByAddress.Name]")), "Timer.c");
    EXPECT_EQ(TextOf(rs.GetField("SectionByAddress.Name")), "data_b");
    EXPECT_EQ(LongOf(rs.GetField("[Length]")), 0x100);
    // No column keeps the plain name Name, since both sources have one.
    EXPECT_EQ(JetErrorOf([&] { rs.GetField("Name"); }), 3265);
}

TEST_F(QueryDefTest, ARightJoinKeepsTheRowsOfItsRightSide)
{
    CdbQueryDef q = m_db.QueryDefs["LocationByAddress"];
    q.SetParamValue("_AddressMode", CdbVariant(1L));
    // 0x3001 lies in section axb (0x3000 to 0x3010), which no modul points to, so the left side is
    // empty and its Name comes out Null.
    q.SetParamValue("_AddressValue", CdbVariant(0x3001L));
    CdbRecordset rs = q.OpenRecordset(dbOpenSnapshot);
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.GetField("$ModulByAddress.Name").vt, VT_NULL);
    EXPECT_EQ(TextOf(rs.GetField("SectionByAddress.Name")), "axb");
}

TEST_F(QueryDefTest, AUnionIsOrderedAsAWholeBlindToCase)
{
    CdbQueryDef q = m_db.QueryDefs["NamesLike"];
    q.SetParamValue("_Name", CdbVariant("*"));
    // The union is sorted across both halves, and "Timer.c" comes after "main.c" because the case
    // of the first letter is ignored.
    EXPECT_EQ(Column(q.OpenRecordset(dbOpenSnapshot), "Name"),
              Texts({"axb", "code_a", "data_b", "high", "main.c", "Timer.c"}));
    q.SetParamValue("_Name", CdbVariant("*_*"));
    // '_' is literal here too: only the names containing an underscore remain.
    EXPECT_EQ(Column(q.OpenRecordset(dbOpenSnapshot), "Name"), Texts({"code_a", "data_b"}));
}

TEST_F(QueryDefTest, ActionQueriesRunWithExecute)
{
    CdbQueryDef q = m_db.QueryDefs["DeleteModulRelations"];
    q.SetParamValue("_ModulIndex", CdbVariant(2L));
    q.Execute(dbFailOnError);
    CdbRecordset rs = m_db.OpenRecordset("ModulSectionRelation");
    // Modul 2's relation is gone; modul 1's single relation row remains.
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(LongOf(rs.GetField("ModulIndex")), 1);
    // Execute without the parameter set fails like opening an incomplete query; Execute on a
    // SELECT and OpenRecordset on a DELETE each fail with their own error.
    EXPECT_EQ(JetErrorOf([&] { m_db.QueryDefs["SectionByName"].Execute(); }), 3061);
    CdbQueryDef select = m_db.CreateQueryDef(nullptr, "SELECT * FROM Sections");
    EXPECT_EQ(JetErrorOf([&] { select.Execute(); }), 3065);
    EXPECT_EQ(JetErrorOf([&] { q.OpenRecordset(); }), 3219);
}

TEST_F(QueryDefTest, TheSystemsSqlCannotReachTheEnginesOwnTables)
{
    // SQL that reads, changes or drops a table through CreateQueryDef is refused when the query is
    // created, here with the same error each time.
    EXPECT_EQ(JetErrorOf([&] { m_db.CreateQueryDef(nullptr, "SELECT * FROM MSysDaoQueries"); }), 3219);
    EXPECT_EQ(JetErrorOf([&] { m_db.CreateQueryDef(nullptr, "DELETE FROM MSysDaoFields"); }), 3219);
    EXPECT_EQ(JetErrorOf([&] { m_db.CreateQueryDef(nullptr, "DROP TABLE Sections"); }), 3219);
}

} // namespace
