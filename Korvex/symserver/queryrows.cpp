/*
 * Opens the program database's stored queries by name id and caches them per database, sets their
 * parameters, and reads a request's VARIANT parameters as numbers or text.
 */
#include "queryrows.h"

#include <qeldbexception.h>
#include <stringtext.h>

CQelQueryDef &CSymbolEngine::StoredQuery(UINT nameId)
{
    // Called first, so a missing program raises the exception before the cache is touched.
    CdbDatabase *database = ProgramDatabase(*this);
    // When another program is loaded, every cached query is dropped, so none is run against the
    // old database.
    if (GetProgramDatabase() != m_pStoredQueriesOf) {
        m_StoredQueries.clear();
        m_pStoredQueriesOf = GetProgramDatabase();
    }
    // A new id gets an empty entry that is filled only after Open returns; if Open throws, it
    // stays empty and the next call opens it again.
    std::unique_ptr<CQelQueryDef> &query = m_StoredQueries[nameId];
    if (!query) {
        auto opened = std::make_unique<CQelQueryDef>(database);
        opened->Open(LoadStringText(nameId));
        query = std::move(opened);
    }
    return *query;
}

void CStoredQuery::Set(LPCTSTR parameter, const VARIANT &value)
{
    m_query.SetParameter(parameter, value);
}

void CStoredQuery::Set(LPCTSTR parameter, LONG value)
{
    CdbVariant number(value);
    m_query.SetParameter(parameter, number);
}

CdbDatabase *ProgramDatabase(CSymbolEngine &engine)
{
    CQelDatabase *database = engine.GetProgramDatabase();
    if (database == nullptr || database->GetDatabase() == nullptr)
        ThrowQeldbException(0, "QelSymbolEngine", "No program is loaded.");
    return database->GetDatabase();
}

LONG NumberParameter(const VARIANT &value)
{
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &value, 0, VT_I4)))
        return 0;
    return number.lVal;
}

CString TextParameter(const VARIANT &value)
{
    return value.vt == VT_BSTR && value.bstrVal != nullptr ? CString(value.bstrVal) : CString();
}

BOOL WholeTextParameter(const VARIANT &value, CString &text)
{
    if (value.vt != VT_BSTR)
        return FALSE;
    text = TextParameter(value);
    // CString stops at the first zero, so a length below SysStringLen means the BSTR holds a zero
    // inside.
    return static_cast<UINT>(text.GetLength()) == SysStringLen(value.bstrVal);
}
