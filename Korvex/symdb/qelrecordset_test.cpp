/*
 * Exercises CQelRecordset against a fresh database that holds one Items table. The fixture creates
 * the table with a unique three-field key, and each test writes rows through CItems, then checks
 * opening, moving, seeking, adding, updating, requerying and stored queries. ErrorOf turns the
 * CQeldbException pointer thrown by a call into its error code, so a refusal is compared by number
 * and the recordset can be inspected afterwards. The CItems members are the bound columns, so
 * every assertion on them reads whatever the last move, Seek, Requery or AddNew exchanged.
 */
#include "qelrecordset.h"

#include "qeldbexception.h"
#include "qeltabledef.h"
#include "testing/symdbtesting.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// A recordset of a table made for these tests: an auto number, a Long, a text that
// may not be empty, a flag and a date, with a three-field index.
class CItems : public CQelRecordset {
public:
    // m_nFields counts the five columns that DoFieldExchange names, and m_nDefaultType makes
    // Open(-1) open Items as a table, the only type that has a current index for Seek.
    explicit CItems(CdbDatabase *db) : CQelRecordset(db)
    {
        m_nFields = 5;
        m_nDefaultType = dbOpenTable;
    }
    CString GetDefaultSQL() override { return "[Items]"; }
    // The order of these calls fixes the column order that the recordset binds on its first
    // exchange and reuses afterwards, so every exchange must name the same members in the same
    // order.
    void DoFieldExchange(CQelFieldExchange *pFX) override
    {
        DFX_Long(pFX, "[ItemIndex]", m_ItemIndex);
        DFX_Long(pFX, "[Code]", m_Code);
        DFX_Text(pFX, "[Label]", m_Label);
        DFX_Bool(pFX, "[Flag]", m_Flag);
        DFX_DateTime(pFX, "[Stamp]", m_Stamp);
    }

    LONG m_ItemIndex = 0;
    LONG m_Code = 0;
    CString m_Label;
    BOOL m_Flag = FALSE;
    COleDateTime m_Stamp;
};

// A recordset class that names nothing.
class CNothing : public CQelRecordset {
public:
    // Keeps the base GetDefaultSQL and DoFieldExchange, so Open with no SQL has no table or query
    // of its own; the tests expect error 3001 from it.
    explicit CNothing(CdbDatabase *db) : CQelRecordset(db) {}
};

class RecordsetTest : public symdbtest::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // The workspace and database are created in the folder that FolderTest provides, so every
        // test starts from an empty Items table.
        m_db = m_engine.CreateWorkspace("ws", "admin", "").CreateDatabase(PathOf("test.mdb"), dbLangGeneral, 0);
        CQelTableDef table(&m_db);
        table.Create("Items");
        // Every field but Stamp is required and none allows a zero-length text, which is why an
        // empty Label makes Update fail with 3315; ItemIndex is the engine's auto number.
        const struct {
            const char *name;
            SHORT type;
            LONG attributes;
            BOOL required, allowZeroLength;
        } fields[] = {{"ItemIndex", dbLong, dbAutoIncrField, TRUE, FALSE},
                      {"Code", dbLong, 0, TRUE, FALSE},
                      {"Label", dbText, 0, TRUE, FALSE},
                      {"Flag", dbBoolean, 0, TRUE, FALSE},
                      {"Stamp", dbDate, 0, FALSE, FALSE}};
        SHORT position = 1;
        for (const auto &f : fields) {
            CQelFieldInfo info;
            info.m_strName = f.name;
            info.m_nType = f.type;
            // Text fields get 255 characters and the other fields a size of 4.
            info.m_lSize = f.type == dbText ? 255 : 4;
            info.m_lAttributes = f.attributes;
            // Positions run from 1 to 5 in array order, the same order in which CItems exchanges
            // its columns.
            info.m_nOrdinalPosition = position++;
            info.m_bRequired = f.required;
            info.m_bAllowZeroLength = f.allowZeroLength;
            table.AddField(info);
        }
        // The unique key spans Code, Label and Flag, so two items that differ only in Flag can
        // both be stored, while the same code and label with the same flag is a duplicate key.
        const CString keyFields[] = {"Code", "Label", "Flag"};
        CQelIndexInfo key;
        key.m_strName = "CodeLabelKey";
        // m_pFieldNames points into the local array, which lives until SetUp returns, after
        // Append.
        key.m_pFieldNames = keyFields;
        key.m_nFields = 3;
        key.m_bPrimary = TRUE;
        key.m_bUnique = TRUE;
        table.AddIndex(key);
        table.Append();
    }
    void TearDown() override
    {
        m_db.Close();
        FolderTest::TearDown();
    }

    // Each item goes through its own CItems, which opens its default table on AddNew; Stamp keeps
    // the null date that AddNew read, which is allowed because Stamp is the only column that is
    // not required.
    void AddItem(LONG code, const char *label, BOOL flag = FALSE)
    {
        CItems rs(&m_db);
        rs.AddNew();
        rs.m_Code = code;
        rs.m_Label = label;
        rs.m_Flag = flag;
        rs.Update();
    }

    // Returns 0 when the call throws nothing; otherwise it returns the error code of the thrown
    // exception and deletes the exception, since it arrives as a heap pointer.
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

    CdbDBEngine m_engine;
    CdbDatabase m_db;
};

TEST_F(RecordsetTest, ADefaultOpenReadsTheTableOfTheClassAsATable)
{
    AddItem(7, "seven");
    CItems rs(&m_db);
    // -1 and NULL select the class's default type and table, and Open reads the first record, so
    // the members already hold item 7 without a move.
    rs.Open(-1, nullptr, 0);
    EXPECT_TRUE(rs.IsOpen());
    EXPECT_EQ(rs.m_Code, 7);
    EXPECT_STREQ(rs.m_Label, "seven");
    // Only a table-type recordset has an index to seek through.
    rs.SetCurrentIndex("CodeLabelKey");
    // A single key is compared with Code, the first field of CodeLabelKey.
    CdbVariant code(7L);
    EXPECT_TRUE(rs.Seek("=", &code));
}

TEST_F(RecordsetTest, ASnapshotIsReadOnlyWhateverTheOptions)
{
    AddItem(1, "one");
    CItems rs(&m_db);
    // Even with options 0, a snapshot stays read-only, so Edit is refused with some nonzero code.
    rs.Open(dbOpenSnapshot, "SELECT * FROM Items", 0);
    EXPECT_NE(ErrorOf([&] { rs.Edit(); }), 0u);
}

TEST_F(RecordsetTest, TheAutoNumberIsTheEnginesAndAddNewReadsIt)
{
    CItems rs(&m_db);
    // AddNew on a recordset that is not open opens it with its defaults and reads the new record,
    // auto number included, into the members.
    rs.AddNew();
    LONG assigned = rs.m_ItemIndex;
    EXPECT_GT(assigned, 0);
    // Writing skips the auto-number column, so this value never reaches the record. The next
    // AddNew shows the engine's next number, assigned + 1, and MoveFirst finds the stored row
    // still numbered assigned.
    rs.m_ItemIndex = 4711; // never written
    rs.m_Code = 1;
    rs.m_Label = "one";
    rs.Update();
    rs.AddNew();
    EXPECT_EQ(rs.m_ItemIndex, assigned + 1);
    // Drops the second new record, so MoveFirst reaches the only stored row.
    rs.CancelUpdate();
    rs.MoveFirst();
    EXPECT_EQ(rs.m_ItemIndex, assigned);
}

TEST_F(RecordsetTest, EveryNewRecordShowsTheDefaultsWhateverTheMembersHeld)
{
    CItems rs(&m_db);
    for (LONG code = 1; code <= 3; ++code) {
        // Each AddNew overwrites what the previous pass left in the members with the column
        // defaults: 0, an empty text, FALSE and a null date.
        rs.AddNew();
        EXPECT_EQ(rs.m_Code, 0);
        EXPECT_EQ(rs.m_Label, "");
        EXPECT_FALSE(rs.m_Flag);
        EXPECT_EQ(rs.m_Stamp.GetStatus(), COleDateTime::null);
        rs.m_Code = code;
        rs.m_Label.Format("item %d", static_cast<int>(code));
        // code % 2 gives TRUE for 1 and 3 and FALSE for 2, so both flag values are stored and read
        // back.
        rs.m_Flag = code % 2;
        rs.m_Stamp = COleDateTime(2024, 5, code, 12, 0, 0);
        rs.Update();
    }
    // Read again, from the records as they were stored, also after the recordset reopens.
    for (int pass = 0; pass < 2; ++pass) {
        // Close forgets the bound columns, so the second pass checks that binding and the
        // new-record defaults work again after a reopen.
        rs.Close();
        rs.Open();
        LONG code = 0;
        // The table opens in stored order, so codes come back as 1, 2 and 3, and the count ends at
        // 3.
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++code;
            EXPECT_EQ(rs.m_Code, code);
            CString label;
            label.Format("item %d", static_cast<int>(code));
            EXPECT_EQ(rs.m_Label, label);
            EXPECT_EQ(rs.m_Flag, code % 2);
            EXPECT_EQ(rs.m_Stamp, COleDateTime(2024, 5, code, 12, 0, 0));
        }
        EXPECT_EQ(code, 3);
        // Although record 3 was just read, AddNew still shows the defaults rather than record 3's
        // values.
        rs.AddNew();
        EXPECT_EQ(rs.m_Code, 0);
        EXPECT_EQ(rs.m_Label, "");
        rs.CancelUpdate();
    }
}

TEST_F(RecordsetTest, MovingPastTheLastRecordKeepsItsValues)
{
    AddItem(1, "one");
    AddItem(2, "two");
    CItems rs(&m_db);
    rs.Open();
    rs.MoveNext();
    EXPECT_EQ(rs.m_Code, 2);
    // This MoveNext goes past the last record: IsEOF becomes true, and the members keep code 2 and
    // "two" because nothing is read at EOF.
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.m_Code, 2);
    EXPECT_STREQ(rs.m_Label, "two");
}

TEST_F(RecordsetTest, SeekTakesOneTwoOrThreeKeysAndTextKeysAsText)
{
    AddItem(1, "one");
    // Same code and label as the first item but a different flag, which is allowed because Flag is
    // part of the unique key.
    AddItem(1, "one", TRUE);
    AddItem(1, "\xE2\xE3"); // the encoded "ab"
    AddItem(2, "two");
    CItems rs(&m_db);
    rs.SetCurrentIndex("CodeLabelKey");
    CdbVariant two(2L), one(1L);
    ASSERT_TRUE(rs.Seek("=", &two));
    EXPECT_STREQ(rs.m_Label, "two");
    // A BSTR made from the encoded text finds it, and does not find "AB".
    CString encoded("\xE2\xE3");
    VARIANT label;
    label.vt = VT_BSTR;
    label.bstrVal = encoded.AllocSysString();
    // Two keys are compared with Code and Label; this label key is a raw VARIANT holding a BSTR,
    // not a CdbVariant.
    EXPECT_TRUE(rs.Seek("=", &one, &label));
    EXPECT_STREQ(rs.m_Label, "\xE2\xE3");
    VariantClear(&label);
    CdbVariant upper("AB");
    EXPECT_FALSE(rs.Seek("=", &one, &upper));
    // A Seek that fails leaves the recordset at EOF.
    EXPECT_TRUE(rs.IsEOF());
    CdbVariant three(3L);
    // ">=" with code 3 finds nothing, because the largest stored code is 2.
    EXPECT_FALSE(rs.Seek(">=", &three));
    CdbVariant text("one");
    VARIANT flag;
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    // The third key picks the flagged item out of the two items with code 1 and label "one".
    ASSERT_TRUE(rs.Seek("=", &one, &text, &flag));
    EXPECT_TRUE(rs.m_Flag);
    EXPECT_STREQ(rs.m_Label, "one");
}

TEST_F(RecordsetTest, ATextMemberEndsAtAZeroInsideTheTextAndKeepsEveryOtherByte)
{
    AddItem(1, "one");
    AddItem(2, "two");
    AddItem(3, "three");
    // The database is closed so that SQLite can change the file directly, below the record layer.
    m_db.Close();
    // What a damaged or foreign file may hold: the program's own writes hold neither.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PathOf("test.mdb"), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Writes raw byte values into the Label of codes 1 and 3 without going through the record
    // layer's text handling; code 2 keeps its label for comparison.
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE Items SET Label = x'61620063' WHERE Code = 1;"
                           "UPDATE Items SET Label = x'E9E8' WHERE Code = 3",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    m_db = m_engine.CreateWorkspace("ws", "admin", "").OpenDatabase(PathOf("test.mdb"), TRUE);
    CItems rs(&m_db);
    // ORDER BY Code fixes the order that the labels array follows.
    rs.Open(dbOpenSnapshot, "SELECT * FROM Items ORDER BY Code", 0);
    const char *const labels[] = {"ab", "two", "\xE9\xE8"};
    for (const char *label : labels) {
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_STREQ(rs.m_Label, label);
        // The length check catches a member that still holds bytes after a zero byte, which
        // EXPECT_STREQ alone would miss because it stops at the first zero.
        EXPECT_EQ(rs.m_Label.GetLength(), static_cast<int>(std::strlen(label)));
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
}

TEST_F(RecordsetTest, FlagsAndFullResolutionDatesRoundTrip)
{
    CItems rs(&m_db);
    rs.AddNew();
    EXPECT_EQ(rs.m_Stamp.GetStatus(), COleDateTime::null);
    rs.m_Code = 5;
    rs.m_Label = "five";
    rs.m_Flag = TRUE;
    // A CTime with a 123456000-nanosecond part gives a time finer than a second; comparing it with
    // the whole-second time shows that the fraction survived the round trip.
    rs.m_Stamp = COleDateTime(CTime(1700000000, 123456000));
    rs.Update();
    CItems again(&m_db);
    again.Open();
    EXPECT_TRUE(again.m_Flag);
    EXPECT_EQ(again.m_Stamp, COleDateTime(CTime(1700000000, 123456000)));
    EXPECT_NE(again.m_Stamp, COleDateTime(CTime(1700000000, 0)));
}

TEST_F(RecordsetTest, AFailedUpdateKeepsTheRecordsetOpen)
{
    AddItem(1, "one");
    CItems rs(&m_db);
    rs.AddNew();
    rs.m_Code = 1;
    rs.m_Label = "one";
    // Code 1, label "one" and the default flag FALSE repeat the key that AddItem stored, so the
    // engine refuses the record as a duplicate.
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3022u); // duplicate key
    EXPECT_TRUE(rs.IsOpen());
    // Drops the refused new record so that the next AddNew starts again from the defaults.
    rs.CancelUpdate();
    rs.AddNew();
    rs.m_Code = 1;
    rs.m_Label = ""; // may not be empty
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3315u);
    rs.CancelUpdate();
    // Neither refused record was stored, so only the row from AddItem counts.
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST_F(RecordsetTest, AClassThatNamesNothingIsRefused)
{
    CNothing rs(&m_db);
    // Open, and a move that opens on demand, both give 3001 for a class with no default table or
    // query.
    EXPECT_EQ(ErrorOf([&] { rs.Open(); }), 3001u);
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 3001u);
}

TEST_F(RecordsetTest, AnUnknownTableIsAnError)
{
    CItems rs(&m_db);
    EXPECT_EQ(ErrorOf([&] { rs.Open(dbOpenDynaset, "NoSuchTable"); }), 3078u); // no such table or query
    EXPECT_EQ(ErrorOf([&] { rs.Open(dbOpenTable, "NoSuchTable"); }), 3219u);   // only tables open as tables
    EXPECT_FALSE(rs.IsOpen());
}

TEST_F(RecordsetTest, ABookmarkOfTheLastChangeLeadsBackToIt)
{
    AddItem(1, "one");
    CItems rs(&m_db);
    rs.AddNew();
    rs.m_Code = 2;
    rs.m_Label = "two";
    rs.Update();
    // Taken right after Update, this bookmark marks the record just added, which MoveFirst then
    // leaves.
    CdbBookmark last = rs.GetLastModifiedBookmark();
    rs.MoveFirst();
    EXPECT_EQ(rs.m_Code, 1);
    rs.SetBookmark(last);
    EXPECT_EQ(rs.m_Code, 2);
}

TEST_F(RecordsetTest, AStoredQueryTakesItsParametersAndRequeries)
{
    AddItem(1, "one");
    AddItem(2, "two");
    CQelQueryDef stored(&m_db);
    // The parameter names begin with an underscore, and Label is matched with LIKE, so "t*"
    // selects labels that start with t.
    stored.Create("ItemsFrom", "PARAMETERS [_Code] Long, [_Label] Text; SELECT * FROM Items WHERE Code >= [_Code] "
                               "AND Label LIKE [_Label] ORDER BY Code;");
    CQelQueryDef q(&m_db);
    // "itemsfrom" opens the query stored as "ItemsFrom", so the name is matched regardless of
    // case.
    q.Open("itemsfrom");
    q.SetParameter("_Code", CdbVariant(2L));
    q.SetParameter("_Label", CdbVariant("t*"));
    CItems rs(&m_db);
    rs.OpenQueryDef(q);
    EXPECT_EQ(rs.m_Code, 2);
    // The snapshot is read-only.
    EXPECT_NE(ErrorOf([&] { rs.Edit(); }), 0u);
    q.SetParameter("_Code", CdbVariant(3L));
    // Parameters set on q after the recordset opened still reach Requery: code 3 yields no row
    // here, and code 1 with "*" then yields item 1 first.
    EXPECT_FALSE(rs.Requery());
    q.SetParameter("_Code", CdbVariant(1L));
    q.SetParameter("_Label", CdbVariant("*"));
    EXPECT_TRUE(rs.Requery());
    EXPECT_EQ(rs.m_Code, 1);
}

TEST_F(RecordsetTest, TextParametersTravelAsCodePage1252Text)
{
    // A character that code page 1252 lacks cannot be in a column; it arrives as the
    // same '?' that its text would hold.
    AddItem(1, "a?b");
    CQelQueryDef q(&m_db);
    q.Create(nullptr, "PARAMETERS [_Label] Text; SELECT * FROM Items WHERE Label = [_Label];");
    VARIANT label;
    label.vt = VT_BSTR;
    // The BSTR holds a character outside code page 1252 between 'a' and 'b'. Converted, it becomes
    // the same '?' that the stored "a?b" holds, so exactly one row matches.
    label.bstrVal = SysAllocString(u"a\u0101b");
    q.SetParameter("_Label", label);
    VariantClear(&label);
    CItems rs(&m_db);
    rs.OpenQueryDef(q);
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST_F(RecordsetTest, ActionQueriesRunAndMissingQueriesAreErrors)
{
    AddItem(1, "one");
    AddItem(2, "two");
    CQelQueryDef q(&m_db);
    q.Create(nullptr, "PARAMETERS [_Code] Long; DELETE * FROM Items WHERE Code = [_Code];");
    q.SetParameter("_Code", CdbVariant(1L));
    // Execute runs the DELETE for code 1 and leaves only item 2, which a fresh CItems counts after
    // opening on demand.
    q.Execute();
    CItems rs(&m_db);
    EXPECT_EQ(rs.GetRecordCount(), 1);
    CQelQueryDef missing(&m_db);
    // Opening a query name that is not stored throws, here with 3265.
    EXPECT_EQ(ErrorOf([&] { missing.Open("NoSuchQuery"); }), 3265u);
}

} // namespace
