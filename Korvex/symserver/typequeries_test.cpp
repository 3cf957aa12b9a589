// The type description and codes 500 and 501, on a database filled through the record
// layer, and the bit fields of a real program against what gdb says of them.
#include "testing/handlertesting.h"
#include "testing/querytesting.h"

#include <packedindex.h>
#include <typewriters.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using handlertest::HandlerTest;

// Every record is written into module M, and T gives the packed index of type `number` in that
// module. That packed form is what TypeDescription takes and what rows store as m_TypeIndex, so
// expectations are written with T as well.
const LONG M = 1;
LONG T(LONG number)
{
    return PackTypeIndex(M, number);
}

// A MemberTag as the tests compare it.
struct Member {
    // The fields mirror those of MemberTag that the handlers fill. The defaulted == compares all
    // eight, so an expectation must state each of them, unused ones as 0.
    std::string name;
    LONG code, index;
    std::string text;
    LONG size, pointerClass, offset, extra;
    bool operator==(const Member &) const = default;
};

// Codes, indexes, offsets and extras print in hex, so a failed comparison shows the 0x40000000
// mark and a bit layout's width, offset and sign fields apart.
std::ostream &operator<<(std::ostream &out, const Member &m)
{
    return out << '{' << m.name << ", " << std::hex << m.code << ", " << m.index << ", \"" << m.text << "\", "
               << std::dec << m.size << ", " << m.pointerClass << ", " << std::hex << m.offset << ", " << m.extra
               << '}';
}

// The CString fields become std::string so that Member compares by text and not by pointer.
Member Of(const MemberTag &tag)
{
    return {static_cast<LPCSTR>(tag.Name), tag.TypeCode, tag.TypeIndex, static_cast<LPCSTR>(tag.TypeText),
            tag.SizeInBits, tag.PointerClass, tag.Offset, tag.Extra};
}

class TypeQueriesTest : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        CDBTypeInfo &t = *m_types;
        // Rows use the unpacked numbers: char is type 1 of 8 bits, int is type 2 of 32 bits. Every
        // pointer, array, typedef and member below refers to them by these numbers.
        WriteBaseTypeRecord({M, "char", 1, 8}, t, FALSE);
        WriteBaseTypeRecord({M, "int", 2, 32}, t, FALSE);
        // Three pointers to char, of classes 0, 1 and 2. The descriptions below show these as
        // "_near", "_far" and "_huge".
        WritePointerTypeRecord({M, 10, 1, 0}, t, FALSE);
        WritePointerTypeRecord({M, 11, 1, 1}, t, FALSE);
        WritePointerTypeRecord({M, 12, 1, 2}, t, FALSE);
        WriteTypedefRecord({M, "PSTR", 13, 12}, t, FALSE);
        WriteArrayTypeRecord({M, 14, 15, 3}, t, FALSE); // int[3][4]
        WriteArrayTypeRecord({M, 15, 2, 4}, t, FALSE);
        WriteTypedefRecord({M, "INT", 16, 2}, t, FALSE);
        WriteQualifiedTypeRecord({M, 0, 17, 2}, t, FALSE); // const int

        // Members written out of their order.
        WriteStructTypeRecord({M, "point", 20, 64, 2}, t, FALSE);
        // y is written before x, yet OnMembersOfType answers x then y. The order therefore comes
        // from the members query and not from the order the rows were added.
        WriteStructMemberRecord({M, "y", 22, 2, 32, 20}, t, FALSE);
        WriteStructMemberRecord({M, "x", 21, 2, 0, 20}, t, FALSE);

        // Bit fields: 4 signed bits at 0, 3 bits at 4 of the byte at 8, 2 bits one past
        // an offset that no longer fits 15 bits, and a plain member.
        WriteStructTypeRecord({M, "flags", 30, 64, 4}, t, FALSE);
        // Width, bit offset within the member's byte, and sign. For "hi", BitLayout adds the 4
        // bits to the member offset 8, giving 12 << 16 | 3. For "edge", 1 + 0x7FFF is 0x8000,
        // which the 15-bit mask turns to 0, so its layout is just the width 2.
        WriteBitFieldTypeRecord({M, 31, {4, 0, 1}}, t, FALSE);
        WriteBitFieldTypeRecord({M, 32, {3, 4, 0}}, t, FALSE);
        WriteBitFieldTypeRecord({M, 33, {2, 1, 0}}, t, FALSE);
        WriteStructMemberRecord({M, "lo", 34, 31, 0, 30}, t, FALSE);
        WriteStructMemberRecord({M, "hi", 35, 32, 8, 30}, t, FALSE);
        WriteStructMemberRecord({M, "edge", 36, 33, 0x7FFF, 30}, t, FALSE);
        WriteStructMemberRecord({M, "count", 37, 2, 32, 30}, t, FALSE);

        // The enumerators are written out of value order. The test expects RED, GREEN, BLUE, as
        // the enumeration query gives them.
        WriteEnumTypeRecord({M, "color", 40, 32, 3}, t, FALSE);
        WriteEnumMemberRecord({M, "GREEN", 41, 1, 40}, t, FALSE);
        WriteEnumMemberRecord({M, "BLUE", 42, 2, 40}, t, FALSE);
        WriteEnumMemberRecord({M, "RED", 43, 0, 40}, t, FALSE);

        // AddRow stores the words as given, so here the indexes are packed with T by hand. Data_4
        // of each member names its class T(50), and Data_3 (5 and 7) comes back as Extra.
        AddRow(8, "shape", T(50), 64, 2, 0, 0);
        AddRow(13, "area", T(51), T(2), 32, 7, T(50));
        AddRow(13, "id", T(52), T(2), 0, 5, T(50));

        // In the walk from T(61), the function is reached at step 2 behind a huge pointer. Its
        // size becomes 32 and the pointer class becomes 4, which survives the pointer pass.
        WriteFunctionTypeRecord({M, 60, 2, 1, 0}, t, FALSE);
        WritePointerTypeRecord({M, 61, 60, 2}, t, FALSE);

        // A damaged file's loops, and an array whose size no 32 bits hold.
        WriteTypedefRecord({M, "A", 70, 71}, t, FALSE);
        WriteTypedefRecord({M, "B", 71, 70}, t, FALSE);
        WritePointerTypeRecord({M, 72, 72, 2}, t, FALSE);
        WriteQualifiedTypeRecord({M, 1, 73, 73}, t, FALSE);
        WriteArrayTypeRecord({M, 74, 75, 0x10000}, t, FALSE);
        WriteArrayTypeRecord({M, 75, 2, 0x10000}, t, FALSE);
    }

    // A row that no writer makes (classes and their members).
    void AddRow(LONG typeID, LPCSTR name, LONG index, LONG d1, LONG d2, LONG d3, LONG d4)
    {
        // The row gets no writer's defaults, so every word that DescribeMembers or the walk reads
        // is set here.
        CDBTypeInfo &t = *m_types;
        t.AddNew();
        t.m_TypeID = typeID;
        t.m_Name = name;
        t.m_TypeIndex = index;
        t.m_ModulIndex = M;
        t.m_Data_1 = d1;
        t.m_Data_2 = d2;
        t.m_Data_3 = d3;
        t.m_Data_4 = d4;
        t.Update();
    }

    Member Describe(LONG index)
    {
        MemberTag tag;
        tag.TypeIndex = index;
        LONG bitInfo = 0;
        // bitInfo starts at 0, as in DescribeType's one-argument form, so only a bit field's own
        // offset counts.
        m_engine->TypeDescription(tag.TypeIndex, tag.TypeCode, tag.TypeText, tag.SizeInBits, bitInfo,
                                  tag.PointerClass);
        return Of(tag);
    }
    std::vector<Member> Members(LONG index)
    {
        std::vector<Member> members;
        for (const MemberTag &tag : Run<MemberTag>(&CSymbolEngine::OnMembersOfType, CComVariant(index)))
            members.push_back(Of(tag));
        return members;
    }
    std::vector<Member> Types(LPCSTR name)
    {
        std::vector<Member> types;
        for (const MemberTag &tag : Run<MemberTag>(&CSymbolEngine::OnType, CComVariant(name)))
            types.push_back(Of(tag));
        return types;
    }
};

TEST_F(TypeQueriesTest, TheDescriptionShowsWhatAVariableOfTheTypeHolds)
{
    // B is kBehindName, the mark for a type code reached behind a name.
    const LONG B = 0x40000000;
    // The self-pointing 72 yields 64 pointer levels over an empty base text. The text therefore
    // begins with a space, with one " _huge*" per step.
    std::string hugePointers = " _huge*";
    for (int level = 1; level < 64; ++level)
        hugePointers += " _huge*";
    const struct {
        LONG index;
        Member expected;
    } cases[] = {
        {T(2), {"", 0, 11, "int", 32, 0, 0, 0}},
        {T(10), {"", 3, T(10), "char _near*", 16, 0, 0, 0}},
        {T(11), {"", 3, T(11), "char _far*", 32, 1, 0, 0}},
        {T(12), {"", 3, T(12), "char _huge*", 32, 2, 0, 0}},
        // A name standing for a pointer shows what it points to.
        {T(13), {"", B + 3, T(12), "char _huge*", 32, 2, 0, 0}},
        {T(14), {"", 4, T(14), "int[3][4]", 12 * 32, 0, 0, 0}},
        {T(16), {"", B, 11, "INT", 32, 0, 0, 0}},
        {T(17), {"", 0, 11, "int", 32, 0, 0, 0}},
        {T(20), {"", 5, T(20), "struct point", 64, 0, 0, 0}},
        {T(61), {"", 3, T(61), "function() _huge*", 32, 4, 0, 0}},
        {T(74), {"", 4, T(74), "int[65536][65536]", 0x7FFFFFFF, 0, 0, 0}},
        // Loops end with what was gathered.
        {T(70), {"", 1, T(70), "A", 0, 0, 0, 0}},
        {T(72), {"", 3, T(72), hugePointers, 32, 2, 0, 0}},
        {T(73), {"", 14, T(73), "", 0, 0, 0, 0}},
        {T(99), {"", 0, T(99), "", 0, 0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Describe(c.index), c.expected) << std::hex << c.index;
}

TEST_F(TypeQueriesTest, ATypeIsFoundByItsNameWithItsDescription)
{
    // "RED" is an enumerator row, not a type, so the search by name finds nothing. A missing name
    // also gives an empty answer rather than a failure.
    EXPECT_EQ(Types("point"), (std::vector<Member>{{"point", 5, T(20), "struct point", 64, 0, 0, 0}}));
    EXPECT_EQ(Types("PSTR"), (std::vector<Member>{{"PSTR", 0x40000003, T(12), "char _huge*", 32, 2, 0, 0}}));
    EXPECT_EQ(Types("RED"), (std::vector<Member>{}));
    EXPECT_EQ(Types("missing"), (std::vector<Member>{}));
}

TEST_F(TypeQueriesTest, APointerOrArrayHasOneEntryForWhatItHolds)
{
    // The pointer's own class 2 is passed in and kept through char's description. For the array,
    // Offset carries the outer count 3, and the entry describes the inner int[4].
    EXPECT_EQ(Members(T(12)), (std::vector<Member>{{"*%s", 0, 1, "char", 8, 2, 0, 0}}));
    EXPECT_EQ(Members(T(14)), (std::vector<Member>{{"%s[%d]", 4, T(15), "int[4]", 4 * 32, 0, 3, 0}}));
    // A base type and an absent index have no members, so DescribeMembers leaves the array empty.
    EXPECT_EQ(Members(T(2)), (std::vector<Member>{}));
    EXPECT_EQ(Members(T(99)), (std::vector<Member>{}));
}

TEST_F(TypeQueriesTest, MembersComeInDeclarationOrderEnumeratorsByValueClassMembersByOffset)
{
    EXPECT_EQ(Members(T(20)),
              (std::vector<Member>{{"x", 0, 11, "int", 32, 0, 0, 0}, {"y", 0, 11, "int", 32, 0, 32, 0}}));
    EXPECT_EQ(Members(T(40)), (std::vector<Member>{{"RED", 12, T(40), "", 32, 0, 0, 0},
                                                   {"GREEN", 12, T(40), "", 32, 0, 1, 0},
                                                   {"BLUE", 12, T(40), "", 32, 0, 2, 0}}));
    EXPECT_EQ(Members(T(50)),
              (std::vector<Member>{{"id", 0, 11, "int", 32, 0, 0, 5}, {"area", 0, 11, "int", 32, 0, 32, 7}}));
}

// Word 7 of a bit field is its layout: width, offset from the structure's start, sign;
// an offset past 15 bits never passes for the sign.
TEST_F(TypeQueriesTest, ABitFieldsOffsetWordIsItsBitLayout)
{
    const LONG sign = static_cast<LONG>(0x80000000);
    EXPECT_EQ(Members(T(30)), (std::vector<Member>{{"lo", 2, T(31), "bit / bitfield", 4, 0, sign | 4, 0},
                                                   {"hi", 2, T(32), "bit / bitfield", 3, 0, 12 << 16 | 3, 0},
                                                   {"edge", 2, T(33), "bit / bitfield", 2, 0, 2, 0},
                                                   {"count", 0, 11, "int", 32, 0, 32, 0}}));
}

// The bit fields of a program's structure as gdb lays them out.
class ProgramTypesTest : public querytest::QueryTest {};

TEST_F(ProgramTypesTest, AGlobalsTypeIsReadOnDemandWithItsBitFieldsAsGdbLaysThemOut)
{
    ASSERT_EQ(Load("firmware/handwritten-O0.elf"), StatusSuccess);
    // The load leaves the modules' types unread: describing a global's type reads its
    // module.
    MemberTag status;
    // The description runs inside the handler for code 9000. It is submitted synchronously, so
    // `status` is filled before it is checked below.
    Handle(9000, [&](CSymbolRequest &) {
        CDBSymbolInfo global(Database());
        global.Open(dbOpenSnapshot, "SELECT * FROM Symbols WHERE SymbolID=5 AND Name='board_status'");
        ASSERT_FALSE(global.IsEOF());
        // A global symbol's Data_1 holds the packed index of its type.
        status.TypeIndex = global.m_Data_1;
        LONG bitInfo = 0;
        m_engine->TypeDescription(status.TypeIndex, status.TypeCode, status.TypeText, status.SizeInBits, bitInfo,
                                  status.PointerClass);
    });
    ASSERT_EQ(FetchStatus(Submit(9000, RequesterSynchronous)), StatusSuccess);
    // 0x40000005 is a structure behind the name status_t.
    EXPECT_EQ(Of(status), (Member{"", 0x40000005, status.TypeIndex, "status_t", 32, 0, 0, 0}));
    std::map<std::string, LONG> layouts;
    for (const MemberTag &field : Query<MemberTag>(501, {status.TypeIndex}))
        layouts[static_cast<LPCSTR>(field.Name)] = field.Offset;

    // "/*      1: 3   |       1 */    _Bool fault : 1;": byte and bit, type, name, width.
    std::ifstream oracle(fs::path(kQelSourceDir) / "testdata/firmware/handwritten-O0.gdb.txt");
    std::string line;
    // Skips to the ptype section of the structure. If the heading is missing, nothing is parsed
    // and the size check fails.
    while (std::getline(oracle, line) && line != "### ptype /o struct status_bits") {
    }
    const std::regex field(R"(/\*\s+(\d+):\s*(\d+)\s+\|\s+\d+ \*/\s+(.+) (\w+) : (\d+);)");
    std::map<std::string, LONG> expected;
    std::smatch m;
    std::getline(oracle, line); // "type = struct status_bits {"
    // The loop stops at the first line that is not a bit field, such as the closing brace.
    while (std::getline(oracle, line) && std::regex_search(line, m, field)) {
        // A type spelled "unsigned int" or "_Bool" does not start with "int" or "signed", so it
        // counts as unsigned.
        const bool isSigned = m[3].str().rfind("int", 0) == 0 || m[3].str().rfind("signed", 0) == 0;
        // With the sample line, byte 1 and bit 3 give offset 11, and width 1 gives the layout
        // 0xB0001.
        const DWORD offset = std::stoul(m[1]) * 8 + std::stoul(m[2]);
        expected[m[4]] = static_cast<LONG>((isSigned ? 0x80000000u : 0) | offset << 16 | std::stoul(m[5]));
    }
    EXPECT_EQ(expected.size(), 6u);
    // The whole maps are compared, so the 501 answer must hold exactly the six fields that gdb
    // lists.
    EXPECT_EQ(layouts, expected);
}

} // namespace
