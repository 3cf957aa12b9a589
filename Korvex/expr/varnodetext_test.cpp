// What the variable nodes show and answer: value texts of every kind of node, pointers
// and their previews, enumerations, values as VARIANTs, display states, linking, and the
// pseudo variables.
#include "testing/varnodetesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using QelHost::WatchMethod;

// Tests for variable nodes, driven through a VarNodeBench, which supplies an owner, a watch-tree
// object that records its calls, target memory and a register map. Each test builds nodes from
// TestMember or VariableTag descriptions and gives them an address or raw buffer bytes. It then
// checks the value text, the VARIANT answers, the display states or the calls the node made on the
// tree. Nodes are built before an address is set or a value is read. Shown is the common path:
// UpdateText refreshes the node's text, which GetValueText then answers.
std::string Shown(CQelBasicVarNode &node, IUnknown *tree = nullptr, BOOL notify = FALSE)
{
    node.UpdateText(tree, notify);
    return std::string(node.GetValueText());
}

TEST(VarNodeText, PlainNodesShowTheirValueOrWhyNot)
{
    VarNodeBench bench;
    CQelBasicVarNode node(bench.owner);
    node.BuildFromMember(TestMember("v", 0, 11, 32));
    node.SetItemHandle(4);
    node.SetAddress(0xFFFFFFFF, 0, 0);
    // With a tree and notify TRUE, the text is also pushed to the tree (the SetItemText call
    // checked below, for handle 4).
    EXPECT_EQ(Shown(node, bench.tree, TRUE), "not valid");
    // The value word 0xFFFFFFFE is read as the 32-bit signed base type 11 (VT_I4 in the VARIANT
    // test), so it shows as -2.
    node.SetAddress(0, 0xFFFFFFFE, 0); // a constant
    EXPECT_EQ(Shown(node), "-2");
    node.BuildFromMember(TestMember("w", 0, 108, 64));
    node.SetDisplayFormat(1);
    // The value word is the low half and the third word the high half of the 64 bits. Display
    // format 1 is hexadecimal, and the leading zero is dropped: 0x01234567 and 0x89ABCDEF give
    // 0x123456789ABCDEF.
    node.SetAddress(0x40000000, 0x89ABCDEF, 0x01234567);
    EXPECT_EQ(Shown(node), "0x123456789ABCDEF");

    CQelBasicVarNode function(bench.owner);
    function.BuildFromMember(TestMember("f", 9, 0, 0));
    function.SetItemHandle(6);
    function.SetAddress(1, 0x1234, 0);
    EXPECT_EQ(Shown(function, bench.tree, TRUE), "0x1234");
    // Three calls in all: the plain node's text, then the function's CalculateItem (function 2,
    // with its mode and value) and the function's own SetItemText.
    auto calls = bench.treeObject->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, WatchMethod::SetItemText);
    EXPECT_EQ(calls[0].item, 4);
    EXPECT_EQ(calls[1].method, WatchMethod::CalculateItem); // the tree resolves the function
    EXPECT_EQ(calls[1].item, 6);
    EXPECT_EQ(calls[1].function, 2);
    EXPECT_EQ(calls[1].mode, 1);
    EXPECT_EQ(calls[1].value, 0x1234);
    EXPECT_EQ(calls[2].method, WatchMethod::SetItemText);
}

// enum level { LEVEL_NEG = -5, LEVEL_LOW = 1, LEVEL_SAME = 1, LEVEL_HIGH = 100000 } of
// `bits`, its enumerators linked below it.
void AddEnumerators(CQelBasicVarNode &node)
{
    // LEVEL_LOW and LEVEL_SAME share 1, so a value can match more than one enumerator.
    struct {
        const char *name;
        LONG value;
    } enumerators[] = {{"LEVEL_NEG", -5}, {"LEVEL_LOW", 1}, {"LEVEL_SAME", 1}, {"LEVEL_HIGH", 100000}};
    CString name;
    CQelBasicVarNode *previous = nullptr;
    for (const auto &e : enumerators) {
        auto *child = new CQelBasicVarNode(nullptr);
        child->BuildFromMember(TestMember(e.name, 12, 0x8007B, 32, e.value));
        // The first enumerator is linked below the node through the node's own handle, and each
        // later one after the previous enumerator through handle 0.
        ASSERT_TRUE(previous == nullptr ? node.LinkChild(node.GetItemHandle(), child, name)
                                        : previous->LinkChild(0, child, name));
        previous = child;
    }
}

TEST(VarNodeText, AnEnumerationAsksOnceForItsEnumeratorsAndNamesEveryMatch)
{
    VarNodeBench bench;
    CQelBasicVarNode node(bench.owner);
    node.BuildFromMember(TestMember("level", 7, 0x8007B, 32));
    EXPECT_TRUE(node.IsEnumeration());
    node.SetItemHandle(9);
    node.SetAddress(0, 1, 0);
    // Before any enumerators are linked, the value shows in hex.
    EXPECT_EQ(Shown(node, bench.tree), "0x1");
    EXPECT_EQ(Shown(node, bench.tree), "0x1");
    auto calls = bench.treeObject->Calls();
    // Two refreshes made a single CalculateItem call, with function 1 and the type 0x8007B as both
    // mode and value.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, WatchMethod::CalculateItem);
    EXPECT_EQ(calls[0].function, 1);
    EXPECT_EQ(calls[0].mode, 0x8007B);
    EXPECT_EQ(calls[0].value, 0x8007B);

    AddEnumerators(node);
    EXPECT_EQ(node.GetEnumeratorCount(), 4);
    // Once enumerators are linked, GetBaseType for the node's handle answers -1.
    EXPECT_EQ(node.GetBaseType(9), -1); // it has children now
    // The value 1 matches index 1 and index 2, so both names are joined with ", ", and the chosen
    // enumerator is the first match.
    EXPECT_EQ(Shown(node), "LEVEL_LOW, LEVEL_SAME");
    EXPECT_EQ(node.GetChosenEnumerator(), 1);
    CComVariant value;
    ASSERT_EQ(node.GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_STREQ(CString(value.bstrVal), "LEVEL_LOW, LEVEL_SAME");
    // 0xFFFFFFFB read as signed 32 bits is -5, which matches LEVEL_NEG.
    node.SetAddress(0, 0xFFFFFFFB, 0);
    EXPECT_EQ(Shown(node), "LEVEL_NEG");
    // 7 matches no enumerator: the text falls back to hex and nothing is chosen (-1).
    node.SetAddress(0, 7, 0);
    EXPECT_EQ(Shown(node), "0x7");
    EXPECT_EQ(node.GetChosenEnumerator(), -1);

    // One byte: its value matches with its sign, and answers sign-extended otherwise.
    CQelBasicVarNode small(nullptr);
    small.BuildFromMember(TestMember("small", 7, 0x8007B, 8));
    small.SetItemHandle(2);
    AddEnumerators(small);
    // One signed byte: 0xFB is -5 and matches. 0x80 is -128, which matches nothing, so the VARIANT
    // answers it sign-extended to 0xFFFFFF80.
    small.GetBuffer()[0] = 0xFB;
    EXPECT_EQ(Shown(small), "LEVEL_NEG");
    small.GetBuffer()[0] = 0x80;
    EXPECT_EQ(Shown(small), "0x80");
    value.Clear();
    ASSERT_EQ(small.GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 0xFFFFFF80u);

    // Editing an enumeration writes the chosen enumerator's value.
    EXPECT_TRUE(small.SetChosenEnumerator(3));
    // Only indices 0 to 3 exist for four enumerators, so 4 is refused and the earlier choice of 3
    // stands.
    EXPECT_FALSE(small.SetChosenEnumerator(4));
    ASSERT_TRUE(small.ParseEditText(bench.tree));
    // Only the low byte of LEVEL_HIGH's value fits in the one-byte node.
    EXPECT_EQ(small.GetBuffer()[0], 0xA0); // 100000 = 0x186A0
    LONG enumeratorValue = 0;
    CString enumeratorName;
    // Index 0 is the first enumerator linked.
    ASSERT_TRUE(small.GetEnumerator(0, &enumeratorValue, &enumeratorName));
    EXPECT_EQ(enumeratorValue, -5);
    EXPECT_STREQ(enumeratorName, "LEVEL_NEG");
}

// A char pointer at 0x1000 to the text at 0x1100, expanded, read.
struct PointerCase {
    // kind is the pointer's sixth TestMember argument. childClass and childBase describe the
    // pointed-to object, and pointer is the address stored at 0x1000.
    explicit PointerCase(VarNodeBench &bench, const std::string &text, DWORD kind = 2, LONG childClass = 0,
                         LONG childBase = 2, DWORD pointer = 0x1100)
        : node(bench.owner)
    {
        // The pointer is stored low byte first.
        bench.Poke(0x1000, {BYTE(pointer), BYTE(pointer >> 8), BYTE(pointer >> 16), BYTE(pointer >> 24)});
        std::vector<BYTE> bytes(text.begin(), text.end());
        // Padding to 40 zero bytes ends every shorter text and leaves memory behind the preview's
        // length.
        bytes.resize(40, 0);
        bench.Poke(0x1100, bytes);
        node.BuildFromMember(TestMember("p", 3, 0x80230, 32, 0, static_cast<LONG>(kind)));
        node.SetItemHandle(1);
        auto *child = new CQelBasicVarNode(bench.owner);
        child->BuildFromMember(TestMember("*%s", childClass, childBase, 8));
        CString name;
        // The child's "*%s" pattern takes the pointer's name.
        EXPECT_TRUE(node.LinkChild(1, child, name));
        EXPECT_STREQ(name, "*p");
        // The memory must be given before ReadValue, which reads the pointer, its target and the
        // preview text through it.
        node.SetComplexMemory(bench.memory);
        node.SetCollapsed(1, TRUE);
        node.SetAddress(1, 0x1000, 0);
        node.ReadValue(&bench.registerMap, FALSE);
    }
    CQelPointerVarNode node;
};

TEST(VarNodeText, ACharPointerShowsItsTargetAndAPreviewOfTheText)
{
    VarNodeBench bench;
    struct Case {
        std::string text;
        const char *shown;
    } cases[] = {
        {"0123456789abcdefghijklmnopqrstuv", "0x1100  ->  \"0123456789abcdefghijklmnopqr...\""},
        {"0123456789abcdefghijklmnopqrstuvwxyz", "0x1100  ->  \"0123456789abcdefghijklmnopqr...\""},
        {"short", "0x1100  ->  \"short\""},
        {"bad\x01text", "0x1100"},
        {"", "0x1100"},
    };
    for (const Case &c : cases) {
        PointerCase pointer(bench, c.text);
        EXPECT_EQ(Shown(pointer.node), c.shown) << c.text;
        // The child, a one-byte object, shows the first text byte in decimal ('0' shows as 48),
        // and the empty text shows as 0.
        EXPECT_STREQ(pointer.node.GetFirstChild()->GetValueText(), c.text.empty() ? "0" : std::to_string(BYTE(c.text[0])).c_str());
        CComVariant value;
        ASSERT_EQ(pointer.node.GetValue(&value), S_OK);
        // Whatever the preview, the VARIANT answers the pointer's own value.
        EXPECT_EQ(value.ulVal, 0x1100u);
    }
    // A text that ends just before the end of readable memory still shows.
    bench.Poke(0x1FFA, {'s', 'h', 'o', 'r', 't', 0});
    PointerCase atTheEnd(bench, "", 2, 0, 2, 0x1FFA);
    EXPECT_EQ(Shown(atTheEnd.node), "0x1FFA  ->  \"short\"");
    bench.Poke(0x1FFA, {'s', 'h', 'o', 'r', 't', 'e'});
    PointerCase cutByTheEnd(bench, "", 2, 0, 2, 0x1FFA);
    EXPECT_EQ(Shown(cutByTheEnd.node), "0x1FFA");

    // Child base type 5 is not a character type, so a valid text still gets no preview.
    PointerCase notChars(bench, "short", 2, 0, 5);
    EXPECT_EQ(Shown(notChars.node), "0x1100");
    notChars.node.SetAddress(0xFFFFFFFF, 0, 0);
    EXPECT_EQ(Shown(notChars.node), "not valid");
    CComVariant value;
    // Once the address is not valid, the text says so and GetValue fails.
    EXPECT_EQ(notChars.node.GetValue(&value), E_FAIL);
}

TEST(VarNodeText, APointerToAFunctionTakesTheFunctionsPointerKind)
{
    // The C16x forms tell the kinds apart: 3 is code in the segment of CSP, 4 is
    // segment and offset, 0 a data page, 1 page and offset.
    VarNodeBench bench(16, QelHost::TargetPreset::C16x);
    // CSP 7 and DPP0 3 are the registers the kind 3 and kind 0 targets below draw on.
    bench.SetRegister("CSP", 0x7);
    bench.SetRegister("DPP0", 0x3);
    struct Case {
        DWORD kind;
        LONG childClass;
        DWORD target;
    } cases[] = {
        {0, 9, 0x71100}, // kind 3: CSP and the offset
        {1, 9, 0x21100}, // kind 4: segment and offset
        {2, 9, 0x21100},
        {1, 0, 0x9100},  // kind 1: page 2 << 14 and the offset's low 14 bits
        {0, 0, 0xD100},  // kind 0: DPP0's page 3 << 14 and the offset
        {5, 9, 0},       // no such kind: no target
    };
    for (const Case &c : cases) {
        // Every case stores the same pointer, 0x21100, so only the kind and the child's class
        // change the target.
        PointerCase pointer(bench, "x", c.kind, c.childClass, 0, 0x21100);
        EXPECT_EQ(pointer.node.HasTarget(), c.target != 0) << c.kind;
        if (c.target != 0) {
            EXPECT_EQ(pointer.node.GetTarget().AddressValue, c.target) << c.kind << "/" << c.childClass;
        }
    }
}

TEST(VarNodeText, StructuresShowWhereTheyLie)
{
    VarNodeBench bench;
    CQelStructVarNode node(bench.owner);
    node.BuildFromMember(TestMember("s", 5, 0x80001, 32));
    struct Case {
        DWORD mode, value, third;
        const char *shown;
        HRESULT got;
    } cases[] = {
        {1, 0x4000, 0, "0x4000", S_OK},    {0x40000001, 0xFE00, 3, "0xFE00.3", S_OK},
        {3, 2, 0, "<register>", S_OK},     {4, 2, 3, "<register>", S_OK},
        {0xFFFFFFFF, 0, 0, "not valid", E_FAIL}, {0xFFFFFFFE, 0, 0, "0x0", E_FAIL},
    };
    for (const Case &c : cases) {
        node.SetAddress(c.mode, c.value, c.third);
        EXPECT_EQ(Shown(node), c.shown);
        CComVariant value;
        EXPECT_EQ(node.GetValue(&value), c.got);
    }
}

TEST(VarNodeText, ValuesAsVariantsFollowTheBaseType)
{
    struct Case {
        LONG baseType, bits;
        VARTYPE vt;
        LONGLONG value;
    } cases[] = {
        {1, 8, VT_I1, -1},     {2, 8, VT_UI1, 0xFF},   {14, 8, VT_UI1, 0xFF},   {3, 16, VT_I2, -1},
        {9, 16, VT_I2, -1},    {4, 16, VT_UI2, 0xFFFF}, {10, 16, VT_UI2, 0xFFFF}, {15, 16, VT_UI2, 0xFFFF},
        {17, 16, VT_UI2, 0xFFFF}, {5, 32, VT_I4, -1},  {11, 32, VT_I4, -1},     {6, 32, VT_UI4, 0xFFFFFFFF},
        {12, 32, VT_UI4, 0xFFFFFFFF}, {107, 64, VT_I8, -1}, {108, 64, VT_UI8, -1},
    };
    for (const Case &c : cases) {
        CQelBasicVarNode node(nullptr);
        node.BuildFromMember(TestMember("v", 0, c.baseType, c.bits));
        // All bytes set to one, so the signed types answer -1 and the unsigned types their
        // maximum.
        std::memset(node.GetBuffer(), 0xFF, node.GetSize());
        CComVariant value;
        ASSERT_EQ(node.GetValue(&value), S_OK) << c.baseType;
        EXPECT_EQ(value.vt, c.vt) << c.baseType;
        LONGLONG got = 0;
        // Only the first bits/8 bytes of the VARIANT are compared, against the low bytes of the
        // expected value, so -1 and 0xFF...FF agree as all ones.
        std::memcpy(&got, &value.llVal, c.bits / 8);
        LONGLONG expected = c.value;
        std::memcpy(&expected, &c.value, c.bits / 8);
        EXPECT_EQ(std::memcmp(&got, &expected, c.bits / 8), 0) << c.baseType;

        // Set takes any VARIANT that converts, and stores the base type's bytes.
        std::memset(node.GetBuffer(), 0, node.GetSize());
        // The LONG 1 converts to each base type and lands in the buffer's first byte, leaving a
        // write pending.
        ASSERT_EQ(node.SetValue(CComVariant(LONG(1))), S_OK) << c.baseType;
        EXPECT_EQ(node.GetBuffer()[0], 1);
        EXPECT_TRUE(node.IsWritePending());
    }
    CQelBasicVarNode real(nullptr);
    real.BuildFromMember(TestMember("f", 0, 7, 32));
    // The string "2.5" converts for the 32-bit base type 7, which answers VT_R4.
    ASSERT_EQ(real.SetValue(CComVariant("2.5")), S_OK);
    CComVariant value;
    ASSERT_EQ(real.GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_R4);
    EXPECT_EQ(value.fltVal, 2.5f);

    // No value to give or take: void, structures, functions, no location.
    CQelBasicVarNode none(nullptr);
    none.BuildFromMember(TestMember("v", 0, 0, 32));
    // The 42 shows that GetValue replaces the VARIANT with VT_EMPTY rather than leaving it.
    value = LONG(42);
    EXPECT_EQ(none.GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(none.SetValue(CComVariant(LONG(1))), E_FAIL);
    CQelBasicVarNode function(nullptr);
    function.BuildFromMember(TestMember("f", 9, 0, 0));
    value = LONG(42);
    EXPECT_EQ(function.GetValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(function.SetValue(CComVariant(LONG(1))), E_FAIL);
    CQelBasicVarNode lost(nullptr);
    lost.BuildFromMember(TestMember("v", 0, 5, 32));
    lost.SetAddress(0xFFFFFFFF, 0, 0);
    EXPECT_EQ(lost.GetValue(&value), E_FAIL);
    EXPECT_EQ(lost.SetValue(CComVariant(LONG(1))), E_FAIL);
    CQelBasicVarNode word(nullptr);
    word.BuildFromMember(TestMember("w", 0, 5, 32));
    // A text that converts to no number fails with DISP_E_TYPEMISMATCH rather than E_FAIL.
    EXPECT_EQ(word.SetValue(CComVariant("twelve")), DISP_E_TYPEMISMATCH);
}

TEST(VarNodeText, BitsAndBitFieldsAnswerTheirFieldAsASignedNumber)
{
    struct Case {
        LONG typeClass, baseType, bits, layout;
        DWORD third;
        BYTE byte;
        LONG value;
    } cases[] = {
        {2, 0, 3, static_cast<LONG>(0x80020003), 0, 0x1C, -1}, {2, 0, 3, 0x00020003, 0, 0x1C, 7},
        {2, 0, 1, static_cast<LONG>(0x80000001), 0, 0x01, 1},  {0, 13, 8, 0, 5, 0x20, 1},
        {0, 13, 8, 0, 4, 0x20, 0},
    };
    for (const Case &c : cases) {
        CQelBasicVarNode node(nullptr);
        node.BuildFromMember(TestMember("b", c.typeClass, c.baseType, c.bits, c.layout));
        node.SetAddress(1, 0x1000, c.third);
        node.GetBuffer()[0] = c.byte;
        CComVariant value;
        ASSERT_EQ(node.GetValue(&value), S_OK);
        EXPECT_EQ(value.vt, VT_I4);
        EXPECT_EQ(value.lVal, c.value);
    }
}

TEST(VarNodeText, DisplayStatesTellValuesThatDifferFromTheReadBefore)
{
    VarNodeBench bench;
    bench.Poke(0x1000, {1});
    CQelBasicVarNode node(bench.owner);
    node.BuildFromMember(TestMember("c", 0, 2, 8));
    node.SetComplexMemory(bench.memory);
    node.SetAddress(1, 0x1000, 0);
    ASSERT_TRUE(node.ReadValue(&bench.registerMap, FALSE));
    // After the first read, state 1 means there is no earlier value to differ from, and an equal
    // second read keeps it.
    EXPECT_EQ(node.GetDisplayState(), 1); // the first value has none before it
    ASSERT_TRUE(node.ReadValue(&bench.registerMap, FALSE));
    EXPECT_EQ(node.GetDisplayState(), 1);
    bench.Poke(0x1000, {2});
    ASSERT_TRUE(node.ReadValue(&bench.registerMap, FALSE));
    // The byte went from 1 to 2 between reads, so the state becomes 4. A constant address
    // afterwards brings it back to 1.
    EXPECT_EQ(node.GetDisplayState(), 4);
    node.SetAddress(0xFFFFFFFE, 0, 0);
    EXPECT_EQ(node.GetDisplayState(), 1);

    CQelComplexVarNode complex(nullptr);
    EXPECT_EQ(complex.GetDisplayState(), 0);
    QelComplexValue value;
    value.resultType = 1;
    value.bytes[0] = 7;
    EXPECT_EQ(complex.Set(1, "a+b", value), 1u);
    EXPECT_EQ(complex.GetDisplayState(), 0); // the first value is no change
    EXPECT_EQ(complex.Set(1, "a+b", value), 1u);
    EXPECT_EQ(complex.GetDisplayState(), 0);
    value.resultType = 3;
    EXPECT_EQ(complex.Set(1, "a+b", value), 1u);
    // Result type 1 changed to 3 with the same bytes, and that alone gives state 3.
    EXPECT_EQ(complex.GetDisplayState(), 3); // a new base type counts as changed
    // A text of the form ?("format",expr) carries a user format, so Set answers kind 2.
    EXPECT_EQ(complex.Set(1, "?(\"<%x>\",a+b)", value), 2u);
    EXPECT_EQ(complex.GetDisplayState(), 2);
    value.bytes[0] = 8;
    EXPECT_EQ(complex.Set(1, "?(\"<%x>\",a+b)", value), 2u);
    // Changed bytes under a user format give state 5, not 3.
    EXPECT_EQ(complex.GetDisplayState(), 5);
    EXPECT_EQ(complex.Set(0, "a+b", QelComplexValue()), 0u);
    EXPECT_EQ(complex.Set(1, "a+b", value), 1u);
    // Setting kind 0 in between makes the next value a first one again.
    EXPECT_EQ(complex.GetDisplayState(), 0); // nor is the first after none
}

TEST(VarNodeText, PseudoVariablesShowTheirValueOrTheirFormatsFault)
{
    CQelComplexVarNode node(nullptr);
    QelComplexValue value;
    EXPECT_EQ(node.Set(0, "missing", value), 0u);
    EXPECT_EQ(Shown(node), "not valid");
    EXPECT_STREQ(node.GetString(0), "missing");
    // Strings 101 and 102 are fixed texts for a pseudo variable, while string 0 is its name.
    EXPECT_STREQ(node.GetString(101), "expression");
    EXPECT_STREQ(node.GetString(102), "current IP");
    // A pseudo variable's text cannot be edited back into a value.
    EXPECT_FALSE(node.ParseEditText(nullptr));

    value.resultType = 1;
    std::memset(value.bytes, 0xFF, 4);
    node.Set(1, "x", value);
    EXPECT_EQ(Shown(node), "-1");
    node.SetDisplayFormat(1);
    EXPECT_EQ(Shown(node), "0xFFFFFFFF");
    value.resultType = 2;
    node.Set(1, "x", value);
    // Setting result type 2 resets the display format to 0, so the unsigned value shows in
    // decimal.
    EXPECT_EQ(node.GetDisplayFormat(), 0);
    EXPECT_EQ(Shown(node), "4294967295");
    value.resultType = 3;
    double half = 0.5;
    std::memcpy(value.bytes, &half, sizeof half);
    node.Set(1, "x", value);
    EXPECT_EQ(Shown(node), "0.5");
    EXPECT_EQ(node.Set(1, "?(\"<%g>\",x)", value), 2u);
    EXPECT_EQ(Shown(node), "<0.5>");
    EXPECT_EQ(node.Set(1, "?(\"%d items %x\",x)", value), 2u);
    // Only a format with one conversion of the kind seen here passes. Two conversions, or a width
    // such as %5d, show the format followed by "<Invalid syntax!>".
    EXPECT_EQ(Shown(node), "%d items %x <Invalid syntax!>");
    EXPECT_EQ(node.Set(1, "?(\"%5d\",x)", value), 2u);
    EXPECT_EQ(Shown(node), "%5d <Invalid syntax!>");
    value.resultType = 9;
    // An unknown result type leaves the pseudo variable at kind 0.
    EXPECT_EQ(node.Set(1, "x", value), 0u);
}

TEST(VarNodeText, LinkingPlacesNodesWhereThereIsRoomAndFillsPatternsLiterally)
{
    VarNodeBench bench;
    CQelPointerVarNode root(bench.owner);
    root.BuildFromMember(TestMember("p%n%s", 3, 0x80230, 32, 0, 2));
    root.SetItemHandle(1);
    auto *target = new CQelPointerVarNode(bench.owner);
    target->BuildFromMember(TestMember("*%s", 3, 0x80231, 32, 0, 2));
    CString name;
    ASSERT_TRUE(root.LinkChild(1, target, name));
    // The '%' characters in the name are copied as they stand into the child's name.
    EXPECT_STREQ(name, "*p%n%s"); // the name is no format
    target->SetItemHandle(2);
    auto *second = new CQelBasicVarNode(bench.owner);
    second->BuildFromMember(TestMember("x", 0, 5, 32));
    // A pointer holds one object below it, so a second request under handle 1 is refused.
    EXPECT_FALSE(root.LinkChild(1, second, name)); // the pointer has its object
    auto *structure = new CQelStructVarNode(bench.owner);
    structure->BuildFromMember(TestMember("*%s", 5, 0x80042, 96));
    // Handle 2 names the first child, so the structure goes below it and its name gains a second
    // '*'.
    ASSERT_TRUE(root.LinkChild(2, structure, name));
    EXPECT_STREQ(name, "**p%n%s");
    structure->SetItemHandle(3);
    // Below a structure the request goes to the structure itself.
    ASSERT_TRUE(root.LinkChild(3, second, name));
    // The structure member's name has no pattern and stays as given.
    EXPECT_STREQ(name, "x");
    auto *sibling = new CQelBasicVarNode(bench.owner);
    sibling->BuildFromMember(TestMember("y", 0, 5, 32, 32));
    ASSERT_TRUE(second->LinkChild(0, sibling, name));
    auto *third = new CQelBasicVarNode(bench.owner);
    EXPECT_FALSE(second->LinkChild(0, third, name));
    // A refused node still belongs to the caller, so the test deletes it.
    delete third;
    sibling->SetItemHandle(5);
    EXPECT_EQ(root.FindNode(5), sibling);
    EXPECT_EQ(root.FindNode(77), nullptr);
    // Brackets already in the name stay, and the index is added after them.
    EXPECT_EQ(QelFillNamePattern("%s[%d]", "grid[1]", 3), CString("grid[1][3]"));
}

TEST(VarNodeText, TheTreeIsFoundByHandleAndAnswersItsStrings)
{
    VarNodeBench bench;
    CQelBasicVarNode root(bench.owner);
    VariableTag tag;
    tag.Name = "g_int";
    tag.TypeCode = 0;
    tag.TypeIndex = 11;
    tag.TypeText = "int";
    tag.SizeInBits = 32;
    tag.ScopeText = "(global)";
    tag.AddressValue = 0x40000008;
    root.BuildFromVariable(tag);
    root.SetItemHandle(10);
    EXPECT_STREQ(root.GetString(0), "g_int");
    // Strings 0 and the node's own handle both answer the name, string 101 the type text and
    // string 102 the scope.
    EXPECT_STREQ(root.GetString(10), "g_int");
    EXPECT_STREQ(root.GetString(101), "int");
    EXPECT_STREQ(root.GetString(102), "(global)");
    CAddressValue location;
    ASSERT_TRUE(root.GetSymbolLocation(10, location));
    EXPECT_EQ(location.AddressValue, 0x40000008u);
    ASSERT_TRUE(root.GetLocation(0, location));
    // Location 0 answers an empty address value.
    EXPECT_EQ(location, CAddressValue());
    // With FALSE the text replaces the name shown for the handle, and with TRUE it becomes the
    // value text, string 1. An unknown handle is refused.
    EXPECT_TRUE(root.SetDisplayText(10, "shown", FALSE));
    EXPECT_STREQ(root.GetString(10), "shown");
    EXPECT_TRUE(root.SetDisplayText(10, "42", TRUE));
    EXPECT_STREQ(root.GetString(1), "42");
    EXPECT_FALSE(root.SetDisplayText(11, "x", TRUE));
    EXPECT_EQ(root.GetBaseType(10), 11);
    // Display format 4 is refused and 1 accepted, and the name of the current format answers for
    // -1.
    EXPECT_FALSE(root.SetDisplayFormat(4));
    EXPECT_TRUE(root.SetDisplayFormat(1));
    EXPECT_STREQ(root.GetDisplayFormatName(-1), "hexadecimal");

    auto *next = new CQelBasicVarNode(bench.owner);
    CString name;
    // Handle 0 on the root links the new node after it as a sibling.
    ASSERT_TRUE(root.LinkChild(0, next, name));
    LONG handles[] = {21, 22};
    // The handles are given in tree order, so the sibling gets the second one.
    root.SetItemHandles(handles, 2);
    EXPECT_EQ(root.FindNode(22), next);
    // The root lives on the stack, so only the linked sibling's tree is deleted.
    CQelBasicVarNode::DeleteTree(root.GetNextSibling());
}

} // namespace
