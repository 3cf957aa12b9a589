/*
 * Reads view-server entries from HKEY_LOCAL_MACHINE below QEL_VIEWSERVER_KEY, building every key
 * path with ViewServerKey. LoadViewServerNames turns the server's CLSID into brace text and opens
 * the key of that name. For each subkey it passes the subkey name (a CLSID text) and the subkey's
 * default value (a view-server name) to CheckViewServerEntry. That function cross-checks the
 * name's own key before adding it. ResolveBaseViewServer reads one more value from those same
 * per-name keys.
 */
#include "viewsrvregistry.h"

#include "regkeyman.h"

namespace {

// Registry key names hold at most 255 characters, so every subkey fits and an
// enumeration ends only at its end.
constexpr DWORD kKeyNameBuffer = 256;
// Caps both the subkey names taken and the name read from each; a 200-character subkey name fits
// the 256 buffer but is passed over.
constexpr int kMaxNameLength = 127;
// Sizes the BaseViewServer buffer at 32 bytes; the tests show that a 32-character value yields the
// given name instead.
constexpr int kMaxBaseNameLength = 31;

// Example: "Foo" gives QEL_VIEWSERVER_KEY + "\\Foo". Used for a server's CLSID key and for a view
// server's own key.
CString ViewServerKey(LPCSTR name)
{
    CString path = QEL_VIEWSERVER_KEY "\\";
    path += name;
    return path;
}

} // namespace

BOOL LoadViewServerNames(const CLSID *server, CFindStringArray &names, DWORD &highestViewCat)
{
    // Set before any check, so even a FALSE return leaves 0.
    highestViewCat = 0;
    OLECHAR wide[40];
    // 40 wide characters hold the 38-character braced CLSID and its terminator.
    if (!server || StringFromGUID2(*server, wide, 40) == 0)
        return FALSE;
    char clsidText[40];
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, clsidText, sizeof clsidText, nullptr, nullptr) == 0)
        return FALSE;
    CRegKeyMan key;
    if (key.Open(HKEY_LOCAL_MACHINE, ViewServerKey(clsidText), FALSE) != 0)
        return FALSE;
    // Cleared only once the server key is open, so a FALSE return leaves the caller's list as it
    // was.
    names.RemoveAll();
    char subkey[kKeyNameBuffer];
    while (key.EnumSubkey(subkey, sizeof subkey) == 0) {
        if (strlen(subkey) > kMaxNameLength)
            continue;
        char name[kMaxNameLength + 1];
        // A non-null return from GetString or an empty default value skips the subkey.
        if (key.GetString(subkey, nullptr, "", name, sizeof name) != nullptr || name[0] == '\0')
            continue;
        // The result is ignored: a rejected entry is simply not added.
        CheckViewServerEntry(name, subkey, names, highestViewCat);
    }
    return TRUE;
}

BOOL CheckViewServerEntry(LPCSTR name, LPCSTR clsidText, CFindStringArray &names, DWORD &highestViewCat)
{
    OLECHAR wide[40];
    CLSID listed;
    if (!name || !clsidText || MultiByteToWideChar(CP_ACP, 0, clsidText, -1, wide, 40) == 0 ||
        FAILED(CLSIDFromString(wide, &listed)))
        return FALSE;
    CRegKeyMan key;
    CLSID own;
    // The listing's CLSID must equal the one in the view server's own key, so a listing whose name
    // now carries another CLSID is dropped.
    if (key.Open(HKEY_LOCAL_MACHINE, ViewServerKey(name), FALSE) != 0 || key.GetCLSID(nullptr, nullptr, &own) != 0 ||
        !IsEqualGUID(own, listed))
        return FALSE;
    DWORD multipleUse = 0;
    // Optional: any failed read, including one of another value type, counts as 0.
    if (key.QueryDWORD("MultipleUse", &multipleUse) != 0)
        multipleUse = 0;
    DWORD viewCat = 0;
    DWORD multiInst = 0;
    // Both values are required; MultiInst is read only to prove that it exists.
    if (key.QueryDWORD("ViewCat", &viewCat) != 0 || key.QueryDWORD("MultiInst", &multiInst) != 0)
        return FALSE;
    // Example: ViewCats 0xFFFFFFFF and 2 give a highest of 2.
    if (viewCat != 0xFFFFFFFF && viewCat > highestViewCat)
        highestViewCat = viewCat;
    names.Add(name, multipleUse);
    return TRUE;
}

CString ResolveBaseViewServer(LPCSTR name)
{
    CString resolved = name;
    CRegKeyMan key;
    char base[kMaxBaseNameLength + 1];
    // Keeps `name` when it is null or empty, when its key can't be opened, or when the value is
    // missing or empty.
    if (name && name[0] != '\0' && key.Open(HKEY_LOCAL_MACHINE, ViewServerKey(name), FALSE) == 0 &&
        key.QueryString("BaseViewServer", base, sizeof base) == 0 && base[0] != '\0')
        resolved = base;
    return resolved;
}
