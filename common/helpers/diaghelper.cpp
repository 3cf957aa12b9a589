/*
 * Gives one piece of work a single place to send error reports and trace lines: the host, a log
 * file and the debug output. The constructor runs AttachHost, which fetches the host's message
 * sink and its error receiver; the sink also fixes the level. SetSink, SetErrorSink and OpenLog
 * replace these later. Report stores the result code, traces the text at level 10 or more, and
 * delivers it to the receiver or, without one, as the thread's COM error information. The ById and
 * Format variants only build the text into a 255-byte buffer first. Every trace variant ends in
 * WriteLine, which writes to each open output but answers only for the sink.
 */
#include "diaghelper.h"

#include "comerrorinfo.h"

#include <cstring>

namespace {

// Report texts fit 255 bytes with their terminator, trace lines 512.
const size_t kReportBuffer = 255;
// A 511-character trace fills bytes 0 to 510 and takes its terminator at index 511; one character
// more makes FormatInto return -1.
const size_t kTraceBuffer = 512;

// Used when a string-table entry is missing, both by LoadText and by ReportFormatByIdV, which then
// reports it without reading the arguments.
const char kNoMessage[] = "(No message found !)";
// Keeps its own trailing newline, which WriteLine passes on unchanged, and is traced as an error
// line under the report's source.
const char kNotSent[] = "!!! Failed to send error info !!!\n";
const char kRule[] = "----------------------------------------------------------"; // 58

// The string `id` of the current resource module, or kNoMessage.
void LoadText(UINT id, char (&buffer)[kReportBuffer])
{
    // AfxLoadString returns the number of characters copied, so 0 means there is no string `id`; a
    // longer string is cut to the 254 characters the buffer holds.
    if (AfxLoadString(id, buffer, kReportBuffer) == 0)
        strcpy(buffer, kNoMessage);
}

// _vsnprintf leaves a full buffer unterminated; the last byte is kept for the zero, so
// a cut text is always terminated. The length, or -1 when the text was cut.
int FormatInto(char *buffer, size_t size, const char *format, va_list args) __attribute__((format(printf, 3, 0)));
int FormatInto(char *buffer, size_t size, const char *format, va_list args)
{
    // For a 255-byte buffer the count is 254, so a text of exactly 254 characters fills them
    // without a terminator and returns 254; the next line supplies the zero.
    int length = _vsnprintf(buffer, size - 1, format, args);
    buffer[size - 1] = '\0';
    return length;
}

} // namespace

CQelDiagHelper::CQelDiagHelper(IUnknown *host, LPCSTR sourceName, const GUID *errorGuid)
    : m_errorGuid(errorGuid), m_sourceName(sourceName), m_lastResult(S_OK), m_sinkCookie(0), m_level(0),
      m_debugOutput(FALSE), m_logFile(nullptr)
{
    // The members are initialized first because this calls DetachSink, which reads m_sink and
    // m_sinkCookie; the result is dropped, so a NULL host just leaves the level at 0.
    AttachHost(host);
}

CQelDiagHelper::~CQelDiagHelper()
{
    // Runs before the release so a registration made by SetSink is undone while the sink is still
    // held.
    DetachSink();
    m_errorReceiver.Release();
    if (m_logFile != nullptr)
        fclose(m_logFile);
}

HRESULT CQelDiagHelper::AttachHost(IUnknown *host)
{
    // Returning before DetachSink keeps the current sink and level when the host is NULL.
    if (host == nullptr)
        return E_FAIL;
    // Unregisters and drops any previous sink; the level becomes 0 and stays there when the new
    // host has no sink.
    DetachSink();
    HRESULT hr = host->QueryInterface(IID_IQelMessageSink, reinterpret_cast<void **>(&m_sink));
    if (SUCCEEDED(hr) && m_sink != nullptr) {
        // 10 is the level when the sink exists but GetLevel fails; a successful GetLevel replaces
        // it, for example with 5.
        m_level = 10;
        DWORD level = 0;
        hr = m_sink->GetLevel(&level);
        if (SUCCEEDED(hr))
            m_level = level;
    } else {
        m_sink.Release(); // a host that answered without an object
    }
    // A receiver already held, whether from SetErrorSink or an earlier host, is kept; hr then
    // stays the result of the sink query or of GetLevel.
    if (m_errorReceiver == nullptr) {
        CComPtr<IQelHostHolder> holder;
        hr = host->QueryInterface(IID_IQelHostHolder, reinterpret_cast<void **>(&holder));
        if (SUCCEEDED(hr) && holder != nullptr) {
            CComPtr<IUnknown> errorObject;
            hr = holder->GetErrorObject(&errorObject);
            // The error object must itself answer IQelErrorReceiver; a successful GetErrorObject
            // that yields no object counts as E_FAIL.
            if (SUCCEEDED(hr) && errorObject != nullptr)
                hr = errorObject->QueryInterface(IID_IQelErrorReceiver, reinterpret_cast<void **>(&m_errorReceiver));
            else if (SUCCEEDED(hr))
                hr = E_FAIL;
        } else if (SUCCEEDED(hr)) {
            // A host that answered the holder query without returning an object.
            hr = E_NOINTERFACE;
        }
        // Clears any half-set pointer so Report falls back to the thread's error information.
        if (FAILED(hr))
            m_errorReceiver.Release();
    }
    return hr;
}

BOOL CQelDiagHelper::SetSink(UINT level, IUnknown *sink, IUnknown *registration)
{
    // Level 0 ignores `sink` and `registration` entirely.
    if (level == 0) {
        DetachSink();
        return TRUE;
    }
    if (sink != nullptr) {
        CComPtr<IQelMessageSink> newSink;
        // The query runs before DetachSink, so a refused object leaves the old sink, its
        // registration and the level untouched.
        if (FAILED(sink->QueryInterface(IID_IQelMessageSink, reinterpret_cast<void **>(&newSink))) || newSink == nullptr)
            return FALSE;
        DetachSink();
        m_sink = newSink;
        // A failed registration leaves the cookie at 0, so DetachSink later skips Unregister for
        // this sink.
        if (registration != nullptr && FAILED(m_sink->Register(registration, &m_sinkCookie)))
            m_sinkCookie = 0;
    }
    // With a NULL sink only the level changes and any sink already held is kept; if none is held,
    // trace lines still reach no sink.
    m_level = level;
    return TRUE;
}

void CQelDiagHelper::DetachSink()
{
    if (m_sink != nullptr) {
        // Unregister needs the sink still referenced, so it runs before Release.
        if (m_sinkCookie != 0)
            m_sink->Unregister(m_sinkCookie);
        m_sinkCookie = 0;
        m_sink.Release();
    }
    // Set even when no sink was held.
    m_level = 0;
}

BOOL CQelDiagHelper::SetErrorSink(IUnknown *receiver)
{
    if (receiver == nullptr) {
        m_errorReceiver.Release();
        return TRUE;
    }
    // Queried into a local so that a refusal keeps the receiver already held.
    CComPtr<IQelErrorReceiver> newReceiver;
    if (FAILED(receiver->QueryInterface(IID_IQelErrorReceiver, reinterpret_cast<void **>(&newReceiver))) ||
        newReceiver == nullptr)
        return FALSE;
    m_errorReceiver = newReceiver;
    return TRUE;
}

BOOL CQelDiagHelper::OpenLog(LPCSTR path, UINT level)
{
    // Closing first means a later fopen failure leaves no file open, including the previous one.
    if (m_logFile != nullptr) {
        fclose(m_logFile);
        m_logFile = nullptr;
    }
    // Set before the path is tested, so the level changes even when the log cannot be created.
    m_level = level;
    if (path == nullptr)
        return TRUE;
    // Mode "w" truncates an existing file, so each OpenLog starts a new log.
    m_logFile = fopen(path, "w");
    if (m_logFile == nullptr)
        return FALSE;
    // _strdate and _strtime each write eight characters (mm/dd/yy and hh:mm:ss) plus a terminator.
    char date[9], time[9];
    _strdate(date);
    _strtime(time);
    fprintf(m_logFile, "%s\n\n", kRule);
    fprintf(m_logFile, "  %s Diagnostic Log\n", static_cast<LPCSTR>(m_sourceName));
    fprintf(m_logFile, "  Log Level: %u\n", m_level);
    fprintf(m_logFile, "  created: %s, %s\n\n", date, time);
    fprintf(m_logFile, "%s\n", kRule);
    fflush(m_logFile);
    return TRUE;
}

HRESULT CQelDiagHelper::Report(LPCSTR text, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext)
{
    // Stored before any delivery, so GetLastResult gives the code even when delivery fails.
    m_lastResult = hr;
    if (source == nullptr)
        source = m_sourceName;
    if (helpFile == nullptr)
        helpFile = m_helpFile;
    // The text is traced before delivery, so in the log it comes before any failure notice that
    // follows.
    if (m_level >= 10)
        WriteLine(text, KindError, source);
    bool sent = false;
    if (m_errorReceiver != nullptr) {
        CComPtr<IErrorInfo> info;
        // With a receiver, the information is built as an object and handed over, and the thread's
        // error information is left unset; a failed build counts as not sent.
        if (CreateComErrorInfo(&info, text, source, m_errorGuid, helpFile, helpContext))
            sent = SUCCEEDED(m_errorReceiver->ReportError(info));
    } else {
        sent = SetComErrorInfo(text, source, m_errorGuid, helpFile, helpContext) != FALSE;
    }
    if (!sent && m_level >= 10)
        WriteLine(kNotSent, KindError, source);
    return hr;
}

HRESULT CQelDiagHelper::ReportById(UINT id, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext)
{
    char text[kReportBuffer];
    LoadText(id, text);
    return Report(text, hr, source, helpFile, helpContext);
}

HRESULT CQelDiagHelper::ReportFormatV(LPCSTR format, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext,
                                      va_list args)
{
    char text[kReportBuffer];
    // The length is dropped, so a cut text still goes out: a 600-character argument becomes its
    // first 254 characters.
    FormatInto(text, sizeof text, format, args);
    return Report(text, hr, source, helpFile, helpContext);
}

HRESULT CQelDiagHelper::ReportFormatByIdV(UINT id, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext,
                                          va_list args)
{
    char format[kReportBuffer];
    // A missing format is reported as kNoMessage, and the variable arguments are never read.
    if (AfxLoadString(id, format, kReportBuffer) == 0)
        return Report(kNoMessage, hr, source, helpFile, helpContext);
    char text[kReportBuffer];
    // The format comes from the module's own string table, not from outside.
    FormatInto(text, sizeof text, format, args);
    return Report(text, hr, source, helpFile, helpContext);
}

HRESULT CQelDiagHelper::ReportFormatById(UINT id, HRESULT hr, DWORD helpContext, ...)
{
    va_list args;
    va_start(args, helpContext);
    // Each variadic wrapper owns its va_list and ends it after the V form returns; the non-Ex
    // forms pass NULL source and help file, so the object's own are used.
    HRESULT result = ReportFormatByIdV(id, hr, nullptr, nullptr, helpContext, args);
    va_end(args);
    return result;
}

HRESULT CQelDiagHelper::ReportFormat(LPCSTR format, HRESULT hr, DWORD helpContext, ...)
{
    va_list args;
    va_start(args, helpContext);
    HRESULT result = ReportFormatV(format, hr, nullptr, nullptr, helpContext, args);
    va_end(args);
    return result;
}

HRESULT CQelDiagHelper::ReportFormatByIdEx(UINT id, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext, ...)
{
    va_list args;
    va_start(args, helpContext);
    HRESULT result = ReportFormatByIdV(id, hr, source, helpFile, helpContext, args);
    va_end(args);
    return result;
}

HRESULT CQelDiagHelper::ReportFormatEx(LPCSTR format, HRESULT hr, LPCSTR source, LPCSTR helpFile, DWORD helpContext,
                                       ...)
{
    va_list args;
    va_start(args, helpContext);
    HRESULT result = ReportFormatV(format, hr, source, helpFile, helpContext, args);
    va_end(args);
    return result;
}

HRESULT CQelDiagHelper::ReportInternalError(DWORD code, LPCSTR source)
{
    char text[kReportBuffer];
    // Cut the same way as FormatInto; code 0x1234 gives "Internal error 00001234h\nPlease report
    // !".
    _snprintf(text, sizeof text - 1, "Internal error %08Xh\nPlease report !", code);
    text[sizeof text - 1] = '\0';
    return Report(text, E_FAIL, source, nullptr, 0);
}

BOOL CQelDiagHelper::TraceFromV(LPCSTR source, LONG kind, LPCSTR format, va_list args)
{
    char text[kTraceBuffer];
    // Example: 511 characters come back as 511 and are written; 512 come back as -1 and are
    // dropped.
    int length = FormatInto(text, sizeof text, format, args);
    if (length <= 0)
        return FALSE; // empty, or 512 characters or more
    return WriteLine(text, kind, source);
}

BOOL CQelDiagHelper::TraceV(LONG kind, LPCSTR format, va_list args)
{
    return TraceFromV(nullptr, kind, format, args);
}

// The macro uses a parameter named `format` from the enclosing function, and `last` is the last
// named parameter va_start needs; va_end runs before the result is returned.
#define QEL_TRACE_BODY(source, kind, last)                  \
    va_list args;                                           \
    va_start(args, last);                                   \
    BOOL written = TraceFromV(source, kind, format, args);  \
    va_end(args);                                           \
    return written

BOOL CQelDiagHelper::TraceInfo(LPCSTR format, ...)
{
    QEL_TRACE_BODY(nullptr, KindInformation, format);
}

BOOL CQelDiagHelper::TraceWarning(LPCSTR format, ...)
{
    QEL_TRACE_BODY(nullptr, KindWarning, format);
}

BOOL CQelDiagHelper::TraceError(LPCSTR format, ...)
{
    QEL_TRACE_BODY(nullptr, KindError, format);
}

BOOL CQelDiagHelper::TraceInfoFrom(LPCSTR source, LPCSTR format, ...)
{
    QEL_TRACE_BODY(source, KindInformation, format);
}

BOOL CQelDiagHelper::TraceWarningFrom(LPCSTR source, LPCSTR format, ...)
{
    QEL_TRACE_BODY(source, KindWarning, format);
}

BOOL CQelDiagHelper::TraceErrorFrom(LPCSTR source, LPCSTR format, ...)
{
    QEL_TRACE_BODY(source, KindError, format);
}

BOOL CQelDiagHelper::TraceKind(LONG kind, LPCSTR format, ...)
{
    QEL_TRACE_BODY(nullptr, kind, format);
}

BOOL CQelDiagHelper::Trace(LPCSTR source, LONG kind, LPCSTR format, ...)
{
    QEL_TRACE_BODY(source, kind, format);
}

#undef QEL_TRACE_BODY

BOOL CQelDiagHelper::WriteLine(LPCSTR text, LONG kind, LPCSTR source)
{
    // A NULL text writes nothing anywhere.
    if (text == nullptr)
        return FALSE;
    if (m_logFile != nullptr) {
        // The newline is added here; texts carry one of their own only when given one, as kNotSent
        // is.
        fprintf(m_logFile, "%s\n", text);
        // The log is read after a failure, when the process may not end normally.
        fflush(m_logFile);
    }
    // Unlike the log, the debug output gets the text with no newline added.
    if (m_debugOutput)
        OutputDebugStringA(text);
    // The log and the debug output are already written, so a missing sink only changes the answer.
    if (m_sink == nullptr)
        return FALSE;
    // A NULL source means the object's name at the time of the call, so a later SetSourceName
    // changes later lines.
    CComBSTR sourceText(source != nullptr ? source : static_cast<LPCSTR>(m_sourceName));
    CComBSTR line(text);
    // Without a converted text, nothing is sent to the sink.
    if (!line)
        return FALSE;
    return SUCCEEDED(m_sink->TraceLine(kind, sourceText, line));
}
