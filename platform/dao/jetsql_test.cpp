/*
 * Tests of TranslateJetSql, run through a fixture whose catalog serves stored queries from a map
 * and reports three names as tables. Each test translates a Jet text and checks one of these: the
 * SQLite text, the parameters, the keyed form, the LIKE patterns, or the error number. findQuery
 * reads m_queries at each call, so a test must fill the map before it translates.
 */
#include "jetsql.h"

#include "daoconst.h"
#include "daoerror.h"
#include "jetnames.h"

#include <gtest/gtest.h>

#include <map>

using namespace qeldao;

namespace {

class JetSqlTest : public ::testing::Test {
protected:
    JetSqlTest()
    {
        // The map is scanned in order and compared with SameName, so lookup is blind to case. The
        // name given back is the key as stored, which is why "sectionbyaddress" in a text comes
        // out as "SectionByAddress".
        m_catalog.findQuery = [this](std::string_view name, std::string *storedName, std::string *sql) {
            for (const auto &[stored, text] : m_queries) {
                if (SameName(stored, name)) {
                    *storedName = stored;
                    *sql = text;
                    return true;
                }
            }
            return false;
        };
        // Only these three names are tables. Other names such as M, X, T or Types are neither
        // tables nor stored queries, and the tests show they still translate unchanged.
        m_catalog.isTable = [](std::string_view name) {
            return SameName(name, "Sections") || SameName(name, "SourceLines") || SameName(name, "Symbols");
        };
    }

    TranslatedQuery Translate(const std::string &sql, const std::string &name = std::string())
    {
        return TranslateJetSql(sql, name, m_catalog, "DAO.QueryDef");
    }

    // Gives the low 16 bits of the raised CdbException's m_hr, so an error is compared as Jet's
    // number, such as 3075. It gives 0 when translation raises nothing, so 0 means the text
    // translated.
    LONG ErrorOf(const std::string &sql, const std::string &name = std::string())
    {
        try {
            Translate(sql, name);
        } catch (const CdbException &e) {
            return e.m_hr & 0xFFFF;
        }
        return 0;
    }

    std::map<std::string, std::string> m_queries;
    QueryCatalog m_catalog;
};

// The three uses of _AddressMode, in three cases, all become ?1. Numbers follow the PARAMETERS
// order: _AddressMode is ?1 and _Name is ?2, which _NAME also matches. The name kept is the one
// first written, and the final ';' goes.
TEST_F(JetSqlTest, TheParametersClauseGivesNamesTypesAndNumbers)
{
    TranslatedQuery q = Translate("PARAMETERS [_AddressMode] Long, [_Name] Text ( 255 ); SELECT * FROM Sections "
                                  "WHERE AddressMode=[_AddressMode] AND Name LIKE [_NAME] AND [_addressmode]>0;");
    ASSERT_EQ(q.parameters.size(), 2u);
    EXPECT_EQ(q.parameters[0].name, "_AddressMode");
    EXPECT_EQ(q.parameters[0].type, dbLong);
    EXPECT_EQ(q.parameters[1].type, dbText);
    EXPECT_EQ(q.sql, "SELECT * FROM Sections WHERE AddressMode=?1 AND Name LIKE ?2 AND ?1>0");
}

// A parameter with no declaration gets type 0 and still takes the next number.
TEST_F(JetSqlTest, UndeclaredUnderscoreNamesAreParametersToo)
{
    TranslatedQuery q = Translate("SELECT * FROM Symbols WHERE ModulIndex=[_ModulIndex]");
    ASSERT_EQ(q.parameters.size(), 1u);
    EXPECT_EQ(q.parameters[0].type, 0);
    EXPECT_EQ(q.sql, "SELECT * FROM Symbols WHERE ModulIndex=?1");
}

// The doubled quote inside "a""b" becomes one quote inside 'a"b'. '&' becomes "||", "DELETE *"
// loses its '*', and True and False become -1 and 0.
TEST_F(JetSqlTest, BracketsStringsAndJetsOwnFormsBecomeSqlitesForms)
{
    EXPECT_EQ(Translate("SELECT [SourceLines].[Length] FROM [SourceLines] WHERE x=\"a\"\"b\" & 'c'").sql,
              "SELECT \"SourceLines\".\"Length\" FROM \"SourceLines\" WHERE x='a\"b' || 'c'");
    EXPECT_EQ(Translate("PARAMETERS [_ModulIndex] Long; DELETE * FROM Types WHERE ModulIndex= [_ModulIndex];").sql,
              "DELETE FROM Types WHERE ModulIndex= ?1");
    EXPECT_EQ(Translate("SELECT * FROM T WHERE Analyzed=True OR Analyzed=False").sql,
              "SELECT * FROM T WHERE Analyzed=-1 OR Analyzed=0");
}

// $ModulByAddress names SectionByAddress, so SectionByAddress comes first and appears only once,
// though it is named twice. Parameters are shared by name: _AddressMode is ?1 and _AddressValue is
// ?2 throughout. The outer query's _AddressValue is undeclared but takes the inner declaration's
// dbLong.
TEST_F(JetSqlTest, StoredQueriesBecomeCommonTableExpressionsWithTheirParameters)
{
    m_queries["SectionByAddress"] = "PARAMETERS [_AddressMode] Long, [_AddressValue] Long; SELECT * FROM Sections "
                                    "WHERE AddressMode = [_AddressMode] AND AddressValue <= [_AddressValue];";
    m_queries["$ModulByAddress"] = "PARAMETERS [_AddressMode] Long, [_AddressValue] Long; SELECT M.Name FROM M, "
                                   "SectionByAddress WHERE M.S=[SectionByAddress].SectionIndex;";
    TranslatedQuery q = Translate("SELECT [$ModulByAddress].Name FROM [$ModulByAddress], sectionbyaddress "
                                  "WHERE [_AddressValue] > 0");
    ASSERT_EQ(q.parameters.size(), 2u);
    EXPECT_EQ(q.parameters[1].name, "_AddressValue");
    EXPECT_EQ(q.parameters[1].type, dbLong); // declared by the inner query
    EXPECT_EQ(q.sql, "WITH \"SectionByAddress\" AS (SELECT * FROM Sections WHERE AddressMode = ?1 AND "
                     "AddressValue <= ?2), \"$ModulByAddress\" AS (SELECT M.Name FROM M, \"SectionByAddress\" "
                     "WHERE M.S=\"SectionByAddress\".SectionIndex) SELECT \"$ModulByAddress\".Name FROM "
                     "\"$ModulByAddress\", \"SectionByAddress\" WHERE ?2 > 0");
}

// B's text is translated as query A. B names A, the query being translated, so the reference is
// circular and raises 3103.
TEST_F(JetSqlTest, AQueryThatNamesItselfIsACircularReference)
{
    m_queries["A"] = "SELECT * FROM B";
    m_queries["B"] = "SELECT * FROM A";
    EXPECT_EQ(ErrorOf("SELECT * FROM B", "A"), 3103);
}

// The chain runs Q0 to Q200. Starting at Q0 means 200 nested references and raises 3360, while
// starting at Q180 means 20 and passes. The limit therefore lies between those depths.
TEST_F(JetSqlTest, StoredQueriesNestTooDeeplyForJetAtSomePoint)
{
    for (int i = 0; i < 200; ++i)
        m_queries["Q" + std::to_string(i)] = "SELECT * FROM Q" + std::to_string(i + 1);
    m_queries["Q200"] = "SELECT * FROM Sections";
    EXPECT_EQ(ErrorOf("SELECT * FROM Q0"), 3360);
    EXPECT_EQ(ErrorOf("SELECT * FROM Q180"), 0);
}

// Name is shared by $M and SourceFiles, so both get "Source.Column" names, and EntryInFile, alone,
// keeps its own. Bare qualified columns (SourceLines.SourceLine, F.SourceLine) are named the same
// way as bracketed ones.
TEST_F(JetSqlTest, SharedColumnNamesGetTheNamesOfTheirSources)
{
    TranslatedQuery q = Translate("SELECT [$M].[Name], [SourceFiles].[Name], [SourceFiles].[EntryInFile], "
                                  "SourceLines.SourceLine, F.SourceLine FROM X");
    EXPECT_EQ(q.sql, "SELECT \"$M\".\"Name\" AS \"$M.Name\", \"SourceFiles\".\"Name\" AS \"SourceFiles.Name\", "
                     "\"SourceFiles\".\"EntryInFile\", SourceLines.SourceLine AS \"SourceLines.SourceLine\", "
                     "F.SourceLine AS \"F.SourceLine\" FROM X");
}

// The row id is qualified by the base table's name. A join, an aggregate, DISTINCT, or a stored
// query as the source leaves keyedSql empty.
TEST_F(JetSqlTest, APlainSelectOfOneTableHasAKeyedForm)
{
    TranslatedQuery q = Translate("PARAMETERS [_S] Long; SELECT * FROM SourceLines WHERE SourceFileIndex=[_S] "
                                  "ORDER BY AddressValue;");
    EXPECT_EQ(q.baseTable, "SourceLines");
    EXPECT_EQ(q.keyedSql, "SELECT \"SourceLines\".rowid, * FROM SourceLines WHERE SourceFileIndex=?1 ORDER BY "
                          "AddressValue");
    EXPECT_TRUE(Translate("SELECT * FROM SourceLines, Sections").keyedSql.empty());
    EXPECT_TRUE(Translate("SELECT MIN(SourceLine) FROM SourceLines").keyedSql.empty());
    EXPECT_TRUE(Translate("SELECT DISTINCT SourceLine FROM SourceLines").keyedSql.empty());
    m_queries["Q"] = "SELECT * FROM Sections";
    EXPECT_TRUE(Translate("SELECT * FROM Q").keyedSql.empty());
}

TEST_F(JetSqlTest, ALikeOfAParameterInASelectOfOneTableHasAFormForPatternsWithoutWildcards)
{
    const std::string sql = "PARAMETERS [_Id] Long, [_Name] Text, [_Path] Text; SELECT * FROM Symbols WHERE "
                            "((Symbols.NameString) Like [_Name]) AND SymbolID=[_Id] AND Name LIKE [_NAME] AND "
                            "Path LIKE [_Path];";
    TranslatedQuery q = Translate(sql);
    // Indexes into parameters: _Name is 1 and _Path is 2, while _Id, used only in an equality, is
    // absent.
    EXPECT_EQ(q.likePatterns, std::vector<size_t>({1, 2}));
    EXPECT_EQ(q.sql, "SELECT * FROM Symbols WHERE ((Symbols.NameString) Like ?2) AND SymbolID=?1 AND Name LIKE ?2 "
                     "AND Path LIKE ?3");
    // "_name" matches _Name blind to case. Each LIKE of it becomes "(X = p)", parenthesized as a
    // whole, and _Path's LIKE stays since it was not named.
    TranslatedQuery name = TranslateJetSql(sql, "", m_catalog, "DAO.QueryDef", {"_name"});
    EXPECT_EQ(name.sql, "SELECT * FROM Symbols WHERE ((Symbols.NameString = ?2)) AND SymbolID=?1 AND (Name = ?2) AND "
                        "Path LIKE ?3");
    // The keyed form carries the same rewrite.
    EXPECT_EQ(name.keyedSql, "SELECT \"Symbols\".rowid, * FROM Symbols WHERE ((Symbols.NameString = ?2)) AND "
                             "SymbolID=?1 AND (Name = ?2) AND Path LIKE ?3");
    EXPECT_EQ(TranslateJetSql(sql, "", m_catalog, "DAO.QueryDef", {"_Name", "_Path"}).sql,
              "SELECT * FROM Symbols WHERE ((Symbols.NameString = ?2)) AND SymbolID=?1 AND (Name = ?2) AND "
              "(Path = ?3)");
    // A join, NOT LIKE, a pattern of a column or of a text: the planner could be led
    // astray, or there is nothing to know only at the run.
    for (const char *sql : {"SELECT * FROM Symbols, Sections WHERE Symbols.Name LIKE [_Name]",
                            "SELECT * FROM Symbols WHERE Name NOT LIKE [_Name]",
                            "SELECT * FROM Symbols WHERE Name LIKE NameString",
                            "SELECT * FROM Symbols WHERE Name LIKE 'a'", "SELECT * FROM Symbols WHERE 'a' LIKE [_Name]"}) {
        // None of these cases yields a pattern, and naming _Name in literalPatterns leaves the
        // text exactly as the plain translation.
        EXPECT_TRUE(Translate(sql).likePatterns.empty()) << sql;
        EXPECT_EQ(TranslateJetSql(sql, "", m_catalog, "DAO.QueryDef", {"_Name"}).sql, Translate(sql).sql) << sql;
    }
    // Each SELECT of a union by itself.
    TranslatedQuery both =
        TranslateJetSql("SELECT Name FROM Symbols WHERE Name LIKE [_N] UNION ALL SELECT Symbols.Name FROM Symbols, "
                        "Sections WHERE Symbols.Name LIKE [_N]",
                        "", m_catalog, "DAO.QueryDef", {"_N"});
    // The first SELECT reads one table and is rewritten. The second is a join and keeps its LIKE,
    // though both use _N.
    EXPECT_EQ(both.sql,
              "SELECT Name FROM Symbols WHERE (Name = ?1) UNION ALL SELECT Symbols.Name FROM Symbols, Sections "
              "WHERE Symbols.Name LIKE ?1");
}

TEST_F(JetSqlTest, AnInOfConstantsThatDecidesWhetherARowIsTakenIsAskedOfTheRow)
{
    // The subquery is aliased "qel.in", and its one column is compared with the tested expression
    // inside EXISTS. The OR around it is kept as written.
    EXPECT_EQ(Translate("SELECT * FROM Symbols WHERE (SymbolID=1 OR Symbols.NameString IN (SELECT NameString FROM "
                        "Symbols WHERE Symbols.SymbolID=5)) AND ScopeIndex=2")
                  .sql,
              "SELECT * FROM Symbols WHERE (SymbolID=1 OR EXISTS (SELECT 1 FROM (SELECT NameString FROM Symbols WHERE "
              "Symbols.SymbolID=5) AS \"qel.in\" WHERE \"qel.in\".\"NameString\" = Symbols.NameString)) AND "
              "ScopeIndex=2");
    // Where Null and false differ, where the list depends on the row or the run, or where
    // the subquery may give more than the values of one column of one table, it stays.
    m_queries["Q"] = "SELECT * FROM Sections";
    // Each of these keeps its IN. The cases are: negation or comparison where Null differs from
    // false, IN in a select list, a parameter, a stored query, a correlated column, a join,
    // grouping, and a list of literals.
    for (const char *sql :
         {"SELECT * FROM Symbols WHERE NOT (Name IN (SELECT Name FROM Sections))",
          "SELECT * FROM Symbols WHERE Name NOT IN (SELECT Name FROM Sections)",
          "SELECT * FROM Symbols WHERE (Name IN (SELECT Name FROM Sections)) = 0",
          "SELECT Name IN (SELECT Name FROM Sections) FROM Symbols",
          "SELECT * FROM Symbols WHERE Name IN (SELECT Name FROM Sections WHERE Length=[_L])",
          "SELECT * FROM Symbols WHERE Name IN (SELECT Name FROM Q)",
          "SELECT * FROM Symbols WHERE Name IN (SELECT Name FROM Sections WHERE Sections.Length=Symbols.Data_1)",
          "SELECT * FROM Symbols WHERE Name IN (SELECT Name FROM Sections, SourceLines)",
          "SELECT * FROM Symbols WHERE Name IN (SELECT MAX(Name) FROM Sections GROUP BY Length)",
          "SELECT * FROM Symbols WHERE Name IN ('a', 'b')"})
        EXPECT_EQ(Translate(sql).sql.find("EXISTS"), std::string::npos) << sql;
}

TEST_F(JetSqlTest, MalformedTextsAreSyntaxErrors)
{
    // Text after the final ';' raises 3142. Each of the other malformed texts raises 3075: an
    // unclosed bracket or string, a PARAMETERS clause without its ';', an unknown type, or an
    // empty text.
    EXPECT_EQ(ErrorOf("SELECT * FROM Sections; SELECT 1"), 3142);
    EXPECT_EQ(ErrorOf("SELECT * FROM [Sections"), 3075);
    EXPECT_EQ(ErrorOf("SELECT 'abc FROM Sections"), 3075);
    EXPECT_EQ(ErrorOf("PARAMETERS [_A] Long SELECT 1"), 3075);
    EXPECT_EQ(ErrorOf("PARAMETERS [_A] Currency; SELECT 1"), 3075);
    EXPECT_EQ(ErrorOf(""), 3075);
}

} // namespace
