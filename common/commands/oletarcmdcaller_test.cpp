/*
 * Tests COleTarCmdCaller against an in-process command target that unpacks what arrives the way
 * command handlers do, records each call and counts its own references. The tests cover how lists
 * of different sizes travel, who owns the results afterwards, and what a hand-over empties. They
 * also cover how failures to reach the command target surface, the object-returning helpers, and
 * both text conversions.
 */
#include "oletarcmdcaller.h"

#include "safearrayvariant.h"

#include "testing/comallocbalance.h"
#include "testing/countedobject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

// {F8BED052-F30D-11D1-B28B-00A02457BF0F}: the host's communication-queue commands.
const GUID kCommQueueGroup = {0xF8BED052, 0xF30D, 0x11D1, {0xB2, 0x8B, 0x00, 0xA0, 0x24, 0x57, 0xBF, 0x0F}};

// Text forms of VARIANTs, so that lists can be compared as string vectors. A BSTR is narrowed one
// WCHAR at a time, which is exact only for the plain ASCII text these tests use.
std::string Describe(const VARIANT &v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_I4:
        return "I4 " + std::to_string(v.lVal);
    case VT_UI4:
        return "UI4 " + std::to_string(v.ulVal);
    case VT_BSTR:
        return "BSTR " + std::string(v.bstrVal, v.bstrVal + SysStringLen(v.bstrVal));
    case VT_UNKNOWN:
        return "UNKNOWN";
    default:
        return "vt " + std::to_string(v.vt);
    }
}

// The value is stored in lVal even for VT_UI4, because both members share the same four bytes.
// Number(VT_UI4, 1) therefore reads back as ulVal 1.
VARIANT Number(VARTYPE vt, LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.lVal = value;
    return v;
}

// No AddRef is made here. Any reference counted in the tests comes from the list that takes this
// VARIANT.
VARIANT Object(IUnknown *object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = object;
    return v;
}

// The host's side of a command: a command target that receives as the command handlers
// do (the arguments read into one list, the answers written from another) and records
// what arrived.
class HostCommandTarget final : public IOleCommandTarget {
public:
    // One entry per Exec received. inputType is VT_EMPTY when no input VARIANT came.
    struct Call {
        GUID group;
        DWORD id;
        DWORD options;
        bool hadInput;
        bool hadOutput;
        VARTYPE inputType;
        std::vector<std::string> arguments;
    };

    // Answers the command; S_OK when not set.
    std::function<HRESULT(CVariantArray &in, CVariantArray &out)> handler;
    // When false the output VARIANT is not touched at all.
    bool answersIntoOutput = true;
    // What QueryInterface answers for IOleCommandTarget.
    HRESULT commandTargetResult = S_OK;
    std::vector<Call> calls;

    ULONG References() const { return references_; }

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        *ppv = nullptr;
        // The failure is returned only for IOleCommandTarget, so IUnknown still answers. This lets
        // a test make the query fail with a code other than E_NOINTERFACE.
        if (riid == IID_IOleCommandTarget && FAILED(commandTargetResult))
            return commandTargetResult;
        if (riid != IID_IUnknown && riid != IID_IOleCommandTarget)
            return E_NOINTERFACE;
        *ppv = static_cast<IOleCommandTarget *>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // Release never deletes the object, because the target lives inside the fixture. The count
    // starts at 1, so a test expecting 1 shows that every reference taken was given back.
    STDMETHODIMP_(ULONG) Release() override { return --references_; }

    STDMETHODIMP QueryStatus(const GUID *, ULONG, OLECMD *, OLECMDTEXT *) override { return E_NOTIMPL; }

    STDMETHODIMP Exec(const GUID *group, DWORD id, DWORD options, VARIANT *in, VARIANT *out) override
    {
        // A NULL group is recorded as GUID_NULL.
        Call call{group ? *group : GUID_NULL, id, options, in != nullptr, out != nullptr,
                  in ? in->vt : static_cast<VARTYPE>(VT_EMPTY), {}};
        HRESULT hr = S_OK;
        {
            // The block ends both lists before the VariantClear below, so neither list touches
            // `in` after it is cleared.
            CVariantArray arguments(in, FALSE);
            for (int i = 0; i < arguments.GetSize(); ++i)
                call.arguments.push_back(Describe(arguments[i].GetValue()));
            if (answersIntoOutput) {
                CVariantArray results(out, TRUE);
                hr = handler ? handler(arguments, results) : S_OK;
            } else {
                // With answersIntoOutput false, the handler writes into a throwaway empty list and
                // the output VARIANT comes back exactly as sent.
                CVariantArray ignored;
                hr = handler ? handler(arguments, ignored) : S_OK;
            }
        }
        // A receiver that succeeds owns what was handed over.
        if (SUCCEEDED(hr) && (options & 0xC0000000) && in)
            VariantClear(in);
        calls.push_back(call);
        return hr;
    }

private:
    ULONG references_ = 1;
};

std::vector<std::string> Described(const CVariantArray &list)
{
    std::vector<std::string> described;
    for (int i = 0; i < list.GetSize(); ++i)
        described.push_back(Describe(list[i].GetValue()));
    return described;
}

// host_ is declared before caller_, so it is already constructed when caller_ takes its address.
class OleTarCmdCaller : public ComAllocBalance {
protected:
    HostCommandTarget host_;
    COleTarCmdCaller caller_{&host_, &kCommQueueGroup};
};

// One argument arrives as VT_BSTR and three arrive as VT_ARRAY | VT_VARIANT in their list order.
// The options value 2 reaches the target unchanged.
TEST_F(OleTarCmdCaller, OneArgumentTravelsAsItselfAndSeveralAsAListInOrder)
{
    CVariantArray one(1);
    one[0].SetString("main.c");
    EXPECT_EQ(caller_.Exec(7, &one, nullptr, 2), S_OK);
    CVariantArray three(3);
    three[0].SetValue(Number(VT_UI4, 1));
    three[1].SetString("counter");
    three[2].SetValue(Number(VT_I4, -1));
    EXPECT_EQ(caller_.Exec(8, &three, nullptr, 0), S_OK);

    ASSERT_EQ(host_.calls.size(), 2u);
    const auto &first = host_.calls[0];
    EXPECT_EQ(first.group, kCommQueueGroup);
    EXPECT_EQ(first.id, 7u);
    EXPECT_EQ(first.options, 2u);
    EXPECT_EQ(first.inputType, VT_BSTR);
    EXPECT_EQ(first.arguments, (std::vector<std::string>{"BSTR main.c"}));
    EXPECT_EQ(host_.calls[1].inputType, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(host_.calls[1].arguments, (std::vector<std::string>{"UI4 1", "BSTR counter", "I4 -1"}));
    // The arguments stay the caller's.
    EXPECT_EQ(Described(three), (std::vector<std::string>{"UI4 1", "BSTR counter", "I4 -1"}));
    // A count of 1 shows that the command-target reference taken by Exec was released.
    EXPECT_EQ(host_.References(), 1u);
}

// A NULL list and an empty list both pass no VARIANT at all. The empty list passed as output stays
// at size 0.
TEST_F(OleTarCmdCaller, NoArgumentsAndNoRoomForAnswersPassNoVariant)
{
    CVariantArray empty;
    EXPECT_EQ(caller_.Exec(1, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(caller_.Exec(1, &empty, &empty, 0), S_OK);
    ASSERT_EQ(host_.calls.size(), 2u);
    for (const auto &call : host_.calls) {
        EXPECT_FALSE(call.hadInput);
        EXPECT_FALSE(call.hadOutput);
    }
    EXPECT_EQ(empty.GetSize(), 0);
}

// A one-element output travels as the element itself, and the handler's answer is owned by the
// list afterwards.
TEST_F(OleTarCmdCaller, AnswersComeBackOwnedByTheOutputList)
{
    host_.handler = [](CVariantArray &, CVariantArray &out) {
        out[0].SetString("done");
        return S_OK;
    };
    CVariantArray out(1);
    EXPECT_EQ(caller_.Exec(3, nullptr, &out, 0), S_OK);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_STREQ(out[0].GetString(), "done");
    EXPECT_TRUE(out[0].IsOwned());

    // An answer of two values in a list of two: the caller's first contents are freed.
    host_.handler = [](CVariantArray &, CVariantArray &out) {
        out[1].SetValue(Number(VT_I4, 5));
        return S_OK;
    };
    CVariantArray two(2);
    two[0].SetString("kept");
    two[1].SetString("replaced");
    // The handler writes only element 1, so element 0 comes back as "kept".
    EXPECT_EQ(caller_.Exec(3, nullptr, &two, 0), S_OK);
    EXPECT_EQ(Described(two), (std::vector<std::string>{"BSTR kept", "I4 5"}));
}

// The handler answers its single output VARIANT with an array of three. The caller unpacks it, so
// `out` grows from one element to three.
TEST_F(OleTarCmdCaller, AListAnsweredIntoOneValueBecomesThatManyResults)
{
    host_.handler = [](CVariantArray &, CVariantArray &out) {
        CVariantArray answers(3);
        answers[0].SetValue(Number(VT_I4, 1));
        answers[1].SetString("two");
        answers[2].SetValue(Number(VT_I4, 3));
        CSafeArrayVariant list(VT_VARIANT, 0);
        if (!list.FromArray(answers))
            return E_OUTOFMEMORY;
        out[0].SetValue(*list.GetVariant()); // a copy of the list and of its values
        return S_OK;
    };
    CVariantArray out(1);
    EXPECT_EQ(caller_.Exec(4, nullptr, &out, 0), S_OK);
    EXPECT_EQ(Described(out), (std::vector<std::string>{"I4 1", "BSTR two", "I4 3"}));
}

// Here the receiver leaves the output alone. The two values come back and their ownership passes
// from the old elements to the new ones, so the object stays at 2 references (its own and the
// list's) instead of being released or added to.
TEST_F(OleTarCmdCaller, AnOutputThatTheReceiverLeavesIsTheCallersStill)
{
    CountedObject object;
    host_.answersIntoOutput = false;
    CVariantArray out(2);
    out[0].SetString("mine");
    out[1].SetValue(Object(&object));
    EXPECT_EQ(caller_.Exec(5, nullptr, &out, 0), S_OK);
    EXPECT_EQ(Described(out), (std::vector<std::string>{"BSTR mine", "UNKNOWN"}));
    EXPECT_EQ(object.References(), 2u);

    // A receiver that answers and gives the interface back as it was.
    host_.answersIntoOutput = true;
    // The one element travels as itself and comes back unchanged. The count goes from 2 to 3 only
    // through SetValue and is not raised again by Exec. Removing both lists returns it to 1.
    CVariantArray single(1);
    single[0].SetValue(Object(&object));
    EXPECT_EQ(caller_.Exec(5, nullptr, &single, 0), S_OK);
    EXPECT_EQ(object.References(), 3u);
    single.RemoveAll();
    out.RemoveAll();
    EXPECT_EQ(object.References(), 1u);
}

// ExecHandOver adds 0x80000000 to options 0. The host clears the arguments, and the caller empties
// `in` without freeing anything. `out` was empty from the start and stays empty.
TEST_F(OleTarCmdCaller, AHandOverThatSucceedsLeavesBothListsEmpty)
{
    CVariantArray in(2);
    in[0].SetValue(Number(VT_UI4, 1));
    in[1].SetString("handed over");
    CVariantArray out;
    EXPECT_EQ(caller_.ExecHandOver(2, &in, &out, 0), S_OK);
    ASSERT_EQ(host_.calls.size(), 1u);
    EXPECT_EQ(host_.calls[0].options, 0x80000000u);
    EXPECT_EQ(host_.calls[0].arguments, (std::vector<std::string>{"UI4 1", "BSTR handed over"}));
    EXPECT_EQ(in.GetSize(), 0);
    EXPECT_EQ(out.GetSize(), 0);

    // One that fails hands nothing over.
    host_.handler = [](CVariantArray &, CVariantArray &) { return E_FAIL; };
    CVariantArray kept(1);
    kept[0].SetString("kept");
    EXPECT_EQ(caller_.ExecHandOver(2, &kept, nullptr, 0), E_FAIL);
    EXPECT_EQ(Described(kept), (std::vector<std::string>{"BSTR kept"}));
}

// The object's query gives no command target, so nothing is sent and its reference count ends
// where it began. Any other query failure is raised as _com_error before a call is recorded. A
// NULL target gives E_POINTER.
TEST_F(OleTarCmdCaller, AnObjectWithoutCommandTargetGetsNothing)
{
    CountedObject object;
    COleTarCmdCaller caller(&object, &kCommQueueGroup);
    CVariantArray in(1);
    in[0].SetString("x");
    EXPECT_EQ(caller.Exec(1, &in, nullptr, 0), E_NOINTERFACE);
    EXPECT_EQ(object.References(), 1u);

    host_.commandTargetResult = E_ACCESSDENIED;
    HRESULT raised = S_OK;
    try {
        caller_.Exec(1, &in, nullptr, 0);
    } catch (const _com_error &e) {
        raised = e.Error();
    }
    EXPECT_EQ(raised, E_ACCESSDENIED);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(COleTarCmdCaller(nullptr, &kCommQueueGroup).Exec(1, &in, nullptr, 0), E_POINTER);
}

// With a name, the two arguments travel as an array. Without one, the single VT_UI4 travels as
// itself. In both cases an output VARIANT is present. The count of 2 is the single reference
// handed to the caller, detached from the output list rather than copied.
TEST_F(OleTarCmdCaller, RequestCommVariableAsksCommand200ForAnObject)
{
    CountedObject variable;
    host_.handler = [&variable](CVariantArray &, CVariantArray &out) {
        out[0].SetValue(Object(&variable));
        return S_OK;
    };
    IUnknown *result = nullptr;
    EXPECT_EQ(caller_.RequestCommVariable(17, "counter", &result), S_OK);
    EXPECT_EQ(result, &variable);
    EXPECT_EQ(variable.References(), 2u); // the caller's reference
    result->Release();
    EXPECT_EQ(caller_.RequestCommVariable(18, nullptr, &result), S_OK);
    result->Release();
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[0].id, 200u);
    EXPECT_EQ(host_.calls[0].arguments, (std::vector<std::string>{"UI4 17", "BSTR counter"}));
    EXPECT_EQ(host_.calls[1].inputType, VT_UI4);
    EXPECT_EQ(host_.calls[1].arguments, (std::vector<std::string>{"UI4 18"}));
    EXPECT_TRUE(host_.calls[1].hadOutput);
    EXPECT_EQ(variable.References(), 1u);
}

// A string answer, a NULL object, a failing command and a failing query (its exception is caught)
// all give E_INVALIDARG. *result is set to NULL even though it started as a non-NULL pointer.
TEST_F(OleTarCmdCaller, EveryFailureToGetAnObjectIsInvalidArg)
{
    IUnknown *result = &host_;
    host_.handler = [](CVariantArray &, CVariantArray &out) {
        out[0].SetString("no object");
        return S_OK;
    };
    EXPECT_EQ(caller_.RequestCommVariable(1, "x", &result), E_INVALIDARG);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(caller_.ExecForObject(9, &result), E_INVALIDARG);
    host_.handler = [](CVariantArray &, CVariantArray &out) {
        out[0].SetValue(Object(nullptr));
        return S_OK;
    };
    EXPECT_EQ(caller_.ExecForObject(9, &result), E_INVALIDARG);
    host_.handler = [](CVariantArray &, CVariantArray &) { return E_FAIL; };
    EXPECT_EQ(caller_.ExecForObject(9, &result), E_INVALIDARG);
    host_.commandTargetResult = E_ACCESSDENIED;
    EXPECT_EQ(caller_.ExecForObject(9, &result), E_INVALIDARG);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(caller_.ExecForObject(9, nullptr), E_POINTER);
}

// ExecForObject sends a NULL input list and a one-element output list. The object ends at 1
// reference once the caller releases its reference.
TEST_F(OleTarCmdCaller, ExecForObjectSendsNoArgumentsAndRoomForOneAnswer)
{
    CountedObject object;
    host_.handler = [&object](CVariantArray &, CVariantArray &out) {
        out[0].SetValue(Object(&object));
        return S_OK;
    };
    IUnknown *result = nullptr;
    EXPECT_EQ(caller_.ExecForObject(12, &result), S_OK);
    EXPECT_EQ(result, &object);
    result->Release();
    ASSERT_EQ(host_.calls.size(), 1u);
    EXPECT_FALSE(host_.calls[0].hadInput);
    EXPECT_TRUE(host_.calls[0].hadOutput);
    EXPECT_EQ(object.References(), 1u);
}

// OLECMDTEXT declares one character, so seven more are added to hold eight. The eight copied
// values are the seven letters plus their terminating zero at index 7. The expected bytes assume
// an ANSI code page that has these characters, because the conversion uses CP_ACP.
TEST_F(OleTarCmdCaller, CommandTextsAreReadWithinTheirCountAndBuffer)
{
    // The structure with room for eight characters, as a caller allocates it.
    alignas(OLECMDTEXT) BYTE storage[sizeof(OLECMDTEXT) + 7 * sizeof(WCHAR)] = {};
    auto *command = reinterpret_cast<OLECMDTEXT *>(storage);
    auto *chars = reinterpret_cast<WCHAR *>(storage + offsetof(OLECMDTEXT, rgwz));
    command->cwBuf = 8;
    const char16_t letters[] = u"Gr\u00FC\u00DFe\u20AC!";
    for (int i = 0; i < 8; ++i)
        chars[i] = letters[i];
    CString text("old");
    // A count of 0 still empties the previous "old" text, because the string is cleared before
    // anything else.
    command->cwActual = 0;
    COleTarCmdCaller::OleCmdTextToString(command, text);
    EXPECT_STREQ(text, "");
    command->cwActual = 5;
    COleTarCmdCaller::OleCmdTextToString(command, text);
    EXPECT_STREQ(text, "Gr\xFC\xDF" "e");
    // The count of 1000 is capped at cwBuf (8), and the zero at index 7 ends the text after seven
    // characters.
    command->cwActual = 1000; // more than the buffer holds
    COleTarCmdCaller::OleCmdTextToString(command, text);
    EXPECT_STREQ(text, "Gr\xFC\xDF" "e\x80!");
    COleTarCmdCaller::OleCmdTextToString(nullptr, text);
    EXPECT_STREQ(text, "");
}

// A length of -1 measures with strlen. A length of 6 takes "main.c" from "main.c:12". The empty
// string gives a non-NULL BSTR of length 0. NULL text gives NULL.
TEST_F(OleTarCmdCaller, AnsiTextsBecomeBstrs)
{
    BSTR all = COleTarCmdCaller::AnsiToBstr("\x80 5", -1);
    EXPECT_EQ(std::u16string(all), u"\u20AC 5");
    SysFreeString(all);
    BSTR part = COleTarCmdCaller::AnsiToBstr("main.c:12", 6);
    EXPECT_EQ(std::u16string(part, SysStringLen(part)), u"main.c");
    SysFreeString(part);
    BSTR empty = COleTarCmdCaller::AnsiToBstr("", -1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    EXPECT_EQ(COleTarCmdCaller::AnsiToBstr(nullptr, -1), nullptr);
}

} // namespace
