// The client's controller questions, location texts, and the installation and help files.
#include "filepaths.h"
#include "locationdescriptor.h"
#include "symbolprocessing.h"
#include "win32extregkey.h"

#include <windows.h>

namespace {

// Every host setting below is read from this single key under HKEY_LOCAL_MACHINE.
const char kHostKey[] = "Software\\Tosk\\Qelvane\\Version3";

// Returns FALSE when the key cannot be opened or the value cannot be read. The path test shows
// that asking in this way creates no key.
BOOL ReadHostKeyText(LPCSTR name, CString &text)
{
    Win32Ext::CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kHostKey, FALSE, TRUE))
        return FALSE;
    return key.QueryStringValue(name, text);
}

// Either separator counts. An empty path counts as not ending in one, so callers append '/' to it.
bool EndsWithSeparator(const CString &path)
{
    return !path.IsEmpty() && (path[path.GetLength() - 1] == '/' || path[path.GetLength() - 1] == '\\');
}

// Gives the index of the later of the two separator kinds, or -1 when the path has neither, so
// Mid(LastSeparator + 1) yields the whole string.
int LastSeparator(const CString &path)
{
    return std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
}

} // namespace

// A missing out-pointer or controller is recorded through NoCallPossible. Otherwise KeepResult
// stores the host's HRESULT for later error reporting.
BOOL CSymbolProcessing::GetWordSize(LONG *bits)
{
    if (bits == nullptr || !m_controllerInfo) {
        NoCallPossible();
        return FALSE;
    }
    HRESULT hr = m_controllerInfo->WordSize(bits);
    KeepResult(hr);
    return SUCCEEDED(hr);
}

BOOL CSymbolProcessing::GetCoreRegisters(CStringArray &names)
{
    if (!m_controllerInfo) {
        NoCallPossible();
        return FALSE;
    }
    CComVariant registers;
    HRESULT hr = m_controllerInfo->CoreRegisters(&registers);
    KeepResult(hr);
    // Only a one-dimensional array of BSTRs is accepted. Any other shape returns FALSE with names
    // untouched.
    if (FAILED(hr) || registers.vt != (VT_ARRAY | VT_BSTR) || registers.parray == nullptr ||
        SafeArrayGetDim(registers.parray) != 1)
        return FALSE;
    // An empty array has upper = lower - 1, so the loop adds nothing and the call returns TRUE
    // with names empty.
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(registers.parray, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(registers.parray, 1, &upper)))
        return FALSE;
    // The list is cleared only after the shape checks pass. An element that fails midway leaves
    // the names read so far.
    names.RemoveAll();
    for (LONG i = lower; i <= upper; ++i) {
        BSTR name = nullptr;
        if (FAILED(SafeArrayGetElement(registers.parray, &i, &name)))
            return FALSE;
        names.Add(CString(name));
        // SafeArrayGetElement hands back its own copy of the string, so it is freed once CString
        // has copied it.
        SysFreeString(name);
    }
    return TRUE;
}

BOOL CSymbolProcessing::GetSFRegisterAddress(LPCSTR name, ULONG *address)
{
    if (address == nullptr) {
        NoCallPossible();
        return FALSE;
    }
    // Marks "no address". It is written on every path that has an out-pointer but no valid answer.
    const ULONG unknown = 0xFFFFFFFF;
    if (!m_controllerInfo) {
        NoCallPossible();
        *address = unknown;
        return FALSE;
    }
    // A null name is sent as an empty string.
    CComBSTR text(name != nullptr ? name : "");
    HRESULT hr = m_controllerInfo->SFRegisterAddress(text, address);
    KeepResult(hr);
    // A host that fails may have left anything there.
    if (m_nLastError != 0)
        *address = unknown;
    // Returns TRUE only when the host succeeded and left an address other than the marker.
    return *address != unknown;
}

// Returns the parser's result. The text is emptied first, so a descriptor that does not parse
// leaves it empty, and only a result of exactly 1 is formatted.
int CSymbolProcessing::FormatLocationText(LPCSTR descriptor, CString &text)
{
    text.Empty();
    CString first, second, modules;
    int number = 0, occurrence = 0, distance = 0, offset = -1;
    BOOL parsed = ParseLocationDescriptor(descriptor, first, second, number, modules, occurrence, distance, offset);
    if (parsed != 1)
        return parsed;
    if (!first.IsEmpty() && !second.IsEmpty()) {
        // A "+" follows the number unless occurrence is 1 and offset is -1. For example, the
        // test's first descriptor reads back as 'main {main.c} .12+'.
        LPCSTR suffix = occurrence == 1 && offset == -1 ? "" : "+";
        text.Format("'%s {%s} .%d%s'", (LPCSTR)first, (LPCSTR)second, number, suffix);
    } else if (!second.IsEmpty()) {
        text.Format("%s .%d", (LPCSTR)second, number);
    } else if (first.IsEmpty()) {
        // With neither part present, the number alone is printed in hex, so "0x8000" reads back
        // unchanged.
        text.Format("0x%X", static_cast<unsigned>(number));
    } else if (offset == 0) {
        text.Format("'%s'", (LPCSTR)first);
    } else {
        // A nonzero offset is appended in hex, so 'start+0x10' reads back unchanged.
        text.Format("'%s+0x%X'", (LPCSTR)first, static_cast<unsigned>(offset));
    }
    return parsed;
}

BOOL CSymbolProcessing::GetInstallPath(CString &path)
{
    return ReadHostKeyText("Path", path);
}

// A HelpPath value wins. Otherwise "Help" is appended to the install Path, so "/opt/qelvane"
// becomes "/opt/qelvane/Help".
BOOL CSymbolProcessing::GetHelpPath(CString &path)
{
    if (ReadHostKeyText("HelpPath", path))
        return TRUE;
    if (!GetInstallPath(path))
        return FALSE;
    if (!EndsWithSeparator(path))
        path += '/';
    path += "Help";
    return TRUE;
}

BOOL CSymbolProcessing::FindHelpFile(CString &path)
{
    char module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileName(AfxGetInstanceHandle(), module, MAX_PATH);
    // A length of MAX_PATH means the name was cut short, so it is rejected instead of used.
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    CString helpFile(module);
    int dot = helpFile.ReverseFind('.');
    // Only a dot after the last separator is an extension, and it is replaced with "HLP". A module
    // without an extension is looked up under its own path.
    if (dot >= 0 && dot > LastSeparator(helpFile))
        helpFile = helpFile.Left(dot + 1) + "HLP";
    if (IsSingleFileMatch(helpFile)) {
        path = helpFile;
        return TRUE;
    }
    path.Empty();
    CString folder;
    if (!GetHelpPath(folder))
        return FALSE;
    if (!EndsWithSeparator(folder))
        folder += '/';
    // The second try looks for the same file name inside the help folder.
    CString candidate = folder + helpFile.Mid(LastSeparator(helpFile) + 1);
    if (!IsSingleFileMatch(candidate))
        return FALSE;
    path = candidate;
    return TRUE;
}

BOOL CSymbolProcessing::ShowHelp(int contextId, HWND owner)
{
    // Without an owner, the help belongs to the calling thread's active window.
    if (owner == nullptr)
        owner = GetActiveWindow();
    CString helpFile;
    if (!FindHelpFile(helpFile))
        return FALSE;
    // A context of -1 asks for none. A context that the help refuses falls back to the contents.
    if (contextId != -1 && WinHelp(owner, helpFile, HELP_CONTEXT, static_cast<ULONG_PTR>(contextId)))
        return TRUE;
    return WinHelp(owner, helpFile, HELP_CONTENTS, 0);
}
