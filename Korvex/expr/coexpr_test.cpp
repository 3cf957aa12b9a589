/*
 * Tests the COM expression object against a simulated host, reading each result back as text. Each
 * test sets an expression, calls Evaluate with a chosen incoming VARIANT type, and compares the
 * value with its type, or E_FAIL with the error text. The fixture fills the host's globals,
 * register map and memory before it creates the object. TearDown compares the BSTR and VARIANT
 * allocation counts with those taken when the fixture was built, so a test must free what it gets.
 * An empty incoming VARIANT returns the kept result; stop and pattern events from the host target
 * renew values or symbols, depending on the lookup mode.
 */
#include "coexpr.h"
#include "testing/exprtesting.h"

#include <comerrorinfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CoExprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three globals on consecutive words; f's value comes from the two words poked at 0x1010
        // and 0x1014.
        host.world.globals["i"] = {Variable("i", 0, 11, 32, 1, 0x1004)};
        host.world.globals["u"] = {Variable("u", 0, 12, 32, 1, 0x1008)};
        host.world.globals["f"] = {Variable("f", 0, 8, 64, 1, 0x1010)};
        host.world.inScope = host.world.globals;
        // The object must turn these names into the host's register indexes: a later test expects
        // 13 for R13 and -1 for XX, a name the host does not know.
        host.world.registerMap = {RegisterMapTag{"R13", 13, -1}, RegisterMapTag{"XX", 99, -1}};
        host.PokeWord(0x1004, 7);
        // All ones, so u is delivered as -1 when it comes back as I4.
        host.PokeWord(0x1008, 0xFFFFFFFF);
        host.PokeWord(0x1010, 0);
        host.PokeWord(0x1014, 0x40040000); // 2.5
        // The stop events in later tests use this same address.
        host.Target()->SetPc(0x100);
        ASSERT_EQ(CoExpr::Create(&expr), S_OK);
    }
    void TearDown() override
    {
        // The object is released first, so its own strings are freed before the counts are
        // compared.
        expr.Release();
        EXPECT_EQ(QelGetComAllocCounts(), counts) << "no BSTR or VARIANT is left behind";
    }

    // Evaluates with a VARIANT of `type` coming in: the value, or the error text.
    std::string Value(VARTYPE type = VT_I4)
    {
        // A failed Evaluate must leave the VARIANT empty. The text comes from the thread's COM
        // error info, so a failure that sets none shows as plain "E_FAIL".
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        // A real string comes in, so the object has to free it; TearDown's count check catches a
        // leak.
        if (type == VT_BSTR)
            value.bstrVal = SysAllocString(u"kept value");
        HRESULT hr = expr->Evaluate(&value);
        if (hr != S_OK) {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(value.vt, VT_EMPTY);
            CString text;
            return GetComErrorInfo(&text, nullptr, nullptr, nullptr, nullptr) ? "E_FAIL " + std::string(text) : "E_FAIL";
        }
        // Only R8 and I4 are shown by value; any other type shows as its vt number, so an
        // unexpected type fails the comparison.
        std::string shown = value.vt == VT_R8 ? std::to_string(value.dblVal) + " R8"
                          : value.vt == VT_I4 ? std::to_string(value.lVal) + " I4" : "vt " + std::to_string(value.vt);
        VariantClear(&value);
        return shown;
    }
    HRESULT Set(const char16_t *text) { return expr->SetExpression(CComBSTR(text)); }

    // Declared first, so it is initialized before host and expr allocate anything.
    QelComAllocCounts counts = QelGetComAllocCounts();
    ExprHost host;
    CComPtr<IQelExpr2> expr;
};

TEST_F(CoExprTest, ValuesTravelAsI4OrR8AndFailuresAsEFailWithTheirText)
{
    // Without a target or an expression, Evaluate fails and sets no error text.
    EXPECT_EQ(Value(), "E_FAIL") << "no expression yet";
    EXPECT_EQ(expr->SetTarget(host.debugServer), S_OK);
    // An incomplete expression is refused with S_FALSE, and evaluating afterwards fails.
    EXPECT_EQ(Set(u"i +"), S_FALSE);
    EXPECT_EQ(Value(), "E_FAIL");
    // "u" shows -1 from the all-ones word, and "nothing" is not a global, so it fails with the
    // lookup's text.
    for (auto [text, shows] : {std::pair{u"i * 2", "14 I4"}, {u"u", "-1 I4"}, {u"f", "2.500000 R8"},
                               {u"nothing", "E_FAIL Expression is no Symbol"}}) {
        EXPECT_EQ(Set(text), S_OK);
        EXPECT_EQ(Value(), shows);
        // An empty VARIANT returns the kept outcome, and a kept failure gives its text again.
        EXPECT_EQ(Value(VT_EMPTY), shows) << "kept, and failed again with its text";
    }
    CComBSTR back;
    EXPECT_EQ(expr->GetExpression(&back), S_OK);
    EXPECT_EQ(CString(static_cast<LPCOLESTR>(back.m_str)), "nothing");
    EXPECT_EQ(expr->SetTarget(nullptr), S_OK);
}

TEST_F(CoExprTest, AnEmptyVariantGivesTheKeptValueAnotherOneReadsAgain)
{
    expr->SetTarget(host.debugServer);
    Set(u"i");
    EXPECT_EQ(Value(VT_EMPTY), "7 I4");
    // Memory changes to 8, yet an empty VARIANT still gets the kept 7; only a VARIANT of another
    // type reads again.
    host.PokeWord(0x1004, 8);
    EXPECT_EQ(Value(VT_EMPTY), "7 I4");
    EXPECT_EQ(Value(VT_BSTR), "8 I4") << "the BSTR that came in is freed";
}

TEST_F(CoExprTest, AStopRenewsTheValuesInModeZeroAPatternTheSymbolsInModeOne)
{
    expr->SetTarget(host.debugServer);
    Set(u"i");
    EXPECT_EQ(Value(VT_EMPTY), "7 I4");
    host.PokeWord(0x1004, 9);
    // In mode 0 a stop at the PC renews the kept value, so the poked 9 appears.
    host.Target()->Stop(0x100);
    EXPECT_EQ(Value(VT_EMPTY), "9 I4");

    // Mode 1 hears patterns, not stops.
    EXPECT_EQ(expr->put_LookupMode(1), S_OK);
    expr->put_Scope(CComBSTR(u"(global)"));
    Set(u"i");
    EXPECT_EQ(Value(VT_EMPTY), "9 I4");
    host.PokeWord(0x1004, 10);
    host.Target()->Stop(0x100);
    EXPECT_EQ(Value(VT_EMPTY), "9 I4");
    // i is moved onto u's all-ones word. Only the pattern event makes the object look the symbol
    // up again, which gives -1.
    host.world.globals["i"] = {Variable("i", 0, 11, 32, 1, 0x1008)};
    host.Target()->Pattern(1);
    EXPECT_EQ(Value(VT_EMPTY), "-1 I4") << "the symbol is looked up again";
    LONG mode = -1;
    EXPECT_EQ(expr->get_LookupMode(&mode), S_OK);
    EXPECT_EQ(mode, 1);
}

TEST_F(CoExprTest, TheRegisterMapGetsTheHostsIdsAndLocalsReadThroughIt)
{
    // This cast reaches accessors that are not on the interface; it holds only because Create
    // builds a CComObject<CoExpr>.
    CComObject<CoExpr> *object = static_cast<CComObject<CoExpr> *>(static_cast<IQelExpr2 *>(expr.p));
    expr->SetTarget(host.debugServer);
    ASSERT_TRUE(object->IsRegisterMapLoaded());
    ASSERT_EQ(object->RegisterMap().GetSize(), 2);
    EXPECT_EQ(object->RegisterMap()[0].RegisterIndex, 13);
    EXPECT_EQ(object->RegisterMap()[1].RegisterIndex, -1);
    host.SetRegister("R13", 0x1000);
    // With R13 at 0x1000, the local reads -1, which is the all-ones word at 0x1008.
    host.world.inScope["local"] = {Variable("local", 0, 11, 32, 2, 8, 13)};
    Set(u"local");
    EXPECT_EQ(Value(), "-1 I4");
}

TEST_F(CoExprTest, TheComplexMemoryObjectServesTheMemoryOnceSet)
{
    expr->SetTarget(host.debugServer);
    CComPtr<IQelComplexMemory> complex;
    ASSERT_EQ(host.Target()->CreateComplexMemory(&complex), S_OK);
    EXPECT_EQ(expr->SetMemoryObject(complex), S_OK);
    Set(u"i");
    // Counting the reads before and after shows that one evaluation reads through the complex
    // memory object exactly once.
    const unsigned before = host.Target()->Counters(QelHost::MemoryPort::ComplexMemory).reads;
    EXPECT_EQ(Value(), "7 I4");
    EXPECT_EQ(host.Target()->Counters(QelHost::MemoryPort::ComplexMemory).reads, before + 1);
}

TEST_F(CoExprTest, PropertiesAndTheSlotsItDoesNotOffer)
{
    CComPtr<IQelExpr> first;
    // IQelExpr and IQelExpr2 must give the same identity.
    ASSERT_EQ(expr->QueryInterface(IID_IQelExpr, reinterpret_cast<void **>(&first)), S_OK);
    EXPECT_EQ(static_cast<IUnknown *>(first.p), static_cast<IUnknown *>(expr.p));
    // A slot the object does not offer answers E_NOTIMPL, and each null out pointer gives
    // E_POINTER.
    EXPECT_EQ(expr->Slot07(0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(expr->get_Text(nullptr), E_POINTER);
    EXPECT_EQ(expr->get_Scope(nullptr), E_POINTER);
    EXPECT_EQ(expr->get_LookupMode(nullptr), E_POINTER);
    EXPECT_EQ(expr->Evaluate(nullptr), E_POINTER);
    EXPECT_EQ(expr->put_Text(CComBSTR(u"note")), S_OK);
    CComBSTR text;
    EXPECT_EQ(expr->get_Text(&text), S_OK);
    EXPECT_EQ(CString(static_cast<LPCOLESTR>(text.m_str)), "note");
}

// Stress test: one thread fires stop and pattern events without pause, while the main thread
// changes the lookup mode and the target 200 times. Memory never changes, so each evaluation must
// still show 7.
TEST_F(CoExprTest, TargetsComeAndGoWhileAnotherThreadFiresEvents)
{
    std::atomic<bool> stop{false};
    std::thread firing([&] {
        for (ULONG n = 0; !stop; ++n) {
            host.Target()->Stop(0x100);
            host.Target()->Pattern(1 + n % 2);
        }
    });
    Set(u"i");
    for (int round = 0; round < 200; ++round) {
        // The bool converts to mode 1 on every third round and to mode 0 otherwise.
        expr->put_LookupMode(round % 3 == 0);
        EXPECT_EQ(expr->SetTarget(host.debugServer), S_OK);
        EXPECT_EQ(Value(round % 2 ? VT_I4 : VT_EMPTY), "7 I4");
        // On every fifth round the target is detached; the next round attaches it again.
        EXPECT_EQ(expr->SetTarget(round % 5 == 0 ? nullptr : host.debugServer), S_OK);
    }
    stop = true;
    firing.join();
}

} // namespace
