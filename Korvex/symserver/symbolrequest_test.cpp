/*
 * Checks a CSymbolRequest on its own, without an engine: what a new request holds, how its code
 * maps to a group and to needing a database, how a synchronous requester marks its id, when its
 * requester counts as alive, what CopyFrom takes, and that the request frees its result when
 * destroyed. WithCode wraps a request of one code so that each query can be written on one line.
 */
#include "symbolrequest.h"

#include "testing/enginetesting.h"

#include <gtest/gtest.h>

namespace {

using enginetest::CountedResult;

// A request of `code`, to ask.
struct WithCode {
    // Each query forwards to a request whose only set field is its code.
    explicit WithCode(int code) { request.m_nCode = code; }
    int GetGroup() const { return request.GetGroup(); }
    BOOL IsGroup(int group) const { return request.IsGroup(group); }
    BOOL NeedsDatabase() const { return request.NeedsDatabase(); }
    CSymbolRequest request{RequesterEvent};
};

TEST(SymbolRequest, StartsWithoutCodeStatusOrResult)
{
    CSymbolRequest request(0x1234);
    EXPECT_EQ(request.m_nRequester, 0x1234u);
    // A new request has the code 0x7FFFFFFF, not 0.
    EXPECT_EQ(request.m_nCode, 0x7FFFFFFF);
    EXPECT_EQ(request.m_nStatus, StatusSuccess);
    EXPECT_EQ(request.m_bDone, 0u);
    EXPECT_EQ(request.Param1.vt, VT_EMPTY);
    EXPECT_EQ(request.m_pResult, nullptr);
    // The class carries MFC runtime-class information under its own name.
    EXPECT_TRUE(request.IsKindOf(RUNTIME_CLASS(CSymbolRequest)));
    EXPECT_STREQ(request.GetRuntimeClass()->m_lpszClassName, "CSymbolRequest");
}

TEST(SymbolRequest, TheGroupIsTheCodeRoundedDownToItsHundred)
{
    EXPECT_EQ(WithCode(0).GetGroup(), 0);
    // The group is the code less its remainder by 100: 103 gives 100, and 2003 gives 2000.
    EXPECT_EQ(WithCode(103).GetGroup(), 100);
    EXPECT_EQ(WithCode(601).GetGroup(), 600);
    EXPECT_EQ(WithCode(2003).GetGroup(), 2000);
    EXPECT_TRUE(WithCode(704).IsGroup(700));
    // IsGroup compares the group, so 704 is in group 700 but not in 704.
    EXPECT_FALSE(WithCode(704).IsGroup(704));
}

TEST(SymbolRequest, OnlyQueriesOfTheProgramNeedADatabase)
{
    for (int code : {100, 103, 201, 302, 401, 409, 500, 600, 601, 700, 701, 702, 800, 900})
        EXPECT_TRUE(WithCode(code).NeedsDatabase()) << code;
    // Sections, the breakpoint texts, loading, the controller, Location, internal codes.
    for (int code : {0, 1, 2, 703, 704, 2000, 2001, 2002, 2003, 3000, 4000, 0x7FFFFFFC, 0x7FFFFFFD, 0x7FFFFFFE})
        EXPECT_FALSE(WithCode(code).NeedsDatabase()) << code;
}

TEST(SymbolRequest, ASynchronousIdCarriesBit31)
{
    CSymbolRequest synchronous(RequesterSynchronous);
    synchronous.SetId(5);
    // Bit 31 is OR-ed into the id: 5 becomes 0x80000005.
    EXPECT_EQ(static_cast<UINT>(synchronous.m_nId), 0x80000005u);
    synchronous.SetId(0);
    // Even id 0 becomes the nonzero 0x80000000.
    EXPECT_EQ(static_cast<UINT>(synchronous.m_nId), 0x80000000u);
    CSymbolRequest windowed(0x10);
    windowed.SetId(5);
    // Any other requester keeps the id unchanged.
    EXPECT_EQ(windowed.m_nId, 5);
}

TEST(SymbolRequest, TheSynchronousAndTheEventRequesterAreAlwaysAlive)
{
    EXPECT_TRUE(CSymbolRequest(RequesterSynchronous).IsRequesterAlive());
    EXPECT_TRUE(CSymbolRequest(RequesterEvent).IsRequesterAlive());
    enginetest::RequesterWindow window;
    CSymbolRequest windowed(window.Requester());
    EXPECT_TRUE(windowed.IsRequesterAlive());
    window.Destroy();
    // A window requester is alive only while its window exists.
    EXPECT_FALSE(windowed.IsRequesterAlive());
}

TEST(SymbolRequest, ACopyTakesEverythingButTheResult)
{
    CSymbolRequest original(0x20);
    original.m_nCode = 401;
    original.m_nStatus = 3;
    original.SetId(9);
    original.Param1.vt = VT_BSTR;
    original.Param1.bstrVal = SysAllocString(u"main");
    original.Param3.vt = VT_I4;
    original.Param3.lVal = 7;
    original.m_pResult = new CountedResult;

    CSymbolRequest copy(0);
    // CopyFrom reports S_OK and overwrites every field below, the requester included.
    ASSERT_EQ(copy.CopyFrom(original), S_OK);
    EXPECT_EQ(copy.m_nRequester, 0x20u);
    EXPECT_EQ(copy.m_nId, 9);
    EXPECT_EQ(copy.m_nCode, 401);
    EXPECT_EQ(copy.m_nStatus, 3);
    ASSERT_EQ(copy.Param1.vt, VT_BSTR);
    EXPECT_NE(copy.Param1.bstrVal, original.Param1.bstrVal); // a copy of its own
    EXPECT_EQ(std::u16string(copy.Param1.bstrVal), u"main");
    // Param2 was never set on the original, so it stays VT_EMPTY in the copy.
    EXPECT_EQ(copy.Param2.vt, VT_EMPTY);
    EXPECT_EQ(copy.Param3.lVal, 7);
    // The result is not shared; the original still owns its CountedResult.
    EXPECT_EQ(copy.m_pResult, nullptr);
}

TEST(SymbolRequest, ItsResultGoesWithItWhateverItsStatus)
{
    {
        CSymbolRequest succeeded(RequesterEvent);
        succeeded.m_pResult = new CountedResult;
        CSymbolRequest failed(RequesterEvent);
        failed.m_nStatus = StatusDatabaseError;
        failed.m_pResult = new CountedResult;
        CSymbolRequest location(RequesterEvent);
        location.m_nCode = 4000;
        // m_pLocation holds a LocationTag, which the counter does not count.
        location.m_pLocation = new LocationTag;
        EXPECT_EQ(CountedResult::live, 2);
    }
    // Leaving the scope destroyed each request, and each freed its result whatever its status.
    EXPECT_EQ(CountedResult::live, 0);
}

} // namespace
