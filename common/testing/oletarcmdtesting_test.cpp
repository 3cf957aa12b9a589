// The handlers of oletarcmdtesting.h (built into the tests only).
#include "oletarcmdtesting.h"

namespace OleTarCmdTesting {

// Lets each handler be created from its CRuntimeClass, which is how g_handlerClasses names them.
IMPLEMENT_DYNCREATE(CTestHandler, CBasicOleTarCmdHndl)
IMPLEMENT_DYNCREATE(COtherHandler, CBasicOleTarCmdHndl)
IMPLEMENT_DYNCREATE(CNoGroupHandler, CBasicOleTarCmdHndl)

namespace {

// Its address is stored in command 21's entry as a UINT_PTR, so the text must live as long as the
// table does, which a namespace-scope array does.
const char kHelpPage[] = "help.html";

// The last entry has id 0 and every other field empty, and the other two tables end the same way.
// Command 3 differs from command 1 only by the 1 in the next-to-last field. Command 12 differs
// from 10 and 11 by the 1 in the last field.
const OLECMDTARHNDLENTRY g_testTable[] = {
    {1, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
    {2, nullptr, OLECMDTARHNDL_INDFNC(&CTestHandler::OnIndexed), -1, -1, -1, nullptr, nullptr, 0, nullptr,
     OLECMDTARHNDL_INDEXED, 0, 0, 0},
    {3, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 1, 0},
    {4, OLECMDTARHNDL_FNC(&CTestHandler::OnAnswerText), nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0,
     0, 0},
    {60, OLECMDTARHNDL_FNC(&CBasicOleTarCmdHndl::OpenViewCommand), nullptr, -1, -1, -1, "StdQelWatchWin",
     RUNTIME_CLASS(CViewSrvItemObj), 0, nullptr, nullptr, 0, 1, 0},
    {10, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, 101, 2, 2, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
    {11, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, 102, 3, -1, nullptr, nullptr, 1, nullptr, nullptr, 0, 0, 0},
    {12, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, 103, 4, 5, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 1},
    {20, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, 104, -1, -1, nullptr, nullptr, 0, "StdHTMLView", "Open",
     34, 0, 0},
    {21, OLECMDTARHNDL_FNC(&CTestHandler::OnAdd), nullptr, 105, -1, -1, nullptr, nullptr, 0, "StdHTMLView", "Help",
     reinterpret_cast<UINT_PTR>(kHelpPage), 0, 0},
    {0, nullptr, nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
};

// Command 1 is also in g_testTable under the same group GUID. Here both ids reach OnAnswer, which
// returns S_FALSE and leaves the output alone.
const OLECMDTARHNDLENTRY g_otherTable[] = {
    {1, OLECMDTARHNDL_FNC(&COtherHandler::OnAnswer), nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
     0},
    {5, OLECMDTARHNDL_FNC(&COtherHandler::OnAnswer), nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
     0},
    {0, nullptr, nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
};

// CNoGroupHandler keeps the base GetClassGuid, so these entries carry no group of their own.
const OLECMDTARHNDLENTRY g_noGroupTable[] = {
    {9, OLECMDTARHNDL_FNC(&CBasicOleTarCmdHndl::OpenViewCommand), nullptr, -1, -1, -1, "StdQelWatchWin",
     RUNTIME_CLASS(CViewSrvItemObj), 0, nullptr, nullptr, 0, 0, 0},
    {0, nullptr, nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
};

// The null entry ends the list, and the handlers come in the order the header gives.
CRuntimeClass *g_handlerClasses[] = {RUNTIME_CLASS(CTestHandler), RUNTIME_CLASS(COtherHandler),
                                     RUNTIME_CLASS(CNoGroupHandler), nullptr};

// If out is empty it grows to one element. Element 0 is then overwritten, and any later elements
// keep their values.
void Answer(CVariantArray *out, const VARIANT &value)
{
    if (out->GetSize() < 1)
        out->SetSize(1);
    (*out)[0].SetValue(value);
}

} // namespace

const OLECMDTARHNDLENTRY *CTestHandler::GetCommandTable()
{
    return g_testTable;
}

void CTestHandler::UpdateCommandStatus(DWORD id)
{
    CBasicOleTarCmdHndl::UpdateCommandStatus(id);
    // The base status is set first. For command 4 only, a check mark and a status text are laid
    // over it.
    if (id == 4) {
        SetCheck(1);
        m_strStatusText = "Answers a text";
    }
}

HRESULT CTestHandler::OnAdd(CVariantArray *in, CVariantArray *out)
{
    VARIANT sum;
    VariantInit(&sum);
    sum.vt = VT_I4;
    // Argument 0 plus argument 1, e.g. 2 and 3 answer a VT_I4 of 5 in output 0.
    sum.lVal = in->GetI4(0) + in->GetI4(1);
    Answer(out, sum);
    return S_OK;
}

HRESULT CTestHandler::OnIndexed(const OLECMDTARHNDLENTRY *entry, CVariantArray *, CVariantArray *out)
{
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_UI4;
    // The entry is the table row that matched, so command 2 answers a VT_UI4 of 2.
    id.ulVal = entry->nCmdId;
    Answer(out, id);
    return S_OK;
}

HRESULT CTestHandler::OnAnswerText(CVariantArray *in, CVariantArray *out)
{
    CString text = "got ";
    // An input of "abc" answers the string "got abc" in output 0.
    text += (*in)[0].GetString();
    if (out->GetSize() < 1)
        out->SetSize(1);
    (*out)[0].SetString(text);
    return S_OK;
}

const OLECMDTARHNDLENTRY *COtherHandler::GetCommandTable()
{
    return g_otherTable;
}

HRESULT COtherHandler::OnAnswer(CVariantArray *, CVariantArray *)
{
    // S_FALSE comes back with no output written.
    return S_FALSE;
}

const OLECMDTARHNDLENTRY *CNoGroupHandler::GetCommandTable()
{
    return g_noGroupTable;
}

CRuntimeClass **CTestCmdClass::GetHandlerClasses()
{
    return g_handlerClasses;
}

} // namespace OleTarCmdTesting
