/*
 * Wraps the host's IQelMsgBox object. Create makes the object, and every other call converts its
 * text to BSTRs and hands it over. Without an object, calls do nothing, give FALSE or give -1.
 */
#include "msgboxwrapper.h"

BOOL CQelMsgBoxWrapper::Create(LPCOLESTR progId)
{
    // The held object is released first, so a failed Create leaves no object from before.
    m_box.Release();
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
        return FALSE;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQelMsgBox, reinterpret_cast<void **>(&m_box));
    if (FAILED(hr))
        m_box.Release();
    return m_box != nullptr;
}

BOOL CQelMsgBoxWrapper::SetTitleById(UINT id)
{
    CString title;
    if (m_box == nullptr || !title.LoadString(id))
        return FALSE;
    CComBSTR text(static_cast<LPCSTR>(title));
    // !!text is FALSE when the conversion gave no BSTR.
    return !!text && SUCCEEDED(m_box->SetTitle(text));
}

void CQelMsgBoxWrapper::ShowMessage(const CString &text)
{
    if (m_box == nullptr)
        return;
    CComBSTR message(static_cast<LPCSTR>(text));
    if (!!message)
        m_box->ShowMessage(message);
}

void CQelMsgBoxWrapper::ShowMessageById(UINT id)
{
    CString text;
    if (text.LoadString(id))
        ShowMessage(text);
}

LONG CQelMsgBoxWrapper::MessageBox(LONG owner, const CString &text, LPCSTR caption, LONG style)
{
    if (m_box == nullptr)
        return -1;
    CComBSTR message(static_cast<LPCSTR>(text));
    // A NULL caption leaves captionText empty, which passes as "no caption". Only a caption that
    // was given but could not be converted fails.
    CComBSTR captionText(caption);
    if (!message || (caption != nullptr && !captionText))
        return -1;
    LONG answer = -1;
    if (FAILED(m_box->ShowMessageBox(owner, message, captionText, style, &answer)))
        return -1;
    return answer;
}

LONG CQelMsgBoxWrapper::MessageBoxById(LONG owner, UINT id, LPCSTR caption, LONG style)
{
    CString text;
    if (!text.LoadString(id))
        return -1;
    return MessageBox(owner, text, caption, style);
}
