/*
 * Tests for CVariantArray and CSafeArrayVariant, run in a fixture derived from ComAllocBalance
 * whose allocation counts some tests compare through Before() and QelGetComAllocCounts. List
 * builds a list VARIANT the way a caller passes one. Entries reads such a VARIANT back as text, so
 * a result can be compared with a vector of strings. The tests cover: reading arguments without
 * taking them; getters checked by type and index; single and absent values; answers written back
 * into a single value or into a resized array; take-over through FromVariant; DetachAll; and the
 * SAFEARRAY wrapper borrowing or taking an array.
 */
#include "variantarray.h"

#include "safearrayvariant.h"

#include "testing/comallocbalance.h"
#include "testing/countedobject.h"
#include "testing/varianttesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A VARIANT list as a caller passes it: a SAFEARRAY of VARIANT that owns its entries.
VARIANT List(std::vector<VARIANT> entries)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(entries.size()));
    VARIANT *data = nullptr;
    SafeArrayAccessData(v.parray, reinterpret_cast<void **>(&data));
    // The entries are copied bit by bit, not with VariantCopy, so the array takes over whatever
    // BSTRs and references the passed VARIANTs held.
    for (size_t i = 0; i < entries.size(); ++i)
        data[i] = entries[i];
    SafeArrayUnaccessData(v.parray);
    return v;
}

// The entries of a list VARIANT, described: "I4 1", "BSTR abc", "UNKNOWN".
std::vector<std::string> Entries(const VARIANT &v)
{
    std::vector<std::string> described;
    // Anything other than VT_ARRAY | VT_VARIANT gives the single entry "not a list", so a test
    // that expects entries fails visibly instead of reading parray.
    if (v.vt != (VT_ARRAY | VT_VARIANT))
        return {"not a list"};
    // With lower 0 and upper -1 preset, bounds that cannot be read make upper - lower equal -1,
    // and the loop reads nothing.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    VARIANT *data = nullptr;
    SafeArrayAccessData(v.parray, reinterpret_cast<void **>(&data));
    // The loop reads upper - lower + 1 entries starting at data[0], whatever the lower bound; for
    // example, bounds 0..2 give three entries.
    for (LONG i = 0; i <= upper - lower; ++i) {
        const VARIANT &entry = data[i];
        // VT_UI4 is described like VT_I4 through lVal, so an unsigned 3 reads "I4 3". Other types
        // appear by number, so VT_UNKNOWN shows as "vt 13" and VT_BOOL as "vt 11". BSTR units are
        // narrowed to char, which suits the ASCII texts used here.
        if (entry.vt == VT_I4 || entry.vt == VT_UI4)
            described.push_back("I4 " + std::to_string(entry.lVal));
        else if (entry.vt == VT_BSTR)
            described.push_back("BSTR " + std::string(entry.bstrVal, entry.bstrVal + SysStringLen(entry.bstrVal)));
        else
            described.push_back("vt " + std::to_string(entry.vt));
    }
    SafeArrayUnaccessData(v.parray);
    return described;
}

// Runs get and returns the HRESULT of any _com_error it raises, or S_OK when it returns normally;
// other exceptions pass through.
template <class Getter>
HRESULT ErrorOf(Getter get)
{
    try {
        get();
    } catch (const _com_error &e) {
        return e.Error();
    }
    return S_OK;
}

class VariantArray : public ComAllocBalance {};

TEST_F(VariantArray, ReadsTheArgumentsOfAListInOrderAndLeavesThemToTheCaller)
{
    CountedObject object;
    object.AddRef(); // the list's reference
    VARIANT in = List({NumberVariant(3, VT_UI4), TextVariant(u"counter"), ObjectVariant(&object),
                       NumberVariant(VARIANT_TRUE, VT_BOOL), NumberVariant(-5, VT_I4)});
    {
        // With writeBack FALSE each entry is copied. The element for entry 2 holds a reference of
        // its own and gives it back when args goes, and `in` keeps its five entries.
        CVariantArray args(&in, FALSE);
        ASSERT_EQ(args.GetSize(), 5);
        EXPECT_EQ(args.GetUI4(0), 3u);
        EXPECT_EQ(std::u16string(args.GetBSTR(1)), u"counter");
        // The same BSTR element also reads as narrow text through GetString.
        EXPECT_STREQ(args[1].GetString(), "counter");
        EXPECT_EQ(args.GetUnknown(2), &object);
        EXPECT_EQ(args.GetBool(3), VARIANT_TRUE);
        EXPECT_EQ(args.GetI4(4), -5);
        EXPECT_EQ(object.References(), 3u); // the element holds one of its own
    }
    // Destroying args released only its copies; the caller's entries, checked next, are as they
    // were.
    EXPECT_EQ(object.References(), 2u);
    EXPECT_EQ(Entries(in), (std::vector<std::string>{"I4 3", "BSTR counter", "vt 13", "vt 11", "I4 -5"}));
    // Clearing the caller's list gives back the list's reference, leaving only the object's own.
    VariantClear(&in);
    EXPECT_EQ(object.References(), 1u);
}

TEST_F(VariantArray, AGetterOfTheWrongTypeOrIndexRaisesInvalidArg)
{
    VARIANT in = List({NumberVariant(1, VT_I4), TextVariant(u"x")});
    CVariantArray args(&in, FALSE);
    EXPECT_EQ(ErrorOf([&] { args.GetUI4(0); }), E_INVALIDARG); // VT_I4 is not VT_UI4
    EXPECT_EQ(ErrorOf([&] { args.GetBSTR(0); }), E_INVALIDARG);
    EXPECT_EQ(ErrorOf([&] { args.GetUnknown(1); }), E_INVALIDARG);
    EXPECT_EQ(ErrorOf([&] { args.GetBool(1); }), E_INVALIDARG);
    // Index 2 is past the two entries and -1 is before them; both raise E_INVALIDARG, the same as
    // a type mismatch.
    EXPECT_EQ(ErrorOf([&] { args.GetI4(2); }), E_INVALIDARG);
    EXPECT_EQ(ErrorOf([&] { args.GetI4(-1); }), E_INVALIDARG);
    // The matching type at a valid index returns normally.
    EXPECT_EQ(ErrorOf([&] { args.GetI4(0); }), S_OK);
    VariantClear(&in);
}

TEST_F(VariantArray, ASingleValueIsOneArgumentAndNoneIsNoArgument)
{
    VARIANT text = TextVariant(u"main.c");
    {
        // A value that is not a list is one argument. Read without writeBack it is copied, so the
        // caller's BSTR is still there after args goes.
        CVariantArray args(&text, FALSE);
        ASSERT_EQ(args.GetSize(), 1);
        EXPECT_STREQ(args[0].GetString(), "main.c");
    }
    EXPECT_EQ(std::u16string(text.bstrVal), u"main.c");
    VariantClear(&text);
    // A NULL source gives an empty list, and with writeBack there is nothing to write into.
    CVariantArray none(nullptr, TRUE);
    EXPECT_EQ(none.GetSize(), 0);
    // The count constructor makes VT_EMPTY elements that are attached to nothing.
    CVariantArray sized(3);
    ASSERT_EQ(sized.GetSize(), 3);
    EXPECT_EQ(sized[2].GetValue().vt, VT_EMPTY);
}

TEST_F(VariantArray, AnAnswerIsWrittenIntoTheCallersValueWhenTheListGoes)
{
    VARIANT out;
    VariantInit(&out);
    {
        CVariantArray results(&out, TRUE);
        ASSERT_EQ(results.GetSize(), 1); // VT_EMPTY: room for one answer
        // The answer stays in the element until the list is destroyed, so `out` is still VT_EMPTY
        // right after this.
        results[0].SetString("answer");
        EXPECT_EQ(out.vt, VT_EMPTY);
    }
    // The source was a single value, so write-back puts the first element into `out` as itself.
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(out.bstrVal), u"answer");
    VariantClear(&out); // the caller's now

    CountedObject object;
    {
        CVariantArray results(&out, TRUE);
        results[0].SetValue(ObjectVariant(&object));
    }
    EXPECT_EQ(out.punkVal, &object);
    EXPECT_EQ(object.References(), 2u); // the answer carries its own reference
    VariantClear(&out);
    EXPECT_EQ(object.References(), 1u);
}

TEST_F(VariantArray, AnEmptiedListLeavesTheCallersValueAlone)
{
    VARIANT out = NumberVariant(9, VT_I4);
    {
        CVariantArray results(&out, TRUE);
        // An emptied list has no first element to write, so `out` keeps its 9.
        results.RemoveAll();
    }
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 9);
}

TEST_F(VariantArray, AnswersIntoAListResizeTheCallersArray)
{
    // The caller's first contents stay the caller's: the answer overwrites them without
    // freeing them, so the caller keeps its own copies (here `first` and `second`).
    VARIANT first = TextVariant(u"first");
    VARIANT second = TextVariant(u"second");
    // List copies the bits of first and second, so the array's entries and these locals refer to
    // the same BSTRs.
    VARIANT out = List({first, second});
    {
        // Two entries make this a list in array mode: on destruction the caller's array is resized
        // to the list's count.
        CVariantArray results(&out, TRUE);
        ASSERT_EQ(results.GetSize(), 2);
        // Growing to three elements keeps element 1 as it was and adds element 2, which the
        // resized array then receives.
        results.SetSize(3);
        results[0].SetValue(NumberVariant(1, VT_I4));
        results[2].SetString("third");
    }
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"I4 1", "BSTR second", "BSTR third"}));
    VariantClear(&out); // the answers, now the caller's
    VariantClear(&first);
    VariantClear(&second);

    out = List({NumberVariant(1, VT_I4), NumberVariant(2, VT_I4), NumberVariant(3, VT_I4)});
    {
        CVariantArray results(&out, TRUE);
        // Shrinking from three to one resizes the caller's array down, so only the first entry is
        // left.
        results.SetSize(1);
    }
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"I4 1"}));
    VariantClear(&out);
}

TEST_F(VariantArray, TakingAListOverMovesItsValuesAndDestroysTheArray)
{
    CountedObject object;
    object.AddRef();
    VARIANT out = List({TextVariant(u"a"), ObjectVariant(&object), NumberVariant(2, VT_I4)});
    // This count is taken before the take-over, so a count one lower afterwards shows that
    // FromVariant destroyed the array.
    LONG arraysBefore = QelGetComAllocCounts().safeArrays;
    {
        CVariantArray results;
        // Take-over moves the array out of `out`, whose type becomes 0, and takes its entries as
        // they stand instead of copying them.
        EXPECT_EQ(results.FromVariant(&out, TRUE), 3);
        EXPECT_EQ(out.vt, 0);
        EXPECT_EQ(QelGetComAllocCounts().safeArrays, arraysBefore - 1);
        // The BSTR and interface elements own their values; the number owns nothing that needs
        // freeing.
        EXPECT_TRUE(results[0].IsOwned());
        EXPECT_TRUE(results[1].IsOwned());
        EXPECT_FALSE(results[2].IsOwned());
        EXPECT_EQ(object.References(), 2u); // the reference moved, no new one
    }
    // Destroying the list released the reference it had taken over.
    EXPECT_EQ(object.References(), 1u);

    VARIANT single = TextVariant(u"one");
    CVariantArray results;
    // A single value is taken whole and `single` is left VT_EMPTY, so the BSTR is now the list's.
    EXPECT_EQ(results.FromVariant(&single, TRUE), 1);
    EXPECT_EQ(single.vt, VT_EMPTY);
    EXPECT_STREQ(results[0].GetString(), "one");
    // NULL replaces the elements with none, giving a count of 0.
    EXPECT_EQ(results.FromVariant(nullptr, TRUE), 0);
}

TEST_F(VariantArray, DetachAllForgetsTheValuesWithoutFreeingThem)
{
    VARIANT text = TextVariant(u"handed over");
    // The BSTR is kept aside because DetachAll makes the list forget it.
    BSTR held = text.bstrVal;
    CVariantArray args;
    args.FromVariant(&text, TRUE);
    args.DetachAll();
    EXPECT_EQ(args.GetSize(), 0);
    // One BSTR more than at the start shows that DetachAll freed nothing.
    EXPECT_EQ(QelGetComAllocCounts().bstrs, Before().bstrs + 1);
    SysFreeString(held); // the receiver of a hand-over would free it
}

TEST_F(VariantArray, ASafeArrayWrapperBorrowsOrOwnsAndSizesItsArray)
{
    CSafeArrayVariant made(VT_VARIANT, 2);
    EXPECT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetCount(), 2);
    // Resize changes the entry count of the wrapper's array, here from 2 to 5.
    EXPECT_TRUE(made.Resize(5));
    EXPECT_EQ(made.GetCount(), 5);
    // A count of 0 makes no array: the wrapper is invalid and counts 0.
    CSafeArrayVariant none(VT_I4, 0);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetCount(), 0);

    VARIANT list = List({NumberVariant(1, VT_I4), NumberVariant(2, VT_I4)});
    {
        // With TRUE the wrapper only borrows, so the array stays in `list`, unchanged after the
        // wrapper goes.
        CSafeArrayVariant borrowed(&list, TRUE);
        EXPECT_EQ(borrowed.GetCount(), 2);
    }
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"I4 1", "I4 2"}));
    {
        // With FALSE the wrapper takes the array out of `list`, leaving type 0 and a NULL parray.
        CSafeArrayVariant owned(&list, FALSE);
        EXPECT_EQ(list.vt, 0);
        EXPECT_EQ(list.parray, nullptr);
        CVariantArray copies;
        // ToArray copies the entries into a CVariantArray and gives their count.
        EXPECT_EQ(owned.ToArray(copies), 2);
        EXPECT_EQ(copies.GetI4(1), 2);
    }
    VARIANT number = NumberVariant(3, VT_I4);
    // A value that is not an array makes an invalid wrapper and is left as it was.
    CSafeArrayVariant notAnArray(&number, FALSE);
    EXPECT_FALSE(notAnArray.IsValid());
    EXPECT_EQ(number.vt, VT_I4);
}

} // namespace
