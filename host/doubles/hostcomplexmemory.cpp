/*
 * Passes the complex-memory interface's reads and writes to the simulated target on its
 * complex-memory port, and records the user that SetUser names. The one target serves every call.
 */
#include "hostcomplexmemory.h"

#include "hosttarget.h"

namespace QelHost {

void CHostComplexMemory::SetTarget(CHostTarget *target)
{
    // The counted hold keeps the target alive, while the raw pointer is what the memory calls use.
    m_targetHold = target;
    m_target = target;
}

STDMETHODIMP CHostComplexMemory::SetUser(IUnknown *user)
{
    m_user = user;
    return S_OK;
}

STDMETHODIMP CHostComplexMemory::WriteMemory(DWORD address, DWORD size, BYTE *buffer)
{
    if (m_target == nullptr)
        return E_FAIL;
    return m_target->WriteMemory(MemoryPort::ComplexMemory, address, size, buffer) ? S_OK : E_FAIL;
}

STDMETHODIMP CHostComplexMemory::ReadMemory(DWORD address, DWORD size, BYTE *buffer)
{
    if (m_target == nullptr)
        return E_FAIL;
    return m_target->ReadMemory(MemoryPort::ComplexMemory, address, size, buffer) ? S_OK : E_FAIL;
}

} // namespace QelHost
