// Reading a module's debug information when a query first needs it. The loader reads
// only sections and globals, so that a large program loads fast; the rest comes module
// by module, from here or from the idle pass, which reads them in order and leaves
// NextModulToRead behind the last one it has read.
#include "queryrows.h"

#include <diaghelper.h>
#include <stringtext.h>
#include <symdbstrings.h>

#include <cstdlib>
#include <vector>

namespace {

// Reads `modul` unless the idle pass has passed it or no reader is open. A module that
// cannot be read costs only itself: the query answers from what the database holds.
void ReadModul(CSymbolEngine &engine, LONG modul)
{
    if (engine.CurrentReader == nullptr || engine.NextModulToRead < 1 || modul < engine.NextModulToRead)
        return;
    engine.ReadModulOrTrace(modul);
}

// Reads every module of the query's rows that is not analysed yet; the number of rows,
// and in `pending` those that were not analysed.
int ReadModulsOf(CSymbolEngine &engine, CStoredQuery &query, int &pending)
{
    pending = 0;
    if (engine.CurrentReader == nullptr || engine.NextModulToRead < 1)
        return 0;
    CDBModuls moduls(ProgramDatabase(engine));
    moduls.OpenQueryDef(query);
    // The rows are gathered before any is read: reading writes to the tables the query
    // looks at.
    CArray<LONG, LONG> unread;
    int rows = 0;
    for (; !moduls.IsEOF(); moduls.MoveNext(), ++rows) {
        if (!moduls.m_Analyzed)
            unread.Add(moduls.m_ModulIndex);
    }
    moduls.Close();
    for (int i = 0; i < unread.GetSize(); ++i)
        ReadModul(engine, unread[i]);
    pending = unread.GetSize();
    return rows;
}

// The modules that the section holding the address relates to, in the query's order.
// Where modules share a section (EOMF's section definitions, Tasking's relation
// records) there are many of them.
struct ModulOfSection {
    LONG index;
    CString name;
    BOOL analyzed;
};

std::vector<ModulOfSection> ModulsOfSectionAt(CSymbolEngine &engine, const VARIANT &mode, const VARIANT &value)
{
    CStoredQuery query(engine, IDS_Q_MODULBYADDRESS);
    query.SetAddress(mode, value);
    CDBModuls moduls(ProgramDatabase(engine));
    moduls.OpenQueryDef(query);
    std::vector<ModulOfSection> found;
    for (; !moduls.IsEOF(); moduls.MoveNext())
        found.push_back({moduls.m_ModulIndex, moduls.m_Name, moduls.m_Analyzed});
    return found;
}

// The module of the function whose range holds the address, 0 when no function does.
// Functions come with the globals, so this is known before any module is read.
long long FunctionModulAt(CSymbolEngine &engine, const VARIANT &mode, const VARIANT &value)
{
    if (mode.vt == VT_I4 && value.vt == VT_I4) {
        const std::vector<const FunctionTag *> functions = engine.FunctionsAt(mode.lVal, value.lVal);
        return functions.empty() ? 0 : std::llabs(static_cast<long long>(functions.front()->Scope));
    }
    CStoredQuery query(engine, IDS_Q_FUNCTIONBYADDRESS);
    query.SetAddress(mode, value);
    CDBFunctions function(ProgramDatabase(engine));
    function.OpenQueryDef(query);
    // Functions.Scope holds the module with either sign.
    return function.IsEOF() ? 0 : std::llabs(function.m_Scope);
}

// Of the section's modules, the one whose function holds the address; NULL when none
// does, or the function's module is none of them.
const ModulOfSection *HolderAmong(CSymbolEngine &engine, const std::vector<ModulOfSection> &moduls,
                                  const VARIANT &mode, const VARIANT &value)
{
    if (moduls.size() == 1)
        return &moduls.front();
    const long long holder = FunctionModulAt(engine, mode, value);
    for (const ModulOfSection &modul : moduls)
        if (holder != 0 && modul.index == holder)
            return &modul;
    return nullptr;
}

} // namespace

void CSymbolEngine::ReadModulOrTrace(LONG modul)
{
    CQelDiagHelper diagnostics(m_pOwner, "QelSymbolEngine", nullptr);
    // The module's lines join their files, and headers' files lose their analysis; its
    // types and relations are written anew, inside the request's transaction.
    ForgetModulRows();
    ++m_nModulReads;
    BeginRequestTransaction();
    try {
        if (CurrentReader->ReadModules(modul, 0) != 1)
            diagnostics.TraceWarning("Module %d could not be read.", static_cast<int>(modul));
    } catch (CException *e) {
        char text[512] = "";
        e->GetErrorMessage(text, sizeof text);
        e->Delete();
        diagnostics.TraceWarning("Module %d could not be read: %s", static_cast<int>(modul), text);
    }
}

void CSymbolEngine::EnsureModulAt(const VARIANT &mode, const VARIANT &value)
{
    if (CurrentReader == nullptr || NextModulToRead < 1)
        return;
    const BOOL remember = !m_Transactions.empty() && mode.vt == VT_I4 && value.vt == VT_I4;
    const std::pair<LONG, LONG> address(remember ? mode.lVal : 0, remember ? value.lVal : 0);
    if (remember && m_ReadAddresses.Find(address))
        return;
    const std::vector<ModulOfSection> moduls = ModulsOfSectionAt(*this, mode, value);
    if (moduls.empty())
        return;
    const ModulOfSection *holder = HolderAmong(*this, moduls, mode, value);
    // What ModulNameAt answers at the address, known now.
    if (remember) {
        ModulAtAddress known{TRUE, holder != nullptr ? holder->name : moduls.front().name, {}};
        for (const ModulOfSection &modul : moduls)
            known.moduls.push_back(modul.index);
        m_ModulsAt.Add(address, std::move(known));
    }
    // Where no function tells which of the section's modules holds the address, each
    // of them may have a line at or before it: all are read, or the line found could be
    // another module's whose range does not hold the address.
    BOOL allRead = TRUE;
    if (holder != nullptr) {
        allRead = holder->analyzed;
        if (!holder->analyzed)
            ReadModul(*this, holder->index);
    } else {
        for (const ModulOfSection &modul : moduls) {
            allRead = allRead && modul.analyzed;
            if (!modul.analyzed)
                ReadModul(*this, modul.index);
        }
    }
    if (remember && allRead)
        m_ReadAddresses.Add(address, TRUE);
}

CSymbolEngine::ModulAtAddress CSymbolEngine::FindModulAt(const VARIANT &mode, const VARIANT &value)
{
    ModulAtAddress found{FALSE, CString(), {}};
    const std::vector<ModulOfSection> moduls = ModulsOfSectionAt(*this, mode, value);
    if (moduls.empty())
        return found;
    const ModulOfSection *holder = HolderAmong(*this, moduls, mode, value);
    found.any = TRUE;
    found.name = holder != nullptr ? holder->name : moduls.front().name;
    for (const ModulOfSection &modul : moduls)
        found.moduls.push_back(modul.index);
    return found;
}

CSymbolEngine::ModulAtAddress CSymbolEngine::KnownModulAt(const VARIANT &mode, const VARIANT &value)
{
    const BOOL remember = !m_Transactions.empty() && mode.vt == VT_I4 && value.vt == VT_I4;
    const std::pair<LONG, LONG> address(remember ? mode.lVal : 0, remember ? value.lVal : 0);
    if (const ModulAtAddress *known = remember ? m_ModulsAt.Find(address) : nullptr)
        return *known;
    ModulAtAddress found = FindModulAt(mode, value);
    if (remember)
        m_ModulsAt.Add(address, found);
    return found;
}

CString CSymbolEngine::ModulNameAt(const VARIANT &mode, const VARIANT &value, BOOL *any)
{
    const ModulAtAddress found = KnownModulAt(mode, value);
    if (any != nullptr)
        *any = found.any;
    return found.name;
}

std::vector<LONG> CSymbolEngine::ModulIndexesAt(const VARIANT &mode, const VARIANT &value)
{
    return KnownModulAt(mode, value).moduls;
}

void CSymbolEngine::EnsureModulsInRange(const VARIANT &mode, const VARIANT &value, const VARIANT &length)
{
    CStoredQuery query(*this, IDS_Q_MODULSINRANGE);
    query.SetAddress(mode, value);
    query.Set("_Length", length);
    int pending = 0;
    ReadModulsOf(*this, query, pending);
}

BOOL CSymbolEngine::EnsureModulByIndex(LONG modulIndex)
{
    const BOOL remember = !m_Transactions.empty() && GetProgramDatabase() != nullptr;
    if (remember && m_ReadModuls.Find(modulIndex))
        return TRUE;
    CDBModuls moduls(ProgramDatabase(*this));
    moduls.Open(dbOpenTable);
    moduls.SetCurrentIndex(LoadStringText(IDS_DB_MODULINDEXKEY));
    CdbVariant key(modulIndex);
    if (!moduls.Seek("=", &key))
        return FALSE;
    const BOOL analyzed = moduls.m_Analyzed;
    moduls.Close();
    if (!analyzed)
        ReadModul(*this, modulIndex);
    else if (remember)
        m_ReadModuls.Add(modulIndex, TRUE);
    return analyzed;
}

BOOL CSymbolEngine::ModulHasSourceFile(LONG modul)
{
    auto known = m_ModulsWithSourceFiles.find(modul);
    if (known != m_ModulsWithSourceFiles.end())
        return known->second;
    CDBModulSourceFileRel relations(ProgramDatabase(*this));
    relations.Open(dbOpenTable);
    relations.SetCurrentIndex(LoadStringText(IDS_DB_MODULSOURCEFILEKEY));
    CDBSourceFiles files(ProgramDatabase(*this));
    files.Open(dbOpenTable);
    files.SetCurrentIndex(LoadStringText(IDS_DB_SOURCEFILEINDEXKEY));
    BOOL found = FALSE;
    CdbVariant key(modul);
    if (relations.Seek(">=", &key)) {
        for (; !found && !relations.IsEOF() && relations.m_ModulIndex == modul; relations.MoveNext()) {
            CdbVariant file(relations.m_SourceFileIndex);
            found = files.Seek("=", &file);
        }
    }
    // A session that meets many modules is let to start over.
    const size_t kMostModuls = 4096;
    if (m_ModulsWithSourceFiles.size() >= kMostModuls)
        m_ModulsWithSourceFiles.clear();
    m_ModulsWithSourceFiles.emplace(modul, found);
    return found;
}

BOOL CSymbolEngine::EnsureModulByPath(const VARIANT &path)
{
    const BOOL remember = !m_Transactions.empty() && path.vt == VT_BSTR;
    const CString key = remember ? TextParameter(path) : CString();
    if (remember && m_ReadPaths.Find(key))
        return FALSE;
    CStoredQuery query(*this, IDS_Q_MODULBYPATH);
    query.Set("_Path", path);
    int pending = 0;
    // A path that names no module yet is asked again: nothing says its rows are final.
    if (ReadModulsOf(*this, query, pending) > 0 && pending == 0 && remember)
        m_ReadPaths.Add(key, TRUE);
    return pending > 0;
}
