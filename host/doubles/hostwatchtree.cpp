/*
 * Implements a recording watch tree: each tree call is appended to m_calls, and items live in
 * m_items keyed by handle, with m_order keeping the order they were added. CalculateItem only
 * queues work; RunPending later runs it outside the lock, refreshing the item's variable object or
 * filling it with members or a function name from the IQelSymbol given to SetSymbols. Batches are
 * inserted in three InsertItemBatch steps: begin, add each item, then commit under one parent. The
 * public methods take m_lock, and the helpers Record and AddItem are called with it held.
 */
#include "hostwatchtree.h"

#include <afx.h>
#include <qelcommvariable.h>
#include <tagtransfer.h>

#include <algorithm>

namespace QelHost {

namespace {

std::string Text(BSTR name)
{
    // A null BSTR gives empty text; any other is converted to narrow text through CString.
    return name != nullptr ? std::string(CString(name)) : std::string();
}

} // namespace

void CHostWatchTree::FinalRelease()
{
    // Clearing drops the item and batch references to their objects while this object goes away.
    std::lock_guard<std::mutex> hold(m_lock);
    m_items.clear();
    m_batch.clear();
}

std::vector<WatchCall> CHostWatchTree::Calls() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Copies under the lock, so the caller reads a snapshot without holding it.
    return m_calls;
}

std::map<LONG, WatchItem> CHostWatchTree::Items() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_items;
}

std::vector<LONG> CHostWatchTree::Children(LONG parent) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<LONG> children;
    // Walks m_order so that children come back in the order they were added; parent 0 gives the
    // top-level items.
    for (LONG handle : m_order) {
        auto found = m_items.find(handle);
        if (found != m_items.end() && found->second.parent == parent)
            children.push_back(handle);
    }
    return children;
}

CComPtr<IUnknown> CHostWatchTree::Param(LONG item) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_items.find(item);
    return found != m_items.end() ? found->second.param : nullptr;
}

void CHostWatchTree::ClearCalls()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
}

void CHostWatchTree::Record(WatchCall call)
{
    // The caller holds m_lock; no lock is taken here.
    m_calls.push_back(std::move(call));
}

LONG CHostWatchTree::AddItem(LONG parent, const std::string &name, LONG type, LONG children, IUnknown *param)
{
    // The pre-increment gives each item a new handle, and deleted handles are not used again.
    LONG handle = ++m_lastHandle;
    WatchItem &item = m_items[handle];
    item.parent = parent;
    item.name = name;
    item.type = type;
    item.children = children;
    item.param = param;
    m_order.push_back(handle);
    return handle;
}

STDMETHODIMP CHostWatchTree::InsertItem(BSTR name, LONG type, LONG children, IUnknown *param, LONG *pItem)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // *pItem is in and out: on entry the parent (0 without a pointer), on return the new handle;
    // for example *pItem = 3 adds a child of item 3.
    LONG parent = pItem != nullptr ? *pItem : 0;
    LONG handle = AddItem(parent, Text(name), type, children, param);
    if (pItem != nullptr)
        *pItem = handle;
    Record({WatchMethod::InsertItem, handle, 0, 0, parent, Text(name), type, children, param});
    return S_OK;
}

STDMETHODIMP CHostWatchTree::ChangeItem(BSTR name, LONG type, LONG children, IUnknown *param, LONG item,
                                        LONG *pNewItem)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_items.find(item);
    // An unknown handle changes nothing, yet the call is still recorded, answered S_OK and echoed
    // in *pNewItem; the parent of a known item is kept.
    if (found != m_items.end()) {
        found->second.name = Text(name);
        found->second.type = type;
        found->second.children = children;
        found->second.param = param;
    }
    if (pNewItem != nullptr)
        *pNewItem = item;
    Record({WatchMethod::ChangeItem, item, 0, 0, 0, Text(name), type, children, param});
    return S_OK;
}

STDMETHODIMP CHostWatchTree::CalculateItem(LONG item, LONG function, LONG mode, LONG value)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Record({WatchMethod::CalculateItem, item, function, mode, value, {}, 0, 0, nullptr});
    // Only queued: nothing runs until RunPending.
    m_pending.push_back({item, function, mode, value});
    return S_OK;
}

void CHostWatchTree::SetSymbols(IQelSymbol *symbols)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_symbols = symbols;
}

size_t CHostWatchTree::RunPending()
{
    size_t run = 0;
    for (;;) {
        Work work;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_pending.empty())
                return run;
            // One item is taken at a time under the lock, so work queued while Run is out is still
            // found on the next pass.
            work = m_pending.front();
            m_pending.erase(m_pending.begin());
        }
        // Run calls out to the item's object and the symbols; m_lock is a std::mutex, which is not
        // recursive, so it is released first.
        Run(work);
        ++run;
    }
}

void CHostWatchTree::Run(const Work &work)
{
    CComPtr<IUnknown> param;
    CComPtr<IQelSymbol> symbols;
    {
        // The param and symbols are copied under the lock and used after it is dropped.
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = m_items.find(work.item);
        if (found != m_items.end())
            param = found->second.param;
        symbols = m_symbols;
    }
    CComQIPtr<IQelCommVariableObj> object(param);
    if (object == nullptr)
        return;
    if (work.function == 0) {
        // Function 0 asks the object to refresh with write 1.
        CComQIPtr<IQelUniCommStub>(param)->Refresh(1);
        return;
    }
    if (symbols == nullptr)
        return;
    int id = 0; // synchronous
    VARIANT names, values;
    // Both start as VT_EMPTY, so the frees at the end need no check of which branch ran.
    VariantInit(&names);
    VariantInit(&values);
    // Function 1 reads the members of the type in `value`; function 2 looks up the function at
    // address `value` in space `mode` and sets the first name found as item string 1; an id of 0
    // means no result.
    if (work.function == 1 && SUCCEEDED(symbols->MembersOfType(work.value, &id)) && id != 0 &&
        SUCCEEDED(symbols->GetMembers(id, &names, &values))) {
        object->AddMembers(work.item, names, values);
    } else if (work.function == 2 && SUCCEEDED(symbols->FunctionByAddress(work.mode, work.value, &id)) && id != 0 &&
               SUCCEEDED(symbols->GetFunctions(id, &names, &values))) {
        CArray<FunctionTag, FunctionTag &> functions;
        if (SUCCEEDED(UnpackTagRecords(names, values, functions)) && functions.GetSize() > 0)
            object->SetItemString(work.item, 1, CComBSTR(functions[0].Name));
    }
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
}

STDMETHODIMP CHostWatchTree::SetItemText(LONG item)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Record({WatchMethod::SetItemText, item, 0, 0, 0, {}, 0, 0, nullptr});
    return S_OK;
}

STDMETHODIMP CHostWatchTree::GetItemText(LONG item, BSTR *pText)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Record({WatchMethod::GetItemText, item, 0, 0, 0, {}, 0, 0, nullptr});
    if (pText != nullptr) {
        auto found = m_items.find(item);
        *pText = found != m_items.end() ? CString(found->second.name.c_str()).AllocSysString() : nullptr;
    }
    return S_OK;
}

STDMETHODIMP CHostWatchTree::DeleteItem(LONG item)
{
    // Dropping the objects' references after the lock is released keeps any work their release
    // does out of the lock.
    std::vector<CComPtr<IUnknown>> released; // let go of outside the lock
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Record({WatchMethod::DeleteItem, item, 0, 0, 0, {}, 0, 0, nullptr});
        // The children of every item, so that a large subtree goes in one pass.
        std::multimap<LONG, LONG> children;
        for (const auto &[handle, entry] : m_items)
            children.emplace(entry.parent, handle);
        std::vector<LONG> doomed{item};
        // Indexed rather than iterated, because push_back on `doomed` invalidates iterators;
        // deleting 0 removes every item, as all top-level items are its children.
        for (size_t i = 0; i < doomed.size(); ++i) {
            auto [first, last] = children.equal_range(doomed[i]);
            for (auto at = first; at != last; ++at)
                doomed.push_back(at->second);
        }
        for (LONG handle : doomed) {
            auto found = m_items.find(handle);
            if (found == m_items.end())
                continue;
            released.push_back(found->second.param);
            m_items.erase(found);
        }
        // m_order keeps only handles that are still in m_items.
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                     [this](LONG handle) { return m_items.count(handle) == 0; }),
                      m_order.end());
    }
    return S_OK;
}

STDMETHODIMP CHostWatchTree::InsertItemBatch(LONG function, BSTR name, LONG type, LONG childrenOrParent,
                                             IUnknown *param, VARIANT *pOut)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The record's item is the parent for a commit and 0 for the other steps.
    Record({WatchMethod::InsertItemBatch, function == 2 ? childrenOrParent : 0, function, 0, 0, Text(name), type,
            childrenOrParent, param});
    if (function == 0) {
        m_batch.clear();
        // Begin: a negative count reserves nothing, and no more than 4096 slots are reserved.
        m_batch.reserve(static_cast<size_t>(std::clamp<LONG>(childrenOrParent, 0, 4096)));
    } else if (function == 1) {
        WatchItem item;
        item.name = Text(name);
        item.type = type;
        // Add: childrenOrParent is the item's child count here.
        item.children = childrenOrParent;
        item.param = param;
        m_batch.push_back(std::move(item));
    } else if (function == 2 && pOut != nullptr) {
        SAFEARRAY *handles = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(m_batch.size()));
        VariantInit(pOut);
        if (handles != nullptr) {
            for (LONG i = 0; i < static_cast<LONG>(m_batch.size()); ++i) {
                const WatchItem &item = m_batch[i];
                // The items get consecutive handles under the parent childrenOrParent, since the
                // lock is held throughout; for example three added items under parent 5 become its
                // next three children.
                LONG handle = AddItem(childrenOrParent, item.name, item.type, item.children, item.param);
                SafeArrayPutElement(handles, &i, &handle);
            }
            pOut->vt = VT_ARRAY | VT_I4;
            pOut->parray = handles;
        }
        // The batch is cleared even if the array could not be made, in which case pOut stays
        // VT_EMPTY and nothing was added.
        m_batch.clear();
    }
    return S_OK;
}

} // namespace QelHost
