/*
 * Tests the symbol writers against the symbol table as it reads back. Each test writes records
 * through the fixture's shared recordset `m_rs`. It then reads every row again through a fresh
 * `CDBSymbolInfo` in `Rows()`, which also checks that `m_SymbolIndex` rises strictly. The tests
 * cover the row each writer produces, that rolled-back indexes are not reused across a reopen, how
 * shared types are stored, and which writers refuse out-of-range values.
 */
#include "symbolwriters.h"

#include "packedindex.h"
#include "testing/symdbtesting.h"

#include <functional>
#include <vector>

namespace {

// One symbol-table row without its index. Equality covers every column, and `Data` is compared
// element by element.
struct Row {
    LONG ModulIndex, SymbolID, ScopeIndex;
    std::string Name, NameString;
    LONG Data[6];
    bool operator==(const Row &other) const
    {
        return ModulIndex == other.ModulIndex && SymbolID == other.SymbolID && ScopeIndex == other.ScopeIndex &&
               Name == other.Name && NameString == other.NameString &&
               std::equal(Data, Data + 6, other.Data);
    }
};

// Prints Data in hex for gtest failure messages and leaves NameString out, so two rows that differ
// only there print alike.
std::ostream &operator<<(std::ostream &out, const Row &r)
{
    out << "{" << r.ModulIndex << " " << r.SymbolID << " " << r.ScopeIndex << " '" << r.Name << "' " << std::hex;
    for (LONG d : r.Data)
        out << d << " ";
    return out << "}";
}

class SymbolWritersTest : public symdbtest::SymbolDatabaseTest {
protected:
    // `m_rs` is built after the base setup because it needs `m_db` from it. `TearDown` releases it
    // before the base teardown in the mirror order.
    void SetUp() override
    {
        SymbolDatabaseTest::SetUp();
        m_rs = std::make_unique<CDBSymbolInfo>(m_db);
    }
    void TearDown() override
    {
        m_rs.reset();
        SymbolDatabaseTest::TearDown();
    }

    // Reads with its own recordset, so the rows are read independently of `m_rs`. It returns the
    // rows in table order.
    std::vector<Row> Rows()
    {
        CDBSymbolInfo rs(m_db);
        std::vector<Row> rows;
        LONG last = 0;
        for (rs.Open(); !rs.IsEOF(); rs.MoveNext()) {
            EXPECT_GT(rs.m_SymbolIndex, last); // the engine's numbering
            last = rs.m_SymbolIndex;
            rows.push_back({rs.m_ModulIndex, rs.m_SymbolID, rs.m_ScopeIndex, std::string(rs.m_Name),
                            std::string(rs.m_NameString),
                            {rs.m_Data_1, rs.m_Data_2, rs.m_Data_3, rs.m_Data_4, rs.m_Data_5, rs.m_Data_6}});
        }
        return rows;
    }

    std::unique_ptr<CDBSymbolInfo> m_rs;
};

const LONG M = 3;

TEST_F(SymbolWritersTest, EveryWriterWritesItsRow)
{
    // `unnamed` has only five data words. The expected rows show unset slots read back as -1.
    const SymbolRecordTag named{M, "aB", 9, {0x10, 1, 0x2000, 0, 44, 55}};
    const UnnamedSymbolRecordTag unnamed{M, 9, {5, 1, 0x2000, 0, 0x40}};
    CDBSymbolInfo &rs = *m_rs;
    WriteParameterSymbol(named, rs, FALSE);
    WriteLocalSymbol(named, rs, FALSE);
    WriteLocalStaticSymbol(named, rs, FALSE);
    WriteModulStaticSymbol(named, rs, FALSE);
    WriteGlobalSymbol(named, rs, FALSE);
    WriteGlobalAsmSymbol(named, rs);
    WriteStaticAsmSymbol(named, rs);
    WriteBlockSymbol(unnamed, rs);
    // Given only two data words, this writer stores them one slot later, giving {-1, 1, 0x2000,
    // -1, ...}.
    WriteLabelSymbol9(SymbolRecordTag{M, "aB", 9, {1, 0x2000}}, rs);
    WriteSymbol10(unnamed, rs);
    WriteStackAdjustSymbol(unnamed, rs);
    WriteLifetimeSymbol(named, rs);
    WriteGlobalLabelSymbol(named, rs);
    WriteStaticLabelSymbol(named, rs);

    // The first five writers store this packed type. The asm, label and lifetime writers keep the
    // raw 0x10.
    const LONG T = PackTypeIndex(M, 0x10);
    // The literal is split so "B" is not read as part of the `\xE2` hex escape.
    const std::string N = "aB", E = "\xE2" "B";
    // SymbolID runs 1 to 14 in call order. The local static writer keeps both 44 and 55, while the
    // module static writer keeps only 44. The block writer moves its fifth word, 0x40, into
    // Data[3].
    const std::vector<Row> expected = {
        {M, 1, 9, N, E, {T, 1, 0x2000, 0, -1, -1}},
        {M, 2, 9, N, E, {T, 1, 0x2000, 0, -1, -1}},
        {M, 3, 9, N, E, {T, 1, 0x2000, 0, 44, 55}},
        {M, 4, 9, N, E, {T, 1, 0x2000, 0, 44, -1}},
        {M, 5, 9, N, E, {T, 1, 0x2000, 0, -1, -1}},
        {M, 6, 9, N, E, {0x10, 1, 0x2000, 0, -1, -1}},
        {M, 7, 9, N, E, {0x10, 1, 0x2000, 0, -1, -1}},
        {M, 8, 9, "", "", {5, 1, 0x2000, 0x40, -1, -1}},
        {M, 9, 9, N, E, {-1, 1, 0x2000, -1, -1, -1}},
        {M, 10, 9, "", "", {5, 1, 0x2000, 0, -1, -1}},
        {M, 11, 9, "", "", {5, 1, 0x2000, 0, -1, -1}},
        {M, 12, 9, N, E, {0x10, 1, 0x2000, 0, -1, -1}},
        {M, 13, 9, N, E, {0x10, 1, 0x2000, 0, -1, -1}},
        {M, 14, 9, N, E, {0x10, 1, 0x2000, 0, -1, -1}},
    };
    EXPECT_EQ(Rows(), expected);
}

// A client may hold the index of a symbol that a module read wrote before it failed
// and was rolled back: no symbol written later takes it, nor after the database was
// closed and opened again.
TEST_F(SymbolWritersTest, TheIndexesOfARolledBackModuleReadAreNeverTakenAgain)
{
    const SymbolRecordTag global{M, "counter", 1, {0x10, 1, 0x8000, 0, 0, 0}};
    auto lastIndex = [this] {
        CDBSymbolInfo rs(m_db);
        LONG last = 0;
        for (rs.Open(); !rs.IsEOF(); rs.MoveNext())
            last = rs.m_SymbolIndex;
        return last;
    };
    WriteGlobalSymbol(global, *m_rs, FALSE); // 1
    m_database.BeginTrans();
    WriteGlobalSymbol(global, *m_rs, FALSE);
    WriteGlobalSymbol(global, *m_rs, FALSE); // 2 and 3, gone with the module read
    m_database.Rollback();
    // The rollback removed indexes 2 and 3, so the highest remaining index is 1.
    EXPECT_EQ(lastIndex(), 1);
    // The recordset is dropped before the database closes. `m_db` is then fetched again so the new
    // recordset uses the reopened connection.
    m_rs.reset();
    m_database.Close(FALSE);

    ASSERT_TRUE(m_database.Open(PathOf("prog.mdb"), TRUE, FALSE));
    m_db = m_database.GetDatabase();
    m_rs = std::make_unique<CDBSymbolInfo>(m_db);
    WriteGlobalSymbol(global, *m_rs, FALSE);
    // After the reopen, the next write gets index 4, not 2.
    EXPECT_EQ(lastIndex(), 4);
}

TEST_F(SymbolWritersTest, SharedTypesPackTheTypeIntoModuleZero)
{
    // With TRUE, Data[0] keeps the raw 0x10 rather than `PackTypeIndex(M, 0x10)`, while ModulIndex
    // is still M.
    WriteGlobalSymbol({M, "g", 1, {0x10, 1, 0x100, 0}}, *m_rs, TRUE);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Data[0], 0x10);
    EXPECT_EQ(rows[0].ModulIndex, M);
}

TEST_F(SymbolWritersTest, OnlyPackedValuesAreChecked)
{
    // Only `CQelIndexRangeException` counts as a refusal. It is thrown by pointer, so `Delete`
    // frees it. Any other exception escapes the lambda and fails the test.
    auto refused = [&](const std::function<void()> &write) {
        try {
            write();
        } catch (CQelIndexRangeException *e) {
            e->Delete();
            return true;
        }
        return false;
    };
    // The module 0x2000 is refused here, and the type 0x40000 is refused in the next call.
    EXPECT_TRUE(refused([&] { WriteGlobalSymbol({0x2000, "g", 1, {1}}, *m_rs, FALSE); }));
    EXPECT_TRUE(refused([&] { WriteLocalSymbol({1, "l", 1, {0x40000}}, *m_rs, FALSE); }));
    // Assembler data and labels pack nothing: a large module or data word is theirs.
    EXPECT_FALSE(refused([&] { WriteGlobalAsmSymbol({0x2000, "d", -1, {0x7FFFFFFF}}, *m_rs); }));
    EXPECT_FALSE(refused([&] { WriteGlobalLabelSymbol({-1, "l", -1, {0, 1, static_cast<LONG>(0x80000000)}}, *m_rs); }));
    EXPECT_FALSE(refused([&] { WriteBlockSymbol({0x2000, 1, {0, 1, 0, 0, 4}}, *m_rs); }));
    // Refused writes leave no row, so only the three accepted writes remain.
    EXPECT_EQ(Rows().size(), 3u);
}

} // namespace
