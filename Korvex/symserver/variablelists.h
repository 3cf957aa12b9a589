// What the variable handlers (codes 401 to 409) share. A handler may run several parts
// (code 409: the block's variables, then the module's statics, then the globals), and
// each part appends its entries to the array that the parts before it left in the
// request.
#pragma once

#include "queryrows.h"

#include <tagreaders.h>

#include <string>
#include <vector>

typedef CArray<VariableTag, VariableTag &> VariableArray;

// The request's variable array: the one an earlier part set, else a new one.
VariableArray &VariableResult(CSymbolRequest &request);

// The type words and text of the variable's packed type index.
void DescribeVariable(CSymbolEngine &engine, VariableTag &variable);

// Appends every row of `query` (a query of Symbols rows) in its order, each with its
// scope text; only the first gets its type described, since a list can be long and a
// client asks for the type of the entry it selects. The module of the first row is read
// first when it has not been (unless `readFirstModul` is FALSE), so that the types it
// refers to are there, and then the query is run again.
void AppendVariables(CSymbolEngine &engine, CSymbolRequest &request, CStoredQuery &query,
                     BOOL readFirstModul = TRUE);

// Appends the row that `row` stands on, with its scope text and type.
void AppendVariable(CSymbolEngine &engine, CSymbolRequest &request, CDBSymbolInfo &row);

// The names of the parameters, locals and block statics visible at an address that match
// a name pattern (the rows of the scope pass), which hide the globals of those names
// there, as the module statics of the address's modules do.
struct CScopeNames {
    std::vector<std::string> keys; // NameKey of each, sorted
    // The blocks at the address belong to one module at most: only then do the scope
    // pass's rows hide what the globals' own query hides.
    BOOL oneModul = TRUE;
    UINT modulReads = 0; // the engine's count of module reads when they were gathered
};

// The scope pass's names at an address, gathered without the pass's conversions.
void GatherScopeNames(CSymbolEngine &engine, const VARIANT &mode, const VARIANT &value, const VARIANT &name,
                      CScopeNames &names);

// The scope pass (codes 404, 405 and 409), whose names are gathered into `names` when it
// is given.
void AppendVariablesInScope(CSymbolEngine &engine, CSymbolRequest &request, LONG kind, CScopeNames *names);

// Code 402 and the globals of 409: the globals of the request's name pattern visible at
// its address. `scope` is what the scope pass of the same request gathered, or null.
void AppendGlobalsInScope(CSymbolEngine &engine, CSymbolRequest &request, const CScopeNames *scope);

// The globals of a plain name in the modules of any source file (code 401 with the path
// `*`); FALSE, with nothing done, when they are to be asked of the stored query.
BOOL AppendGlobalsNamed(CSymbolEngine &engine, CSymbolRequest &request, const VARIANT &name, const VARIANT &path);
