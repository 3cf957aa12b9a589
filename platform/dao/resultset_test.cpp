/*
 * Exercises dynaset and snapshot recordsets over a stored query with one parameter on one table,
 * and over a join of two tables. Each test starts from a freshly created database holding four
 * SourceLines rows and one SourceFiles row. Tests then change the file through other recordsets,
 * transactions or SQL, and check what the recordset under test shows afterwards. They cover record
 * counts, read-only refusals, edits written back, moves back and bookmarks, Requery and open
 * options.
 */
#include "testing/daotestfolder.h"

#include <functional>
#include <string>
#include <vector>

using namespace qeldaotest;

namespace {

class ResultSetTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_ws = Workspace();
        // Each test gets its own new database file in the test folder, so no rows carry over
        // between tests.
        m_db = m_ws.CreateDatabase(PathOf("test.mdb").c_str(), dbLangGeneral, dbEncrypt);
        CdbTableDef lines = m_db.CreateTableDef("SourceLines");
        AddField(lines, "SourceLineIndex", dbLong, dbAutoIncrField, TRUE);
        AddField(lines, "SourceLine", dbLong, 0, TRUE);
        AddField(lines, "AddressValue", dbLong, 0, TRUE);
        AddField(lines, "Length", dbLong, 0, TRUE);
        AddField(lines, "SourceFileIndex", dbLong, 0, TRUE);
        AddIndex(lines, "SourceLineIndexKey", {"SourceLineIndex"}, TRUE, TRUE);
        m_db.TableDefs.Append(lines);
        CdbTableDef files = m_db.CreateTableDef("SourceFiles");
        AddField(files, "SourceFileIndex", dbLong, 0, TRUE);
        AddField(files, "Name", dbText);
        m_db.TableDefs.Append(files);
        m_db.CreateQueryDef("$SourceLinesOfSourceFile2",
                            "PARAMETERS [_SourceFileIndex] Long; SELECT * FROM SourceLines WHERE "
                            "(((SourceLines.SourceFileIndex)=[_SourceFileIndex])) ORDER BY SourceLines.AddressValue, "
                            "SourceLines.SourceLineIndex;\n");

        CdbRecordset rs = m_db.OpenRecordset("SourceLines");
        // Each entry is {SourceLine, AddressValue, SourceFileIndex}: three lines of file 1 and one
        // of file 2. A table recordset walks them in this order (10, 11, 12, 5), which the tests
        // use to find a line by counting MoveNext calls.
        const LONG rows[][3] = {{10, 0x130, 1}, {11, 0x100, 1}, {12, 0x110, 1}, {5, 0x500, 2}};
        for (const auto &row : rows) {
            rs.AddNew();
            Set(rs, "SourceLine", row[0]);
            Set(rs, "AddressValue", row[1]);
            Set(rs, "Length", -1L);
            Set(rs, "SourceFileIndex", row[2]);
            rs.Update();
        }
        rs = m_db.OpenRecordset("SourceFiles");
        rs.AddNew();
        Set(rs, "SourceFileIndex", 1L);
        Set(rs, "Name", "main.c");
        rs.Update();
    }
    void TearDown() override
    {
        m_db.Close();
        DaoTest::TearDown();
    }

    // Sets the parameter on the stored query before each open, so every recordset is opened with
    // the value given here.
    CdbRecordset LinesOf(LONG file, LONG type)
    {
        CdbQueryDef q = m_db.QueryDefs["$SourceLinesOfSourceFile2"];
        q.SetParamValue("_SourceFileIndex", CdbVariant(file));
        return q.OpenRecordset(type);
    }

    // The rows from the first on, as "line:length".
    static std::vector<std::string> Rows(CdbRecordset &rs)
    {
        std::vector<std::string> rows;
        // An empty recordset is both BOF and EOF; returning here keeps MoveFirst from being called
        // on it.
        if (rs.IsBOF() && rs.IsEOF())
            return rows;
        // Leaves the recordset at EOF, so a caller that needs a current row must move again.
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            rows.push_back(std::to_string(LongOf(rs.GetField("SourceLine"))) + ":" +
                           std::to_string(LongOf(rs.GetField("Length"))));
        return rows;
    }

    CdbRecordset Joined()
    {
        // A join sorted by address: it is not a plain SELECT of one table, so it can show neither
        // a row id nor an updatable field.
        return m_db.OpenRecordset("SELECT SourceLines.SourceLine, SourceLines.Length, SourceFiles.Name FROM "
                                  "SourceLines, SourceFiles WHERE SourceLines.SourceFileIndex=SourceFiles.SourceFileIndex "
                                  "ORDER BY SourceLines.AddressValue",
                                  dbOpenSnapshot);
    }

    // Adds a file 1 line with Length 4. An address between 0x100 and 0x110, such as 0x105, makes
    // it second in the query's order.
    void AddLine(LONG line, LONG address)
    {
        CdbRecordset table = m_db.OpenRecordset("SourceLines");
        table.AddNew();
        Set(table, "SourceLine", line);
        Set(table, "AddressValue", address);
        Set(table, "Length", 4L);
        Set(table, "SourceFileIndex", 1L);
        table.Update();
    }

    CdbWorkspace m_ws;
    CdbDatabase m_db;
};

TEST_F(ResultSetTest, ASnapshotIsReadOnlyAndCountsExactlyAtOnce)
{
    CdbRecordset rs = LinesOf(1, dbOpenSnapshot);
    // The count is 3 straight after open, without a MoveLast first.
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 11); // in the query's order
    EXPECT_EQ(JetErrorOf([&] { rs.Edit(); }), 3027);
    EXPECT_EQ(JetErrorOf([&] { rs.AddNew(); }), 3027);
    EXPECT_EQ(JetErrorOf([&] { rs.Seek("=", 1, nullptr); }), 3251);
}

TEST_F(ResultSetTest, ADynasetOfOneTableWritesItsEditsToTheTable)
{
    // As a dynaset of a SELECT * of one table, this recordset carries the base table's field
    // attributes and may be edited.
    CdbRecordset rs = LinesOf(1, dbOpenDynaset);
    EXPECT_EQ(rs.Fields["SourceLineIndex"].GetAttributes() & dbAutoIncrField, dbAutoIncrField);
    LONG expected[] = {0x10, 0x20, -1};
    int i = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++i) {
        rs.Edit();
        Set(rs, "[Length]", expected[i]);
        rs.Update();
    }
    CdbRecordset table = m_db.OpenRecordset("SourceLines");
    std::vector<LONG> lengths;
    for (; !table.IsEOF(); table.MoveNext())
        lengths.push_back(LongOf(table.GetField("Length")));
    EXPECT_EQ(lengths, std::vector<LONG>({-1, 0x10, 0x20, -1}));

    // An update writes what its edit changed: a field that another recordset changed
    // meanwhile keeps that change.
    rs.MoveFirst(); // line 11
    rs.Edit();
    table.MoveFirst();
    table.MoveNext();
    table.Edit();
    Set(table, "SourceLine", 21L);
    table.Update();
    Set(rs, "[Length]", 0x30L);
    rs.Update();
    CdbRecordset fresh = m_db.OpenRecordset("SourceLines");
    fresh.MoveNext();
    EXPECT_EQ(LongOf(fresh.GetField("SourceLine")), 21);
    EXPECT_EQ(LongOf(fresh.GetField("Length")), 0x30);
}

TEST_F(ResultSetTest, ADynasetShowsARowAsItStandsNow)
{
    CdbRecordset rs = LinesOf(1, dbOpenDynaset);
    CdbRecordset table = m_db.OpenRecordset("SourceLines");
    table.MoveNext(); // line 11, the dynaset's first row
    table.Edit();
    Set(table, "Length", 99L);
    table.Update();
    // Leaving the first row and coming back makes it current again, so the 99 written by the other
    // recordset shows.
    rs.MoveLast();
    rs.MoveFirst();
    EXPECT_EQ(LongOf(rs.GetField("Length")), 99);

    // Its own updates leave its other rows standing, but not what others change after
    // them, nor the row read last before its query ended, nor what a rollback undoes.
    rs.Edit();
    Set(rs, "Length", 7L);
    rs.Update();
    EXPECT_EQ(LongOf(rs.GetField("Length")), 7);
    table.MoveFirst(); // line 10, the dynaset's last row
    table.Edit();
    Set(table, "Length", 98L);
    table.Update();
    EXPECT_EQ(Rows(rs), std::vector<std::string>({"11:7", "12:-1", "10:98"}));
    table.MoveFirst();
    table.MoveNext();
    table.MoveNext(); // line 12
    table.Edit();
    Set(table, "Length", 97L);
    table.Update();
    rs.MoveFirst();
    rs.Edit();
    Set(rs, "Length", 8L);
    rs.Update();
    EXPECT_EQ(Rows(rs), std::vector<std::string>({"11:8", "12:97", "10:98"}));
    m_ws.BeginTrans();
    rs.MoveFirst();
    rs.MoveNext();
    rs.Edit();
    Set(rs, "Length", 9L);
    rs.Update();
    m_ws.Rollback();
    EXPECT_EQ(Rows(rs), std::vector<std::string>({"11:8", "12:97", "10:98"}));
}

TEST_F(ResultSetTest, ASnapshotReadPartlyShowsItsRowsAsAtOpenWhateverChangesThen)
{
    struct Case {
        std::function<void()> beforeOpen, change;
    };
    auto nothing = [] {};
    // Each case either changes the file while the snapshots are open, or opens them inside a
    // transaction that is then ended.
    const Case cases[] = {
        {nothing,
         [&] {
             CdbRecordset table = m_db.OpenRecordset("SourceLines");
             for (; !table.IsEOF(); table.MoveNext()) {
                 table.Edit();
                 Set(table, "Length", 7L);
                 table.Update();
             }
         }},
        {nothing, [&] { AddLine(20, 0x105); }},
        {nothing, [&] { m_db.CreateQueryDef(nullptr, "DELETE * FROM SourceLines WHERE SourceLine=12").Execute(); }},
        {[&] {
             m_ws.BeginTrans();
             AddLine(21, 0x106);
         },
         [&] { m_ws.Rollback(); }},
        {[&] {
             m_ws.BeginTrans();
             AddLine(22, 0x107);
         },
         [&] { m_ws.CommitTrans(); }},
    };
    for (const Case &c : cases) {
        CdbRecordset whole = LinesOf(1, dbOpenSnapshot), wholeJoined = Joined();
        c.beforeOpen();
        // Opened after beforeOpen, so in the transaction cases the expected rows include the line
        // added there.
        CdbRecordset fresh = LinesOf(1, dbOpenSnapshot), freshJoined = Joined();
        const std::vector<std::string> expected = Rows(fresh), expectedJoined = Rows(freshJoined);
        // Read as far as their second row: one keeps row ids, the join its rows.
        CdbRecordset byId = LinesOf(1, dbOpenSnapshot), joined = Joined();
        byId.MoveNext();
        joined.MoveNext();
        c.change();
        EXPECT_EQ(Rows(byId), expected);
        // The count must match the rows at open too, even though it is read after the change.
        EXPECT_EQ(byId.GetRecordCount(), static_cast<LONG>(expected.size()));
        EXPECT_EQ(Rows(joined), expectedJoined);
    }
}

TEST_F(ResultSetTest, ADynasetReadPartlyKeepsItsMembersAndShowsTheirRowsAsTheyStand)
{
    CdbRecordset rs = LinesOf(1, dbOpenDynaset);
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 11);
    CdbRecordset table = m_db.OpenRecordset("SourceLines");
    table.MoveNext();
    table.MoveNext(); // line 12
    table.Edit();
    Set(table, "Length", 99L);
    table.Update();
    AddLine(20, 0x105);
    EXPECT_EQ(Rows(rs), std::vector<std::string>({"11:-1", "12:99", "10:-1"}));
}

TEST_F(ResultSetTest, RecordsetsOfOneQueryAtOnceReadApart)
{
    CdbQueryDef q = m_db.QueryDefs["$SourceLinesOfSourceFile2"];
    q.SetParamValue("_SourceFileIndex", CdbVariant(1L));
    CdbRecordset first = q.OpenRecordset(dbOpenSnapshot);
    CdbRecordset second = q.OpenRecordset(dbOpenDynaset);
    // The snapshot is left partly read before the parameter changes.
    first.MoveNext();
    // The change of value reaches only recordsets opened after it; first and second keep file 1's
    // rows.
    q.SetParamValue("_SourceFileIndex", CdbVariant(2L));
    CdbRecordset third = q.OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(Rows(third), std::vector<std::string>({"5:-1"}));
    EXPECT_EQ(Rows(second), std::vector<std::string>({"11:-1", "12:-1", "10:-1"}));
    EXPECT_EQ(Rows(first), Rows(second));
}

TEST_F(ResultSetTest, ADynasetOfAJoinIsReadOnly)
{
    CdbRecordset rs = m_db.OpenRecordset("SELECT SourceLines.SourceLine, SourceFiles.Name FROM SourceLines, "
                                         "SourceFiles WHERE SourceLines.SourceFileIndex=SourceFiles.SourceFileIndex",
                                         dbOpenDynaset);
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(TextOf(rs.GetField("Name")), "main.c");
    // A join is read-only even as a dynaset, and it is refused with the same error a snapshot
    // gives.
    EXPECT_EQ(JetErrorOf([&] { rs.Edit(); }), 3027);
}

TEST_F(ResultSetTest, RequeryRunsTheQueryAgainWithTheParametersAsTheyAre)
{
    CdbQueryDef q = m_db.QueryDefs["$SourceLinesOfSourceFile2"];
    q.SetParamValue("_SourceFileIndex", CdbVariant(2L));
    CdbRecordset rs = q.OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(rs.GetRecordCount(), 1);
    CdbRecordset table = m_db.OpenRecordset("SourceLines");
    table.AddNew();
    Set(table, "SourceLine", 6L);
    Set(table, "AddressValue", 0x510L);
    Set(table, "Length", 4L);
    Set(table, "SourceFileIndex", 2L);
    table.Update();
    // The snapshot still counts only the row it had at open.
    EXPECT_EQ(rs.GetRecordCount(), 1);
    rs.Requery();
    EXPECT_EQ(rs.GetRecordCount(), 2);
    // With no lines for file 3, the Requery below leaves the recordset both BOF and EOF.
    q.SetParamValue("_SourceFileIndex", CdbVariant(3L));
    rs.Requery();
    EXPECT_TRUE(rs.IsEOF() && rs.IsBOF());
}

// A snapshot of one table goes back by the row ids it keeps; one of a join, which keeps
// no rows while it is read from the front, by reading its query again.
TEST_F(ResultSetTest, BookmarksAndMovesBackShowTheRowsReadBefore)
{
    // The first recordset goes back by row ids and the second by reading the query again, so both
    // ways must give the same rows.
    for (CdbRecordset rs : {LinesOf(1, dbOpenSnapshot), Joined()}) {
        rs.MoveNext();
        CdbBookmark second = rs.GetBookmark();
        rs.MoveLast();
        rs.MoveNext();
        EXPECT_TRUE(rs.IsEOF());
        // A field cannot be read once the recordset is past its last row.
        EXPECT_EQ(JetErrorOf([&] { rs.GetField("SourceLine"); }), 3021);
        rs.SetBookmark(second);
        EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 12);
        rs.MovePrevious();
        EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 11);
        rs.MovePrevious();
        EXPECT_TRUE(rs.IsBOF());
        EXPECT_EQ(Rows(rs), std::vector<std::string>({"11:-1", "12:-1", "10:-1"}));
        EXPECT_EQ(rs.GetRecordCount(), 3);
    }
}

// A join of many rows keeps only its first ones as it is read, yet shows every row as it
// stood at open, moved back or forward, after a change of the file as well.
TEST_F(ResultSetTest, ALongSnapshotOfAJoinShowsEveryRowAsAtOpen)
{
    for (LONG line = 100; line < 500; ++line)
        AddLine(line, 0x1000 + line);
    CdbRecordset whole = Joined();
    const std::vector<std::string> expected = Rows(whole);
    ASSERT_EQ(expected.size(), 403u);

    CdbRecordset rs = Joined();
    CdbBookmark far;
    for (int i = 0; i < 300; ++i) {
        rs.MoveNext();
        if (i == 280)
            far = rs.GetBookmark();
    }
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 397);
    rs.MovePrevious();
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 396);
    rs.SetBookmark(far);
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 378);
    EXPECT_EQ(rs.GetRecordCount(), 403);
    EXPECT_EQ(Rows(rs), expected);

    CdbRecordset changed = Joined();
    for (int i = 0; i < 270; ++i)
        changed.MoveNext();
    CdbRecordset table = m_db.OpenRecordset("SourceLines");
    for (; !table.IsEOF(); table.MoveNext()) {
        table.Edit();
        Set(table, "Length", 9L);
        table.Update();
    }
    AddLine(600, 0x105);
    EXPECT_EQ(LongOf(changed.GetField("SourceLine")), 367);
    EXPECT_EQ(Rows(changed), expected);
}

TEST_F(ResultSetTest, PlainSqlOpensWithoutAStoredQuery)
{
    CdbRecordset rs = m_db.OpenRecordset("SELECT * FROM SourceLines ORDER BY SourceLine", dbOpenSnapshot);
    EXPECT_EQ(LongOf(rs.GetField("SourceLine")), 5);
    // An SQL string cannot open as a table-type recordset.
    EXPECT_EQ(JetErrorOf([&] { m_db.OpenRecordset("SELECT * FROM SourceLines", dbOpenTable); }), 3219);
}

TEST_F(ResultSetTest, TheReadOnlyOptionHoldsAndLockOptionsAreTaken)
{
    CdbRecordset table = m_db.OpenRecordset("SourceLines", dbOpenTable, dbReadOnly);
    EXPECT_EQ(JetErrorOf([&] { table.AddNew(); }), 3027);
    // These lock bits are accepted, and the dynaset stays editable.
    CdbRecordset dynaset = m_db.OpenRecordset("SourceLines", dbOpenDynaset, 1 | 2); // deny write and read
    dynaset.Edit();
    dynaset.CancelUpdate();
    // An option of 64 on a table open is refused with this error.
    EXPECT_EQ(JetErrorOf([&] { m_db.OpenRecordset("SourceLines", dbOpenTable, 64); }), 3001);
}

} // namespace
