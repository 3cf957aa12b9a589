/*
 * Runs CQelDiagHelper against a debug host from CreateDebugServer, whose sink and error receiver
 * record trace lines and errors in a shared HostReports that the tests read back. Each test starts
 * and ends with the thread's COM error information cleared, so TakeErrorInfo sees only what that
 * test's reports left. The cases cover delivery with and without a host receiver, string-table and
 * printf texts with their 254-character cut, the level rules, trace kinds and sources, replacing
 * and registering sinks and receivers, the debug output, and the log file's header and truncation.
 */
#include "diaghelper.h"

#include "comerrorinfo.h"
#include "testing/teststrings.h"

#include <debugserver.h>
#include <hosterrorreceiver.h>

#include "testing/comallocbalance.h"
#include "testing/countedobject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using QelHost::HostReports;
using QelHost::HostTraceLine;

// CreateInstance returns an object with no references; wrapping it in CComPtr adds the one that
// keeps it alive until scope end. A failed creation is recorded by EXPECT_EQ and yields an empty
// pointer.
template <class Object>
CComPtr<Object> Make()
{
    CComObject<Object> *object = nullptr;
    EXPECT_EQ(CComObject<Object>::CreateInstance(&object), S_OK);
    return CComPtr<Object>(object);
}

// The thread's pending error information, taken (empty texts when there is none).
struct Pending {
    BOOL found;
    CString description, source, helpFile;
    GUID guid;
};
Pending TakeErrorInfo()
{
    // No help context is asked for; the fields start empty so that absent information compares as
    // empty strings and GUID_NULL.
    Pending p{FALSE, "", "", "", GUID_NULL};
    p.found = GetComErrorInfo(&p.description, &p.source, &p.guid, &p.helpFile, nullptr);
    return p;
}

class DiagHelperTest : public ComAllocBalance {
protected:
    void SetUp() override
    {
        ComAllocBalance::SetUp();
        // Clears anything left on this thread before the host exists, so no earlier test leaks
        // into this one.
        SetErrorInfo(0, nullptr);
        // The host records into reports_, which the fixture reads through Lines and Errors.
        ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &host_, reports_), S_OK);
    }
    void TearDown() override
    {
        SetErrorInfo(0, nullptr);
        // The host is released before the base class's TearDown runs.
        host_.Release();
        ComAllocBalance::TearDown();
    }

    std::vector<HostTraceLine> Lines() const { return reports_->TraceLines(); }

    std::shared_ptr<HostReports> reports_ = std::make_shared<HostReports>();
    CComPtr<IUnknown> host_;
};

TEST_F(DiagHelperTest, WithoutAHostAReportBecomesTheThreadsErrorInformation)
{
    // A NULL host gives no sink, so the level is 0 and the report is not traced.
    CQelDiagHelper diag(nullptr, "QelSymbolEngine", &GUID_NULL);
    EXPECT_EQ(diag.GetLevel(), 0u);
    // 0x80040007 comes back unchanged, both as the return value and as the last result.
    EXPECT_EQ(diag.ReportById(IDS_TEST_PLAIN, 0x80040007), static_cast<HRESULT>(0x80040007));
    EXPECT_EQ(diag.GetLastResult(), static_cast<HRESULT>(0x80040007));

    Pending p = TakeErrorInfo();
    ASSERT_TRUE(p.found);
    EXPECT_STREQ(p.description, "Cannot open the program file.");
    EXPECT_STREQ(p.source, "QelSymbolEngine");
    EXPECT_EQ(p.guid, GUID_NULL);
    // No help file was given and the object's own is empty, so the information carries an empty
    // help file.
    EXPECT_STREQ(p.helpFile, "");

    // A source and help file given with the report take the object's place.
    diag.ReportById(IDS_TEST_PLAIN, E_FAIL, "Loader", "qel.hlp", 3);
    p = TakeErrorInfo();
    EXPECT_STREQ(p.source, "Loader");
    EXPECT_STREQ(p.helpFile, "qel.hlp");
}

TEST_F(DiagHelperTest, AHostsErrorReceiverGetsTheReportAndItsSinkTheTrace)
{
    // A distinct GUID shows that the helper writes its own error GUID into the delivered
    // information.
    const GUID guid = {0xAB, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    CQelDiagHelper diag(host_, "QelSymbolEngine", &guid);
    // The host offers a sink, so the level is 10 and reports are traced.
    EXPECT_EQ(diag.GetLevel(), 10u);
    EXPECT_EQ(diag.ReportById(IDS_TEST_PLAIN, E_FAIL, nullptr, nullptr, 9), E_FAIL);

    auto errors = reports_->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, "Cannot open the program file.");
    EXPECT_EQ(errors[0].source, "QelSymbolEngine");
    EXPECT_EQ(errors[0].guid, guid);
    EXPECT_EQ(errors[0].helpContext, 9u);
    EXPECT_FALSE(TakeErrorInfo().found); // delivered, not left on the thread

    // At level 10 the report is also traced once, as kind 0 under the object's source.
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_EQ(lines[0].source, "QelSymbolEngine");
    EXPECT_EQ(lines[0].text, "Cannot open the program file.");
}

TEST_F(DiagHelperTest, AHostWithASinkButNoReceiverGetsTheErrorAsThreadInformation)
{
    // Made directly instead of through CreateDebugServer, this server acts as a sink but yields no
    // error receiver, so Report falls back to the thread's error information.
    CComPtr<QelHost::CHostDebugServer> bare = Make<QelHost::CHostDebugServer>();
    bare->SetReports(reports_);
    CQelDiagHelper diag(static_cast<IQelHostHolder *>(bare), "QelSymbolEngine", nullptr);
    diag.Report("No receiver", E_FAIL);
    EXPECT_STREQ(TakeErrorInfo().description, "No receiver");
    // The line still reaches the sink at level 10.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(reports_->Errors().empty());
}

TEST_F(DiagHelperTest, TextsComeFromTheStringTableAndAreCutToFit)
{
    CQelDiagHelper diag(nullptr, "Test", nullptr);
    // 600 characters are more than a report's 254, so every long case shows the cut.
    std::string longArgument(600, 'a');
    // Captureless lambdas convert to the `report` function pointer; `name` labels each failure.
    struct Case {
        const char *name;
        HRESULT (*report)(CQelDiagHelper &, const std::string &);
        std::string text;
    } cases[] = {
        {"missing", [](CQelDiagHelper &d, const std::string &) { return d.ReportById(IDS_TEST_MISSING, E_FAIL); },
         "(No message found !)"},
        {"long", [](CQelDiagHelper &d, const std::string &) { return d.ReportById(IDS_TEST_LONG, E_FAIL); },
         std::string(254, 'R')},
        {"format", [](CQelDiagHelper &d, const std::string &) { return d.ReportFormatById(IDS_TEST_FORMAT, E_FAIL, 0, "/x/a.elf", 2); },
         "Cannot open /x/a.elf (error 2)."},
        {"format missing", [](CQelDiagHelper &d, const std::string &) { return d.ReportFormatById(IDS_TEST_MISSING, E_FAIL, 0, 1); },
         "(No message found !)"},
        {"format long", [](CQelDiagHelper &d, const std::string &a) { return d.ReportFormatById(IDS_TEST_ANY, E_FAIL, 0, a.c_str()); },
         std::string(254, 'a')},
        {"printf", [](CQelDiagHelper &d, const std::string &) { return d.ReportFormat("%d modules", E_FAIL, 0, 12); },
         "12 modules"},
        {"printf long", [](CQelDiagHelper &d, const std::string &a) { return d.ReportFormat("%s", E_FAIL, 0, a.c_str()); },
         std::string(254, 'a')},
        {"internal", [](CQelDiagHelper &d, const std::string &) { return d.ReportInternalError(0x1234); },
         "Internal error 00001234h\nPlease report !"},
    };
    // Each case's information is taken before the next case runs, so every check sees only its own
    // report. The source is "Test" because no case passes one. IDS_TEST_MISSING gives kNoMessage
    // with or without arguments, and the long string-table text is cut by the 255-byte load
    // buffer.
    for (const Case &c : cases) {
        HRESULT hr = c.report(diag, longArgument);
        EXPECT_EQ(hr, E_FAIL) << c.name;
        Pending p = TakeErrorInfo();
        EXPECT_EQ(std::string(p.description), c.text) << c.name;
        EXPECT_STREQ(p.source, "Test") << c.name;
    }
}

TEST_F(DiagHelperTest, ExtendedReportsTakeTheirSourceAndHelpFile)
{
    CQelDiagHelper diag(nullptr, "Own", nullptr);
    // "f" and 1 fill the IDS_TEST_FORMAT format, giving "Cannot open f (error 1).".
    diag.ReportFormatByIdEx(IDS_TEST_FORMAT, E_FAIL, "Other", "x.hlp", 0, "f", 1);
    Pending p = TakeErrorInfo();
    EXPECT_STREQ(p.description, "Cannot open f (error 1).");
    EXPECT_STREQ(p.source, "Other");
    EXPECT_STREQ(p.helpFile, "x.hlp");
    // A NULL source and help file fall back to the object's own.
    diag.ReportFormatEx("%s!", E_FAIL, nullptr, nullptr, 0, "own");
    p = TakeErrorInfo();
    EXPECT_STREQ(p.description, "own!");
    EXPECT_STREQ(p.source, "Own");
    diag.ReportInternalError(1, "Engine");
    EXPECT_STREQ(TakeErrorInfo().source, "Engine");
}

TEST_F(DiagHelperTest, ReportsAreTracedOnlyFromLevel10)
{
    // The sink's GetLevel answers 5, which replaces the default 10.
    reports_->SetLevel(5); // the host's sink asks for level 5
    CQelDiagHelper diag(host_, "QelSymbolEngine", nullptr);
    EXPECT_EQ(diag.GetLevel(), 5u);
    // Below 10 the report is delivered but not traced.
    diag.Report("quiet", E_FAIL);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(reports_->Errors().size(), 1u); // still reported

    // With no path, OpenLog only sets the level, here to 10.
    EXPECT_TRUE(diag.OpenLog(nullptr, 10));
    diag.Report("heard", E_FAIL);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].text, "heard");

    // Level 0 detaches the sink: reports are reported, never traced.
    EXPECT_TRUE(diag.SetSink(0, nullptr, nullptr));
    EXPECT_EQ(diag.GetLevel(), 0u);
    diag.Report("detached", E_FAIL);
    EXPECT_EQ(Lines().size(), 1u);
    // All three reports reached the receiver: detaching the sink leaves the error receiver in
    // place.
    EXPECT_EQ(reports_->Errors().size(), 3u);
}

TEST_F(DiagHelperTest, OpenLogWithoutPathKeepsNoFileAndSetsTheLevel)
{
    CQelDiagHelper diag(host_, "QelSymbolEngine", nullptr);
    // The level 5 comes from OpenLog and overrides the sink's 10.
    EXPECT_TRUE(diag.OpenLog(nullptr, 5));
    EXPECT_EQ(diag.GetLevel(), 5u);
    diag.Report("not traced at 5", E_FAIL);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(DiagHelperTest, TraceLinesCarryTheirKindAndSource)
{
    CQelDiagHelper diag(host_, "Own", nullptr);
    // Each call returns TRUE because the host's sink takes the line; without a source, "Own" is
    // used.
    EXPECT_TRUE(diag.TraceInfo("info %d", 1));
    EXPECT_TRUE(diag.TraceWarning("warning %d", 2));
    EXPECT_TRUE(diag.TraceError("error %d", 3));
    EXPECT_TRUE(diag.TraceInfoFrom("A", "info"));
    EXPECT_TRUE(diag.TraceWarningFrom("B", "warning"));
    EXPECT_TRUE(diag.TraceErrorFrom("C", "error"));
    EXPECT_TRUE(diag.TraceKind(1, "kind"));
    EXPECT_TRUE(diag.Trace("D", 2, "%s", "any"));
    // A variadic lambda plays a caller that holds a va_list, to reach TraceV, which takes no
    // source and so uses "Own".
    auto viaList = [&](LONG kind, const char *format, ...) {
        va_list args;
        va_start(args, format);
        BOOL written = diag.TraceV(kind, format, args);
        va_end(args);
        return written;
    };
    EXPECT_TRUE(viaList(0, "list %s", "args"));

    struct Expected {
        LONG kind;
        const char *source, *text;
    } expected[] = {
        {2, "Own", "info 1"}, {1, "Own", "warning 2"}, {0, "Own", "error 3"}, {2, "A", "info"},
        {1, "B", "warning"}, {0, "C", "error"},     {1, "Own", "kind"},    {2, "D", "any"},
        {0, "Own", "list args"},
    };
    auto lines = Lines();
    // Lines arrive in call order; the kinds are 2 for information, 1 for warning and 0 for error,
    // and TraceKind and Trace pass theirs through.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, expected[i].kind) << i;
        EXPECT_EQ(lines[i].source, expected[i].source) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
}

TEST_F(DiagHelperTest, ATraceOf512CharactersOrAnEmptyOneIsNotWritten)
{
    CQelDiagHelper diag(host_, "Own", nullptr);
    // 511 characters plus the terminator exactly fill the 512-byte trace buffer; 512 are cut, so
    // FormatInto returns -1.
    std::string fits(511, 'x'), tooLong(512, 'y');
    EXPECT_TRUE(diag.TraceInfo("%s", fits.c_str()));
    EXPECT_FALSE(diag.TraceInfo("%s", tooLong.c_str()));
    // An empty text formats to length 0 and is dropped too.
    EXPECT_FALSE(diag.TraceInfo("%s", ""));
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Neither dropped trace reached the sink.
    EXPECT_EQ(lines[0].text, fits);
}

TEST_F(DiagHelperTest, WithoutASinkALineIsWrittenButNotTaken)
{
    CQelDiagHelper diag(nullptr, "Own", nullptr);
    // With no host there is no sink; the line still goes to the log and debug output, both off
    // here, and FALSE is returned.
    EXPECT_FALSE(diag.WriteLine("nobody", 2, nullptr));
    // A NULL text is refused at once.
    EXPECT_FALSE(diag.WriteLine(nullptr, 2, nullptr));
    EXPECT_FALSE(diag.TraceInfo("nobody"));
}

void CollectDebugOutput(void *context, LPCSTR text)
{
    // Appends each debug-output text to the vector passed as context.
    static_cast<std::vector<std::string> *>(context)->push_back(text);
}

TEST_F(DiagHelperTest, DebugOutputGetsEveryLineWhileSwitchedOn)
{
    std::vector<std::string> output;
    // Installed before the helper exists and removed before `output` goes out of scope.
    QelSetDebugOutputHandler(CollectDebugOutput, &output);
    CQelDiagHelper diag(nullptr, "Own", nullptr);
    // Not captured, because debug output is still off.
    diag.TraceInfo("before");
    diag.SetDebugOutput(TRUE);
    diag.TraceInfo("line %d", 1);
    // Raises the level to 10 so the report below is traced, and so also reaches the debug output.
    diag.OpenLog(nullptr, 10);
    diag.Report("reported", E_FAIL);
    QelSetDebugOutputHandler(nullptr, nullptr);
    // Texts arrive exactly as given, without the newline the log adds.
    EXPECT_EQ(output, (std::vector<std::string>{"line 1", "reported"}));
}

// An error receiver that refuses every error.
class CRefusingReceiver : public QelHost::CHostErrorReceiver {
public:
    // The refusal makes Report treat the error as not sent.
    STDMETHODIMP ReportError(IErrorInfo *) override { return E_FAIL; }
};

TEST_F(DiagHelperTest, AReportThatCannotBeDeliveredIsTracedAndStillReturnsTheCode)
{
    CQelDiagHelper diag(host_, "QelSymbolEngine", nullptr);
    CComPtr<CRefusingReceiver> refusing = Make<CRefusingReceiver>();
    // Replaces the receiver the debug host supplied.
    EXPECT_TRUE(diag.SetErrorSink(static_cast<IQelErrorReceiver *>(refusing)));
    EXPECT_EQ(diag.Report("lost", 0x80040123), static_cast<HRESULT>(0x80040123));
    auto lines = Lines();
    // The text is traced first, then the failure notice with its own newline, as kind 0 under the
    // object's source.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "lost");
    EXPECT_EQ(lines[1].text, "!!! Failed to send error info !!!\n");
    EXPECT_EQ(lines[1].kind, 0);
    EXPECT_EQ(lines[1].source, "QelSymbolEngine");
}

TEST_F(DiagHelperTest, TheErrorSinkCanBeReplacedOrReleased)
{
    // With a NULL host there is no receiver until SetErrorSink supplies one.
    CQelDiagHelper diag(nullptr, "Own", nullptr);
    CComPtr<QelHost::CHostErrorReceiver> receiver = Make<QelHost::CHostErrorReceiver>();
    receiver->SetReports(reports_);
    EXPECT_TRUE(diag.SetErrorSink(static_cast<IQelErrorReceiver *>(receiver)));
    diag.Report("to the receiver", E_FAIL);
    EXPECT_EQ(reports_->Errors().size(), 1u);

    CountedObject notAReceiver;
    // An object without IQelErrorReceiver is refused, and the old receiver stays.
    EXPECT_FALSE(diag.SetErrorSink(&notAReceiver));
    diag.Report("still to the receiver", E_FAIL);
    EXPECT_EQ(reports_->Errors().size(), 2u);

    // NULL releases the receiver, so the next report becomes thread information.
    EXPECT_TRUE(diag.SetErrorSink(nullptr));
    diag.Report("to the thread", E_FAIL);
    EXPECT_EQ(reports_->Errors().size(), 2u);
    EXPECT_STREQ(TakeErrorInfo().description, "to the thread");
    // The refused object keeps only the test's own reference.
    EXPECT_EQ(notAReceiver.References(), 1u);
}

TEST_F(DiagHelperTest, ASinkGivenWithARegistrationIsRegisteredUntilDetached)
{
    CComPtr<QelHost::CHostDebugServer> sink = Make<QelHost::CHostDebugServer>();
    sink->SetReports(reports_);
    // The registration object handed to the sink along with it.
    CountedObject component;
    {
        CQelDiagHelper diag(nullptr, "Brennet", nullptr);
        // Level 100 is taken as given, and the sink is registered once.
        EXPECT_TRUE(diag.SetSink(100, static_cast<IQelMessageSink *>(sink), &component));
        EXPECT_EQ(diag.GetLevel(), 100u);
        EXPECT_EQ(sink->Registrations(), 1u);
        EXPECT_TRUE(diag.TraceInfo("Init()"));

        // A level alone keeps the sink.
        EXPECT_TRUE(diag.SetSink(50, nullptr, nullptr));
        EXPECT_EQ(diag.GetLevel(), 50u);
        EXPECT_TRUE(diag.TraceInfo("still"));

        // An object that is no sink is refused and changes nothing.
        CountedObject notASink;
        EXPECT_FALSE(diag.SetSink(7, &notASink, nullptr));
        EXPECT_EQ(diag.GetLevel(), 50u);

        // Unregisters and sets the level to 0, after which TraceInfo finds no sink.
        diag.DetachSink();
        EXPECT_EQ(diag.GetLevel(), 0u);
        EXPECT_EQ(sink->Registrations(), 0u);
        EXPECT_FALSE(diag.TraceInfo("gone"));

        // Setting the sink again registers it again.
        EXPECT_TRUE(diag.SetSink(10, static_cast<IQelMessageSink *>(sink), &component));
        EXPECT_EQ(sink->Registrations(), 1u);
    } // the destructor unregisters
    // The destructor's DetachSink undid the second registration, and the component is back to its
    // own reference alone.
    EXPECT_EQ(sink->Registrations(), 0u);
    EXPECT_EQ(component.References(), 1u);
    // Only "Init()" and "still" reached the sink; "gone" came after the detach.
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(DiagHelperTest, AttachHostAnswersForTheHostItWasGiven)
{
    CQelDiagHelper diag(nullptr, "Own", nullptr);
    // For a NULL host, E_FAIL comes back before anything is queried.
    EXPECT_EQ(diag.AttachHost(nullptr), E_FAIL);
    CountedObject notAHost;
    // An object that is neither sink nor holder fails both queries; the level stays 0 and no
    // reference on it is kept.
    EXPECT_TRUE(FAILED(diag.AttachHost(&notAHost)));
    EXPECT_EQ(diag.GetLevel(), 0u);
    EXPECT_EQ(notAHost.References(), 1u);
    // S_OK is the result of the last query, the one made to the host's error object for its
    // receiver.
    EXPECT_EQ(diag.AttachHost(host_), S_OK);
    EXPECT_EQ(diag.GetLevel(), 10u);
}

std::string ReadFile(const std::string &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(DiagHelperTest, TheLogFileHasAHeaderAndOneLinePerTrace)
{
    char folder[] = "/tmp/qeldiagXXXXXX";
    // mkdtemp fills in the XXXXXX in place, giving a folder unique to this run.
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/engine.log";
    {
        CQelDiagHelper diag(nullptr, "QelSymbolEngine", nullptr);
        ASSERT_TRUE(diag.OpenLog(path.c_str(), 10));
        // FALSE because no sink takes the line, yet the line is still written to the log.
        EXPECT_FALSE(diag.TraceWarning("No VarEd_Info section")); // no sink takes it
        diag.Report("Cannot open", E_FAIL);
    }
    // The helper's destructor closed the file before it is read here.
    std::string log = ReadFile(path);
    std::string rule(58, '-');
    // The date and time must match the mm/dd/yy and hh:mm:ss forms; the warning and the report
    // each add one line after the header.
    std::regex expected(rule + "\n\n"
                               "  QelSymbolEngine Diagnostic Log\n"
                               "  Log Level: 10\n"
                               "  created: [0-9]{2}/[0-9]{2}/[0-9]{2}, [0-9]{2}:[0-9]{2}:[0-9]{2}\n\n" +
                        rule + "\n"
                               "No VarEd_Info section\n"
                               "Cannot open\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;

    // Opening a log again starts the file anew; a folder that does not exist fails.
    {
        CQelDiagHelper diag(nullptr, "Second", nullptr);
        ASSERT_TRUE(diag.OpenLog(path.c_str(), 3));
        // The failed open still closes the first file and sets the level to 3.
        EXPECT_FALSE(diag.OpenLog((std::string(folder) + "/missing/x.log").c_str(), 3));
        EXPECT_EQ(diag.GetLevel(), 3u);
    }
    log = ReadFile(path);
    // The second header replaced the first, because mode "w" truncated the file.
    EXPECT_NE(log.find("  Second Diagnostic Log\n  Log Level: 3\n"), std::string::npos);
    EXPECT_EQ(log.find("QelSymbolEngine"), std::string::npos);
    unlink(path.c_str());
    rmdir(folder);
}

} // namespace
