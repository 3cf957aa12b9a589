/*
 * Parses and performs scripted actions of the form KIND:ID=VALUE on a dialog's controls, and
 * renders those controls as tab-separated record lines. Parse splits an action and checks its kind
 * and control ID. IsControlAction then checks the value for each kind, while DoControlAction finds
 * the control with GetDlgItem and branches by kind: combo-box messages, list clicks, an IDispatch
 * property put, keys, drops, or ActOnDrawnRow for trees read from their pixels. The drawn-tree
 * path polls DrawnTreeRows and pumps the thread's messages through HandleMessages between reads,
 * so the tree can fill while the action waits. ControlDetailLines, DrawnTreeLines and
 * StableClassName build the record lines, and OneLine escapes every text placed in them.
 */
#include "dialogcontrols.h"

#include "drawntreerows.h"
#include "hostperiodeditor.h"
#include "qelhostscript.h"

#include <tickcount.h>
#include <userinput.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QelHost {

namespace {

// One parsed action: its kind, the dialog control ID between ':' and '=', and everything after the
// first '=' left unparsed, so a value may itself hold ':' or '='.
struct ControlAction {
    std::string kind; // "pick", "row", "drop", "prop", or a drawn tree's "select", "expand",
                      // "dblclick", "key" or "type"
    int control = 0;
    std::string value;
};

// Parses all of `text` as a base-10 long within [low, high]; empty text, trailing characters such
// as "12x", or a value out of range give false, though *number is still written.
bool Number(const std::string &text, long low, long high, long *number)
{
    char *end = nullptr;
    *number = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && *number >= low && *number <= high;
}

// Splits KIND:ID=VALUE at the first ':' and the first '='; "row:234=0:state" gives kind "row",
// control 234 and value "0:state". An '=' before the first ':', as in "pick=5:1", is rejected. The
// ID may lie anywhere from -0x8000 to 0xFFFF, so both signed and unsigned 16-bit forms pass.
bool Parse(const std::string &action, ControlAction *parsed)
{
    size_t colon = action.find(':'), equals = action.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return false;
    parsed->kind = action.substr(0, colon);
    static const char *const kinds[] = {"pick", "row", "drop", "prop", "select", "expand", "dblclick", "key", "type"};
    // Only the nine listed kinds pass; any other prefix fails here, before the ID is read.
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char *kind) { return parsed->kind == kind; }))
        return false;
    long id = 0;
    if (!Number(action.substr(colon + 1, equals - colon - 1), -0x8000, 0xFFFF, &id))
        return false;
    parsed->control = static_cast<int>(id);
    // The value is not checked here; IsControlAction checks it for each kind.
    parsed->value = action.substr(equals + 1);
    return true;
}

// Types each character of `text` into `control` as a keyboard does: the key that types
// it on the US keyboard pressed and let go (key-down, the character, key-up; Shift held
// where the character needs it), so that a control that reads its keys, as the select
// tree's search does, sees them; a character that no key types comes alone.
void TypeText(HWND control, const std::string &text)
{
    for (char character : text) {
        int typing = 0;
        UINT modifiers = 0;
        // Tries every virtual key, first without Shift and then with it, for one whose ToAscii
        // result is this character; for 'A' no unshifted key gives it, so the shifted pass finds
        // it and MK_SHIFT goes with the key.
        for (int shift = 0; shift < 2 && typing == 0; ++shift) {
            // A fresh key state for each pass, so the two passes differ only in Shift (0x80 means
            // down).
            BYTE state[256] = {};
            state[VK_SHIFT] = shift != 0 ? 0x80 : 0;
            for (int key = 1; key < 256 && typing == 0; ++key) {
                WORD typed = 0;
                if (ToAscii(static_cast<UINT>(key), 0, state, &typed, 0) == 1 &&
                    typed == static_cast<unsigned char>(character)) {
                    typing = key;
                    modifiers = shift != 0 ? MK_SHIFT : 0;
                }
            }
        }
        if (typing != 0)
            QelSendKey(control, typing, modifiers);
        else
            SendMessageA(control, WM_CHAR, static_cast<unsigned char>(character), 1);
    }
}

// A property put's "DISPID:VALUE", both decimal (a DISPID may be negative).
bool ParseProperty(const std::string &value, long *dispid, long *number)
{
    // Splits at the first ':' only, so "-4:7" gives DISPID -4 and value 7; a second ':' makes the
    // value fail Number.
    size_t colon = value.find(':');
    return colon != std::string::npos && Number(value.substr(0, colon), INT32_MIN, INT32_MAX, dispid) &&
           Number(value.substr(colon + 1), INT32_MIN, INT32_MAX, number);
}

// Row R and its flags ":state", ":double", in any order.
bool ParseRow(const std::string &value, int *row, bool *onState, bool *twice)
{
    size_t colon = value.find(':');
    long number = 0;
    // With no ':' the whole value is the row, so "0" gives row 0 and no flags; rows above 0xFFFF
    // fail.
    if (!Number(value.substr(0, colon), 0, 0xFFFF, &number))
        return false;
    *row = static_cast<int>(number);
    *onState = *twice = false;
    // Each pass reads the flag between this ':' and the next; "3:double:state" sets both, a
    // repeated flag does no harm, and an empty or unknown flag ("0:" or "0:twice") fails the whole
    // value.
    while (colon != std::string::npos) {
        size_t next = value.find(':', colon + 1);
        std::string flag = value.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
        if (flag == "state")
            *onState = true;
        else if (flag == "double")
            *twice = true;
        else
            return false;
        colon = next;
    }
    return true;
}

std::string ClassOf(HWND control)
{
    // A class name longer than 63 characters comes back cut short; the "Afx:" checks below look
    // only at its start.
    char name[64] = "";
    GetClassNameA(control, name, sizeof name);
    return name;
}

// How long a user waits for a drawn tree's rows to show, in milliseconds.
const DWORD kMostWait = 10000;

// The messages that have come, handled; a quit is left for the loop that owns it.
void HandleMessages()
{
    MSG message;
    // Takes every queued message for this thread without blocking, so a wait loop keeps the dialog
    // and the tree answering.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Reposting the quit lets the owning message loop still see it after this returns;
            // dispatching stops here and later messages stay queued.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}


// select:C=[+]PATH, expand:C=PATH, dblclick:C=PATH: the row that PATH names, waited for
// as a user waits for the tree to fill, then clicked on its name (with Ctrl held for
// "+"), on its button, or twice.
bool ActOnDrawnRow(HWND tree, const ControlAction &parsed, const std::string &action, std::string *error)
{
    std::string path = parsed.value;
    // A leading '+' means a Ctrl-click only for select; for expand and dblclick it stays part of
    // the path.
    const bool joins = parsed.kind == "select" && !path.empty() && path[0] == '+';
    if (joins)
        path.erase(0, 1);
    DrawnTreeRows reader(tree, HandleMessages);
    const DWORD start = GetTickCount();
    std::vector<DrawnTreeRow> rows;
    int index = -1;
    // Polls every 10 ms: pump messages, read all rows again and look the path up, until the row is
    // found or kMostWait has passed since start.
    for (;;) {
        HandleMessages();
        rows = reader.ReadAll();
        index = reader.Find(SplitItemPath(path), &rows);
        if (index >= 0 || GetTickCount() - start > kMostWait)
            break;
        Sleep(10);
    }
    DrawnTreeRow row;
    // A row that is found but that Reveal fails to bring into view fails the same way as one never
    // found.
    if (index < 0 || !reader.Reveal(static_cast<size_t>(index), &row)) {
        *error = action + ": control " + std::to_string(parsed.control) + " shows no row " + path;
        return false;
    }
    if (parsed.kind == "expand") {
        // A '.' button marks a row with nothing to expand; only '+' is clicked, so a row showing
        // any other button gets no click, only the wait below.
        if (row.button == '.') {
            *error = action + ": the row " + path + " has no button";
            return false;
        }
        if (row.button == '+')
            reader.Click(row.buttonCenter, WM_LBUTTONDOWN, 0);
        // Its children come as the owner answers: the user waits for them.
        for (;;) {
            rows = reader.ReadAll();
            // The children count as shown once the row after this one sits at a deeper level.
            bool shown = static_cast<size_t>(index) + 1 < rows.size() && rows[index + 1].level > rows[index].level;
            if (shown || GetTickCount() - start > kMostWait)
                break;
            Sleep(10);
            HandleMessages();
        }
        return true;
    }
    // Ctrl is set as held around the click and MK_CONTROL goes in the click's flags, so code
    // reading either one sees Ctrl; the key is let go right after.
    if (joins)
        QelSetKeyState(VK_CONTROL, TRUE);
    reader.Click(row.nameCenter, parsed.kind == "dblclick" ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, joins ? MK_CONTROL : 0);
    if (joins)
        QelSetKeyState(VK_CONTROL, FALSE);
    return true;
}

// Reads one cell's text into a 256-byte buffer; a longer text is cut, and if the item read fails
// the empty string comes back.
std::string ListText(HWND list, int row, int column)
{
    char text[256] = "";
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return text;
}

} // namespace

// Checks the value for each kind without touching any window: pick needs a number from 0 to 65535,
// row a value ParseRow accepts, prop a DISPID:VALUE pair, key a name ParseKeyName accepts, and the
// tree kinds a path that is neither empty nor a lone "+". Drop and type accept any value, even an
// empty one.
bool IsControlAction(const std::string &action)
{
    ControlAction parsed;
    if (!Parse(action, &parsed))
        return false;
    long number = 0;
    int row = 0;
    bool onState = false, twice = false;
    if (parsed.kind == "pick")
        return Number(parsed.value, 0, 0xFFFF, &number);
    if (parsed.kind == "row")
        return ParseRow(parsed.value, &row, &onState, &twice);
    long dispid = 0;
    if (parsed.kind == "prop")
        return ParseProperty(parsed.value, &dispid, &number);
    if (parsed.kind == "key") {
        int key = 0;
        UINT modifiers = 0;
        return ParseKeyName(parsed.value, &key, &modifiers, nullptr);
    }
    if (parsed.kind == "select" || parsed.kind == "expand" || parsed.kind == "dblclick")
        return !parsed.value.empty() && parsed.value != "+";
    return true;
}

// Each branch returns on its own; since Parse admits only the listed kinds, an action that reaches
// the end can only be "drop".
bool DoControlAction(HWND dialog, const std::string &action, std::string *error)
{
    ControlAction parsed;
    if (!Parse(action, &parsed)) {
        *error = action + ": no action";
        return false;
    }
    HWND control = GetDlgItem(dialog, parsed.control);
    if (control == nullptr) {
        *error = action + ": the dialog has no control " + std::to_string(parsed.control);
        return false;
    }
    if (parsed.kind == "pick") {
        // CB_SETCURSEL returns CB_ERR for an index past the last item.
        if (SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(parsed.value.c_str())), 0) == CB_ERR) {
            *error = action + ": control " + std::to_string(parsed.control) + " has no such item";
            return false;
        }
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's pick sends
        // is sent here, with the control ID in the low word.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(parsed.control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        return true;
    }
    if (parsed.kind == "prop") {
        long dispid = 0, number = 0;
        ParseProperty(parsed.value, &dispid, &number);
        // A control for which HostControlDispatch gives no IDispatch fails here.
        CComPtr<IDispatch> item = HostControlDispatch(control);
        if (item == nullptr) {
            *error = action + ": control " + std::to_string(parsed.control) + " is no ActiveX item";
            return false;
        }
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = static_cast<LONG>(number);
        // IDispatch takes the one argument of a property put as the named argument
        // DISPID_PROPERTYPUT.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{};
        parameters.rgvarg = &value;
        parameters.cArgs = 1;
        parameters.rgdispidNamedArgs = &named;
        parameters.cNamedArgs = 1;
        EXCEPINFO exception{};
        HRESULT hr = item->Invoke(static_cast<DISPID>(dispid), IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                                  &exception, nullptr);
        // Invoke may fill the exception's strings; they are freed whether it failed or not, and
        // SysFreeString ignores the null ones.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        if (FAILED(hr)) {
            char code[16];
            // Formats the HRESULT as eight hex digits, so the error carries the exact code.
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            *error = action + ": the property put failed with " + code;
            return false;
        }
        return true;
    }
    if (parsed.kind == "select" || parsed.kind == "expand" || parsed.kind == "dblclick")
        return ActOnDrawnRow(control, parsed, action, error);
    if (parsed.kind == "key" || parsed.kind == "type") {
        // Focus comes first, so the control holds the keyboard when the keys arrive.
        SetFocus(control);
        if (parsed.kind == "type") {
            TypeText(control, parsed.value);
        } else {
            int key = 0;
            UINT modifiers = 0;
            ParseKeyName(parsed.value, &key, &modifiers, nullptr);
            QelSendKey(control, key, modifiers);
        }
        // Pumps messages so that whatever the keys start has been handled before the next action
        // runs.
        HandleMessages();
        return true;
    }
    if (parsed.kind == "row") {
        int row = 0;
        bool onState = false, twice = false;
        ParseRow(parsed.value, &row, &onState, &twice);
        // A row past the list's count fails before any click; with one row, "row:234=3" gives
        // "control 234 has no row 3".
        if (row >= SendMessageA(control, LVM_GETITEMCOUNT, 0, 0) || QelClickListItem(control, row, onState, twice) == -1) {
            *error = action + ": control " + std::to_string(parsed.control) + " has no row " + std::to_string(row);
            return false;
        }
        return true;
    }
    // The value's bytes go without a terminating NUL, so "a b" drops three bytes.
    if (FAILED(QelDropText(control, parsed.value.data(), parsed.value.size(), nullptr))) {
        *error = action + ": control " + std::to_string(parsed.control) + " takes no drops";
        return false;
    }
    return true;
}

// The class comparisons ignore case.
std::vector<std::string> ControlDetailLines(HWND control)
{
    std::vector<std::string> lines;
    const std::string name = ClassOf(control);
    if (_stricmp(name.c_str(), "ComboBox") == 0) {
        const LRESULT count = SendMessageA(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // One more character than the item's length leaves room for the NUL that CB_GETLBTEXT
            // writes; OneLine gets the text up to that NUL.
            std::string text(static_cast<size_t>(SendMessageA(control, CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
            SendMessageA(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            lines.push_back("\t\titem\t" + std::to_string(i) + "\t" + OneLine(text.c_str()));
        }
    } else if (_stricmp(name.c_str(), WC_LISTVIEWA) == 0) {
        const LRESULT count = SendMessageA(control, LVM_GETITEMCOUNT, 0, 0);
        for (int row = 0; row < count; ++row) {
            // The state image index sits in bits 12 to 15 of the item state, so
            // INDEXTOSTATEIMAGEMASK(2), which is 0x2000, reads back as 2.
            UINT state = static_cast<UINT>(SendMessageA(control, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK)) >> 12;
            lines.push_back("\t\trow\t" + std::to_string(row) + "\t" + std::to_string(state) + "\t" +
                            OneLine(ListText(control, row, 0)) + "\t" + OneLine(ListText(control, row, 1)));
        }
    } else if (_stricmp(name.c_str(), PROGRESS_CLASSA) == 0) {
        lines.push_back("\t\tposition\t" + std::to_string(SendMessageA(control, PBM_GETPOS, 0, 0)));
    }
    return lines;
}

std::vector<std::string> DrawnTreeLines(HWND dialog)
{
    std::vector<std::string> lines;
    // Walks the dialog's direct children in z-order; windows nested inside them are not visited.
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        // A drawn tree is a window of the framework's own class, read by its pixels.
        if (ClassOf(control).rfind("Afx:", 0) != 0)
            continue;
        // A tree that shows no rows gives no lines at all, not even its tree line.
        std::vector<DrawnTreeRow> rows = DrawnTreeRows(control, HandleMessages).ReadAll();
        if (rows.empty())
            continue;
        lines.push_back("\ttree\t" + std::to_string(GetDlgCtrlID(control)));
        for (const DrawnTreeRow &row : rows)
            lines.push_back("\t\trow\t" + std::to_string(row.level) + "\t" + row.button + "\t" + OneLine(row.name) + "\t" +
                            OneLine(row.value) + "\t" + row.Marks());
    }
    return lines;
}

std::string StableClassName(HWND control)
{
    // The framework's generated names carry the module's and other addresses, which
    // change from run to run.
    std::string name = ClassOf(control);
    return name.rfind("Afx:", 0) == 0 ? "Afx" : name;
}

// The backslash is escaped too, so the result stays unambiguous: a tab becomes backslash-t, while
// a backslash followed by t becomes backslash-backslash-t.
std::string OneLine(const std::string &text)
{
    std::string line;
    for (char c : text) {
        if (c == '\t')
            line += "\\t";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    return line;
}

} // namespace QelHost
