#include "loadedsymbols.h"

#include <qeldbexception.h>
#include <stringtext.h>
#include <symdbstrings.h>

#include <algorithm>

namespace {

const LONG kModulStatic = 4;
const LONG kGlobal = 5;

// Symbols rows that also tell whether their NameString is Null, which the members read
// as an empty text.
class CNamedSymbolRows : public CDBSymbolInfo {
public:
    explicit CNamedSymbolRows(CdbDatabase *database) : CDBSymbolInfo(database) {}
    BOOL NameStringIsNull() { return m_Recordset.GetField("NameString").vt == VT_NULL; }
};

BOOL KeyLess(const CLoadedSymbols::Variable &variable, const std::string &key)
{
    return variable.key < key;
}

BOOL LessThanKey(const std::string &key, const CLoadedSymbols::Variable &variable)
{
    return key < variable.key;
}

} // namespace

std::string NameKey(const CString &text)
{
    std::string key(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

BOOL CLoadedSymbols::HoldVariables(CdbDatabase *database)
{
    if (m_variablesHeld)
        return TRUE;
    std::vector<Variable> globals;
    std::vector<std::pair<LONG, std::string>> statics;
    try {
        CNamedSymbolRows rows(database);
        rows.Open(dbOpenTable);
        rows.SetCurrentIndex(LoadStringText(IDS_DB_SYMBOLSCOPEKEY));
        // The key orders by kind, then ScopeIndex, then the order of writing.
        for (LONG kind : {kModulStatic, kGlobal}) {
            CdbVariant first(kind);
            if (!rows.Seek(">=", &first))
                continue;
            for (; !rows.IsEOF() && rows.m_SymbolID == kind; rows.MoveNext()) {
                if (rows.NameStringIsNull())
                    continue;
                if (kind == kModulStatic) {
                    statics.emplace_back(rows.m_ScopeIndex, NameKey(rows.m_NameString));
                    continue;
                }
                Variable global;
                FromRecord(global.row, rows);
                global.ModulIndex = rows.m_ModulIndex;
                global.key = NameKey(rows.m_NameString);
                globals.push_back(std::move(global));
            }
        }
    } catch (CQeldbException *e) {
        // Tried again at the next request: the key may be made by then.
        e->Delete();
        return FALSE;
    }
    std::stable_sort(globals.begin(), globals.end(),
                     [](const Variable &a, const Variable &b) { return a.key < b.key; });
    std::sort(statics.begin(), statics.end());
    m_globals = std::move(globals);
    m_modulStatics = std::move(statics);
    m_variablesHeld = TRUE;
    return TRUE;
}

CLoadedSymbols::VariableRange CLoadedSymbols::GlobalsNamed(const std::string &key) const
{
    return {std::lower_bound(m_globals.begin(), m_globals.end(), key, KeyLess),
            std::upper_bound(m_globals.begin(), m_globals.end(), key, LessThanKey)};
}

void CLoadedSymbols::ModulStaticKeys(LONG scope, std::vector<std::string> &keys) const
{
    auto first = std::lower_bound(m_modulStatics.begin(), m_modulStatics.end(), scope,
                                  [](const std::pair<LONG, std::string> &held, LONG asked) { return held.first < asked; });
    for (auto it = first; it != m_modulStatics.end() && it->first == scope; ++it)
        keys.push_back(it->second);
}

void CLoadedSymbols::HoldFunctions(CdbDatabase *database)
{
    if (m_functionsHeld)
        return;
    std::vector<Function> functions;
    CDBFunctions rows(database);
    // The table's own order is the order of writing.
    for (rows.Open(dbOpenTable); !rows.IsEOF(); rows.MoveNext()) {
        Function function;
        FromRecord(function.tag, rows);
        function.mode = rows.m_AddressMode;
        function.start = rows.m_AddressValue;
        function.end = static_cast<long long>(rows.m_AddressValue) + rows.m_Length;
        functions.push_back(std::move(function));
    }
    std::stable_sort(functions.begin(), functions.end(), [](const Function &a, const Function &b) {
        return a.mode != b.mode ? a.mode < b.mode : a.start < b.start;
    });
    for (size_t i = 0; i < functions.size(); ++i) {
        const BOOL sameMode = i > 0 && functions[i - 1].mode == functions[i].mode;
        functions[i].reach = sameMode ? std::max(functions[i - 1].reach, functions[i].end) : functions[i].end;
    }
    m_functions = std::move(functions);
    m_functionsHeld = TRUE;
}

void CLoadedSymbols::FunctionsAt(LONG mode, LONG value, std::vector<const FunctionTag *> &found) const
{
    found.clear();
    // The first function of a later mode, or of this mode that starts after the value.
    auto after = std::upper_bound(m_functions.begin(), m_functions.end(), std::make_pair(mode, value),
                                  [](const std::pair<LONG, LONG> &place, const Function &function) {
                                      return place.first != function.mode ? place.first < function.mode
                                                                          : place.second < function.start;
                                  });
    for (auto it = after; it != m_functions.begin();) {
        --it;
        if (it->mode != mode || it->reach <= value)
            break;
        if (value < it->end)
            found.push_back(&it->tag);
    }
    std::reverse(found.begin(), found.end());
}

const std::vector<RegisterMapTag> &CLoadedSymbols::RegisterMap(CdbDatabase *database)
{
    if (m_registersHeld)
        return m_registers;
    std::vector<RegisterMapTag> registers;
    CDBRegisterMap rows(database);
    for (rows.Open(); !rows.IsEOF(); rows.MoveNext()) {
        RegisterMapTag entry;
        entry.Name = rows.m_Name;
        entry.Number = rows.m_Number;
        // The index into the client's own register list is the client's to fill.
        entry.RegisterIndex = -1;
        registers.push_back(std::move(entry));
    }
    m_registers = std::move(registers);
    m_registersHeld = TRUE;
    return m_registers;
}

void CLoadedSymbols::Forget()
{
    m_variablesHeld = FALSE;
    m_globals.clear();
    m_globals.shrink_to_fit();
    m_modulStatics.clear();
    m_modulStatics.shrink_to_fit();
    m_functionsHeld = FALSE;
    m_functions.clear();
    m_functions.shrink_to_fit();
    m_registersHeld = FALSE;
    m_registers.clear();
}
