// The globals of a name, and those visible at an address, answered from the program's
// globals held in memory (loadedsymbols.h) where a stored query would read them all:
// Global_C_DataByScope for every name, whose answer grows with the program's globals,
// and Global_C_DataByName, which gathers the modules of every source file to answer for
// one name. Only the patterns that a search can answer come here, every name ("*") and a
// plain name; any other pattern, and any address where the memory could not tell what
// the stored query tells, is asked of the query.
#include "variablelists.h"
#include "variablescope.h"

#include <symdbstrings.h>

#include <algorithm>

namespace {

// A pattern that a search answers: every name, or the names equal to one but for the
// case of ASCII letters, as Jet's LIKE matches a text without a wildcard.
struct NamePattern {
    BOOL all = FALSE;
    std::string key;
};

BOOL ReadPattern(const VARIANT &value, NamePattern &pattern)
{
    CString text;
    if (!WholeTextParameter(value, text))
        return FALSE;
    if (text == "*") {
        pattern.all = TRUE;
        return TRUE;
    }
    if (text.FindOneOf("*?#[") >= 0)
        return FALSE;
    pattern.key = NameKey(text);
    return TRUE;
}

typedef std::vector<const CLoadedSymbols::Variable *> GlobalList;

// The globals that match the pattern, in the held order.
GlobalList Matching(const CLoadedSymbols &loaded, const NamePattern &pattern)
{
    GlobalList matching;
    if (pattern.all) {
        matching.reserve(loaded.Globals().size());
        for (const CLoadedSymbols::Variable &global : loaded.Globals())
            matching.push_back(&global);
    } else {
        const CLoadedSymbols::VariableRange named = loaded.GlobalsNamed(pattern.key);
        for (auto global = named.first; global != named.second; ++global)
            matching.push_back(&*global);
    }
    return matching;
}

// Appends the globals as the list filler does: each with its scope text, the first with
// its type described.
void AppendGlobals(CSymbolEngine &engine, VariableArray &result, const GlobalList &globals)
{
    if (globals.empty())
        return;
    CScopeTexts scopes(engine);
    const int first = result.GetSize();
    result.SetSize(first + static_cast<int>(globals.size()));
    for (size_t i = 0; i < globals.size(); ++i) {
        const _VariableTag &row = globals[i]->row;
        VariableTag &entry = result[first + static_cast<int>(i)];
        row.CopyTo(entry);
        entry.ScopeText = scopes.Of(row);
    }
    DescribeVariable(engine, result[first]);
}

// The names that hide globals at the request's address: the scope pass's names and those
// of the module statics of the address's modules. Not known where the blocks at the
// address belong to several modules: Global_C_DataByScope then hides the locals of each
// block's scope in every one of those modules.
class CHidingNames {
public:
    CHidingNames(CSymbolEngine &engine, const CLoadedSymbols &loaded, CSymbolRequest &request,
                 const CScopeNames *scope)
    {
        // The scope pass's names hold while no module has been read since.
        CScopeNames names;
        if (scope != nullptr && scope->modulReads == engine.ModulReads())
            names = *scope;
        else
            GatherScopeNames(engine, request.Param1, request.Param2, request.Param3, names);
        m_known = names.oneModul;
        m_keys = std::move(names.keys);
        for (LONG modul : engine.ModulIndexesAt(request.Param1, request.Param2))
            loaded.ModulStaticKeys(modul, m_keys);
        std::sort(m_keys.begin(), m_keys.end());
        m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    }

    BOOL Known() const { return m_known; }
    const std::vector<std::string> &Keys() const { return m_keys; }

private:
    BOOL m_known;
    std::vector<std::string> m_keys; // sorted
};

GlobalList Visible(const CLoadedSymbols &loaded, const NamePattern &pattern, const CHidingNames &hiding)
{
    const std::vector<std::string> &hidden = hiding.Keys();
    if (!pattern.all) {
        const BOOL hides = std::binary_search(hidden.begin(), hidden.end(), pattern.key);
        return hides ? GlobalList() : Matching(loaded, pattern);
    }
    // Every global but the runs of the hidden names, which stand apart in the held order.
    const std::vector<CLoadedSymbols::Variable> &globals = loaded.Globals();
    GlobalList visible;
    visible.reserve(globals.size());
    auto from = globals.begin();
    for (const std::string &key : hidden) {
        const CLoadedSymbols::VariableRange named = loaded.GlobalsNamed(key);
        for (; from < named.first; ++from)
            visible.push_back(&*from);
        from = std::max(from, named.second);
    }
    for (; from != globals.end(); ++from)
        visible.push_back(&*from);
    return visible;
}

void AppendByQuery(CSymbolEngine &engine, CSymbolRequest &request, BOOL readFirstModul)
{
    CStoredQuery query(engine, IDS_Q_GLOBAL_C_DATABYSCOPE);
    query.SetAddress(request.Param1, request.Param2);
    query.Set("_Name", request.Param3);
    AppendVariables(engine, request, query, readFirstModul);
}

} // namespace

const CLoadedSymbols *CSymbolEngine::LoadedVariables()
{
    return m_LoadedSymbols.HoldVariables(ProgramDatabase(*this)) ? &m_LoadedSymbols : nullptr;
}

void AppendGlobalsInScope(CSymbolEngine &engine, CSymbolRequest &request, const CScopeNames *scope)
{
    VariableArray &result = VariableResult(request);
    NamePattern pattern;
    const CLoadedSymbols *loaded = ReadPattern(request.Param3, pattern) ? engine.LoadedVariables() : nullptr;
    if (loaded == nullptr) {
        AppendByQuery(engine, request, TRUE);
        return;
    }
    const CHidingNames hiding(engine, *loaded, request, scope);
    if (!hiding.Known()) {
        AppendByQuery(engine, request, TRUE);
        return;
    }
    GlobalList visible = Visible(*loaded, pattern, hiding);
    // The first one's module is read, as the query's first row's is, and what it wrote
    // may hide more: the answer is then gathered again, as the query is run again.
    if (!visible.empty() && !engine.EnsureModulByIndex(visible.front()->ModulIndex)) {
        const CHidingNames after(engine, *loaded, request, nullptr);
        if (!after.Known()) {
            AppendByQuery(engine, request, FALSE);
            return;
        }
        visible = Visible(*loaded, pattern, after);
    }
    AppendGlobals(engine, result, visible);
}

BOOL AppendGlobalsNamed(CSymbolEngine &engine, CSymbolRequest &request, const VARIANT &name, const VARIANT &path)
{
    NamePattern pattern;
    CString pathText;
    if (!ReadPattern(name, pattern) || pattern.all || !WholeTextParameter(path, pathText) || pathText != "*")
        return FALSE;
    const CLoadedSymbols *loaded = engine.LoadedVariables();
    if (loaded == nullptr)
        return FALSE;
    VariableArray &result = VariableResult(request);
    auto inSourceFiles = [&] {
        GlobalList found = Matching(*loaded, pattern);
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const CLoadedSymbols::Variable *global) {
                                       return !engine.ModulHasSourceFile(global->ModulIndex);
                                   }),
                    found.end());
        return found;
    };
    GlobalList found = inSourceFiles();
    // A module read may relate further source files.
    if (!found.empty() && !engine.EnsureModulByIndex(found.front()->ModulIndex))
        found = inSourceFiles();
    AppendGlobals(engine, result, found);
    return TRUE;
}
