/*
 * Turns Symbols rows into variable entries of a request's result array, reusing the array an
 * earlier part of the request left so each part appends. Every entry gets its scope text from one
 * CScopeTexts per call; AppendVariable describes its one entry's type, AppendVariables only the
 * first.
 */
#include "variablelists.h"
#include "variablescope.h"

VariableArray &VariableResult(CSymbolRequest &request)
{
    if (auto *earlier = dynamic_cast<VariableArray *>(request.m_pResult))
        return *earlier;
    // Any other kind of result object is deleted before a new variable array replaces it.
    delete request.m_pResult;
    return NewResult<VariableTag>(request);
}

void DescribeVariable(CSymbolEngine &engine, VariableTag &variable)
{
    // The bit information is filled in but not kept.
    LONG bitInfo = 0;
    engine.TypeDescription(variable.TypeIndex, variable.TypeCode, variable.TypeText, variable.SizeInBits, bitInfo,
                           variable.PointerClass);
}

void AppendVariables(CSymbolEngine &engine, CSymbolRequest &request, CStoredQuery &query, BOOL readFirstModul)
{
    VariableArray &result = VariableResult(request);
    CDBSymbolInfo rows(ProgramDatabase(engine));
    rows.OpenQueryDef(query);
    // A FALSE answer from EnsureModulByIndex is what makes the query run again, just as
    // OnVariableByIndex seeks again in that case.
    if (readFirstModul && !rows.IsEOF() && !engine.EnsureModulByIndex(rows.m_ModulIndex))
        rows.Requery();
    CScopeTexts scopes(engine);
    BOOL first = TRUE;
    CollectRows(rows, result, [&](VariableTag &entry, CDBSymbolInfo &row) {
        _VariableTag variable;
        FromRecord(variable, row);
        variable.ScopeText = scopes.Of(variable);
        variable.CopyTo(entry);
        if (first)
            DescribeVariable(engine, entry);
        first = FALSE;
    });
}

void AppendVariable(CSymbolEngine &engine, CSymbolRequest &request, CDBSymbolInfo &row)
{
    _VariableTag variable;
    FromRecord(variable, row);
    CScopeTexts scopes(engine);
    variable.ScopeText = scopes.Of(variable);
    VariableTag entry;
    variable.CopyTo(entry);
    DescribeVariable(engine, entry);
    VariableResult(request).Add(entry);
}
