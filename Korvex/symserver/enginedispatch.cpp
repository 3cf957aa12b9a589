// The dispatcher of CSymbolEngine: each request's handler, inside a transaction of the
// program's database, with the handler's failure turned into the request's status.
#include "symbolengine.h"
#include "symserverids.h"
#include "symserverstrings.h"

#include <diaghelper.h>
#include <qeldbexception.h>
#include <stringtext.h>

#include <new>

namespace {

// Exception texts are cut to fit this buffer, terminator included.
const UINT kErrorTextBuffer = 512;

CString ExceptionText(CException *e)
{
    char text[kErrorTextBuffer] = "";
    if (!e->GetErrorMessage(text, kErrorTextBuffer))
        text[0] = '\0';
    return text;
}

} // namespace

BOOL CSymbolEngine::Dispatch(CSymbolRequest &request)
{
    if (request.m_nCode != RequestCodeIdle)
        IdleSince = 0;
    Handler handler;
    {
        QueueHold hold(m_Lockable);
        auto found = m_Handlers.find(request.m_nCode);
        if (found != m_Handlers.end())
            handler = found->second;
    }
    if (handler)
        RunHandler(handler, request);
    // Whatever its handler met, the stop request ends the worker: Stop waits for that.
    return request.m_nCode != RequestCodeStop;
}

void CSymbolEngine::RunHandler(const Handler &handler, CSymbolRequest &request)
{
    m_Transactions.push_back(nullptr);
    try {
        // Made outside the request's transaction, so that a request that fails does not
        // take them back. One that runs inside another finds them made.
        if (m_Transactions.size() == 1)
            MakeLoadIndexesFor(request.m_nCode);
        // The transaction is begun as the handler first reaches the database.
        handler(request);
        EndRequestTransaction(TRUE);
        KeepFoundModuls(TRUE);
    } catch (CQeldbException *e) {
        CString text = ExceptionText(e);
        e->Delete();
        EndRequestTransaction(FALSE);
        CQelDiagHelper diagnostics(m_pOwner, "QelSymbolEngine", nullptr);
        diagnostics.TraceError("%s", static_cast<LPCSTR>(text));
        Fail(request, StatusDatabaseError, text);
    } catch (CFileException *e) {
        CString text = ExceptionText(e);
        e->Delete();
        EndRequestTransaction(FALSE);
        Fail(request, StatusFileError, text);
    } catch (CMemoryException *e) {
        e->Delete();
        EndRequestTransaction(FALSE);
        Fail(request, StatusOutOfMemory, LoadStringText(IDS_SYMSRV_OUT_OF_MEMORY));
    } catch (const std::bad_alloc &) {
        EndRequestTransaction(FALSE);
        Fail(request, StatusOutOfMemory, LoadStringText(IDS_SYMSRV_OUT_OF_MEMORY));
    } catch (CUserException *e) {
        // Read before anything else can set the thread's last error.
        CString text;
        GetLastErrorText(text);
        e->Delete();
        EndRequestTransaction(FALSE);
        Fail(request, StatusSystemError, text);
    } catch (CException *e) {
        e->Delete();
        EndRequestTransaction(FALSE);
        Fail(request, StatusOtherError, LoadStringText(IDS_SYMSRV_UNKNOWN_ERROR));
    } catch (...) {
        if (IsForeignException()) {
            // The thread is being ended (its forced unwind): its stack must unwind.
            m_Transactions.pop_back();
            throw;
        }
        // Anything else a handler lets through would end the worker and the process.
        EndRequestTransaction(FALSE);
        Fail(request, StatusOtherError, LoadStringText(IDS_SYMSRV_UNKNOWN_ERROR));
    }
    KeepFoundModuls(FALSE); // those of a request that failed
    m_Transactions.pop_back();
}

void CSymbolEngine::MakeLoadIndexesFor(int code)
{
    // These read nothing of the loaded program's database; a load leaves the program it
    // unloads as it stands.
    switch (code) {
    case RequestCodeLoadFile:
    case RequestCodeUnloadFile:
    case RequestCodeUndefineCodeSection:
    case RequestCodeControllerRegisters:
    case RequestCodeStop:
    case RequestCodeIsDatabase:
        return;
    default:
        break;
    }
    CQelDatabase *database = GetProgramDatabase();
    if (DatabaseLoaded && database != nullptr)
        database->MakeLoadIndexes();
}

BOOL CSymbolEngine::MakeLoadIndexWhileIdle()
{
    CQelDatabase *database = GetProgramDatabase();
    if (!DatabaseLoaded || database == nullptr || m_bIdleIndexFailed)
        return FALSE;
    try {
        return database->MakeLoadIndex();
    } catch (CException *e) {
        CString text = ExceptionText(e);
        e->Delete();
        m_bIdleIndexFailed = TRUE;
        CQelDiagHelper diagnostics(m_pOwner, "QelSymbolEngine", nullptr);
        diagnostics.TraceError("%s", static_cast<LPCSTR>(text));
    } catch (const std::bad_alloc &) {
        m_bIdleIndexFailed = TRUE;
    }
    return FALSE;
}

void CSymbolEngine::KeepFoundModuls(BOOL committed)
{
    // A request run inside another is committed with the outer one.
    if (m_Transactions.size() != 1)
        return;
    if (!committed) {
        m_ReadAddresses.Drop();
        m_ReadPaths.Drop();
        m_ModulsAt.Drop();
        m_ReadModuls.Drop();
        return;
    }
    // Addresses come as the debugger stops; a long session is let to start over.
    const size_t kMostEntries = 4096;
    m_ReadAddresses.Keep(kMostEntries);
    m_ReadPaths.Keep(kMostEntries);
    m_ModulsAt.Keep(kMostEntries);
    m_ReadModuls.Keep(kMostEntries);
}

void CSymbolEngine::ForgetModulRows()
{
    ForgetFileLines();
    m_TypeDescriptions.clear();
    m_TypesByName.clear();
    m_MembersOfTypes.clear();
    m_ModulsWithSourceFiles.clear();
}

void CSymbolEngine::Fail(CSymbolRequest &request, int status, const CString &text)
{
    request.m_nStatus = status;
    request.m_strErrorText = text;
    {
        QueueHold hold(m_Lockable);
        m_strLastError = text;
    }
    AtlSetErrorInfo(CLSID_QelSymbol, CComBSTR(static_cast<LPCSTR>(text)), 0, nullptr, IID_IQelSymbol, 1);
}

void CSymbolEngine::BeginRequestTransaction()
{
    if (m_Transactions.empty() || m_Transactions.back() != nullptr)
        return;
    CQelDatabase *database = OpenProgramDatabase();
    if (database == nullptr)
        return;
    database->BeginTrans();
    m_Transactions.back() = database;
}

void CSymbolEngine::CommitRequestTransaction()
{
    if (m_Transactions.empty() || m_Transactions.back() == nullptr)
        return;
    CQelDatabase *database = m_Transactions.back();
    // Cleared first: a commit that fails leaves nothing for the handler's end to commit.
    m_Transactions.back() = nullptr;
    Commit(*database);
    BeginRequestTransaction();
}

void CSymbolEngine::EndRequestTransaction(BOOL commit)
{
    CQelDatabase *database = m_Transactions.back();
    m_Transactions.back() = nullptr;
    if (database == nullptr || !database->IsOpen())
        return;
    if (commit)
        Commit(*database);
    else
        RollBack(*database);
}

void CSymbolEngine::Commit(CQelDatabase &database)
{
    try {
        database.CommitTrans();
    } catch (CQeldbException *) {
        // A commit that fails leaves its transaction open: every later request would run
        // inside it, and what they wrote would go with it at the close.
        RollBack(database);
        throw;
    }
}

void CSymbolEngine::RollBack(CQelDatabase &database)
{
    // What the request read or found goes with it: lines read or analysed, modules read,
    // and what any request run inside it found (the outermost one is told at its end).
    ForgetModulRows();
    m_LoadedSymbols.Forget();
    m_ReadAddresses.Drop();
    m_ReadPaths.Drop();
    m_ModulsAt.Drop();
    m_ReadModuls.Drop();
    // Already failing: the request's own error is the one to report.
    try {
        database.Rollback();
    } catch (CQeldbException *e) {
        e->Delete();
    }
}

void CSymbolEngine::GetLastErrorText(CString &text)
{
    LPSTR buffer = nullptr;
    DWORD length = FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                 reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    text = length != 0 && buffer != nullptr ? buffer : "";
    if (buffer != nullptr)
        LocalFree(buffer);
}
