// Code 800: the register map, which names the registers that location expressions
// number; code 900: the variables and mapping entries of the VarEd set.
#include "queryrows.h"

#include <symdbstrings.h>

void CSymbolEngine::OnRegisterMap(CSymbolRequest &request)
{
    CArray<RegisterMapTag, RegisterMapTag &> &registers = NewResult<RegisterMapTag>(request);
    // Written as the program is loaded, and asked by every expression object: held.
    const std::vector<RegisterMapTag> &held = m_LoadedSymbols.RegisterMap(ProgramDatabase(*this));
    registers.SetSize(static_cast<int>(held.size()));
    for (size_t i = 0; i < held.size(); ++i)
        registers[static_cast<int>(i)] = held[i];
}

void CSymbolEngine::OnVarEdVariables(CSymbolRequest &request)
{
    CArray<VarEdTag, VarEdTag &> &entries = NewResult<VarEdTag>(request);
    CStoredQuery query(*this, IDS_Q_VAREDVARIABLES);
    CDBSymbolInfo rs(ProgramDatabase(*this));
    rs.OpenQueryDef(query);
    CollectRows(rs, entries, [](VarEdTag &entry, CDBSymbolInfo &row) {
        entry.Kind = row.m_SymbolID;
        entry.Data = row.m_Data_1;
    });
}
