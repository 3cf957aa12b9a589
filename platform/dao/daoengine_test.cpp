/*
 * Tests the DAO engine classes over database files that SQLite can open directly: creating and
 * opening files, exclusive access within a process and across processes, passwords, damaged files,
 * read-only connections, workspace accounts, nested transactions, failed commits, crash recovery
 * and closing. The DaoTest fixture supplies PathOf, NewDatabase, Workspace, m_engine and
 * JetErrorOf. JetErrorOf runs a lambda and gives the Jet error number it raised, or 0 when it ran
 * without one. The tests check those numbers against the ones each test's name describes.
 */
#include "testing/daotestfolder.h"

#include <fstream>
#include <sqlite3.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace qeldaotest;

namespace {

// MakeDatabase leaves table T with a single row whose Id is 7, which later tests read back.
class DaoEngineTest : public DaoTest {
protected:
    // A database with one table of one row, closed again.
    void MakeDatabase(const char *name, const char *connect)
    {
        CdbDatabase db = NewDatabase(name, connect);
        CdbTableDef table = db.CreateTableDef("T");
        AddField(table, "Id", dbLong);
        db.TableDefs.Append(table);
        CdbRecordset rs = db.OpenRecordset("T");
        rs.AddNew();
        Set(rs, "Id", 7L);
        rs.Update();
        rs.Close();
        db.Close();
    }
};

TEST_F(DaoEngineTest, CreateRefusesAnExistingFile)
{
    // A one-character text file stands at the path before the create is attempted.
    std::ofstream(PathOf("there.mdb")) << "x";
    EXPECT_EQ(JetErrorOf([&] { NewDatabase("there.mdb"); }), 3204);
    std::ifstream in(PathOf("there.mdb"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "x"); // the file is left as it was
}

TEST_F(DaoEngineTest, OpeningAMissingFileFails)
{
    EXPECT_EQ(JetErrorOf([&] { Workspace().OpenDatabase(PathOf("none.mdb").c_str(), TRUE, FALSE, "MS Access"); }),
              3024);
}

TEST_F(DaoEngineTest, ASecondConnectionToAnExclusiveFileFailsAtOnceWithFileInUse)
{
    MakeDatabase("a.mdb", dbLangGeneral);
    CdbWorkspace ws = Workspace();
    // The arguments are exclusive TRUE and read-only FALSE; this connection holds the file for the
    // rest of the test.
    CdbDatabase first = ws.OpenDatabase(PathOf("a.mdb").c_str(), TRUE, FALSE, "MS Access");
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("a.mdb").c_str(), TRUE, FALSE, "MS Access"); }), 3045);
    // Even a shared read-only open is refused while the exclusive connection holds the file.
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("a.mdb").c_str(), FALSE, TRUE, "MS Access"); }), 3045);
    // The first connection still works after the refused ones.
    CdbRecordset rs = first.OpenRecordset("T");
    EXPECT_EQ(LongOf(rs.GetField("Id")), 7);
    rs.Close();
    first.Close();
    // Once the first connection closes, an exclusive open succeeds again, so the hold ends with
    // Close.
    CdbDatabase again = ws.OpenDatabase(PathOf("a.mdb").c_str(), TRUE, FALSE, "MS Access");
    again.Close();
}

TEST_F(DaoEngineTest, AnotherProcessCannotOpenAnExclusiveFile)
{
    MakeDatabase("a.mdb", dbLangGeneral);
    CdbDatabase first = Workspace().OpenDatabase(PathOf("a.mdb").c_str(), TRUE, FALSE, "MS Access");
    // The child builds its own engine, so the refusal must come from the file itself and not from
    // state in this process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LONG error = JetErrorOf([&] {
            CdbDBEngine engine;
            engine.CreateWorkspace("ws", "admin", "").OpenDatabase(PathOf("a.mdb").c_str(), TRUE, TRUE, "MS Access");
        });
        // The exit code carries the result back to the parent; _exit skips atexit handlers and
        // stdio flushing inherited from the test process.
        _exit(error == 3045 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first.Close();
}

TEST_F(DaoEngineTest, TheRightPasswordOpensAndAWrongOneFailsAsJetDoes)
{
    MakeDatabase("p.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Secret1");
    CdbWorkspace ws = Workspace();
    // The password differs only in letter case and is still refused, so the comparison is
    // case-sensitive.
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("p.mdb").c_str(), TRUE, FALSE, "MS Access;pwd=secret1"); }),
              3031);
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("p.mdb").c_str(), TRUE, FALSE, "MS Access"); }), 3031);
    // CdbLastOLEError reads the error left by the last refused open above.
    CdbLastOLEError error;
    EXPECT_STREQ(error.GetDescription(), "Not a valid password.");
    EXPECT_STREQ(error.GetSource(), "DAO.Workspace");
    CdbDatabase db = ws.OpenDatabase(PathOf("p.mdb").c_str(), TRUE, FALSE, "MS Access;pwd=Secret1");
    db.Close();
}

TEST_F(DaoEngineTest, ThePasswordIsNotKeptInTheFile)
{
    MakeDatabase("p.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Xyzzy4711");
    std::ifstream in(PathOf("p.mdb"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The password text from the connect string must not appear anywhere in the file's raw bytes.
    EXPECT_EQ(bytes.find("Xyzzy4711"), std::string::npos);
}

TEST_F(DaoEngineTest, AFileThatIsNoDatabaseOfThisEngineHasANumberOfItsOwn)
{
    {
        std::ofstream out(PathOf("jet.mdb"), std::ios::binary);
        // A file that starts with text and continues with 4000 bytes of 0x01; the empty file below
        // gets the same error number.
        out << "Standard Jet DB" << std::string(4000, '\x01');
    }
    std::ofstream(PathOf("empty.mdb")).close();
    CdbWorkspace ws = Workspace();
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("jet.mdb").c_str(), TRUE, TRUE, "MS Access"); }), 3343);
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("empty.mdb").c_str(), TRUE, FALSE, "MS Access"); }), 3343);
    // A refused file may be opened by the next attempt: nothing stays held.
    EXPECT_EQ(JetErrorOf([&] { ws.OpenDatabase(PathOf("jet.mdb").c_str(), TRUE, TRUE, "MS Access"); }), 3343);
}

TEST_F(DaoEngineTest, AFileIsDamagedOnlyWhenItsMarkCanBeRead)
{
    MakeDatabase("a.mdb", dbLangGeneral);
    std::string bytes;
    {
        std::ifstream in(PathOf("a.mdb"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // More than four 4096-byte pages, so both offsets used below lie inside the file.
    ASSERT_GT(bytes.size(), 4 * 4096u);
    const size_t last = bytes.size() - 4096; // the page of table T, which no open reads
    std::string tableDamaged = bytes;
    // Twelve bytes of 0x5A overwrite the start of the last page.
    tableDamaged.replace(last, 12, 12, '\x5A');
    std::string headerDamaged = bytes;
    headerDamaged.replace(100, 12, 12, '\x5A');
    const std::pair<std::string, LONG> cases[] = {
        {tableDamaged, 3049},
        {bytes.substr(0, last), 3049}, // cut short: SQLite refuses it at its first page
        {headerDamaged, 3343},         // nothing leads to the mark any more
    };
    // Each case overwrites the whole file, then opens it exclusive and read-only; damage in T's
    // page or a cut-off end gives one number, while damage at offset 100 gives the number used for
    // a file that is not a database of this engine.
    for (const auto &[contents, error] : cases) {
        std::ofstream(PathOf("a.mdb"), std::ios::binary | std::ios::trunc) << contents;
        EXPECT_EQ(JetErrorOf([&] { Workspace().OpenDatabase(PathOf("a.mdb").c_str(), TRUE, TRUE, "MS Access"); }),
                  error);
    }
}

TEST_F(DaoEngineTest, OnlyAFileAsTheEngineLeftItOpensUnchecked)
{
    // The file's digest lies in its header; damage to it leaves a file whose pages are
    // checked, and found sound. A connection that only reads it leaves it as it was.
    MakeDatabase("d.mdb", dbLangGeneral);
    std::string bytes;
    {
        std::ifstream in(PathOf("d.mdb"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 4 * 4096u);
    std::string digestDamaged = bytes;
    // Four bytes at offset 60 and four at 68 are overwritten, inside the header, where the test's
    // own comment places the digest.
    digestDamaged.replace(60, 4, 4, '\x5A');
    digestDamaged.replace(68, 4, 4, '\x5A');
    std::ofstream(PathOf("d.mdb"), std::ios::binary | std::ios::trunc) << digestDamaged;
    {
        CdbDatabase db = Workspace().OpenDatabase(PathOf("d.mdb").c_str(), TRUE, FALSE, "MS Access");
        // The pages are checked and pass, so T's row still reads 7.
        EXPECT_EQ(LongOf(db.OpenRecordset("T").GetField("Id")), 7);
        db.Close();
    }
    {
        std::ifstream in(PathOf("d.mdb"), std::ios::binary);
        // The file must match the damaged bytes exactly; opening and reading wrote nothing back.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == digestDamaged);
    }

    // Damage that comes while the file is open, and that a read finds, is not taken
    // for the file's state at the close, though the connection changed the file.
    CdbDatabase db = Workspace().OpenDatabase(PathOf("d.mdb").c_str(), TRUE, FALSE, "MS Access");
    CdbTableDef added = db.CreateTableDef("U");
    AddField(added, "X", dbLong);
    // Adding table U changes the file, so the close below writes to it.
    db.TableDefs.Append(added);
    {
        std::fstream out(PathOf("d.mdb"), std::ios::binary | std::ios::in | std::ios::out);
        // The write goes straight to the file while the connection is open, past the engine.
        out.seekp(static_cast<std::streamoff>(bytes.size() - 4096)); // the page of table T
        out << std::string(12, '\x5A');
    }
    EXPECT_EQ(JetErrorOf([&] { db.OpenRecordset("T"); }), 3049);
    db.Close();
    // A new connection after the close still reports damage, so the close did not record the
    // damaged file as sound.
    EXPECT_EQ(JetErrorOf([&] { Workspace().OpenDatabase(PathOf("d.mdb").c_str(), TRUE, TRUE, "MS Access"); }), 3049);
}

TEST_F(DaoEngineTest, ADatabaseOpenedReadOnlyRefusesChanges)
{
    MakeDatabase("r.mdb", dbLangGeneral);
    // The fourth and third arguments here are exclusive TRUE and read-only TRUE.
    CdbDatabase db = Workspace().OpenDatabase(PathOf("r.mdb").c_str(), TRUE, TRUE, "MS Access");
    CdbRecordset rs = db.OpenRecordset("T");
    EXPECT_EQ(LongOf(rs.GetField("Id")), 7);
    EXPECT_EQ(JetErrorOf([&] { rs.AddNew(); }), 3027);
    EXPECT_EQ(JetErrorOf([&] { rs.Edit(); }), 3027);
    // Defining a query is refused like adding or editing rows, so read-only covers the schema too.
    EXPECT_EQ(JetErrorOf([&] { db.CreateQueryDef("Q", "SELECT * FROM T"); }), 3027);
    db.Close();
}

TEST_F(DaoEngineTest, OnlyJetsDefaultAccountOpensAWorkspace)
{
    // Any user other than admin, or admin with a non-empty password, is refused with the same
    // number.
    EXPECT_EQ(JetErrorOf([&] { m_engine.CreateWorkspace("ws", "guest", ""); }), 3029);
    EXPECT_EQ(JetErrorOf([&] { m_engine.CreateWorkspace("ws", "Admin", "x"); }), 3029);
    m_engine.CreateWorkspace("wsJet", "admin", "", dbUseJet);
}

TEST_F(DaoEngineTest, RollbackUndoesAndCommitKeepsWhatATransactionWrote)
{
    CdbWorkspace ws = Workspace();
    CdbDatabase db = ws.CreateDatabase(PathOf("t.mdb").c_str(), dbLangGeneral, dbEncrypt);
    CdbTableDef table = db.CreateTableDef("T");
    AddField(table, "Id", dbLong);
    db.TableDefs.Append(table);
    CdbRecordset rs = db.OpenRecordset("T");

    // Trace: the outer level adds 1 and the nested level adds 2; the rollback drops 2, leaving one
    // record, and the commit keeps 1.
    ws.BeginTrans();
    rs.AddNew();
    Set(rs, "Id", 1L);
    rs.Update();
    ws.BeginTrans(); // nested
    rs.AddNew();
    Set(rs, "Id", 2L);
    rs.Update();
    ws.Rollback();
    EXPECT_EQ(rs.GetRecordCount(), 1);
    ws.CommitTrans();
    // With no transaction left open, a second commit fails.
    EXPECT_EQ(JetErrorOf([&] { ws.CommitTrans(); }), 3034);

    ws.BeginTrans();
    rs.AddNew();
    Set(rs, "Id", 3L);
    rs.Update();
    // The rolled-back 3 never reaches the file, so the reopened table still holds just the row
    // with Id 1.
    ws.Rollback();
    rs.Close();
    db.Close();

    db = ws.OpenDatabase(PathOf("t.mdb").c_str(), TRUE, FALSE, "MS Access");
    rs = db.OpenRecordset("T");
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(LongOf(rs.GetField("Id")), 1);
    db.Close();
}

// A rollback takes back the tables and queries defined inside it, at its own level only,
// and keeps those of the levels around it.
TEST_F(DaoEngineTest, RollbackTakesBackTheDefinitionsMadeInsideIt)
{
    CdbWorkspace ws = Workspace();
    CdbDatabase db = ws.CreateDatabase(PathOf("d.mdb").c_str(), dbLangGeneral, dbEncrypt);
    // Each call defines table <name> and a query Q<name> that selects from it.
    auto define = [&](const char *name) {
        CdbTableDef table = db.CreateTableDef(name);
        AddField(table, "Id", dbLong);
        db.TableDefs.Append(table);
        db.CreateQueryDef((std::string("Q") + name).c_str(), (std::string("SELECT Id FROM ") + name).c_str());
    };
    // A name counts as defined only when both its table and its query open without error.
    auto defined = [&](const char *name) {
        return JetErrorOf([&] { db.OpenRecordset(name).Close(); }) == 0 &&
               JetErrorOf([&] { db.OpenRecordset((std::string("Q") + name).c_str(), dbOpenSnapshot).Close(); }) == 0;
    };
    define("Before");
    ws.BeginTrans();
    define("Outer");
    ws.BeginTrans();
    ws.BeginTrans();
    define("Inner");
    ws.Rollback();
    // Only the innermost level's definitions are gone; Outer, made two levels up, must survive
    // until its own rollback.
    EXPECT_FALSE(defined("Inner"));
    ws.Rollback(); // nothing defined at this level
    EXPECT_TRUE(defined("Outer"));
    ws.Rollback();
    EXPECT_FALSE(defined("Outer"));
    EXPECT_TRUE(defined("Before"));
    db.Close();
}

TEST_F(DaoEngineTest, ACommitThatFailsLeavesTheTransactionToRollBack)
{
    MakeDatabase("c.mdb", dbLangGeneral);
    CdbWorkspace ws = Workspace();
    // The file is opened shared, so the SQLite connection below can open it too.
    CdbDatabase db = ws.OpenDatabase(PathOf("c.mdb").c_str(), FALSE, FALSE, "MS Access");
    CdbRecordset rs = db.OpenRecordset("T");
    ws.BeginTrans();
    rs.AddNew();
    Set(rs, "Id", 8L);
    rs.Update();
    {
        // Another program reading the file keeps the commit from writing it.
        sqlite3 *reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(PathOf("c.mdb").c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM sqlite_master", -1, &read, nullptr), SQLITE_OK);
        // While its statement is mid-step, the reader keeps its read lock on the file, so the
        // commit cannot write.
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        EXPECT_NE(JetErrorOf([&] { ws.CommitTrans(); }), 0);
        sqlite3_finalize(read);
        sqlite3_close(reader);
    }
    // Still open, it is rolled back, and the next transaction is not nested inside it.
    EXPECT_EQ(JetErrorOf([&] { ws.Rollback(); }), 0);
    ws.BeginTrans();
    rs.AddNew();
    Set(rs, "Id", 9L);
    rs.Update();
    ws.CommitTrans();
    // The commit above ended the only open transaction, so nothing is left to roll back.
    EXPECT_EQ(JetErrorOf([&] { ws.Rollback(); }), 3034);
    rs.Close();
    db.Close();

    db = ws.OpenDatabase(PathOf("c.mdb").c_str(), TRUE, TRUE, "MS Access");
    rs = db.OpenRecordset("SELECT Id FROM T ORDER BY Id", dbOpenSnapshot);
    std::vector<LONG> ids;
    for (; !rs.IsEOF(); rs.MoveNext())
        ids.push_back(LongOf(rs.GetField("Id")));
    // Id 7 comes from MakeDatabase and 9 from the second transaction; 8 was rolled back after its
    // commit failed.
    EXPECT_EQ(ids, (std::vector<LONG>{7, 9}));
    db.Close();
}

TEST_F(DaoEngineTest, AProcessKilledInsideATransactionLeavesTheLastCommittedState)
{
    {
        CdbDatabase db = NewDatabase("k.mdb");
        CdbTableDef table = db.CreateTableDef("T");
        AddField(table, "Id", dbLong);
        AddField(table, "Name", dbText);
        db.TableDefs.Append(table);
        db.Close();
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CdbDBEngine engine;
        CdbWorkspace ws = engine.CreateWorkspace("ws", "admin", "");
        CdbDatabase db = ws.OpenDatabase(PathOf("k.mdb").c_str(), TRUE, FALSE, "MS Access");
        CdbRecordset rs = db.OpenRecordset("T");
        // Row 1 is committed before the transaction begins, so it is the state that must survive.
        rs.AddNew();
        Set(rs, "Id", 1L);
        rs.Update();
        ws.BeginTrans();
        // More than the page cache holds, so that pages reach the file.
        for (LONG i = 2; i < 80000; ++i) {
            rs.AddNew();
            Set(rs, "Id", i);
            Set(rs, "Name", std::string(250, 'n').c_str());
            rs.Update();
        }
        _exit(0); // dies with the transaction open, leaving a hot journal
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child's hot journal lies beside the database file.
    ASSERT_TRUE(std::filesystem::exists(PathOf("k.mdb-journal")));
    // Opening the file rolls back the hot journal, leaving only the row written before the
    // transaction.
    CdbDatabase db = Workspace().OpenDatabase(PathOf("k.mdb").c_str(), TRUE, FALSE, "MS Access");
    CdbRecordset rs = db.OpenRecordset("T");
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(LongOf(rs.GetField("Id")), 1);
    db.Close();
    // The journal is removed once its rollback has been applied.
    EXPECT_FALSE(std::filesystem::exists(PathOf("k.mdb-journal")));
}

TEST_F(DaoEngineTest, ClosingADatabaseClosesItsRecordsets)
{
    CdbDatabase db = NewDatabase();
    CdbTableDef table = db.CreateTableDef("T");
    AddField(table, "Id", dbLong);
    db.TableDefs.Append(table);
    CdbRecordset rs = db.OpenRecordset("T");
    db.Close();
    // Closing the database also closes the recordset opened on it, and the database object itself
    // refuses any further recordset.
    EXPECT_EQ(JetErrorOf([&] { rs.AddNew(); }), 3420);
    EXPECT_EQ(JetErrorOf([&] { db.OpenRecordset("T"); }), 3420);
}

} // namespace
