// For the tests of the watch and locals trees: a scripted variable object that fills its
// tree through IQelCommonWatch as the symbol server's does, a debug server that makes such
// objects for command 200 with 8 and records what the trees ask of its variable services,
// and a forwarder of IQelCommonWatch to a tree.
#pragma once

#include "commonwatchcontrol.h"

#include <hostcmdgroups.h>
#include <hostinterfaces.h>
#include <qelcommonwatch.h>
#include <qelcommvariable.h>
#include <qelhostframe.h>
#include <testing/symbolservertesting.h>
#include <variantarray.h>

#include <atlbase.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One variable as the test scripts it; the object shows it and its members.
struct ScriptedVariableScript {
    // Overwritten by CreateExpressionVariable and CreateVariable; Insert passes it to the tree as
    // the row's name, and GetItemString codes 0 and 10 and GetNames return it.
    std::string name = "counter";
    std::string typeName = "int";
    // Returned by GetItemString for code 100.
    std::string location = "0x20000000";
    // Returned by GetItemString for code 102 and by GetNames as the scope.
    std::string scope;
    // Passed unchanged to InsertItem or ChangeItem when the row is made, together with `children`.
    LONG type = 0;
    LONG children = 0;
    // GetBaseType reports it only for the root row, and only until AddMembers has stored member
    // ids.
    LONG baseType = -1; // the type whose members the root asks for; -1: none
    // ValueText formats it with the current format: 65 shows "65" as decimal and "0x41" as
    // hexadecimal.
    LONG value = 65;
    // The position of a name is its format number. ValueText knows only "hexadecimal", "octal" and
    // "ASCII"; any other name, "decimal" included, prints a signed decimal.
    std::vector<std::string> formats = {"decimal", "hexadecimal", "ASCII"};
    // An index into `formats`; a value outside it gives an empty format name, and ValueText falls
    // back to decimal.
    LONG format = 0;
    // When this is not empty, IsEnum answers 1 and GetEnumerators lists these names; once a valid
    // enumerator is selected, ValueText shows its name instead of the number.
    std::vector<std::string> enumerators;
    // Returned by GetDisplayState for the root row only; members get 0.
    LONG state = 0;
    // CreateVariable fills it from the answer's values; GetSymbolId and GetSymbolIndex both return
    // it.
    LONG symbolIndex = 0;
    // Text before the first '=' is the member's name and text after it is the value. A member
    // without '=' shows the whole string as both, because find gives npos and npos + 1 wraps to 0.
    std::vector<std::string> members; // "name=value", added by AddMembers
};

// A variable object that inserts its row, and on AddMembers its members, into the tree it is
// handed through IQelCommonWatch. It answers the tree's string queries from `script` and records
// in `log` what the tree asked of it.
class CScriptedVariable : public CComObjectRootEx<CComSingleThreadModel>,
                          public IQelCommVariableObj,
                          public IQelUniCommStub,
                          public IQelValueNotices {
public:
    BEGIN_COM_MAP(CScriptedVariable)
        COM_INTERFACE_ENTRY(IQelCommVariableObj)
        COM_INTERFACE_ENTRY(IQelUniCommStub)
        COM_INTERFACE_ENTRY(IQelValueNotices)
    END_COM_MAP()

    ScriptedVariableScript script;
    // Entries in call order, such as "create 0", "members 0", "text -1", "format 2", "select 1",
    // "name 'x'", "value 'x'" or "refresh 1".
    std::vector<std::string> log;
    // Replaced on every create call by the IQelCommonWatch of that call's tree; AddMembers inserts
    // through it.
    CComPtr<IQelCommonWatch> tree;
    // The tree's id for the root row: 0 before any insert and after a failed one. Methods compare
    // their `at` with it to tell the root from a member.
    LONG item = 0;
    // Member ids in the order of script.members, as the batch's final call returned them.
    std::vector<LONG> memberItems;
    // Parallel to memberItems: the value part of each member string, returned for code 1.
    std::vector<std::string> memberValues;
    // Stored by SetNotifyWindow as given.
    LONG window = 0;
    UINT message = 0;
    // -1 means none. SelectEnumerator sets it without a range check, and ValueText uses it only
    // when it falls inside `enumerators`.
    LONG selectedEnumerator = -1;

    // A valid enumerator selection wins over the display format, so an enum shows its name
    // whatever format is set.
    std::string ValueText() const
    {
        // 32 bytes hold any of the four formats of a 32-bit value, including "0x" followed by
        // eight digits.
        char text[32];
        std::string format = script.format >= 0 && script.format < static_cast<LONG>(script.formats.size())
                                 ? script.formats[static_cast<size_t>(script.format)]
                                 : "";
        if (!script.enumerators.empty() && selectedEnumerator >= 0 &&
            selectedEnumerator < static_cast<LONG>(script.enumerators.size()))
            return script.enumerators[static_cast<size_t>(selectedEnumerator)];
        // With value 65, hexadecimal gives "0x41" and octal gives "0101".
        if (format == "hexadecimal")
            std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(script.value));
        else if (format == "octal")
            std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(script.value));
        else if (format == "ASCII")
            std::snprintf(text, sizeof text, "'%c'", static_cast<char>(script.value));
        else
            std::snprintf(text, sizeof text, "%d", static_cast<int>(script.value));
        return text;
    }

    // The expression becomes the name. Insert then appends a new row when `at` is 0, or takes over
    // row `at` otherwise.
    STDMETHODIMP CreateExpressionVariable(BSTR expression, IUnknown *pTree, LONG at) override
    {
        script.name = std::string(static_cast<LPCSTR>(CString(expression)));
        return Insert(pTree, at);
    }
    // Reads the name and the symbol index (the first number) of the answer's entry.
    STDMETHODIMP CreateVariable(LONG index, VARIANT names, VARIANT values, IUnknown *pTree, LONG at) override
    {
        // Logs the entry's index, e.g. "create 0".
        log.push_back("create " + std::to_string(index));
        // Names come in threes per entry, with the name first: entry 0 reads slot 0 and entry 1
        // reads slot 3.
        if ((V_VT(&names) & ~VT_BYREF) == (VT_ARRAY | VT_BSTR)) {
            BSTR *texts = static_cast<BSTR *>(V_ARRAY(&names)->pvData);
            script.name = std::string(static_cast<LPCSTR>(CString(texts[3 * index])));
        }
        // Values come in nines per entry, with the symbol index first: entry 1 reads slot 9.
        if ((V_VT(&values) & ~VT_BYREF) == (VT_ARRAY | VT_I4))
            script.symbolIndex = static_cast<LONG *>(V_ARRAY(&values)->pvData)[9 * index];
        return Insert(pTree, at);
    }
    // Only logged; the maps are not read.
    STDMETHODIMP SetRegisterMap(VARIANT, VARIANT) override
    {
        log.push_back("registers");
        return S_OK;
    }
    // Only logged; OnVarEdMapping's lifetimes end here.
    STDMETHODIMP SetLifetimes(VARIANT) override
    {
        log.push_back("lifetimes");
        return S_OK;
    }
    // Adds the members through the three-step batch: function 0 announces the count, function 1
    // adds one name each, and function 2 commits them under `parent` and returns their ids. The
    // log shows "members 0" for the root row and the parent's id otherwise.
    STDMETHODIMP AddMembers(LONG parent, VARIANT, VARIANT) override
    {
        log.push_back("members " + std::to_string(parent == item ? 0 : parent));
        CComVariant ignored;
        tree->InsertItemBatch(0, nullptr, 0, static_cast<LONG>(script.members.size()), nullptr, &ignored);
        for (const std::string &member : script.members) {
            CComBSTR name(member.substr(0, member.find('=')).c_str());
            // Each member carries this object as its parameter, so the tree asks it for the
            // member's strings too.
            tree->InsertItemBatch(1, name, 0, 0, static_cast<IQelCommVariableObj *>(this), &ignored);
        }
        CComVariant handles;
        HRESULT hr = tree->InsertItemBatch(2, nullptr, 0, parent, static_cast<IQelCommVariableObj *>(this), &handles);
        // On failure the previously stored members stay.
        if (FAILED(hr))
            return hr;
        memberItems.clear();
        memberValues.clear();
        for (size_t i = 0; i < script.members.size(); ++i) {
            LONG position = static_cast<LONG>(i), id = 0;
            // The i-th handle is taken as the id of the i-th member, which is how GetItemString
            // later finds the member.
            SafeArrayGetElement(V_ARRAY(&handles), &position, &id);
            memberItems.push_back(id);
            memberValues.push_back(script.members[i].substr(script.members[i].find('=') + 1));
        }
        return S_OK;
    }
    // Once members are stored, the root reports -1, so a second request for the base type finds
    // nothing more to add.
    STDMETHODIMP GetBaseType(LONG at, LONG *out) override
    {
        *out = at == item && memberItems.empty() ? script.baseType : -1;
        return S_OK;
    }
    STDMETHODIMP IsEnum(LONG, LONG *out) override
    {
        *out = script.enumerators.empty() ? 0 : 1;
        return S_OK;
    }
    // Logs "text 0" for the root row and "text -1" for id 0, otherwise the id itself: with the
    // root at 5, id 5 logs "text 0" and id 9 logs "text 9".
    STDMETHODIMP UpdateItemText(LONG at) override
    {
        log.push_back("text " + std::to_string(at == item ? 0 : at == 0 ? -1 : at));
        return S_OK;
    }
    STDMETHODIMP SetExpanded(LONG, LONG expanded) override
    {
        log.push_back("expanded " + std::to_string(expanded));
        return S_OK;
    }
    STDMETHODIMP GetItemHandle(LONG *out) override
    {
        *out = item;
        return S_OK;
    }
    // Value reads and writes through the variant interface fail; the shown value comes from
    // GetItemString code 1.
    STDMETHODIMP GetValue(VARIANT *) override { return E_FAIL; }
    STDMETHODIMP SetValue(VARIANT) override { return E_FAIL; }
    // Only the root row gets formats; for other rows, or with no formats, the out-variants are
    // left as they came and S_OK is returned.
    STDMETHODIMP GetDisplayFormats(LONG at, VARIANT *names, VARIANT *values) override
    {
        if (at != item || script.formats.empty())
            return S_OK;
        // Two slots per format: three formats need six slots.
        SAFEARRAYBOUND nameBound = {static_cast<ULONG>(2 * script.formats.size()), 0};
        SAFEARRAYBOUND numberBound = nameBound;
        SAFEARRAY *textArray = SafeArrayCreate(VT_BSTR, 1, &nameBound);
        SAFEARRAY *numberArray = SafeArrayCreate(VT_I4, 1, &numberBound);
        for (size_t i = 0; i < script.formats.size(); ++i) {
            CComBSTR name(script.formats[i].c_str());
            LONG slots[2] = {static_cast<LONG>(2 * i), static_cast<LONG>(2 * i + 1)};
            // Slot 2i holds the format number and slot 2i+1 holds 1 for the current format. With
            // format 1 of three, the numbers are {0,0,1,1,2,0}, and both text slots of a format
            // hold its name.
            LONG numbers[2] = {static_cast<LONG>(i), static_cast<LONG>(i) == script.format ? 1 : 0};
            for (int k = 0; k < 2; ++k) {
                SafeArrayPutElement(textArray, &slots[k], name.m_str);
                SafeArrayPutElement(numberArray, &slots[k], &numbers[k]);
            }
        }
        // The new arrays pass to the caller's variants, and the caller must clear them.
        V_VT(names) = VT_ARRAY | VT_BSTR;
        V_ARRAY(names) = textArray;
        V_VT(values) = VT_ARRAY | VT_I4;
        V_ARRAY(values) = numberArray;
        return S_OK;
    }
    // Members are refused. Any number is stored, and a number outside `formats` later shows as
    // decimal.
    STDMETHODIMP SetDisplayFormat(LONG at, LONG format) override
    {
        if (at != item)
            return E_FAIL;
        script.format = format;
        log.push_back("format " + std::to_string(format));
        return S_OK;
    }
    // As with formats, only the root row answers; the flag array marks the selected enumerator
    // with 1.
    STDMETHODIMP GetEnumerators(LONG at, VARIANT *names, VARIANT *selected) override
    {
        if (at != item || script.enumerators.empty())
            return S_OK;
        SAFEARRAYBOUND bound = {static_cast<ULONG>(script.enumerators.size()), 0};
        SAFEARRAY *textArray = SafeArrayCreate(VT_BSTR, 1, &bound);
        SAFEARRAY *flagArray = SafeArrayCreate(VT_I4, 1, &bound);
        for (size_t i = 0; i < script.enumerators.size(); ++i) {
            CComBSTR name(script.enumerators[i].c_str());
            LONG slot = static_cast<LONG>(i), flag = slot == selectedEnumerator ? 1 : 0;
            SafeArrayPutElement(textArray, &slot, name.m_str);
            SafeArrayPutElement(flagArray, &slot, &flag);
        }
        V_VT(names) = VT_ARRAY | VT_BSTR;
        V_ARRAY(names) = textArray;
        V_VT(selected) = VT_ARRAY | VT_I4;
        V_ARRAY(selected) = flagArray;
        return S_OK;
    }
    // Applies to any row and any index; the index is not checked here.
    STDMETHODIMP SelectEnumerator(LONG, LONG index) override
    {
        selectedEnumerator = index;
        log.push_back("select " + std::to_string(index));
        return S_OK;
    }
    STDMETHODIMP GetDisplayState(LONG at, LONG *out) override
    {
        *out = at == item ? script.state : 0;
        return S_OK;
    }
    // Member ids are looked up first: for a member, code 1 gives its value and every other code
    // its name. Any id that is not a member gets the root's strings, and an unknown code gives an
    // empty string.
    STDMETHODIMP GetItemString(LONG at, LONG code, BSTR *out) override
    {
        std::string text;
        size_t member = 0;
        while (member < memberItems.size() && memberItems[member] != at)
            ++member;
        if (member < memberItems.size()) {
            const std::string &entry = script.members[member];
            text = code == 1 ? memberValues[member] : entry.substr(0, entry.find('='));
        } else if (code == 0 || code == 10) {
            text = script.name;
        } else if (code == 1) {
            text = ValueText();
        } else if (code == 100) {
            text = script.location;
        } else if (code == 101) {
            text = script.typeName;
        } else if (code == 102) {
            text = script.scope;
        }
        *out = CComBSTR(text.c_str()).Detach();
        return S_OK;
    }
    // Only logs the edit, as "value 'TEXT'" or "name 'TEXT'"; the script is unchanged, so the row
    // reads back its old text.
    STDMETHODIMP SetItemString(LONG, LONG valueText, BSTR text) override
    {
        log.push_back(std::string(valueText ? "value '" : "name '") + std::string(static_cast<LPCSTR>(CString(text))) + "'");
        return S_OK;
    }
    STDMETHODIMP GetSymbolId(LONG *out) override
    {
        *out = script.symbolIndex;
        return S_OK;
    }
    STDMETHODIMP GetNames(BSTR *name, BSTR *scope) override
    {
        *name = CComBSTR(script.name.c_str()).Detach();
        *scope = CComBSTR(script.scope.c_str()).Detach();
        return S_OK;
    }
    STDMETHODIMP GetSymbolIndex(LONG *out) override
    {
        *out = script.symbolIndex;
        return S_OK;
    }
    // CScriptedDebugServer::Update calls this, so each recorded update also appears here as
    // "refresh W".
    STDMETHODIMP Refresh(LONG write) override
    {
        log.push_back("refresh " + std::to_string(write));
        return S_OK;
    }
    STDMETHODIMP Detach() override { return S_OK; }
    STDMETHODIMP SetOwner(IUnknown *) override { return S_OK; }
    // Stored only; nothing in this class posts to the window.
    STDMETHODIMP SetNotifyWindow(LONG notifyWindow, UINT notifyMessage) override
    {
        window = notifyWindow;
        message = notifyMessage;
        return S_OK;
    }

private:
    // Drops the previous tree and asks the new one for IQelCommonWatch. Row 0 means a new row; any
    // other id has its row taken over through ChangeItem.
    HRESULT Insert(IUnknown *pTree, LONG at)
    {
        tree.Release();
        pTree->QueryInterface(qel_uuidof<IQelCommonWatch>(), reinterpret_cast<void **>(&tree));
        LONG newItem = 0;
        CComBSTR name(script.name.c_str());
        HRESULT hr = at == 0 ? tree->InsertItem(name, script.type, script.children,
                                                static_cast<IQelCommVariableObj *>(this), &newItem)
                             : tree->ChangeItem(name, script.type, script.children,
                                                static_cast<IQelCommVariableObj *>(this), at, &newItem);
        // A failed insert or change leaves `item` at 0, so later `at == item` checks no longer
        // match the lost row.
        item = SUCCEEDED(hr) ? newItem : 0;
        return hr;
    }
};

// The register object of command 202: the program counter and the registers by name.
class CScriptedTargetAccess : public CComObjectRootEx<CComSingleThreadModel>, public IQelTargetAccess {
public:
    BEGIN_COM_MAP(CScriptedTargetAccess)
        COM_INTERFACE_ENTRY(IQelTargetAccess)
    END_COM_MAP()

    ULONG pc = 0x8000;
    // Counts GetCurrentAddress calls, so a test can see how often the program counter was read.
    int pcReads = 0;

    // "PC" maps to 15 and every other name to 0.
    STDMETHODIMP GetRegisterId(BSTR name, LONG *pId) override
    {
        *pId = CString(name) == "PC" ? 15 : 0;
        return S_OK;
    }
    // Register reads and writes always fail with E_INVALIDARG.
    STDMETHODIMP ReadRegister(LONG, ULONG *) override { return E_INVALIDARG; }
    STDMETHODIMP WriteRegister(LONG, ULONG *) override { return E_INVALIDARG; }
    STDMETHODIMP GetCurrentAddress(ULONG *pAddress) override
    {
        ++pcReads;
        *pAddress = pc;
        return S_OK;
    }
    STDMETHODIMP Slot07() override { return E_NOTIMPL; }
    STDMETHODIMP PointerToLinear(LONG, ULONG, ULONG, ULONG *) override { return E_INVALIDARG; }
};

// The host's debug-server object as the trees reach it: the symbol server double behind
// it, command 200 with 8 making the next scripted variable, command 202 the register
// object, and the variable services recording "update N deferred write", "withdraw N"
// (N: the object's place among those made, from 0). With `queueHost` set, the refresh
// queue and the target's memory access are that host debug server's.
class CScriptedDebugServer : public CComObjectRootEx<CComSingleThreadModel>,
                             public IOleCommandTarget,
                             public IQelVariableUpdate,
                             public IQelTargetState,
                             public IQelRefreshWindows {
public:
    // The server's own four interfaces come first. The queue and memory interfaces are passed to
    // `queueHost`, and any other interface is asked of `symbols` through the blind entry.
    BEGIN_COM_MAP(CScriptedDebugServer)
        COM_INTERFACE_ENTRY(IOleCommandTarget)
        COM_INTERFACE_ENTRY(IQelVariableUpdate)
        COM_INTERFACE_ENTRY(IQelTargetState)
        COM_INTERFACE_ENTRY(IQelRefreshWindows)
        COM_INTERFACE_ENTRY_AGGREGATE(qel_uuidof<IQelRefreshQueue>(), queueHost)
        COM_INTERFACE_ENTRY_AGGREGATE(qel_uuidof<IQelRefreshQueueState>(), queueHost)
        COM_INTERFACE_ENTRY_AGGREGATE(qel_uuidof<IQelMemoryAccess>(), queueHost)
        COM_INTERFACE_ENTRY_AGGREGATE_BLIND(symbols)
    END_COM_MAP()

    CComPtr<IUnknown> symbols;
    CComPtr<IUnknown> queueHost;
    // Made in FinalConstruct and handed out for command 202.
    CComPtr<CComObject<CScriptedTargetAccess>> access;
    // The scripts of the objects that command 200 makes, in order; empty: the default one.
    std::deque<ScriptedVariableScript> scripts;
    // Every object that command 200 made, in order; a position here is the N of "update N" and
    // "withdraw N". The reference held here keeps each object alive after the tree lets go, so its
    // log stays readable.
    std::vector<CComPtr<CComObject<CScriptedVariable>>> made;
    // Recorded variable-service calls, e.g. "update 1 1 0" or "withdraw 0".
    std::vector<std::string> calls;
    ULONG state = QEL_TARGET_STOPPED;
    LONG refreshWindow = 0;
    UINT refreshMessage = 0;
    // When set, command 200 fails with E_FAIL and no object is made.
    bool failVariables = false;

    // CreateInstance returns the object without a reference; assigning it to `access` takes the
    // first one.
    HRESULT FinalConstruct()
    {
        CComObject<CScriptedTargetAccess> *object = nullptr;
        HRESULT hr = CComObject<CScriptedTargetAccess>::CreateInstance(&object);
        access = object;
        return hr;
    }

    // Compares IUnknown identities, because the caller may pass any interface of a variable; an
    // object not made here gives -1.
    int IndexOf(IUnknown *object)
    {
        CComPtr<IUnknown> self;
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&self));
        for (size_t i = 0; i < made.size(); ++i) {
            CComPtr<IUnknown> other;
            made[i]->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&other));
            if (other == self)
                return static_cast<int>(i);
        }
        return -1;
    }

    STDMETHODIMP QueryStatus(const GUID *, ULONG, OLECMD[], OLECMDTEXT *) override { return E_NOTIMPL; }
    // Only the host command group with an out-variant is served. 202 answers the register object,
    // and 200 makes a variable only when its first argument is the unsigned 32-bit value 8;
    // anything else fails.
    STDMETHODIMP Exec(const GUID *group, DWORD id, DWORD, VARIANT *in, VARIANT *out) override
    {
        if (group == nullptr || *group != CGID_QelHostCommands || out == nullptr)
            return OLECMDERR_E_UNKNOWNGROUP;
        CComPtr<IUnknown> answer;
        if (id == 202) {
            answer = static_cast<IQelTargetAccess *>(access);
        } else if (id == 200 && !failVariables) {
            CVariantArray args(in, FALSE);
            if (args.GetSize() < 1 || V_VT(&args[0].GetValue()) != VT_UI4 || V_UI4(&args[0].GetValue()) != 8)
                return E_INVALIDARG;
            CComObject<CScriptedVariable> *variable = nullptr;
            CComObject<CScriptedVariable>::CreateInstance(&variable);
            // Scripts are used first in, first out; with none queued the object keeps the default
            // script.
            if (!scripts.empty()) {
                variable->script = scripts.front();
                scripts.pop_front();
            }
            made.emplace_back(variable);
            answer = static_cast<IQelCommVariableObj *>(variable);
        } else {
            return E_FAIL;
        }
        // The answer goes back as a one-element array in `out`.
        CVariantArray result(out, TRUE);
        result.SetSize(1);
        result[0].SetValue(CComVariant(answer));
        return S_OK;
    }
    // Records the call and forwards `write` to the object's Refresh. For the second object made,
    // deferred 1 and write 0, this records "update 1 1 0" and the object logs "refresh 0".
    STDMETHODIMP Update(IUnknown *object, LONG deferred, LONG write) override
    {
        calls.push_back("update " + std::to_string(IndexOf(object)) + " " + std::to_string(deferred) + " " +
                        std::to_string(write));
        CComQIPtr<IQelUniCommStub> stub(object);
        if (stub != nullptr)
            stub->Refresh(write);
        return S_OK;
    }
    STDMETHODIMP Withdraw(IUnknown *object) override
    {
        calls.push_back("withdraw " + std::to_string(IndexOf(object)));
        return S_OK;
    }
    STDMETHODIMP GetTargetState(ULONG *pState) override
    {
        *pState = state;
        return S_OK;
    }
    // Holds one window only: a new registration replaces the previous one.
    STDMETHODIMP Register(LONG window, UINT message) override
    {
        refreshWindow = window;
        refreshMessage = message;
        return S_OK;
    }
    // Only the registered window is removed; any other window gets S_FALSE and changes nothing.
    STDMETHODIMP Unregister(LONG window) override
    {
        if (window != refreshWindow)
            return S_FALSE;
        refreshWindow = 0;
        return S_OK;
    }
};

// IQelCommonWatch handed to a tree, as the control objects hand it.
class CTreeForwarder : public CComObjectRootEx<CComSingleThreadModel>, public IQelCommonWatch {
public:
    // Each method passes its arguments unchanged to `tree`, which must be set before the first
    // call.
    BEGIN_COM_MAP(CTreeForwarder)
        COM_INTERFACE_ENTRY(IQelCommonWatch)
    END_COM_MAP()

    CCommonWatchControl *tree = nullptr;

    STDMETHODIMP InsertItem(BSTR name, LONG type, LONG children, IUnknown *param, LONG *pItem) override
    {
        return tree->InsertItem(name, type, children, param, pItem);
    }
    STDMETHODIMP ChangeItem(BSTR name, LONG type, LONG children, IUnknown *param, LONG item, LONG *pNew) override
    {
        return tree->ChangeItem(name, type, children, param, item, pNew);
    }
    STDMETHODIMP CalculateItem(LONG item, LONG function, LONG mode, LONG value) override
    {
        return tree->CalculateItem(item, function, mode, value);
    }
    STDMETHODIMP SetItemText(LONG item) override { return tree->SetItemText(item); }
    STDMETHODIMP GetItemText(LONG item, BSTR *pText) override { return tree->GetItemText(item, pText); }
    STDMETHODIMP DeleteItem(LONG item) override { return tree->DeleteItem(item); }
    STDMETHODIMP InsertItemBatch(LONG function, BSTR name, LONG type, LONG children, IUnknown *param,
                                 VARIANT *pOut) override
    {
        return tree->InsertItemBatch(function, name, type, children, param, pOut);
    }
};
