/*
 * Holds the variables, functions and register map of a program's database in memory once they are
 * first asked for, and answers searches from there. HoldVariables reads the module statics and
 * globals through the kind-and-scope key. It sorts the globals by NameKey and the statics by
 * (ScopeIndex, key), so GlobalsNamed and ModulStaticKeys are binary searches. HoldFunctions orders
 * functions by mode and start, with a running reach that lets FunctionsAt stop its backward scan
 * early. Each held flag keeps its data until Forget clears it.
 */
#include "loadedsymbols.h"

#include <qeldbexception.h>
#include <stringtext.h>
#include <symdbstrings.h>

#include <algorithm>

namespace {

// SymbolID values of the two kinds; module statics come first, as the key orders rows by kind.
const LONG kModulStatic = 4;
const LONG kGlobal = 5;

// Symbols rows that also tell whether their NameString is Null, which the members read
// as an empty text.
class CNamedSymbolRows : public CDBSymbolInfo {
public:
    explicit CNamedSymbolRows(CdbDatabase *database) : CDBSymbolInfo(database) {}
    // Reads the raw field, since the bound member shows a Null as empty text.
    BOOL NameStringIsNull() { return m_Recordset.GetField("NameString").vt == VT_NULL; }
};

// Argument order lower_bound needs (element, key); LessThanKey below is the order upper_bound
// needs.
BOOL KeyLess(const CLoadedSymbols::Variable &variable, const std::string &key)
{
    return variable.key < key;
}

BOOL LessThanKey(const std::string &key, const CLoadedSymbols::Variable &variable)
{
    return key < variable.key;
}

} // namespace

// Only A–Z are lowered; other bytes, embedded NULs included, stay as they are. For example,
// "Foo_X" gives "foo_x".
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
    // Filled in locals, so a read that throws leaves the held vectors and flag as they were.
    std::vector<Variable> globals;
    std::vector<std::pair<LONG, std::string>> statics;
    try {
        CNamedSymbolRows rows(database);
        rows.Open(dbOpenTable);
        rows.SetCurrentIndex(LoadStringText(IDS_DB_SYMBOLSCOPEKEY));
        // The key orders by kind, then ScopeIndex, then the order of writing.
        for (LONG kind : {kModulStatic, kGlobal}) {
            CdbVariant first(kind);
            // Lands on the first row of this kind or a later one; FALSE when no such row exists.
            if (!rows.Seek(">=", &first))
                continue;
            // Stops at the first row of another kind, because rows of one kind are contiguous
            // under the key.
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
        // m_variablesHeld stays FALSE, so the next call reads again.
        return FALSE;
    }
    // Stable, so globals of one key keep the key's order by kind, ScopeIndex and writing.
    std::stable_sort(globals.begin(), globals.end(),
                     [](const Variable &a, const Variable &b) { return a.key < b.key; });
    // Pair order (ScopeIndex, key) is what ModulStaticKeys searches by.
    std::sort(statics.begin(), statics.end());
    m_globals = std::move(globals);
    m_modulStatics = std::move(statics);
    m_variablesHeld = TRUE;
    return TRUE;
}

CLoadedSymbols::VariableRange CLoadedSymbols::GlobalsNamed(const std::string &key) const
{
    // An empty range when no global has this key.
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
    std::vector<Place> places;
    std::vector<FunctionTag> functions;
    CDBFunctions rows(database);
    // The table's own order is the order of writing.
    for (rows.Open(dbOpenTable); !rows.IsEOF(); rows.MoveNext()) {
        functions.emplace_back();
        FromRecord(functions.back(), rows);
        // end is widened before the add so start + length cannot overflow LONG.
        places.push_back({rows.m_AddressMode, rows.m_AddressValue,
                          static_cast<long long>(rows.m_AddressValue) + rows.m_Length, 0});
    }
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes rather than tags, so each tag is moved once. Stability keeps same-placed
    // functions in table order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return places[a].mode != places[b].mode ? places[a].mode < places[b].mode : places[a].start < places[b].start;
    });
    m_places.clear();
    m_functions.clear();
    for (size_t i : order) {
        Place place = places[i];
        const BOOL sameMode = !m_places.empty() && m_places.back().mode == place.mode;
        // reach restarts at each new mode. For example, [0,100) followed by [10,20) gives reaches
        // 100 and 100, so a query at 50 scans past the second to find the first.
        place.reach = sameMode ? std::max(m_places.back().reach, place.end) : place.end;
        m_places.push_back(place);
        m_functions.push_back(std::move(functions[i]));
    }
    m_functionsHeld = TRUE;
}

void CLoadedSymbols::FunctionsAt(LONG mode, LONG value, std::vector<const FunctionTag *> &found) const
{
    found.clear();
    // The first function of a later mode, or of this mode that starts after the value.
    auto after = std::upper_bound(m_places.begin(), m_places.end(), std::make_pair(mode, value),
                                  [](const std::pair<LONG, LONG> &asked, const Place &place) {
                                      return asked.first != place.mode ? asked.first < place.mode
                                                                       : asked.second < place.start;
                                  });
    for (auto it = after; it != m_places.begin();) {
        --it;
        // Once reach is at most value, no earlier place of this mode can hold the address.
        if (it->mode != mode || it->reach <= value)
            break;
        if (value < it->end)
            found.push_back(&m_functions[static_cast<size_t>(it - m_places.begin())]);
    }
    // The scan runs backwards, so the matches are turned back into held order.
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

// Frees all memory held for each kind, so the next request rereads it from the database passed
// then.
void CLoadedSymbols::Forget()
{
    m_variablesHeld = FALSE;
    m_globals.clear();
    m_globals.shrink_to_fit();
    m_modulStatics.clear();
    m_modulStatics.shrink_to_fit();
    m_functionsHeld = FALSE;
    m_places.clear();
    m_places.shrink_to_fit();
    m_functions.clear();
    m_functions.shrink_to_fit();
    m_registersHeld = FALSE;
    m_registers.clear();
}
