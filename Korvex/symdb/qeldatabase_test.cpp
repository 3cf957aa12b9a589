/*
 * Tests CQelDatabase's Open and Close on files that the DAO layer creates with MakeDatabase: a
 * file with the password of its name opens, read-only connections share a file that a writer holds
 * alone, a missing file gives FALSE, and refusals surface as CQeldbException codes 3031 (another
 * password), 3045 (held elsewhere) and 3420 (no open database). Each test makes its own files
 * under PathOf, so no state passes between tests.
 */
#include "qeldatabase.h"

#include "dbfilename.h"
#include "qeldbexception.h"
#include "testing/symdbtesting.h"

namespace {

class DatabaseOpenTest : public symdbtest::FolderTest {
protected:
    // A database of the DAO layer, with the password that its name gives.
    CString MakeDatabase(const char *name, const CString &password = CString())
    {
        CString path = PathOf(name);
        CdbDBEngine engine;
        CdbWorkspace ws = engine.CreateWorkspace("ws", "admin", "");
        // Without a password the clause is the one PasswordClause derives from the path, which
        // Open uses too; any other password gives a file of this engine that Open refuses.
        CString locale = dbLangGeneral + (password.IsEmpty() ? PasswordClause(path) : ";pwd=" + password);
        ws.CreateDatabase(path, locale, dbEncrypt).Close();
        return path;
    }
};

TEST_F(DatabaseOpenTest, AFileWithThePasswordOfItsNameOpens)
{
    CString path = MakeDatabase("prog.mdb");
    CQelDatabase db;
    EXPECT_TRUE(db.Open(path, FALSE, FALSE));
    EXPECT_TRUE(db.IsOpen());
    db.Close(TRUE);
    EXPECT_FALSE(db.IsOpen());
    // Close(TRUE) closes the file but keeps the engine, workspace and database objects for the
    // next Open.
    EXPECT_NE(db.GetDatabase(), nullptr); // kept for the next open
    EXPECT_TRUE(db.Open(path, FALSE, TRUE));
    db.Close(FALSE);
    EXPECT_EQ(db.GetDatabase(), nullptr);
}

TEST_F(DatabaseOpenTest, ReadOnlyConnectionsShareAFileThatWritersHoldAlone)
{
    CString path = MakeDatabase("c167.mdb");
    CQelDatabase first, second, writer;
    ASSERT_TRUE(first.Open(path, FALSE, TRUE));
    EXPECT_TRUE(second.Open(path, FALSE, TRUE));
    // The writer wants the file exclusively while two readers share it, so DAO refuses; with
    // rethrow FALSE that is a FALSE return, not an exception.
    EXPECT_FALSE(writer.Open(path, FALSE, FALSE));
    first.Close(FALSE);
    second.Close(FALSE);
    EXPECT_TRUE(writer.Open(path, FALSE, FALSE));
    // Now the writer holds the file exclusively, so even a shared read-only open is refused.
    EXPECT_FALSE(first.Open(path, FALSE, TRUE));
}

TEST_F(DatabaseOpenTest, AMissingFileGivesFalseAndClosesWhatWasOpen)
{
    CString path = MakeDatabase("prog.mdb");
    CQelDatabase db;
    ASSERT_TRUE(db.Open(path, FALSE, FALSE));
    // FALSE rather than an exception although rethrow is TRUE: a missing file is caught by the
    // status check before DAO is asked.
    EXPECT_FALSE(db.Open(PathOf("missing.mdb"), TRUE, FALSE));
    EXPECT_FALSE(db.IsOpen());
    // The file it had open is free again.
    CQelDatabase other;
    EXPECT_TRUE(other.Open(path, FALSE, FALSE));
}

TEST_F(DatabaseOpenTest, AnotherPasswordIsRefused)
{
    CString path = MakeDatabase("prog.mdb", "wrong");
    CQelDatabase db;
    EXPECT_FALSE(db.Open(path, FALSE, FALSE));
    // A refused open leaves no DAO objects behind.
    EXPECT_EQ(db.GetDatabase(), nullptr);
    try {
        db.Open(path, TRUE, FALSE);
        FAIL() << "no exception";
    } catch (CQeldbException *e) {
        EXPECT_EQ(e->m_nErrorCode, 3031u);
        e->Delete();
    }
}

TEST_F(DatabaseOpenTest, AFileOpenInOneConnectionIsRefusedToAnother)
{
    CString path = MakeDatabase("prog.mdb");
    CQelDatabase first, second;
    ASSERT_TRUE(first.Open(path, FALSE, FALSE));
    try {
        // A read-only open is refused too while another connection holds the file exclusively.
        second.Open(path, TRUE, TRUE);
        FAIL() << "no exception";
    } catch (CQeldbException *e) {
        EXPECT_EQ(e->m_nErrorCode, 3045u);
        e->Delete();
    }
}

TEST_F(DatabaseOpenTest, TransactionsNeedAnOpenDatabase)
{
    CQelDatabase db;
    try {
        db.BeginTrans();
        FAIL() << "no exception";
    } catch (CQeldbException *e) {
        EXPECT_EQ(e->m_nErrorCode, 3420u);
        e->Delete();
    }
}

} // namespace
