// How the variable nodes reach their values in the simulated target: buffers, memory
// blocks and members, bits, registers and register pairs, and writes that keep what is
// not theirs.
#include "testing/varnodetesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Makes a plain node from a member record and gives it the bench's memory as its complex-memory
// interface; item handle and location are left to each test.
std::unique_ptr<CQelBasicVarNode> Basic(VarNodeBench &bench, const MemberTag &tag)
{
    auto node = std::make_unique<CQelBasicVarNode>(bench.owner);
    node->BuildFromMember(tag);
    node->SetComplexMemory(bench.memory);
    return node;
}

TEST(VarNodeAccess, BuffersHoldWholeBytesAndTwoMoreForAPart)
{
    // Each case pairs a width in bits with the expected buffer size: whole bytes plus two for a
    // remainder, so 12 bits give 1 + 2 = 3 and 1 bit gives 0 + 2 = 2.
    struct Case {
        LONG bits;
        DWORD bytes;
    } cases[] = {{12, 3}, {16, 2}, {1, 2}, {8, 1}, {64, 8}, {0, 0}, {9, 3}};
    for (const Case &c : cases) {
        CQelBasicVarNode node(nullptr);
        node.BuildFromMember(TestMember("v", 0, 5, c.bits));
        EXPECT_EQ(node.GetSize(), c.bytes) << c.bits;
    }
    // A size that no value has (damaged symbol data) gets no buffers.
    CQelBasicVarNode huge(nullptr);
    huge.BuildFromMember(TestMember("a", 4, 0x80001, -8));
    EXPECT_EQ(huge.GetSize(), 0u);
    EXPECT_EQ(huge.GetBuffer(), nullptr);
    // A bit field in memory takes the bytes its bits touch.
    CQelBasicVarNode field(nullptr);
    // Layout 0x000E0006 is width 6 at bit offset 14, which SetAddress takes modulo 8: (6 + 6 + 7)
    // / 8 = 2 bytes in memory mode 1.
    field.BuildFromMember(TestMember("f", 2, 0, 6, 0x000E0006));
    field.SetAddress(1, 0x1000, 0);
    EXPECT_EQ(field.GetSize(), 2u);
    field.SetAddress(3, 0, 0); // in a register the buffer stays
    EXPECT_EQ(field.GetSize(), 2u);
}

// A structure { short a; short b; } or, with `bits`, { unsigned f : 3; short b; }.
std::unique_ptr<CQelStructVarNode> Struct(VarNodeBench &bench, bool bits)
{
    auto node = std::make_unique<CQelStructVarNode>(bench.owner);
    node->BuildFromMember(TestMember("s", 5, 0x80001, 32));
    auto first = std::make_unique<CQelBasicVarNode>(bench.owner);
    // With `bits` the first member is a bit field of width 3 at bit offset 0, which HoldsBits
    // finds once the address is set.
    first->BuildFromMember(bits ? TestMember("f", 2, 0xBFFFF, 3, 0x00000003) : TestMember("a", 0, 3, 16, 0));
    auto second = std::make_unique<CQelBasicVarNode>(bench.owner);
    second->BuildFromMember(TestMember("b", 0, 3, 16, 16));
    CString name;
    // The handles let LinkChild find the structure by handle 1 and put the first member below it;
    // handle 0 on the first member links the second as its sibling.
    node->SetItemHandle(1);
    first->SetItemHandle(2);
    EXPECT_TRUE(node->LinkChild(1, first.get(), name));
    // Once released, the members are reached only through the structure's tree.
    EXPECT_TRUE(first.release()->LinkChild(0, second.release(), name));
    node->SetComplexMemory(bench.memory);
    // The second argument is `expanded`: TRUE opens the structure here, FALSE collapses it later
    // in the tests.
    node->SetCollapsed(1, TRUE);
    // The address is set last, after the members are linked and memory given, so that SetAddress
    // sees a bit-field member and marks the structure read by members.
    node->SetAddress(1, 0x1000, 0);
    return node;
}

TEST(VarNodeAccess, AStructureIsReadAsOneBlockUnlessItHoldsABitField)
{
    VarNodeBench bench;
    // Little-endian, a is 0x0005 = 5 and b is 0xFFFE = -2.
    bench.Poke(0x1000, {0x05, 0x00, 0xFE, 0xFF});
    auto plain = Struct(bench, false);
    unsigned before = bench.Reads();
    ASSERT_TRUE(plain->ReadValue(&bench.registerMap, FALSE));
    // Without bit members a single read of the block fills both members.
    EXPECT_EQ(bench.Reads() - before, 1u);
    plain->UpdateText(nullptr, FALSE);
    EXPECT_STREQ(plain->GetFirstChild()->GetValueText(), "5");
    EXPECT_STREQ(plain->GetFirstChild()->GetNextSibling()->GetValueText(), "-2");

    auto withBits = Struct(bench, true);
    // Set during Struct by SetAddress, which found the bit-field member.
    EXPECT_TRUE(withBits->IsReadByMembers());
    before = bench.Reads();
    ASSERT_TRUE(withBits->ReadValue(&bench.registerMap, FALSE));
    EXPECT_EQ(bench.Reads() - before, 2u); // one per member, none for the block
    withBits->UpdateText(nullptr, FALSE);
    EXPECT_STREQ(withBits->GetFirstChild()->GetValueText(), "5");
}

TEST(VarNodeAccess, AStructureShowsAChangeExactlyWhenItsBytesOrItsMembersChanged)
{
    // Both layouts must report changes the same way, whether the values arrive as a block or
    // member by member.
    for (bool bits : {false, true}) {
        VarNodeBench bench;
        bench.Poke(0x1000, {0x05, 0x00, 0xFE, 0xFF});
        auto node = Struct(bench, bits);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        EXPECT_EQ(node->GetDisplayState(), 1) << bits; // the first read compares with nothing
        // Changes only b's low byte, 0xFFFE to 0xFF07: the structure and b show a change (4), a
        // shows none (1).
        bench.Poke(0x1002, {0x07});
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        EXPECT_EQ(node->GetDisplayState(), 4) << bits;
        EXPECT_EQ(node->GetFirstChild()->GetDisplayState(), 1) << bits;
        EXPECT_EQ(node->GetFirstChild()->GetNextSibling()->GetDisplayState(), 4) << bits;
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        EXPECT_EQ(node->GetDisplayState(), 1) << bits; // the same again
        // Changes a from 5 to 6 just before the structure is collapsed.
        bench.Poke(0x1000, {0x06});
        node->SetCollapsed(1, FALSE);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        // Collapsed, a structure read by its members reads nothing and shows no change.
        EXPECT_EQ(node->GetDisplayState(), bits ? 1 : 4) << bits;
    }
}

TEST(VarNodeAccess, AStructureWritesItsBlockOnlyWithSomethingNew)
{
    VarNodeBench bench;
    bench.Poke(0x1000, {0x05, 0x00, 0xFE, 0xFF});
    auto node = Struct(bench, false);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    // The first read left 5 in the buffer while the target now holds 7.
    bench.Poke(0x1000, {0x07, 0x00}); // the target moves on meanwhile
    unsigned writes = bench.Writes();
    // A write pass with nothing pending leaves the target alone, so its 7 stays.
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Writes(), writes);
    EXPECT_EQ(bench.Peek(0x1000, 2), (Bytes{0x07, 0x00}));

    CQelBasicVarNode *b = node->GetFirstChild()->GetNextSibling();
    ASSERT_EQ(b->SetValue(CComVariant(LONG(0x1234))), S_OK);
    // Setting b makes the block pending, and it is written once, whole: a goes back as the 5 of
    // the last read, next to b's new 0x1234.
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Writes() - writes, 1u);
    EXPECT_EQ(bench.Peek(0x1000, 4), (Bytes{0x05, 0x00, 0x34, 0x12}));
    // A successful write clears the pending mark on the member and on the structure.
    EXPECT_FALSE(b->IsWritePending());
    EXPECT_FALSE(node->IsWritePending());
}

TEST(VarNodeAccess, AnArrayReadsOneBlockAndWritesItWhenAnElementChanged)
{
    VarNodeBench bench;
    bench.Poke(0x1100, {1, 2, 3});
    CQelArrayVarNode array(bench.owner);
    // Three one-byte elements make a 24-bit array; the first is linked below the array by handle
    // 1, each further one as sibling of the one before.
    array.BuildFromMember(TestMember("a", 4, 0x80002, 24));
    array.SetItemHandle(1);
    CString name;
    CQelBasicVarNode *previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *element = new CQelBasicVarNode(bench.owner);
        element->BuildFromMember(TestMember("%s[%d]", 0, 2, 8));
        ASSERT_TRUE(previous == nullptr ? array.LinkChild(1, element, name) : previous->LinkChild(0, element, name));
        previous = element;
    }
    array.SetComplexMemory(bench.memory);
    array.SetCollapsed(1, TRUE);
    array.SetAddress(1, 0x1100, 0);
    unsigned reads = bench.Reads();
    // One read covers all three elements.
    ASSERT_TRUE(array.ReadValue(&bench.registerMap, FALSE));
    EXPECT_EQ(bench.Reads() - reads, 1u);
    array.UpdateText(bench.tree, TRUE);
    EXPECT_STREQ(array.GetFirstChild()->GetNextSibling()->GetNextSibling()->GetValueText(), "3");
    auto calls = bench.treeObject->Calls();
    ASSERT_EQ(calls.size(), 1u); // one notice, for the whole array
    EXPECT_EQ(calls[0].method, QelHost::WatchMethod::SetItemText);
    EXPECT_EQ(calls[0].item, 0);

    unsigned writes = bench.Writes();
    // Nothing is pending yet, so the write pass writes nothing; once the first element is set to
    // 9, one block write carries all three bytes.
    ASSERT_TRUE(array.ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Writes(), writes);
    ASSERT_EQ(array.GetFirstChild()->SetValue(CComVariant(LONG(9))), S_OK);
    ASSERT_TRUE(array.ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Writes() - writes, 1u);
    EXPECT_EQ(bench.Peek(0x1100, 3), (Bytes{9, 2, 3}));
}

TEST(VarNodeAccess, ABitFieldWriteKeepsItsNeighboursAndChangesFollowItsBitsOnly)
{
    VarNodeBench bench;
    bench.Poke(0x1000, {0xA3, 0x5A}); // field: 4 bits at 6 (bits 6-9)
    // Layout 0x00060004 is width 4 at offset 6, so the field spans two bytes.
    auto node = Basic(bench, TestMember("f", 2, 0xBFFFF, 4, 0x00060004));
    node->SetItemHandle(7);
    node->SetAddress(1, 0x1000, 0);
    ASSERT_EQ(node->GetSize(), 2u);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->UpdateText(nullptr, FALSE);
    EXPECT_STREQ(node->GetValueText(), "10"); // 0x5AA3 >> 6 & 0xF
    node->SetValueText("9");
    // Parsing the edited text makes a write pending, so the next write pass reaches the target.
    ASSERT_TRUE(node->ParseEditText(bench.tree));
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    // Clearing bits 6-9 of 0x5AA3 gives 0x5823; adding 9 << 6 = 0x240 gives 0x5A63, so both bytes
    // keep their other bits.
    EXPECT_EQ(bench.Peek(0x1000, 2), (Bytes{0x63, 0x5A})); // 0x5A63: bits 6-9 = 1001

    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    // 0x0263 >> 6 & 0xF is still 9, so the compare goes by the field's bits, not by the bytes.
    bench.Poke(0x1000, {0x63, 0x02}); // only bits outside the field
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    EXPECT_FALSE(node->IsChanged());
    // 0x0223 >> 6 & 0xF is 8, a change of the field.
    bench.Poke(0x1000, {0x23, 0x02});
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    EXPECT_TRUE(node->IsChanged());
}

TEST(VarNodeAccess, AMemoryWriteTakesTheValuesOwnSize)
{
    VarNodeBench bench;
    bench.Poke(0x1000, Bytes(12, 0xEE));
    auto value = Basic(bench, TestMember("d", 0, 8, 64));
    // 0.5 as an IEEE double is 0x3FE0000000000000, stored little-endian at 0x1002-0x1009; the 0xEE
    // bytes around it must stay.
    value->SetAddress(1, 0x1002, 0);
    ASSERT_EQ(value->SetValue(CComVariant(0.5)), S_OK);
    ASSERT_TRUE(value->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Peek(0x1000, 12), (Bytes{0xEE, 0xEE, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0xEE, 0xEE}));
    // A one-byte value writes one byte, so the byte after it keeps 0xEE.
    auto byte = Basic(bench, TestMember("c", 0, 2, 8));
    byte->SetAddress(1, 0x1000, 0);
    ASSERT_EQ(byte->SetValue(CComVariant(LONG(0x11))), S_OK);
    ASSERT_TRUE(byte->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Peek(0x1000, 2), (Bytes{0x11, 0xEE}));
}

TEST(VarNodeAccess, ABitInMemoryIsWrittenIntoItsOneOrTwoBytes)
{
    struct Case {
        LONG bits; // of the node: 1 bit gives a 2-byte buffer, 8 bits 1 byte
        DWORD bit;
        Bytes before, after;
    } cases[] = {{8, 3, {0xF0, 0xAA}, {0xF8, 0xAA}}, {1, 11, {0x00, 0x00}, {0x00, 0x08}}};
    for (const Case &c : cases) {
        VarNodeBench bench;
        bench.Poke(0x1000, c.before);
        auto node = Basic(bench, TestMember("b", 0, 13, c.bits));
        node->SetItemHandle(3);
        // Mode 0x40000001 is a bit in memory; the third word is the bit number.
        node->SetAddress(0x40000001, 0x1000, c.bit);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        node->UpdateText(nullptr, FALSE);
        EXPECT_STREQ(node->GetValueText(), "0");
        node->SetValueText("1");
        ASSERT_TRUE(node->ParseEditText(bench.tree));
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
        EXPECT_EQ(bench.Peek(0x1000, 2), c.after) << c.bits;
    }
}

TEST(VarNodeAccess, ChoosingClearForASetBitWritesZeroAndAsksTheTreeToRecalculate)
{
    VarNodeBench bench;
    bench.Poke(0x1000, {0x04});
    auto node = Basic(bench, TestMember("b", 0, 13, 8));
    node->SetItemHandle(5);
    // Bit 2 of 0x04 is set.
    node->SetAddress(0x40000001, 0x1000, 2);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->UpdateText(bench.tree, FALSE);
    EXPECT_STREQ(node->GetValueText(), "1");
    EXPECT_EQ(node->GetDisplayFormat(), 0); // "set"
    EXPECT_STREQ(node->GetDisplayFormatName(-1), "set");

    // Picking the other format makes the bit converter answer with a parse: the text is read back
    // at once, a write becomes pending and the tree is asked to recalculate item 5.
    node->SetDisplayFormat(1); // the user picks "clear"
    node->UpdateText(bench.tree, FALSE);
    EXPECT_STREQ(node->GetValueText(), "0");
    EXPECT_TRUE(node->IsWritePending());
    auto calls = bench.treeObject->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QelHost::WatchMethod::CalculateItem);
    EXPECT_EQ(calls[0].item, 5);
    EXPECT_EQ(calls[0].function, 0);
    // The pending write clears bit 2, and a fresh read keeps format 1 and shows 0.
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Peek(0x1000, 1), Bytes{0x00});
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->UpdateText(bench.tree, FALSE);
    EXPECT_STREQ(node->GetValueText(), "0");
    EXPECT_EQ(node->GetDisplayFormat(), 1);
}

TEST(VarNodeAccess, RegistersAreReadShiftedAndWrittenIntoTheirBitsOnly)
{
    VarNodeBench bench;
    bench.SetRegister("R2", 0x12345678);
    // 0x12345678 shifted by 8 gives 0x123456; two bytes of it are 0x3456 = 13398.
    auto node = Basic(bench, TestMember("h", 0, 4, 16, 8)); // 16 bits at bit 8 of R2
    node->SetAddress(3, static_cast<DWORD>(bench.RegisterNumber("R2")), 0);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->UpdateText(nullptr, FALSE);
    EXPECT_STREQ(node->GetValueText(), "13398"); // 0x3456
    ASSERT_EQ(node->SetValue(CComVariant(LONG(0xABCD))), S_OK);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    // The mask 0xFFFF << 8 keeps 0x12 and 0x78 around the new 0xABCD.
    EXPECT_EQ(bench.Register("R2"), 0x12ABCD78u);

    // A shift of 32 or more places nothing; a register the map does not know is no access.
    auto far = Basic(bench, TestMember("far", 0, 2, 8, 40));
    far->SetAddress(3, static_cast<DWORD>(bench.RegisterNumber("R2")), 0);
    ASSERT_TRUE(far->ReadValue(&bench.registerMap, FALSE));
    // A shift of 40 reads zero, and the write that follows leaves R2 as it was.
    EXPECT_EQ(far->GetBuffer()[0], 0);
    ASSERT_EQ(far->SetValue(CComVariant(LONG(0xFF))), S_OK);
    ASSERT_TRUE(far->ReadValue(&bench.registerMap, TRUE));
    EXPECT_EQ(bench.Register("R2"), 0x12ABCD78u);
    auto unknown = Basic(bench, TestMember("u", 0, 5, 32));
    unknown->SetAddress(3, 999, 0);
    // Register number 999 has no map entry, so the access fails.
    EXPECT_FALSE(unknown->ReadValue(&bench.registerMap, FALSE));
}

TEST(VarNodeAccess, AValueWiderThanTheWordIsSplitOverTwoRegisters)
{
    {
        // With a 32-bit word the 8-byte value is wider, so R4 holds the low half and R5, the next
        // register number, the high half.
        VarNodeBench bench(32);
        bench.SetRegister("R4", 0x89ABCDEF);
        bench.SetRegister("R5", 0x01234567);
        auto node = Basic(bench, TestMember("ll", 0, 108, 64));
        node->SetAddress(3, static_cast<DWORD>(bench.RegisterNumber("R4")), 0);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        node->SetDisplayFormat(1);
        node->UpdateText(nullptr, FALSE);
        // R5 and R4 joined give 0x0123456789ABCDEF.
        EXPECT_STREQ(node->GetValueText(), "0x123456789ABCDEF");
        VARIANT wide;
        wide.vt = VT_UI8;
        wide.ullVal = 0xFFFFFFFF00000001ull;
        ASSERT_EQ(node->SetValue(wide), S_OK);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
        EXPECT_EQ(bench.Register("R4"), 1u);
        EXPECT_EQ(bench.Register("R5"), 0xFFFFFFFFu);
    }
    {
        // With a 16-bit word a 4-byte value is split too: R6 holds the low 0x5678, R7 the high
        // 0x1234.
        VarNodeBench bench(16, QelHost::TargetPreset::C16x);
        bench.SetRegister("R6", 0x5678);
        bench.SetRegister("R7", 0x1234);
        auto node = Basic(bench, TestMember("l", 0, 6, 32));
        node->SetAddress(3, static_cast<DWORD>(bench.RegisterNumber("R6")), 0);
        ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
        node->SetDisplayFormat(1);
        node->UpdateText(nullptr, FALSE);
        EXPECT_STREQ(node->GetValueText(), "0x12345678");
    }
}

TEST(VarNodeAccess, ARegisterPairKeepsTheUpperHalfInTheThirdWordsRegister)
{
    VarNodeBench bench;
    bench.SetRegister("R1", 0x0000BEEF);
    bench.SetRegister("R9", 0x0000DEAD);
    auto node = Basic(bench, TestMember("p", 0, 6, 32));
    // Mode 4 is a register pair; the third word names the register of the upper half, here R9,
    // which does not follow R1.
    node->SetAddress(4, static_cast<DWORD>(bench.RegisterNumber("R1")), static_cast<DWORD>(bench.RegisterNumber("R9")));
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->SetDisplayFormat(1);
    node->UpdateText(nullptr, FALSE);
    EXPECT_STREQ(node->GetValueText(), "0xDEADBEEF");
    ASSERT_EQ(node->SetValue(CComVariant(ULONG(0xCAFEF00D))), S_OK);
    ASSERT_TRUE(node->ReadValue(&bench.registerMap, TRUE));
    // The write splits 0xCAFEF00D the same way: the low half to R1, the high half to R9.
    EXPECT_EQ(bench.Register("R1"), 0xF00Du);
    EXPECT_EQ(bench.Register("R9"), 0xCAFEu);
}

TEST(VarNodeAccess, DetachedNodesAndNodesWithoutALocationDoNotTouchTheTarget)
{
    VarNodeBench bench;
    auto node = Basic(bench, TestMember("v", 0, 5, 32));
    // Mode 0xFFFFFFFF is no location: the read succeeds without touching the target.
    node->SetAddress(0xFFFFFFFF, 0, 0);
    unsigned reads = bench.Reads();
    EXPECT_TRUE(node->ReadValue(&bench.registerMap, FALSE));
    node->SetAddress(1, 0x1000, 0);
    node->SetDetached(TRUE);
    // Detached, both the read and the block copy fail before any access, so the read count stays.
    EXPECT_FALSE(node->ReadValue(&bench.registerMap, FALSE));
    BYTE block[4] = {1, 2, 3, 4};
    BYTE *cursor = block;
    EXPECT_FALSE(node->CopyValueBuffer(&cursor, 0));
    EXPECT_EQ(bench.Reads(), reads);
}

} // namespace
