/*
 * Tests the variable object against a simulated host. The host is a debug server with an ARM
 * target and 0x1000 bytes of RAM at kRam, paired with a watch tree that records its calls. Each
 * test builds argument arrays with Names, Values and AddMembers, refreshes through Show, and
 * checks item strings, tree calls and target memory. SetUp makes the owner and the tree before the
 * object, which therefore has its inner object from the start. TearDown releases the object before
 * deleting the tree's top items.
 */
#include "commvariableobj.h"
#include "testing/commvartesting.h"

#include <debugserver.h>
#include <hostwatchtree.h>
#include <programinfointerfaces.h>
#include <qelcommobjsink.h>
#include <qelsymbol.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using QelHost::CHostDebugServer;
using QelHost::CHostWatchTree;
using QelHost::MemoryPort;
using QelHost::WatchMethod;

// Base of the mapped RAM; a Variable's default place, mode 1 with value kRam, points here.
constexpr DWORD kRam = 0x20000000;

// One variable of a variable answer.
struct Variable {
    // The defaults describe a global 32-bit int, so tests set only the fields they vary.
    std::string name, scope = "(global)", type = "int";
    // symbolIndex goes first in the number array, so GetSymbolId later answers 7, and symbolId's 5
    // is what GetSymbolIndex answers.
    LONG symbolIndex = 7, symbolId = 5, typeCode = 0, typeIndex = 11, pointerClass = 0;
    DWORD mode = 1, value = kRam, extra = 0;
    LONG bits = 32;
};

// A member of a member answer.
struct Member {
    std::string name, type = "int";
    // offset is in bits for plain members: 32 puts b at kRam + 4. The tests also use it for an
    // array pattern's element count and for a bit field's packed place.
    LONG typeCode = 0, typeIndex = 11, bits = 32, pointerClass = 0, offset = 0, extra = 0;
};

class CommVariableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &owner), S_OK);
        // The owner is the test server itself, so the test reaches its simulated target through
        // the concrete class.
        host = static_cast<CHostDebugServer *>(static_cast<IQelHostHolder *>(owner.p));
        host->Target()->SetPreset(QelHost::TargetPreset::Arm);
        host->Target()->MapMemory(kRam, 0x1000);
        // The PC 0x100 lies in the first lifetime range used by the lifetime test.
        host->Target()->SetPc(0x100);
        CComObject<CHostWatchTree> *made = nullptr;
        ASSERT_EQ(CComObject<CHostWatchTree>::CreateInstance(&made), S_OK);
        tree = made;
        object = NewObject();
        // stub is the same object seen as IQelUniCommStub, for Refresh and Detach.
        stub = object;
    }
    void TearDown() override
    {
        stub.Release();
        object.Release();
        // Each object holds the tree that holds it, until its item goes.
        for (LONG root : tree->Children(0))
            tree->DeleteItem(root);
        tree.Release();
    }

    // Each new object already has the fixture's owner, and so its inner object and target access,
    // before any variable is created.
    CComQIPtr<IQelCommVariableObj> NewObject()
    {
        CComPtr<IUnknown> made;
        EXPECT_EQ(CreateCommVariableObject(&made), S_OK);
        CComQIPtr<IQelUniCommStub> owned(made);
        EXPECT_EQ(owned->SetOwner(owner), S_OK);
        return CComQIPtr<IQelCommVariableObj>(made);
    }

    void Poke(DWORD address, std::vector<BYTE> bytes)
    {
        ASSERT_TRUE(host->Target()->WriteMemory(MemoryPort::Host, address, static_cast<DWORD>(bytes.size()),
                                                bytes.data()));
    }
    std::vector<BYTE> Peek(DWORD address, DWORD count)
    {
        std::vector<BYTE> bytes(count);
        host->Target()->ReadMemory(MemoryPort::Host, address, count, bytes.data());
        return bytes;
    }

    // Names make a 3 x n text array of name, scope and type per entry.
    static CTestArgument Names(const std::vector<Variable> &entries)
    {
        std::vector<std::string> texts;
        for (const Variable &v : entries)
            texts.insert(texts.end(), {v.name, v.scope, v.type});
        return CTestArgument::Texts(texts, {3, static_cast<ULONG>(entries.size())});
    }
    // The nine numbers per entry go in the order symbolIndex, symbolId, typeCode, typeIndex,
    // pointerClass, mode, value, extra, bits.
    static CTestArgument Values(const std::vector<Variable> &entries)
    {
        std::vector<LONG> numbers;
        for (const Variable &v : entries)
            numbers.insert(numbers.end(), {v.symbolIndex, v.symbolId, v.typeCode, v.typeIndex, v.pointerClass,
                                           static_cast<LONG>(v.mode), static_cast<LONG>(v.value),
                                           static_cast<LONG>(v.extra), v.bits});
        return CTestArgument::Numbers(numbers, {9, static_cast<ULONG>(entries.size())});
    }
    HRESULT Create(const Variable &variable, LONG item = 0)
    {
        // Index 0 picks the only entry; item 0 inserts a new top-level tree item.
        return object->CreateVariable(0, Names({variable}), Values({variable}), tree, item);
    }
    HRESULT AddMembers(LONG parent, const std::vector<Member> &members)
    {
        // Members go as a 2 x n text array and a 6 x n number array, in the Member field order.
        std::vector<std::string> texts;
        std::vector<LONG> numbers;
        for (const Member &m : members) {
            texts.insert(texts.end(), {m.name, m.type});
            numbers.insert(numbers.end(), {m.typeCode, m.typeIndex, m.bits, m.pointerClass, m.offset, m.extra});
        }
        const auto count = static_cast<ULONG>(members.size());
        return object->AddMembers(parent, CTestArgument::Texts(texts, {2, count}),
                                  CTestArgument::Numbers(numbers, {6, count}));
    }
    // A read with the texts made anew, as the host's value notice makes them.
    LONG Show(IQelCommVariableObj *which = nullptr)
    {
        which = which != nullptr ? which : object.p;
        CComQIPtr<IQelUniCommStub> refresh(which);
        // The Refresh answer is returned; the text update is expected to succeed every time.
        HRESULT done = refresh->Refresh(0);
        EXPECT_EQ(which->UpdateItemText(0), S_OK);
        return done;
    }
    std::string String(LONG item, LONG code)
    {
        CComBSTR text;
        EXPECT_EQ(object->GetItemString(item, code, &text), S_OK);
        // A null BSTR is read as an empty string.
        return text.m_str != nullptr ? std::string(CString(text.m_str)) : std::string();
    }
    LONG RootItem()
    {
        // Starts at -1 so that an unanswered call is visible.
        LONG item = -1;
        object->GetItemHandle(&item);
        return item;
    }
    LONG State(LONG item)
    {
        LONG state = -1;
        EXPECT_EQ(object->GetDisplayState(item, &state), S_OK);
        return state;
    }
    void SetRegisterMap()
    {
        // Register 13 of the symbol information is mapped to the target's R13 under the name SP;
        // SP is then set to kRam + 0x100, the base of register-relative places.
        LONG sp = -1;
        CComBSTR name(u"R13");
        host->Target()->GetRegisterId(name, &sp);
        ASSERT_EQ(object->SetRegisterMap(CTestArgument::Numbers({13, sp}, {2}), CTestArgument::Texts({"SP"}, {1})),
                  S_OK);
        ULONG value = kRam + 0x100;
        host->Target()->WriteRegister(sp, &value);
    }

    CComPtr<IUnknown> owner;
    CHostDebugServer *host = nullptr;
    CComPtr<CHostWatchTree> tree;
    CComQIPtr<IQelCommVariableObj> object;
    CComQIPtr<IQelUniCommStub> stub;
};

TEST_F(CommVariableTest, TheOwnerGivesTheInnerObjectThatAnswersTheCommunicationInterfaces)
{
    CComPtr<IUnknown> made;
    ASSERT_EQ(CreateCommVariableObject(&made), S_OK);
    CComPtr<IUnknown> memory;
    EXPECT_EQ(made->QueryInterface(qel_uuidof<IQelComplexMemory>(), reinterpret_cast<void **>(&memory)),
              E_NOINTERFACE) << "no inner object before an owner";
    CComQIPtr<IQelUniCommStub> fresh(made);
    // An owner that offers no command target cannot make the inner object.
    CComPtr<IUnknown> noCommands(static_cast<IQelTargetAccess *>(host->Target()));
    EXPECT_EQ(fresh->SetOwner(noCommands), E_INVALIDARG);
    ASSERT_EQ(fresh->SetOwner(owner), S_OK);
    // After the owner, all three aggregated interfaces answer through the inner object.
    for (const IID *iid : {&qel_uuidof<IQelComplexMemory>(), &IID_QelCommObject28CDD976, &IID_IQelValueNotices}) {
        CComPtr<IUnknown> part;
        EXPECT_EQ(made->QueryInterface(*iid, reinterpret_cast<void **>(&part)), S_OK);
    }
    CComQIPtr<ISupportErrorInfo> errors(made);
    // Error info is claimed for IQelCommVariableObj only.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(qel_uuidof<IQelCommVariableObj>()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(qel_uuidof<IQelUniCommStub>()), S_FALSE);
}

TEST_F(CommVariableTest, AnEmptyArgumentLeavesTheObjectWithoutARoot)
{
    // A first root is made so that the empty call has an item to delete.
    ASSERT_EQ(Create({"counter"}), S_OK);
    // A default CTestArgument is VT_EMPTY, so the call only resets the object.
    ASSERT_EQ(object->CreateVariable(0, CTestArgument(), Values({{"x"}}), tree, 0), S_OK);
    LONG item = 12345;
    EXPECT_EQ(object->GetItemHandle(&item), S_OK);
    EXPECT_EQ(item, 12345) << "untouched";
    CComVariant value;
    EXPECT_EQ(object->GetValue(&value), E_FAIL);
    EXPECT_EQ(object->SetValue(CComVariant(LONG(1))), E_FAIL);
    // Refresh with no root answers 0, not a failure.
    EXPECT_EQ(stub->Refresh(0), 0);
    EXPECT_EQ(String(0, 0), "");
    EXPECT_EQ(object->SetDisplayFormat(0, 1), E_FAIL);
    // The first root's item went with it.
    ASSERT_FALSE(tree->Calls().empty());
    EXPECT_EQ(tree->Calls().back().method, WatchMethod::DeleteItem);
}

TEST_F(CommVariableTest, AVariableShowsItsValueAndEveryStringOfItsItem)
{
    // 42 in little-endian order, at the address the variable is given.
    Poke(kRam + 0x10, {42, 0, 0, 0});
    Variable counter{"counter", "main.c", "int"};
    counter.value = kRam + 0x10;
    ASSERT_EQ(Create(counter), S_OK);
    const LONG item = RootItem();
    ASSERT_EQ(tree->Items().count(item), 1u);
    EXPECT_EQ(tree->Items().at(item).name, "counter");
    // An int makes a basic node, whose item has no children.
    EXPECT_EQ(tree->Items().at(item).children, 0);
    EXPECT_EQ(Show(), 1);
    // Codes 0 and 10 give the name, 1 the value, 100 the address, 101 the type and 102 the scope;
    // code 7 gives an empty string here.
    const std::pair<LONG, const char *> strings[] = {{0, "counter"}, {1, "42"},     {10, "counter"}, {100, "0x20000010"},
                                                     {101, "int"},   {102, "main.c"}, {7, ""}};
    for (const auto &[code, text] : strings)
        EXPECT_EQ(String(item, code), text) << code;
    EXPECT_EQ(String(999, 1), "42") << "an item no node has gives the root's";
    LONG id = 0, index = 0;
    EXPECT_EQ(object->GetSymbolId(&id), S_OK);
    EXPECT_EQ(object->GetSymbolIndex(&index), S_OK);
    EXPECT_EQ(id, 7) << "the answer's first number";
    EXPECT_EQ(index, 5);
    CComBSTR name, scope;
    EXPECT_EQ(object->GetNames(&name, &scope), S_OK);
    EXPECT_STREQ(CString(name.m_str), "counter");
    EXPECT_STREQ(CString(scope.m_str), "main.c");
}

TEST_F(CommVariableTest, ARegisterRelativeVariableShowsWhereItWasFound)
{
    SetRegisterMap();
    Poke(kRam + 0x110, {0x34, 0x12, 0, 0});
    Variable local{"local"};
    // Mode 2 with extra 13 places the variable at register 13 plus value: SP, kRam + 0x100, plus
    // 0x10 gives kRam + 0x110, where 0x1234 is stored and shown as 4660.
    local.mode = 2;
    local.value = 0x10;
    local.extra = 13;
    ASSERT_EQ(Create(local), S_OK);
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(String(0, 1), "4660");
    // The address text names the register by the map's name, SP.
    EXPECT_EQ(String(0, 100), "0x20000110 ([SP] + 0x10)");
}

TEST_F(CommVariableTest, APlaceByPositionFollowsTheInstructionPointerThroughTheLifetimes)
{
    SetRegisterMap();
    Poke(kRam + 0x104, {1, 0, 0, 0});
    Poke(kRam + 0x200, {2, 0, 0, 0});
    Variable local{"local"};
    // Mode 5 leaves the place to the lifetimes, which are looked up against the PC at each
    // refresh.
    local.mode = 5;
    ASSERT_EQ(Create(local), S_OK);
    // At PC 0x100 the first range, starting at 0x100, gives the 1 poked at kRam + 0x104. At PC
    // 0x118 the range starting at 0x110 gives the 2 at kRam + 0x200.
    ASSERT_EQ(object->SetLifetimes(CTestArgument::Numbers({1, 0x100, 0x10, 2, 4, 13, 1, 0x110, 0x10, 1,
                                                           static_cast<LONG>(kRam + 0x200), 0},
                                                          {2, 6})),
              S_OK);
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(String(0, 1), "1");
    host->Target()->SetPc(0x118);
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(String(0, 1), "2");
    EXPECT_EQ(String(0, 100), "0x20000200");
    host->Target()->SetPc(0x120);
    Show();
    EXPECT_EQ(String(0, 1), "not valid") << "past the last range it lives nowhere";
    // A new variable empties the lifetime list.
    ASSERT_EQ(Create(local), S_OK);
    // 0x104 would fall in the first range, but the reset emptied the lifetimes, so the value is
    // not valid.
    host->Target()->SetPc(0x104);
    Show();
    EXPECT_EQ(String(0, 1), "not valid");
}

TEST_F(CommVariableTest, ChangedItemsShowStateFourAfterAStopAndOthersOne)
{
    Variable s{"s", "(global)", "struct pair"};
    // Type code 5 makes a structure node whose item has children, and GetBaseType names its type
    // index, 40.
    s.typeCode = 5;
    s.typeIndex = 40;
    s.bits = 64;
    ASSERT_EQ(Create(s), S_OK);
    const LONG root = RootItem();
    LONG baseType = 0;
    EXPECT_EQ(object->GetBaseType(root, &baseType), S_OK);
    EXPECT_EQ(baseType, 40) << "the type whose members the tree asks for";
    // Member b sits at bit offset 32, four bytes after a.
    ASSERT_EQ(AddMembers(root, {{"a"}, {"b", "int", 0, 11, 32, 0, 32}}), S_OK);
    EXPECT_EQ(object->GetBaseType(root, &baseType), S_OK);
    EXPECT_EQ(baseType, -1) << "it has children now";
    EXPECT_EQ(AddMembers(root, {{"c"}}), E_INVALIDARG) << "not twice";
    const std::vector<LONG> members = tree->Children(root);
    ASSERT_EQ(members.size(), 2u);
    ASSERT_EQ(object->SetExpanded(root, 1), S_OK);
    // a = 1 and b = 2 in consecutive little-endian words.
    Poke(kRam, {1, 0, 0, 0, 2, 0, 0, 0});
    Show();
    EXPECT_EQ(String(members[0], 1), "1");
    EXPECT_EQ(String(members[1], 1), "2");
    EXPECT_EQ(String(members[1], 100), "0x20000004");
    // Only b's low byte changes, to 3; after the stop b shows state 4 and the unchanged a state 1.
    Poke(kRam + 4, {3});
    host->Target()->Stop(0x100);
    Show();
    EXPECT_EQ(State(members[0]), 1);
    EXPECT_EQ(State(members[1]), 4);
    EXPECT_EQ(String(members[1], 1), "3");
    LONG none = 0;
    // An item no node shows fails here, unlike GetItemString, which falls back to the root.
    EXPECT_EQ(object->GetDisplayState(999, &none), E_FAIL);
}

TEST_F(CommVariableTest, AnArrayOfAHundredElementsIsAddedInOneBatchNamedByThePattern)
{
    Variable a{"arr", "(global)", "int [100]"};
    a.typeCode = 4;
    // 3200 bits is 100 ints of 32 bits.
    a.bits = 3200;
    ASSERT_EQ(Create(a), S_OK);
    // The calls are cleared so that only those of AddMembers are counted.
    tree->ClearCalls();
    // A single pattern member with 100 in its offset field expands to elements named from the
    // parent's name and the index.
    ASSERT_EQ(AddMembers(RootItem(), {{"%s[%d]", "int", 0, 11, 32, 0, 100}}), S_OK);
    int begins = 0, adds = 0, commits = 0;
    for (const auto &call : tree->Calls()) {
        if (call.method != WatchMethod::InsertItemBatch)
            continue;
        // For InsertItemBatch, function 0 begins the batch, 1 adds one item and 2 commits it.
        begins += call.function == 0;
        adds += call.function == 1;
        commits += call.function == 2;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(adds, 100);
    EXPECT_EQ(commits, 1);
    const std::vector<LONG> elements = tree->Children(RootItem());
    ASSERT_EQ(elements.size(), 100u);
    EXPECT_EQ(String(elements[0], 0), "arr[0]");
    EXPECT_EQ(String(elements[99], 0), "arr[99]");

    // A damaged count makes no more elements than the array holds.
    ASSERT_EQ(Create(a), S_OK);
    // A count of a million is cut to the 3200 / 32 = 100 elements that the array's size allows.
    ASSERT_EQ(AddMembers(RootItem(), {{"%s[%d]", "int", 0, 11, 32, 0, 1000000}}), S_OK);
    EXPECT_EQ(tree->Children(RootItem()).size(), 100u);
    // Nor does a damaged size make more than a window shows.
    a.bits = 8 << 20;
    ASSERT_EQ(Create(a), S_OK);
    ASSERT_EQ(AddMembers(RootItem(), {{"%s[%d]", "char", 0, 1, 8, 0, 1000000}}), S_OK);
    EXPECT_EQ(tree->Children(RootItem()).size(), 65536u);
}

TEST_F(CommVariableTest, DisplayFormatsAreOfferedByNameAndChangeTheText)
{
    // 31 as a little-endian unsigned short.
    Poke(kRam, {31, 0});
    Variable u{"u", "(global)", "unsigned short"};
    u.typeIndex = 4;
    u.bits = 16;
    ASSERT_EQ(Create(u), S_OK);
    Show();
    CComVariant names, values;
    ASSERT_EQ(object->GetDisplayFormats(RootItem(), &names, &values), S_OK);
    ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(values.vt, VT_ARRAY | VT_I4);
    BSTR *texts = nullptr;
    LONG *numbers = nullptr;
    SafeArrayAccessData(names.parray, reinterpret_cast<void **>(&texts));
    SafeArrayAccessData(values.parray, reinterpret_cast<void **>(&numbers));
    ASSERT_EQ(names.parray->rgsabound[0].cElements, 4u);
    EXPECT_STREQ(CString(texts[0]), "decimal");
    EXPECT_STREQ(CString(texts[1]), "decimal");
    EXPECT_STREQ(CString(texts[2]), "hexadecimal");
    EXPECT_EQ(std::vector<LONG>(numbers, numbers + 4), (std::vector<LONG>{0, 1, 1, 0}));
    SafeArrayUnaccessData(names.parray);
    SafeArrayUnaccessData(values.parray);
    // After format 1 the same 31 reads as 0x1F.
    EXPECT_EQ(object->SetDisplayFormat(RootItem(), 1), S_OK);
    EXPECT_EQ(String(0, 1), "0x1F");
    // A format outside those offered is E_INVALIDARG; an item no node shows is E_FAIL.
    EXPECT_EQ(object->SetDisplayFormat(RootItem(), 7), E_INVALIDARG);
    EXPECT_EQ(object->SetDisplayFormat(999, 0), E_FAIL);

    // A structure has no formats: both VARIANTs stay empty.
    Variable s{"s"};
    s.typeCode = 5;
    s.bits = 32;
    ASSERT_EQ(Create(s), S_OK);
    names.Clear();
    values.Clear();
    ASSERT_EQ(object->GetDisplayFormats(RootItem(), &names, &values), S_OK);
    EXPECT_EQ(names.vt, VT_EMPTY);
    EXPECT_EQ(values.vt, VT_EMPTY);
}

TEST_F(CommVariableTest, WritesChangeExactlyTheBytesOfTheValue)
{
    // Five bytes are set so that a write past the value's two bytes would show.
    Poke(kRam, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
    Variable u{"u", "(global)", "unsigned short"};
    u.typeIndex = 4;
    u.bits = 16;
    ASSERT_EQ(Create(u), S_OK);
    Show();
    // SetValue only stores the value; the Refresh(1) that follows writes it, and only the two
    // bytes 0x34 and 0x12 change.
    ASSERT_EQ(object->SetValue(CComVariant(LONG(0x1234))), S_OK);
    EXPECT_EQ(stub->Refresh(1), 1);
    EXPECT_EQ(Peek(kRam, 5), (std::vector<BYTE>{0x34, 0x12, 0xCC, 0xDD, 0xEE}));
    // An edited text in hexadecimal; then one that cannot be read, which writes nothing.
    ASSERT_EQ(object->SetDisplayFormat(0, 1), S_OK);
    // In hexadecimal format the text 0x1f is accepted, and UpdateItemText turns it into the value
    // to write.
    ASSERT_EQ(object->SetItemString(RootItem(), 1, CComBSTR(u"0x1f")), S_OK);
    ASSERT_EQ(object->UpdateItemText(RootItem()), S_OK);
    EXPECT_EQ(stub->Refresh(1), 1);
    EXPECT_EQ(Peek(kRam, 3), (std::vector<BYTE>{0x1F, 0x00, 0xCC}));
    ASSERT_EQ(object->SetItemString(RootItem(), 1, CComBSTR(u"zz")), S_OK);
    EXPECT_EQ(object->UpdateItemText(RootItem()), E_FAIL);
    stub->Refresh(1);
    EXPECT_EQ(Peek(kRam, 3), (std::vector<BYTE>{0x1F, 0x00, 0xCC}));

    // A bit-field member merged into its word keeps its neighbours: 3 bits at bit 4.
    Poke(kRam + 0x20, {0xFF, 0xFF});
    Variable s{"flags", "(global)", "struct bits"};
    s.typeCode = 5;
    s.bits = 16;
    s.value = kRam + 0x20;
    ASSERT_EQ(Create(s), S_OK);
    // The member's width is 3 bits, and its offset field packs the bit position.
    ASSERT_EQ(AddMembers(RootItem(), {{"mode", "unsigned", 2, 12, 3, 0, 3 | (4 << 16)}}), S_OK);
    ASSERT_EQ(object->SetExpanded(RootItem(), 1), S_OK);
    Show();
    const LONG field = tree->Children(RootItem()).at(0);
    // With 0xFF in memory, the three bits read 7.
    EXPECT_EQ(String(field, 1), "7");
    ASSERT_EQ(object->SetItemString(field, 1, CComBSTR(u"2")), S_OK);
    ASSERT_EQ(object->UpdateItemText(field), S_OK);
    EXPECT_EQ(stub->Refresh(1), 1);
    // Writing 2, binary 010, into bits 4 to 6 of 0xFF clears bits 4 and 6: 0xFF becomes 0xAF, and
    // the second byte stays 0xFF.
    EXPECT_EQ(Peek(kRam + 0x20, 2), (std::vector<BYTE>{0xAF, 0xFF}));
}

// The host's debug-server object as the owner of a Tasking C16x program: its current
// program's information object says so; everything else is the debug server's.
class TaskingOwner final : public IQelSymbol2, public IProgramInfo {
public:
    explicit TaskingOwner(IUnknown *debugServer) : m_debugServer(debugServer) {}
    // IQelSymbol2 and IProgramInfo are answered here; every other IID goes to the debug server, so
    // the object sees the server plus a Tasking program information.
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IQelSymbol2)
            *ppv = static_cast<IQelSymbol2 *>(this);
        else if (riid == IID_IProgramInfo)
            *ppv = static_cast<IProgramInfo *>(this);
        else
            return m_debugServer->QueryInterface(riid, ppv);
        AddRef();
        return S_OK;
    }
    // Fixed counts, because the owner lives on the test's stack and must never free itself.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // One program, id 1, whose information object is this owner itself.
    STDMETHODIMP GetProgramCount(LONG *count) override { return *count = 1, S_OK; }
    STDMETHODIMP GetProgramId(LONG, LONG *id) override { return *id = 1, S_OK; }
    STDMETHODIMP GetProgramInfoById(LONG, IUnknown **info) override
    {
        *info = static_cast<IProgramInfo *>(this);
        return S_OK;
    }
    STDMETHODIMP GetName(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP GetDownloadSize(ULONG *, ULONG *) override { return E_NOTIMPL; }
    STDMETHODIMP GetStartInfo(BSTR *, ULONG *, ULONG *) override { return E_NOTIMPL; }
    STDMETHODIMP GetSecondInfo(BSTR *, ULONG *, ULONG *) override { return E_NOTIMPL; }
    // The info type reports a Tasking C16x program; the name and download queries are not
    // implemented.
    STDMETHODIMP GetInfoTypeGuid(GUID *type) override { return *type = IID_ITaskingC16xInfo, S_OK; }

private:
    IUnknown *m_debugServer;
};

TEST_F(CommVariableTest, ADoubleOfATaskingC16xProgramIsWrittenWordSwapped)
{
    TaskingOwner tasking(owner);
    CComPtr<IUnknown> made;
    ASSERT_EQ(CreateCommVariableObject(&made), S_OK);
    ASSERT_EQ(CComQIPtr<IQelUniCommStub>(made)->SetOwner(static_cast<IQelSymbol2 *>(&tasking)), S_OK);
    object = made;
    Variable d{"ratio", "(global)", "double"};
    d.typeIndex = 8;
    d.bits = 64;
    ASSERT_EQ(Create(d), S_OK);
    // SetValue stores 1.5, and Refresh(1) writes it in the owner's word order.
    ASSERT_EQ(object->SetValue(CComVariant(1.5)), S_OK);
    EXPECT_EQ(CComQIPtr<IQelUniCommStub>(made)->Refresh(1), 1);
    // 1.5 is 0x3FF8000000000000: its four 16-bit words in the reverse order.
    EXPECT_EQ(Peek(kRam, 8), (std::vector<BYTE>{0xF8, 0x3F, 0, 0, 0, 0, 0, 0}));
    Show();
    EXPECT_EQ(String(0, 1), "1.5");
    // The owner ends with the test, and the object with it.
    object.Release();
    made.Release();
    // The object's items are deleted here, while `tasking` is still alive.
    for (LONG root : tree->Children(0))
        tree->DeleteItem(root);
}

TEST_F(CommVariableTest, ChoosingClearForASetBitWritesItThroughTheTree)
{
    // 0x0A has bits 1 and 3 set; with extra 3 the variable reads bit 3 and shows 1.
    Poke(kRam, {0x0A});
    Variable bit{"ready", "(global)", "bit"};
    bit.mode = 0x40000001;
    bit.extra = 3;
    bit.typeIndex = 13;
    bit.bits = 1;
    ASSERT_EQ(Create(bit), S_OK);
    Show();
    EXPECT_EQ(String(0, 1), "1");
    // On this bit, format 1 clears it; clearing bit 3 of 0x0A leaves 0x02.
    ASSERT_EQ(object->SetDisplayFormat(RootItem(), 1), S_OK);
    // The tree writes the object once the call has returned.
    EXPECT_EQ(tree->RunPending(), 1u);
    EXPECT_EQ(Peek(kRam, 1), (std::vector<BYTE>{0x02}));
    Show();
    EXPECT_EQ(String(0, 1), "0");
}

// A default window procedure: the test takes notices off the queue with PeekMessage and never
// dispatches them.
LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(CommVariableTest, TheHostsUpdateReadsTheVariableAndPostsItsNoticeToTheWindowItWasGiven)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = NoticeWindowProc;
    windowClass.lpszClassName = "CommVariableNotices";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "CommVariableNotices", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    Poke(kRam, {42, 0, 0, 0});
    ASSERT_EQ(Create({"x"}), S_OK);
    // The tree gives its window through the variable object, which passes it on.
    CComQIPtr<IQelValueNotices> notices(object);
    ASSERT_NE(notices, nullptr);
    // The window handle is passed as a LONG, and 0xC321 is the message number the notice must
    // carry.
    ASSERT_EQ(notices->SetNotifyWindow(static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)), 0xC321), S_OK);

    Poke(kRam, {43, 0, 0, 0});
    CComQIPtr<IQelVariableUpdate> update(owner);
    // The host's update reads the variable, now 43, and posts one notice.
    ASSERT_EQ(update->Update(object, 0, 0), S_OK);
    MSG msg;
    // 0xC000 to 0xFFFF is the range of registered message numbers, and 0xC321 lies in it.
    ASSERT_TRUE(PeekMessageA(&msg, window, 0xC000, 0xFFFF, PM_REMOVE));
    EXPECT_EQ(msg.message, 0xC321u);
    CComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
    // The notice's lParam is the object's IUnknown identity, as QueryInterface for IID_IUnknown
    // gives it.
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(identity.p));
    EXPECT_FALSE(PeekMessageA(&msg, window, 0xC000, 0xFFFF, PM_REMOVE)) << "one notice per update";
    // The tree's notice handler makes the texts anew: the value read by the update.
    ASSERT_EQ(object->UpdateItemText(0), S_OK);
    EXPECT_EQ(String(0, 1), "43");
    // The host's variable services saw one call, and it refreshed the object.
    ASSERT_EQ(host->VariableServices()->Calls().size(), 1u);
    EXPECT_EQ(host->VariableServices()->Calls()[0].refreshed, 1);
    // The window is unset before it is destroyed, so no later notice is posted to it.
    ASSERT_EQ(notices->SetNotifyWindow(0, 0), S_OK);
    DestroyWindow(window);
}

TEST_F(CommVariableTest, DetachSkipsReadsUntilTheNextRefresh)
{
    Poke(kRam, {5, 0, 0, 0});
    ASSERT_EQ(Create({"x"}), S_OK);
    Show();
    // Detach only flags the root; the next Refresh clears the flag and reads 6.
    ASSERT_EQ(stub->Detach(), S_OK);
    Poke(kRam, {6, 0, 0, 0});
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(String(0, 1), "6");
}

TEST_F(CommVariableTest, ARefreshAndAGuiThreadShareTheObject)
{
    Variable s{"s"};
    s.typeCode = 5;
    s.bits = 64;
    ASSERT_EQ(Create(s), S_OK);
    ASSERT_EQ(AddMembers(RootItem(), {{"a"}, {"b", "int", 0, 11, 32, 0, 32}}), S_OK);
    ASSERT_EQ(object->SetExpanded(RootItem(), 1), S_OK);
    const LONG member = tree->Children(RootItem()).at(1);
    Show();
    std::atomic<bool> stop{false};
    // This thread writes a changing b and refreshes, on its own multithreaded COM apartment, while
    // the test's thread reads texts and switches formats on the same object.
    std::thread refresher([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (DWORD n = 0; !stop; ++n) {
            host->Target()->WriteMemory(MemoryPort::Host, kRam + 4, 4, reinterpret_cast<BYTE *>(&n));
            stub->Refresh(0);
            object->UpdateItemText(0);
        }
        CoUninitialize();
    });
    // Half a second here; QEL_THREAD_SECONDS makes it longer, for a run under
    // ThreadSanitizer.
    const char *seconds = std::getenv("QEL_THREAD_SECONDS");
    const auto length = std::chrono::milliseconds(seconds != nullptr ? std::atoi(seconds) * 1000 : 500);
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        // The lock makes each read see a whole tree, so the text is never empty.
        EXPECT_FALSE(String(member, 1).empty());
        object->SetDisplayFormat(member, 1);
        object->SetDisplayFormat(member, 0);
        LONG state = 0;
        object->GetDisplayState(member, &state);
    }
    // The flag ends the loop before join, so the refresher exits.
    stop = true;
    refresher.join();
}

// The add-on's way with a variable object: no tree, members added to the root by the
// handle of an item still to come, and the value heard of through the inner object's
// events at each stop.
class CommEvents : public CQelCommObjSink {
public:
    // Each event is kept with its source, number and flag, for the test to check after the stops.
    void OnCommObjectEvent(IUnknown *source, ULONG number, BOOL flag) override
    {
        heard.push_back({CComPtr<IUnknown>(source), number, flag});
    }
    struct Event {
        CComPtr<IUnknown> source;
        ULONG number;
        BOOL flag;
    };
    std::vector<Event> heard;
};

TEST_F(CommVariableTest, WithoutATreeTheRootIsReachedByTheHandleToComeAndStopsFireTheInnersEvents)
{
    Variable s{"s", "(global)", "struct pair"};
    s.typeCode = 5;
    s.typeIndex = 40;
    s.bits = 64;
    // No tree: the root keeps the pending handle, and AddMembers and GetBaseType reach it by
    // 0xFFFF0000.
    ASSERT_EQ(object->CreateVariable(0, Names({s}), Values({s}), nullptr, 0), S_OK);
    EXPECT_EQ(RootItem(), static_cast<LONG>(0xFFFF0000));
    ASSERT_EQ(AddMembers(static_cast<LONG>(0xFFFF0000), {{"a"}, {"b", "int", 0, 11, 32, 0, 32}}), S_OK);
    LONG baseType = 0;
    EXPECT_EQ(object->GetBaseType(static_cast<LONG>(0xFFFF0000), &baseType), S_OK);
    EXPECT_EQ(baseType, -1) << "the members went to the root";

    // Before an owner there is no inner object, so no point either.
    CComPtr<IUnknown> bare;
    ASSERT_EQ(CreateCommVariableObject(&bare), S_OK);
    CComPtr<IConnectionPoint> none;
    EXPECT_EQ(CComQIPtr<IConnectionPointContainer>(bare)->FindConnectionPoint(DIID__QelCommObjectEvents, &none),
              CONNECT_E_NOCONNECTION);

    Poke(kRam, {7, 0, 0, 0, 9, 0, 0, 0});
    CommEvents events;
    // Advise goes through FindConnectionPoint, which forwards to the inner object.
    ASSERT_TRUE(events.Advise(object));
    // Each stop refreshes the object and fires one event; the second event's number counts two
    // refreshes and its flag is true.
    host->Target()->Stop(0x100);
    host->Target()->Stop(0x100);
    ASSERT_EQ(events.heard.size(), 2u);
    EXPECT_TRUE(events.heard[0].source.IsEqualObject(object));
    EXPECT_EQ(events.heard[0].number, 1u);
    EXPECT_EQ(events.heard[1].number, 2u) << "the refreshes counted";
    EXPECT_TRUE(events.heard[1].flag);
    // The stop refreshed the object before it told of it.
    ASSERT_EQ(object->UpdateItemText(0), S_OK);
    CComVariant value;
    EXPECT_EQ(CComQIPtr<IQelCommVariableObj>(object)->GetValue(&value), S_OK);
    CComBSTR text;
    // The pending handle also answers GetItemString, with the root's name.
    EXPECT_EQ(object->GetItemString(static_cast<LONG>(0xFFFF0000), 0, &text), S_OK);
    EXPECT_STREQ(CString(text.m_str), "s");
    // Without a sink the stop leaves the object to its window.
    events.Unadvise();
    host->Target()->Stop(0x100);
    EXPECT_EQ(events.heard.size(), 2u);
}

} // namespace
