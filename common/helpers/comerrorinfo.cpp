/*
 * Builds, installs and reads COM error information through ANSI strings. CreateComErrorInfo fills
 * an ICreateErrorInfo and hands back its IErrorInfo, and SetComErrorInfo installs that as the
 * thread's error object. GetComErrorInfo may first ask an object, through ISupportErrorInfo,
 * whether the interface reports errors. It then takes the thread's error object with GetErrorInfo
 * and copies the requested items with ReadComErrorInfo.
 */
#include "comerrorinfo.h"

#include <atlbase.h>

BOOL CreateComErrorInfo(IErrorInfo **out, LPCSTR description, LPCSTR source, const GUID *guid, LPCSTR helpFile,
                        DWORD helpContext)
{
    // For a non-null out, *out is cleared first, so every later FALSE leaves it null.
    if (out == nullptr)
        return FALSE;
    *out = nullptr;
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create)) || create == nullptr)
        return FALSE;
    // A null description gives a null BSTR: no description at all. Source and help file get "",
    // which makes them empty texts instead.
    CComBSTR descriptionText(description);
    CComBSTR sourceText(source != nullptr ? source : "");
    CComBSTR helpFileText(helpFile != nullptr ? helpFile : "");
    // The setters' results are not checked; success rests only on getting IErrorInfo back.
    create->SetDescription(descriptionText);
    create->SetSource(sourceText);
    create->SetGUID(guid != nullptr ? *guid : GUID_NULL);
    create->SetHelpFile(helpFileText);
    create->SetHelpContext(helpContext);
    // QueryInterface adds the reference the caller owns; `create` drops its own at scope end.
    return SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(out))) && *out != nullptr;
}

BOOL SetComErrorInfo(LPCSTR description, LPCSTR source, const GUID *guid, LPCSTR helpFile, DWORD helpContext)
{
    CComPtr<IErrorInfo> info;
    if (!CreateComErrorInfo(&info, description, source, guid, helpFile, helpContext))
        return FALSE;
    // SetErrorInfo keeps its own reference, so releasing `info` on return leaves the thread's
    // error object alive.
    return SUCCEEDED(SetErrorInfo(0, info));
}

BOOL ReadComErrorInfo(IErrorInfo *info, CString *description, CString *source, GUID *guid, CString *helpFile,
                      DWORD *helpContext)
{
    if (info == nullptr)
        return FALSE;
    // Each item is read only when its pointer is given, and the getters' results are not checked.
    if (description != nullptr) {
        CComBSTR text;
        info->GetDescription(&text);
        *description = static_cast<LPCOLESTR>(text.m_str);
    }
    if (source != nullptr) {
        CComBSTR text;
        info->GetSource(&text);
        *source = static_cast<LPCOLESTR>(text.m_str);
    }
    if (guid != nullptr)
        info->GetGUID(guid);
    if (helpFile != nullptr) {
        CComBSTR text;
        info->GetHelpFile(&text);
        *helpFile = static_cast<LPCOLESTR>(text.m_str);
    }
    if (helpContext != nullptr)
        info->GetHelpContext(helpContext);
    return TRUE;
}

BOOL GetComErrorInfo(CString *description, CString *source, GUID *guid, CString *helpFile, DWORD *helpContext,
                     IUnknown *object, const IID *iid)
{
    // Records that the ISupportErrorInfo test passed; after that, no pending error still returns
    // TRUE.
    bool checked = false;
    if (object != nullptr && iid != nullptr) {
        CComPtr<ISupportErrorInfo> support;
        if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(&support))) ||
            support == nullptr)
            return FALSE;
        // S_FALSE is a success code that means "does not support": only S_OK passes.
        if (support->InterfaceSupportsErrorInfo(*iid) != S_OK)
            return FALSE;
        checked = true;
    }
    CComPtr<IErrorInfo> info;
    // GetErrorInfo gives S_FALSE when nothing is pending and clears what it returns, so each error
    // is read once.
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return checked ? TRUE : FALSE;
    return ReadComErrorInfo(info, description, source, guid, helpFile, helpContext);
}
