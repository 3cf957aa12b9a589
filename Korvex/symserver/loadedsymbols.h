// What the load of a program writes and no module read changes: its global and module
// static variables (SymbolID 5 and 4), its functions and its register map. Each kind is read whole from
// the program's database on its first need and held until the engine forgets it (the
// program changes, its database closes, a request is rolled back), so that every global
// visible at an address, the globals of one name and the functions at an address are a
// search in memory rather than a query that reads the rows anew.
//
// The answers keep the order of the stored queries that they stand for. Names compare as
// the database compares NameString (a text column blind to the case of ASCII letters,
// byte by byte, then by length), so globals are held in that order of their NameString,
// and same-named ones in the order of the key by kind and scope (ScopeIndex, then the
// order in which they were written). Functions are held in the order of the key by
// address mode and address, same-placed ones in the order in which they were written.
#pragma once

#include <symboltables.h>
#include <tagreaders.h>

#include <string>
#include <utility>
#include <vector>

// `text` as the database compares NameString: ASCII letters in lower case.
std::string NameKey(const CString &text);

class CLoadedSymbols {
public:
    struct Variable {
        _VariableTag row; // as FromRecord converts the Symbols row, without its scope text
        LONG ModulIndex;
        std::string key; // NameKey of its NameString
    };
    typedef std::vector<Variable>::const_iterator VariableIterator;
    typedef std::pair<VariableIterator, VariableIterator> VariableRange;

    // Reads the global and module static variables of `database` unless they are held;
    // FALSE when they cannot be read through the key by kind and scope (a file of
    // another origin, or one whose keys are still to be made), and then the stored
    // queries answer. Rows whose NameString is Null are left out: no name or pattern
    // matches them.
    BOOL HoldVariables(CdbDatabase *database);
    const std::vector<Variable> &Globals() const { return m_globals; }
    // The globals whose NameString compares equal to a name of this key.
    VariableRange GlobalsNamed(const std::string &key) const;
    // Adds the keys of the module statics whose ScopeIndex is `scope` to `keys`.
    void ModulStaticKeys(LONG scope, std::vector<std::string> &keys) const;

    // Reads the functions of `database` unless they are held.
    void HoldFunctions(CdbDatabase *database);
    // The functions of mode `mode` whose range [start, start + length) holds `value`, in
    // the held order.
    void FunctionsAt(LONG mode, LONG value, std::vector<const FunctionTag *> &found) const;

    // The rows of the register map in the table's order, read unless they are held.
    const std::vector<RegisterMapTag> &RegisterMap(CdbDatabase *database);

    void Forget();

private:
    // Where a function lies, apart from its tag so that a search reads few lines of the
    // cache.
    struct Place {
        LONG mode;
        LONG start;
        long long end;
        // The farthest end of this function and of those before it of its mode: no
        // function before one whose reach is at most an address holds that address.
        long long reach;
    };

    BOOL m_variablesHeld = FALSE;
    std::vector<Variable> m_globals;
    // (ScopeIndex, key) of every module static, sorted.
    std::vector<std::pair<LONG, std::string>> m_modulStatics;
    BOOL m_functionsHeld = FALSE;
    std::vector<Place> m_places;
    std::vector<FunctionTag> m_functions; // in the order of m_places
    BOOL m_registersHeld = FALSE;
    std::vector<RegisterMapTag> m_registers;
};
