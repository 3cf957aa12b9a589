// The item methods of the communication variable object: members added below an item,
// and what the tree reads and changes of the node that shows an item.
#include "commvariableobj.h"

#include "commvarargs.h"
#include "commvarguard.h"
#include "varnodekinds.h"

#include <memory>
#include <vector>

namespace {

// Steps of InsertItemBatch: begin with the item count, add once per item, then commit under the
// parent.
constexpr LONG kBatchBegin = 0, kBatchAdd = 1, kBatchCommit = 2;
// The most elements an array item is given.
constexpr LONG kMostElements = 65536;

// A failed allocation throws instead of handing back a null BSTR.
BSTR Bstr(const CString &text)
{
    BSTR result = CComBSTR(text).Detach();
    if (result == nullptr)
        AfxThrowMemoryException();
    return result;
}

// A one-dimensional array of `count` elements of `type` in `variant`, which is cleared
// first; its data, locked until the caller unlocks it.
void *NewArray(VARIANT *variant, VARTYPE type, LONG count)
{
    // A lower bound of 0 and `count` elements.
    SAFEARRAYBOUND bound = {static_cast<ULONG>(count), 0};
    SAFEARRAY *array = SafeArrayCreate(type, 1, &bound);
    void *data = nullptr;
    // A created array that cannot be locked is destroyed before the throw, so nothing is left
    // allocated.
    if (array == nullptr || FAILED(SafeArrayAccessData(array, &data))) {
        if (array != nullptr)
            SafeArrayDestroy(array);
        AfxThrowMemoryException();
    }
    // The variant receives the array only once it is locked, and the caller must unlock it before
    // passing it on.
    variant->vt = VT_ARRAY | type;
    variant->parray = array;
    return data;
}

} // namespace

CQelBasicVarNode *CQelCommVariableObj::Node(LONG item)
{
    // Handle 0 is the root itself; any other handle is looked up in the index.
    if (m_pRoot == nullptr)
        return nullptr;
    return item == 0 ? m_pRoot : m_nodeIndex.Find(m_pRoot, item);
}

// Unlike Node, handle 0 is resolved by the root's FindNode(0), which can reach a node other than
// the root.
CQelBasicVarNode *CQelCommVariableObj::NodeOfItem(LONG item)
{
    if (m_pRoot == nullptr)
        return nullptr;
    // Handle 0 is every node's that has no item; the index leaves those out.
    return item == 0 ? m_pRoot->FindNode(0) : m_nodeIndex.Find(m_pRoot, item);
}

// The members are read before the lock is taken, so a bad argument fails without touching the
// tree. Without a root the call does nothing. A node that already has children is refused, so
// members are added below an item only once.
STDMETHODIMP CQelCommVariableObj::AddMembers(LONG parent, VARIANT names, VARIANT values)
{
    return QelGuardedCall([&]() -> HRESULT {
        CMemberTagArray members;
        if (FAILED(ReadMembers(names, values, members)))
            return E_INVALIDARG;
        TreeLock hold(this);
        if (m_pRoot == nullptr)
            return S_OK;
        CQelBasicVarNode *node = Node(parent);
        if (node == nullptr || node->GetFirstChild() != nullptr)
            return E_INVALIDARG;
        AddMemberNodes(node, node->GetItemHandle(), members);
        return S_OK;
    });
}

void CQelCommVariableObj::AddMemberNodes(CQelBasicVarNode *parent, LONG parentItem, const CMemberTagArray &members)
{
    CString arrayText;
    std::vector<MemberTag> records;
    if (parent->IsArray(&arrayText)) {
        if (members.GetSize() < 1)
            return;
        // A damaged count must not make more elements than the array holds, nor a
        // damaged size more than a window shows.
        const MemberTag &element = members[0];
        // For an array parent, members[0] describes the element, and its Offset is used as the
        // element count.
        LONG count = element.Offset > 0 ? element.Offset : 0;
        const LONG arrayBits = static_cast<LONG>(parent->GetSize()) * 8;
        // For example, a 16-byte parent is 128 bits; with 32-bit elements at most 4 are made, so a
        // count of 10 becomes 4. A size of 0 or less allows none.
        const LONG most = element.SizeInBits > 0 ? arrayBits / element.SizeInBits : 0;
        if (count > most)
            count = most;
        if (count > kMostElements)
            count = kMostElements;
        for (LONG i = 0; i < count; ++i) {
            MemberTag record = element;
            record.Name = QelFillNamePattern(element.Name, arrayText, i);
            records.push_back(record);
        }
    } else {
        for (int i = 0; i < members.GetSize(); ++i)
            records.push_back(members[i]);
    }
    if (records.empty())
        return;

    // The nodes first, linked below the parent one after the other.
    std::vector<CQelBasicVarNode *> nodes;
    std::vector<LONG> children;
    CQelBasicVarNode *previous = nullptr;
    bool enumerators = false;
    for (const MemberTag &record : records) {
        LONG hasChildren = 0;
        // The unique_ptr owns the node until it is linked. If linking fails the loop stops, this
        // node is deleted, and the nodes already linked stay in the tree.
        std::unique_ptr<CQelBasicVarNode> made(NewNode(static_cast<DWORD>(record.TypeCode), &hasChildren));
        made->BuildFromMember(record);
        CString name;
        // The first through the parent's node, which the root would find and hand it to
        // (a root without an item links it beside itself).
        CQelBasicVarNode *at = previous != nullptr ? previous : parentItem == 0 ? m_pRoot : NodeOfItem(parentItem);
        // Only the first node is given the parent's item; each later node is handed to the node
        // made just before it, with item 0.
        BOOL linked = at != nullptr && at->LinkChild(previous == nullptr ? parentItem : 0, made.get(), name);
        if (!linked)
            break;
        CQelBasicVarNode *node = made.release(); // the tree's now
        // Each linked node gets the same inner memory object.
        node->SetComplexMemory(m_pInner);
        nodes.push_back(node);
        children.push_back(hasChildren);
        previous = node;
        enumerators = enumerators || node->GetTypeClass() == QELVAR_CLASS_ENUMERATOR;
    }

    // Then their items, in one batch; enumerators get none.
    std::vector<size_t> shown;
    // Enumerator nodes stay in the tree but get no item. `shown` holds the positions of the
    // others, so records, nodes and children are read at the same index.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->GetTypeClass() != QELVAR_CLASS_ENUMERATOR)
            shown.push_back(i);
    }
    if (m_pTree != nullptr && !shown.empty()) {
        CComVariant out;
        CComBSTR empty(u"");
        // Begin announces how many items follow.
        HRESULT hr = m_pTree->InsertItemBatch(kBatchBegin, empty, 0, static_cast<LONG>(shown.size()), nullptr, &out);
        // The first failed step ends the batch, and its code is raised below.
        for (size_t i = 0; SUCCEEDED(hr) && i < shown.size(); ++i) {
            out.Clear();
            const MemberTag &record = records[shown[i]];
            CComBSTR name(nodes[shown[i]]->GetString(0));
            hr = m_pTree->InsertItemBatch(kBatchAdd, name, record.TypeCode, children[shown[i]], Self(), &out);
        }
        if (SUCCEEDED(hr)) {
            out.Clear();
            // Commit passes the parent's type class and its item, so the new items appear under
            // it.
            hr = m_pTree->InsertItemBatch(kBatchCommit, empty, static_cast<LONG>(parent->GetTypeClass()), parentItem,
                                          Self(), &out);
        }
        if (FAILED(hr))
            _com_issue_error(hr);
        // Handles are given out in order to the shown nodes and are read from the start of the
        // data. If fewer handles come back than nodes were shown, the remaining nodes stay without
        // a handle and outside the index.
        if (out.vt == (VT_ARRAY | VT_I4) && out.parray != nullptr && SafeArrayGetDim(out.parray) == 1) {
            LONG lower = 0, upper = -1;
            LONG *handles = nullptr;
            SafeArrayGetLBound(out.parray, 1, &lower);
            SafeArrayGetUBound(out.parray, 1, &upper);
            if (SUCCEEDED(SafeArrayAccessData(out.parray, reinterpret_cast<void **>(&handles)))) {
                const size_t given = upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0;
                for (size_t i = 0; i < shown.size() && i < given; ++i) {
                    nodes[shown[i]]->SetItemHandle(handles[i]);
                    m_nodeIndex.Added(nodes[shown[i]]);
                }
                SafeArrayUnaccessData(out.parray);
            }
        }
    }
    // Adding an enumerator leads to a text refresh of the whole tree from the root.
    if (enumerators)
        m_pRoot->UpdateText(m_pTree, TRUE);
}

// An unknown item gives -1; without a root, *pBaseType is left as it was.
STDMETHODIMP CQelCommVariableObj::GetBaseType(LONG item, LONG *pBaseType)
{
    if (pBaseType == nullptr)
        return E_POINTER;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot != nullptr) {
            CQelBasicVarNode *node = NodeOfItem(item);
            *pBaseType = node != nullptr ? node->GetBaseType(item) : -1;
        }
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::IsEnum(LONG item, LONG *pIsEnum)
{
    if (pIsEnum == nullptr)
        return E_POINTER;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        *pIsEnum = node != nullptr && node->IsEnumeration() ? 1 : 0;
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::UpdateItemText(LONG item)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot == nullptr)
            return S_OK;
        // Item 0 refreshes the text of the whole tree. Any other item has its edit text parsed
        // again, and E_FAIL means an unknown item or a failed parse.
        if (item == 0) {
            m_pRoot->UpdateText(m_pTree, TRUE);
            return S_OK;
        }
        CQelBasicVarNode *node = NodeOfItem(item);
        if (node == nullptr)
            return E_FAIL;
        return node->ParseEditText(m_pTree) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CQelCommVariableObj::SetExpanded(LONG item, LONG expanded)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        // An unknown item is ignored and still gives S_OK.
        if (CQelBasicVarNode *node = NodeOfItem(item))
            node->SetCollapsed(item, expanded != 0);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::GetItemHandle(LONG *pItem)
{
    if (pItem == nullptr)
        return E_POINTER;
    // Unlike most methods here, this one does not run through QelGuardedCall, and without a root
    // *pItem is left as it was.
    TreeLock hold(this);
    if (m_pRoot != nullptr)
        *pItem = m_pRoot->GetItemHandle();
    return S_OK;
}

STDMETHODIMP CQelCommVariableObj::GetValue(VARIANT *pValue)
{
    if (pValue == nullptr)
        return E_POINTER;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        return m_pRoot != nullptr ? m_pRoot->GetValue(pValue) : E_FAIL;
    });
}

STDMETHODIMP CQelCommVariableObj::SetValue(VARIANT value)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        return m_pRoot != nullptr ? m_pRoot->SetValue(value) : E_FAIL;
    });
}

STDMETHODIMP CQelCommVariableObj::GetDisplayFormats(LONG item, VARIANT *pNames, VARIANT *pValues)
{
    if (pNames == nullptr || pValues == nullptr)
        return E_POINTER;
    // Both outputs are cleared first, so they stay empty on every early return.
    VariantClear(pNames);
    VariantClear(pValues);
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        if (node == nullptr)
            return S_OK;
        std::vector<int> named;
        // Formats 0 to 3 are tried, and only those with a name are reported.
        for (int format = 0; format < 4; ++format) {
            if (!node->GetDisplayFormatName(format).IsEmpty())
                named.push_back(format);
        }
        if (named.empty())
            return S_OK;
        // Two slots per format: the name twice, then the format number and a flag for the current
        // one. For example, named formats 0 and 2 with 2 current give the numbers {0, 0, 2, 1}.
        const LONG count = static_cast<LONG>(named.size()) * 2;
        CComVariant names, values;
        auto *texts = static_cast<BSTR *>(NewArray(&names, VT_BSTR, count));
        auto *numbers = static_cast<LONG *>(NewArray(&values, VT_I4, count));
        for (size_t i = 0; i < named.size(); ++i) {
            const CString name = node->GetDisplayFormatName(named[i]);
            texts[2 * i] = Bstr(name);
            texts[2 * i + 1] = Bstr(name);
            numbers[2 * i] = named[i];
            numbers[2 * i + 1] = named[i] == node->GetDisplayFormat() ? 1 : 0;
        }
        // The arrays are unlocked before they are handed out, as NewArray requires.
        SafeArrayUnaccessData(names.parray);
        SafeArrayUnaccessData(values.parray);
        names.Detach(pNames);
        values.Detach(pValues);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::SetDisplayFormat(LONG item, LONG format)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        if (node == nullptr)
            return E_FAIL;
        // A negative format is refused before the node is asked.
        if (format < 0 || !node->SetDisplayFormat(format))
            return E_INVALIDARG;
        node->UpdateText(m_pTree, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::GetEnumerators(LONG item, VARIANT *pNames, VARIANT *pSelected)
{
    if (pNames == nullptr || pSelected == nullptr)
        return E_POINTER;
    VariantClear(pNames);
    VariantClear(pSelected);
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        // An unknown item, or one without enumerators, returns the two empty outputs with S_OK.
        const int count = node != nullptr ? node->GetEnumeratorCount() : 0;
        if (count <= 0)
            return S_OK;
        CComVariant names, selected;
        auto *texts = static_cast<BSTR *>(NewArray(&names, VT_BSTR, count));
        auto *flags = static_cast<LONG *>(NewArray(&selected, VT_I4, count));
        for (int i = 0; i < count; ++i) {
            LONG value = 0;
            CString name;
            node->GetEnumerator(i, &value, &name);
            texts[i] = Bstr(name);
            // The flag is 1 only at the chosen enumerator's position.
            flags[i] = i == node->GetChosenEnumerator() ? 1 : 0;
        }
        SafeArrayUnaccessData(names.parray);
        SafeArrayUnaccessData(selected.parray);
        names.Detach(pNames);
        selected.Detach(pSelected);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::SelectEnumerator(LONG item, LONG index)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        if (node == nullptr)
            return E_FAIL;
        // After the choice, the edit text is parsed again so that the value follows it.
        if (index < 0 || !node->SetChosenEnumerator(index))
            return E_INVALIDARG;
        return node->ParseEditText(m_pTree) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CQelCommVariableObj::GetDisplayState(LONG item, LONG *pState)
{
    if (pState == nullptr)
        return E_POINTER;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        CQelBasicVarNode *node = Node(item);
        if (node == nullptr)
            return E_FAIL;
        *pState = node->GetDisplayState();
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::GetItemString(LONG item, LONG code, BSTR *pText)
{
    if (pText == nullptr)
        return E_POINTER;
    *pText = nullptr;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot == nullptr)
            return S_OK;
        CQelBasicVarNode *node = Node(item);
        // An unknown item falls back to the root.
        if (node == nullptr)
            node = m_pRoot;
        CString text;
        switch (code) {
        case 0:
        case 1:
        case 10:
        case 101:
        // These codes come straight from the node; any other code except 100 gives empty text.
        case 102: text = node->GetString(code); break;
        case 100: {
            CAddressValue symbol, place;
            node->GetSymbolLocation(0, symbol);
            // The root with a symbol location other than the all-ones triple shows the stored
            // location text.
            if (node == m_pRoot && symbol != CAddressValue(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)) {
                text = m_locationText;
                break;
            }
            place = node->GetLocation();
            // With no place the text is "?". A memory address is shown in hex. The register modes
            // give empty text.
            if (place.AddressMode == CCommVarLocator::kNone)
                text = "?";
            else if (place.AddressMode != CCommVarLocator::kRegister &&
                     place.AddressMode != CCommVarLocator::kRegisterBit &&
                     place.AddressMode != CCommVarLocator::kRegisterPair)
                text.Format("0x%X", place.AddressValue);
            break;
        }
        default: break;
        }
        *pText = Bstr(text);
        return S_OK;
    });
}

STDMETHODIMP CQelCommVariableObj::SetItemString(LONG item, LONG valueText, BSTR text)
{
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot == nullptr)
            return S_OK;
        CString ansi;
        if (text != nullptr)
            ansi = text;
        CQelBasicVarNode *node = NodeOfItem(item);
        // A nonzero valueText passes TRUE to SetDisplayText; an unknown item gives E_FAIL.
        return node != nullptr && node->SetDisplayText(item, ansi, valueText != 0) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CQelCommVariableObj::GetSymbolId(LONG *pId)
{
    if (pId == nullptr)
        return E_POINTER;
    TreeLock hold(this);
    // Without a root, *pId is left as it was; the same holds for GetSymbolIndex.
    if (m_pRoot != nullptr)
        *pId = m_rootTag.SymbolIndex;
    return S_OK;
}

STDMETHODIMP CQelCommVariableObj::GetSymbolIndex(LONG *pIndex)
{
    if (pIndex == nullptr)
        return E_POINTER;
    TreeLock hold(this);
    if (m_pRoot != nullptr)
        *pIndex = m_rootTag.SymbolID;
    return S_OK;
}

STDMETHODIMP CQelCommVariableObj::GetNames(BSTR *pName, BSTR *pScope)
{
    if (pName == nullptr || pScope == nullptr)
        return E_POINTER;
    *pName = nullptr;
    *pScope = nullptr;
    return QelGuardedCall([&]() -> HRESULT {
        TreeLock hold(this);
        if (m_pRoot == nullptr)
            return S_OK;
        // The name is string code 0 and the scope is code 102; without a root both stay null.
        CComBSTR name(m_pRoot->GetString(0)), scope(m_pRoot->GetString(102));
        *pName = name.Detach();
        *pScope = scope.Detach();
        return S_OK;
    });
}
