/*
 * Drives the recording watch tree as the watch and locals windows would. Open takes the symbol
 * server from the debug server, makes the tree and builds the register map. Each Add method makes
 * a variable object through the maker, gives it its owner and the register map, creates its entry
 * in the tree and reads it. Every symbol request goes through Ask, which sends the request and
 * then fetches its answer by the id the request returned. Reading an object refreshes it, remakes
 * its texts and runs the tree's pending work, so its items are filled in before the call returns.
 * The other methods use the tree or the symbol server unchecked, so Open must succeed first.
 */
#include "hostwatchwindow.h"

#include "debugserver.h"

#include <symbolprocessing.h>
#include <tagtransfer.h>

namespace QelHost {

namespace {

// The two transfer VARIANTs of one answer, freed at the end.
struct Answer {
    VARIANT names, values;
    Answer()
    {
        VariantInit(&names);
        VariantInit(&values);
    }
    ~Answer()
    {
        FreeTransferVariant(&names);
        FreeTransferVariant(&values);
    }
    Answer(const Answer &) = delete;
    Answer &operator=(const Answer &) = delete;
};

IQelTargetAccess *TargetOf(IUnknown *debugServer)
{
    // This works only when the debug server is a CHostDebugServer, because the IUnknown is cast
    // down through IQelHostHolder with no check.
    return static_cast<CHostDebugServer *>(static_cast<IQelHostHolder *>(debugServer))->Target();
}

} // namespace

CHostWatchWindow::CHostWatchWindow(IUnknown *debugServer, ObjectMaker maker)
    : m_debugServer(debugServer), m_maker(std::move(maker))
{
    VariantInit(&m_registerNumbers);
    VariantInit(&m_registerNames);
}

CHostWatchWindow::~CHostWatchWindow()
{
    // Each object holds the tree that holds it: deleting the items ends both, as
    // closing a window does.
    if (m_tree != nullptr) {
        // Children returns a copy, so deleting the roots one by one does not disturb this loop.
        for (LONG root : m_tree->Children(0))
            m_tree->DeleteItem(root);
    }
    m_tree.Release();
    VariantClear(&m_registerNumbers);
    VariantClear(&m_registerNames);
}

bool CHostWatchWindow::Open()
{
    // A failed query leaves m_symbols null, and the next line turns that into false.
    m_debugServer->QueryInterface(qel_uuidof<IQelSymbol>(), reinterpret_cast<void **>(&m_symbols));
    CComObject<CHostWatchTree> *tree = nullptr;
    if (m_symbols == nullptr || FAILED(CComObject<CHostWatchTree>::CreateInstance(&tree)))
        return false;
    m_tree = tree;
    // The tree needs the symbol server to do the work that CalculateItem queues for functions 1
    // and 2.
    m_tree->SetSymbols(m_symbols);
    MakeRegisterMap();
    return true;
}

bool CHostWatchWindow::Ask(const std::function<HRESULT(int *)> &request, const std::function<HRESULT(int)> &fetch)
{
    int id = 0; // synchronous
    // The request writes the answer's id. An id of 0 counts as failure even when the request
    // succeeded, and fetch runs only once both checks pass.
    return SUCCEEDED(request(&id)) && id != 0 && SUCCEEDED(fetch(id));
}

void CHostWatchWindow::MakeRegisterMap()
{
    Answer answer;
    CRegisterMapTagArray map;
    if (!Ask([&](int *id) { return m_symbols->RegisterMap(id); },
             [&](int id) { return m_symbols->GetRegisterMap(id, &answer.names, &answer.values); }) ||
        FAILED(UnpackTagRecords(answer.names, answer.values, map)))
        return;
    // Each register takes two slots in the numbers array, its map number and then the host's id:
    // the third register (i = 2) fills slots 4 and 5, and its name goes to slot 2 of the names
    // array.
    m_registerNumbers.vt = VT_ARRAY | VT_I4;
    m_registerNumbers.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(map.GetSize()) * 2);
    m_registerNames.vt = VT_ARRAY | VT_BSTR;
    m_registerNames.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(map.GetSize()));
    for (LONG i = 0; i < map.GetSize(); ++i) {
        CComBSTR name(map[i].Name);
        // The value stays -1 unless GetRegisterId writes an id.
        LONG id = -1;
        TargetOf(m_debugServer)->GetRegisterId(name, &id);
        LONG at = 2 * i;
        SafeArrayPutElement(m_registerNumbers.parray, &at, &map[i].Number);
        ++at;
        SafeArrayPutElement(m_registerNumbers.parray, &at, &id);
        SafeArrayPutElement(m_registerNames.parray, &i, name.m_str);
    }
}

CComPtr<IQelCommVariableObj> CHostWatchWindow::NewObject()
{
    CComPtr<IUnknown> made;
    if (FAILED(m_maker(&made)))
        return nullptr;
    CComQIPtr<IQelUniCommStub> stub(made);
    CComQIPtr<IQelCommVariableObj> object(made);
    if (stub == nullptr || object == nullptr || FAILED(stub->SetOwner(m_debugServer)))
        return nullptr;
    // When the register map request failed in Open, the arrays stay VT_EMPTY and the object gets
    // no map.
    if (m_registerNumbers.vt != VT_EMPTY)
        object->SetRegisterMap(m_registerNumbers, m_registerNames);
    return CComPtr<IQelCommVariableObj>(object.p);
}

void CHostWatchWindow::Read(IQelCommVariableObj *object)
{
    CComQIPtr<IQelUniCommStub> stub(object);
    // Refresh comes before the texts are remade, and RunPending comes last, so work queued by
    // either call is done before Read returns.
    stub->Refresh(0);
    object->UpdateItemText(0);
    m_tree->RunPending();
}

bool CHostWatchWindow::AddVariable(const std::string &scopedName)
{
    Answer answer;
    CVariableTagArray found;
    // found is used only to check that the answer holds at least one record; the entry is made
    // from the first record, index 0.
    if (!Ask([&](int *id) { return m_symbols->VariableWithScope(CComBSTR(scopedName.c_str()), id); },
             [&](int id) { return m_symbols->GetVariables(id, &answer.names, &answer.values); }) ||
        FAILED(UnpackTagRecords(answer.names, answer.values, found)) || found.GetSize() < 1)
        return false;
    AddVariableEntry(answer.names, answer.values, 0);
    return true;
}

void CHostWatchWindow::AddVariableEntry(const VARIANT &names, const VARIANT &values, LONG index)
{
    CComPtr<IQelCommVariableObj> object = NewObject();
    if (object == nullptr || FAILED(object->CreateVariable(index, names, values, m_tree, 0)))
        return;
    CVariableTagArray records;
    UnpackTagRecords(names, values, records);
    // The index check keeps the lookup inside the records. Only records with AddressMode 5 ask for
    // a lifetime, and if that request fails the object simply gets none.
    if (index < records.GetSize() && records[index].AddressMode == 5) {
        Answer lifetime;
        if (Ask([&](int *id) { return m_symbols->Lifetime(records[index].SymbolIndex, id); },
                [&](int id) { return m_symbols->GetLifetime(id, &lifetime.values); }))
            object->SetLifetimes(lifetime.values);
    }
    Read(object);
}

void CHostWatchWindow::AddExpression(const std::string &text)
{
    CComPtr<IQelCommVariableObj> object = NewObject();
    if (object == nullptr || FAILED(object->CreateExpressionVariable(CComBSTR(text.c_str()), m_tree, 0)))
        return;
    Read(object);
}

int CHostWatchWindow::AddLocals()
{
    ULONG pc = 0;
    if (FAILED(TargetOf(m_debugServer)->GetCurrentAddress(&pc)))
        return 0;
    Answer answer;
    CVariableTagArray locals;
    // The current address from the target picks the scope. Each record in the answer becomes its
    // own entry, made from its index into the same answer.
    if (!Ask([&](int *id) { return m_symbols->LocalsInScope(1, static_cast<LONG>(pc), CComBSTR(u"*"), id); },
             [&](int id) { return m_symbols->GetVariables(id, &answer.names, &answer.values); }) ||
        FAILED(UnpackTagRecords(answer.names, answer.values, locals)))
        return 0;
    for (LONG i = 0; i < locals.GetSize(); ++i)
        AddVariableEntry(answer.names, answer.values, i);
    // The count covers every record found, including any whose object could not be made or
    // created.
    return locals.GetSize();
}

void CHostWatchWindow::Expand(int levels)
{
    // Breadth first: each pass opens the items of one level and collects their children as the
    // next level, so levels = 2 opens the roots and then their children.
    std::vector<LONG> level = m_tree->Children(0);
    for (int depth = 0; depth < levels && !level.empty(); ++depth) {
        std::vector<LONG> next;
        // Taken once per level, so the children counts are those from before this level is
        // expanded.
        const auto items = m_tree->Items();
        for (LONG item : level) {
            CComPtr<IQelCommVariableObj> object = ObjectOf(item);
            auto shown = items.find(item);
            // Items with no object, items gone from the tree, and items with no children are
            // skipped, and whatever lies below them is never visited.
            if (object == nullptr || shown == items.end() || shown->second.children == 0)
                continue;
            LONG type = -1;
            // If the type stays -1, no member request is made, but the item is still marked
            // expanded and read.
            object->GetBaseType(item, &type);
            if (type != -1) {
                Answer answer;
                if (Ask([&](int *id) { return m_symbols->MembersOfType(type, id); },
                        [&](int id) { return m_symbols->GetMembers(id, &answer.names, &answer.values); }))
                    object->AddMembers(item, answer.names, answer.values);
            }
            object->SetExpanded(item, 1);
            Read(object);
            // The children are read after Read, so items added by the read and its pending work
            // are included.
            for (LONG child : m_tree->Children(item))
                next.push_back(child);
        }
        level = next;
    }
}

void CHostWatchWindow::ChooseFormat(const std::string &name)
{
    // Items returns a copy, so items that SetDisplayFormat or RunPending add or remove do not
    // affect this loop.
    for (const auto &[item, shown] : m_tree->Items()) {
        CComQIPtr<IQelCommVariableObj> object(shown.param);
        CComVariant names, values;
        if (object == nullptr || FAILED(object->GetDisplayFormats(item, &names, &values)) ||
            names.vt != (VT_ARRAY | VT_BSTR) || values.vt != (VT_ARRAY | VT_I4))
            continue;
        LONG chosen = -1;
        // Only even indices are read, from both arrays at the same index, and i + 1 < count stops
        // before a lone last element: 5 names give i = 0 and 2. A later match replaces an earlier
        // one.
        for (LONG i = 0; i + 1 < static_cast<LONG>(names.parray->rgsabound[0].cElements); i += 2) {
            CComBSTR text;
            LONG number = -1;
            SafeArrayGetElement(names.parray, &i, &text.m_str);
            SafeArrayGetElement(values.parray, &i, &number);
            if (text.m_str != nullptr && std::string(CString(text.m_str)) == name)
                chosen = number;
        }
        if (chosen >= 0)
            object->SetDisplayFormat(item, chosen);
    }
    // Runs once, after every item's format is set, so all the queued work runs together.
    m_tree->RunPending();
}

void CHostWatchWindow::RefreshAll()
{
    // Only the top-level items are read again, one Read per root.
    for (LONG item : m_tree->Children(0)) {
        CComPtr<IQelCommVariableObj> object = ObjectOf(item);
        if (object != nullptr)
            Read(object);
    }
}

CComPtr<IQelCommVariableObj> CHostWatchWindow::ObjectOf(LONG item) const
{
    // Gives null for an item with no param or with a param that lacks the interface.
    return CComQIPtr<IQelCommVariableObj>(m_tree->Param(item)).p;
}

std::string CHostWatchWindow::ItemString(LONG item, LONG code) const
{
    CComPtr<IQelCommVariableObj> object = ObjectOf(item);
    CComBSTR text;
    // No object, a failed call and a null text all give the empty string.
    if (object == nullptr || FAILED(object->GetItemString(item, code, &text)) || text.m_str == nullptr)
        return std::string();
    return std::string(CString(text.m_str));
}

} // namespace QelHost
