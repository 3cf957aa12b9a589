/*
 * Opens views for the HTML view-server items. The base item opens a view of the file that
 * PickSourceFile settles on, or a view with no file when it settles on none. The derived item
 * first skips a file that some instance already shows. It then opens a view, asks the owner's
 * host-command group for the file's document object, and passes that object to the view's open
 * command. It records the file against the instance only when that open succeeds.
 */
#include "htmlviewsrvitemobj.h"

#include "qelhostframe.h"
#include "oletarcmdcaller.h"
#include "viewsrvscriptregentry.h"

IMPLEMENT_DYNCREATE(CHTMLViewSrvItemObj, CViewSrvItemObj)
IMPLEMENT_DYNCREATE(CDerivedHTMLViewSrvItemObj, CHTMLViewSrvItemObj)

CHTMLViewSrvItemObj::CHTMLViewSrvItemObj()
{
    m_pCommandGroup = &CGID_QelHTMLView;
    m_nOpenCommandId = 1;
}

HRESULT CHTMLViewSrvItemObj::CreateInstance(LPCSTR sourceFile)
{
    CString file;
    CViewSrvInstObj *instance = nullptr;
    return PickSourceFile(sourceFile, file) ? OpenViewOf(file) : OpenView(&instance);
}

HRESULT CDerivedHTMLViewSrvItemObj::CreateInstance(LPCSTR sourceFile)
{
    CString file;
    CViewSrvInstObj *instance = nullptr;
    if (!PickSourceFile(sourceFile, file))
        return OpenView(&instance);
    if (FindInstanceBySourceFile(file))
        return S_OK;
    HRESULT hr = OpenView(&instance);
    if (FAILED(hr))
        return hr;
    try {
        CVariantArray in(1);
        in[0].SetString(file);
        CVariantArray out(1);
        // The input list has one element, so the file name travels as the BSTR itself. The
        // one-element output list gives the host a VARIANT to answer into.
        hr = COleTarCmdCaller(m_pOwner, &CGID_QelHostCommands).Exec(QEL_HOSTCMD_DOCUMENT, &in, &out, 0);
        if (FAILED(hr))
            return hr;
        // The view opened above is left open when the host answers with anything other than an
        // object.
        if (out.GetSize() < 1 || out[0].GetValue().vt != VT_UNKNOWN)
            return E_INVALIDARG;
        hr = ExecOpenCommand(instance, out[0].GetValue());
    } catch (const _com_error &e) {
        return e.Error();
    } catch (CException *e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    // Because the file is assigned only after a successful open, a failed open leaves the new
    // instance with no source file.
    if (SUCCEEDED(hr))
        AssignSourceFile(instance, file);
    return hr;
}

LPCSTR CDerivedHTMLViewSrvItemObj::GetDefaultSourceFile()
{
    CViewSrvScriptRegEntry entry(m_strName);
    // The value is read into the member rather than a local, so the returned pointer stays valid
    // after `entry` is destroyed.
    return entry.ReadValue(m_strDefaultFile, nullptr) ? static_cast<LPCSTR>(m_strDefaultFile) : nullptr;
}
