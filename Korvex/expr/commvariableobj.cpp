/*
 * Implements the variable object's COM side: creation with a free-threaded marshaler, attachment
 * to an owner that supplies an aggregated inner communication object, and the building, resetting
 * and refreshing of one root node. SetOwner must come before CreateVariable, so that the root gets
 * the inner object's complex memory and Reset can fetch the owner's target access. CreateVariable
 * resets the object and builds the root from one entry of the argument arrays. Refresh then picks
 * a path by expression mode to locate and read the value. The methods that touch the root or its
 * surroundings hold the tree lock through TreeLock.
 */
#include "commvariableobj.h"

#include "commvarargs.h"
#include "commvarguard.h"
#include "expr.h"
#include "varnodeowner.h"
#include "varnodekinds.h"
#include "watchparser.h"

#include <oletarcmdcaller.h>
#include <qelhostframe.h>

namespace {

// Command 200 of the host's group with this number gives the inner communication object.
constexpr DWORD kInnerCommObject = 7;
// The handle a new root's item has until the tree gives it one.
constexpr LONG kNoItemYet = static_cast<LONG>(0xFFFF0000);

} // namespace

// The converter starts with no owner; SetOwner attaches it to the owner with the same -1.
CQelCommVariableObj::CQelCommVariableObj() : m_converter(nullptr, -1) {}

CQelCommVariableObj::~CQelCommVariableObj() = default;

HRESULT CQelCommVariableObj::FinalConstruct()
{
    // The aggregated free-threaded marshaler is what the COM map hands out for IID_IMarshal, so
    // callers on other apartments reach the object directly rather than through a proxy.
    return CoCreateFreeThreadedMarshaler(GetUnknown(), &m_pUnkMarshaler.p);
}

void CQelCommVariableObj::FinalRelease()
{
    // Teardown holds the tree lock and deletes the root without telling the tree (notify FALSE).
    // The expression state goes before the interfaces it may call, and m_memory lets go of the
    // inner object before m_pInner is released.
    TreeLock hold(this);
    DeleteRoot(FALSE, 0);
    ForgetExpression();
    m_pTree.Release();
    m_pTargetAccess.Release();
    m_memory.Attach(nullptr);
    m_pInner.Release();
    m_pOwner.Release();
    m_pUnkMarshaler.Release();
}

STDMETHODIMP CQelCommVariableObj::FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP)
{
    // Only the inner object's event interface is forwarded; any other IID, or a null out pointer,
    // goes to this object's empty connection-point map.
    if (ppCP == nullptr || riid != DIID__QelCommObjectEvents)
        return IConnectionPointContainerImpl<CQelCommVariableObj>::FindConnectionPoint(riid, ppCP);
    *ppCP = nullptr;
    CComQIPtr<IConnectionPointContainer> inner(m_pInner);
    // Before SetOwner m_pInner is null, the query yields no container, and the answer is
    // CONNECT_E_NOCONNECTION.
    return inner != nullptr ? inner->FindConnectionPoint(riid, ppCP) : CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CQelCommVariableObj::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == qel_uuidof<IQelCommVariableObj>() ? S_OK : S_FALSE;
}

STDMETHODIMP CQelCommVariableObj::SetOwner(IUnknown *owner)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        // The inner object is made once, on the first non-null owner; later calls only replace the
        // owner and re-attach the converter.
        if (m_pInner == nullptr && owner != nullptr) {
            CComPtr<IUnknown> inner;
            // A failed command, including an owner that offers no command target, is E_INVALIDARG
            // and returns before m_pOwner is changed.
            if (FAILED(COleTarCmdCaller(owner, &CGID_QelHostCommands).RequestCommVariable(kInnerCommObject, nullptr,
                                                                                          &inner)))
                return E_INVALIDARG;
            CComQIPtr<IQelComplexMemory> memory(inner);
            // The inner object must offer IQelComplexMemory, since m_memory and each root's
            // SetComplexMemory use it.
            if (memory == nullptr)
                return E_INVALIDARG;
            m_pInner = inner;
            // The inner object keeps this one without a reference: it is this one's.
            memory->SetUser(Self());
            m_memory.Attach(m_pInner);
        }
        // A null owner is stored too, clearing m_pOwner while an inner object made earlier stays.
        m_pOwner = owner;
        m_converter.Attach(owner, -1);
        return S_OK;
    });
}

void CQelCommVariableObj::DeleteRoot(BOOL notify, LONG keep)
{
    // The root pointer and node index are cleared before the nodes are freed, so nothing reached
    // through the object meets half-deleted nodes.
    CQelBasicVarNode *root = m_pRoot;
    m_pRoot = nullptr;
    m_nodeIndex.Forget();
    if (root == nullptr)
        return;
    // The handle is read before DeleteTree frees the root.
    LONG item = root->GetItemHandle();
    CQelBasicVarNode::DeleteTree(root);
    // Item 0 was never shown. `keep` is the item CreateVariable is about to reuse through
    // ChangeItem. Neither is deleted from the tree.
    if (notify && m_pTree != nullptr && item != 0 && item != keep)
        m_pTree->DeleteItem(item);
}

void CQelCommVariableObj::ForgetExpression()
{
    // The evaluator points into the parser's tree and asks through the client.
    m_pExpr.reset();
    m_pParser.reset();
    m_pSymbols.reset();
    // The mode falls back to a plain variable, so Refresh takes its default branch until an
    // expression is compiled again.
    m_nExprMode = kVariableRoot;
    m_exprText.Empty();
    m_exprInner.Empty();
    m_exprFormat.Empty();
}

void CQelCommVariableObj::Reset(BOOL notify, LONG keep, IUnknown *tree)
{
    // The tree may hold the last reference to this object, and deleting an item drops it.
    CComPtr<IUnknown> self(GetUnknown());
    DeleteRoot(notify, keep);
    ForgetExpression();
    // The lifetimes are emptied with each reset; the register map from SetRegisterMap survives it.
    m_lifetimes.RemoveAll();
    m_locationText.Empty();
    m_rootTag = VariableTag();
    m_pTree.Release();
    if (tree != nullptr) {
        // A tree without IQelCommonWatch is accepted and leaves m_pTree null, so ShowItem hands
        // out kNoItemYet; any other query failure is thrown and answered as its code.
        HRESULT hr = tree->QueryInterface(qel_uuidof<IQelCommonWatch>(), reinterpret_cast<void **>(&m_pTree));
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    m_pTargetAccess.Release();
    // Target access is fetched anew from the owner on every reset.
    QelFetchTargetAccess(m_pOwner, m_pTargetAccess);
}

CQelBasicVarNode *CQelCommVariableObj::NewNode(DWORD typeClass, LONG *children)
{
    *children = 1;
    // The flag bit is masked off, so a flagged code picks the same kind; a union with
    // QELVAR_CLASS_FLAG set still makes a struct node with *children 1, and only the default
    // branch clears it.
    switch (typeClass & ~QELVAR_CLASS_FLAG) {
    case QELVAR_CLASS_POINTER: return new CQelPointerVarNode(m_pOwner);
    case QELVAR_CLASS_ARRAY: return new CQelArrayVarNode(m_pOwner);
    case QELVAR_CLASS_STRUCT:
    case QELVAR_CLASS_UNION:
    case QELVAR_CLASS_CLASS: return new CQelStructVarNode(m_pOwner);
    default: *children = 0; return new CQelBasicVarNode(m_pOwner);
    }
}

LONG CQelCommVariableObj::ShowItem(const CString &name, LONG type, LONG children, LONG item)
{
    // Without a tree the root keeps the handle of an item still to come, so that a caller
    // that has no tree reaches the root by it (AddMembers with 0xFFFF0000).
    if (m_pTree == nullptr)
        return kNoItemYet;
    CComBSTR text(name);
    LONG shown = kNoItemYet;
    HRESULT hr;
    // Item 0 inserts a new top-level item and takes the handle the tree returns; any other item is
    // relabelled in place and keeps the handle ChangeItem reports.
    if (item == 0) {
        shown = 0; // in: the parent, the tree's root
        hr = m_pTree->InsertItem(text, type, children, Self(), &shown);
    } else {
        hr = m_pTree->ChangeItem(text, type, children, Self(), item, &shown);
    }
    if (FAILED(hr))
        _com_issue_error(hr);
    return shown;
}

void CQelCommVariableObj::BuildVariableRoot(const VariableTag &tag, LONG item)
{
    // Only the listed classes make a root. CreateVariable for any other class still succeeds, but
    // it leaves m_pRoot null and Refresh answers 0.
    const DWORD typeClass = static_cast<DWORD>(tag.TypeCode) & ~QELVAR_CLASS_FLAG;
    switch (typeClass) {
    case QELVAR_CLASS_BASE:
    case QELVAR_CLASS_ENUM:
    case QELVAR_CLASS_POINTER:
    case QELVAR_CLASS_ARRAY:
    case QELVAR_CLASS_STRUCT:
    case QELVAR_CLASS_UNION:
    case QELVAR_CLASS_CLASS: break;
    default: return; // bit fields, functions and the rest make no root
    }
    LONG children = 0;
    // The unique_ptr owns the node while BuildFromVariable and SetComplexMemory run, so a throw
    // from either frees it; m_pRoot takes ownership only afterwards.
    std::unique_ptr<CQelBasicVarNode> root(NewNode(typeClass, &children));
    root->BuildFromVariable(tag);
    root->SetComplexMemory(m_pInner);
    root->SetItemHandle(kNoItemYet);
    // The root is installed before ShowItem, so a tree that calls back during InsertItem or
    // ChangeItem finds it.
    m_pRoot = root.release();
    // Kept so that the symbol queries answer from the entry as it was given.
    m_rootTag = tag;
    m_pRoot->SetItemHandle(ShowItem(tag.Name, tag.TypeCode, children, item));
}

STDMETHODIMP CQelCommVariableObj::CreateVariable(LONG index, VARIANT names, VARIANT values, IUnknown *tree, LONG item)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        // A root is built only when both arrays are present; if either is VT_EMPTY the object is
        // only reset.
        const bool given = names.vt != VT_EMPTY && values.vt != VT_EMPTY;
        VariableTag tag;
        // The entry is read before Reset, so a malformed array is E_INVALIDARG and the existing
        // root and tree stay untouched.
        if (given && FAILED(ReadVariableEntry(names, values, index, tag)))
            return E_INVALIDARG;
        // `item` is passed as the item to keep, so when the caller reuses the old root's item it
        // is relabelled rather than deleted.
        Reset(TRUE, item, tree);
        if (given)
            BuildVariableRoot(tag, item);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::SetRegisterMap(VARIANT numbers, VARIANT names)
{
    return QelGuardedCall([&]() -> HRESULT {
        CRegisterMapTagArray map;
        // Parsing happens outside the lock; only the copy into m_registers needs it.
        if (FAILED(ReadRegisterMap(numbers, names, map)))
            return E_INVALIDARG;
        TreeLock hold(this);
        m_registers.Copy(map);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::SetLifetimes(VARIANT numbers)
{
    return QelGuardedCall([&]() -> HRESULT {
        CLifetimeTagArray lifetimes;
        // As with the register map, a malformed array is rejected before the lock and changes
        // nothing.
        if (FAILED(ReadLifetimes(numbers, lifetimes)))
            return E_INVALIDARG;
        TreeLock hold(this);
        m_lifetimes.Copy(lifetimes);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::Refresh(LONG write)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        // With no root there is nothing to read, so the answer is 0, not done, rather than a
        // failure.
        if (m_pRoot == nullptr)
            return 0;
        // kVariableRoot and any unknown mode value take the variable path.
        switch (m_nExprMode) {
        case kExpressionRoot: return RefreshExpression();
        case kNamedExpression: return RefreshNamedExpression(write != 0);
        default: return RefreshVariable(write != 0);
        }
    });
}

LONG CQelCommVariableObj::RefreshVariable(BOOL write)
{
    // Any refresh clears a Detach, so reads resume from this one on.
    m_pRoot->SetDetached(FALSE);
    CAddressValue symbol;
    // A root without a symbol location answers 0, not done.
    if (!m_pRoot->GetSymbolLocation(0, symbol))
        return 0;
    CCommVarLocator locator(m_pTargetAccess, m_registers, m_lifetimes);
    // Lifetimes are used only when some were set and IsVarEdOn reports the owner's setting as on.
    const BOOL varEd = m_lifetimes.GetSize() > 0 && IsVarEdOn(m_pOwner);
    CAddressValue place;
    CString text;
    // On failure the old address and location text stay, and the answer is 0.
    if (!locator.Resolve(symbol, varEd, &place, &text))
        return 0;
    m_pRoot->SetAddress(place.AddressMode, place.AddressValue, place.AddressExtra);
    m_locationText = text;
    // The register map goes along for values held in registers; `write` makes the node write the
    // value set earlier instead of reading.
    return m_pRoot->ReadValue(&m_registers, write) ? 1 : 0;
}

STDMETHODIMP CQelCommVariableObj::Detach()
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot != nullptr)
            m_pRoot->SetDetached(TRUE);
        return S_OK;
    });
}

HRESULT CreateCommVariableObject(IUnknown **ppObject)
{
    if (ppObject == nullptr)
        return E_POINTER;
    *ppObject = nullptr;
    CComObject<CQelCommVariableObj> *object = nullptr;
    HRESULT hr = CComObject<CQelCommVariableObj>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    // CreateInstance leaves the count at zero, so this AddRef is the caller's reference, handed
    // out through IQelCommVariableObj.
    object->AddRef();
    *ppObject = static_cast<IQelCommVariableObj *>(object);
    return S_OK;
}
