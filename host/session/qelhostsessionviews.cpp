/*
 * Carries out the view commands against the controls that the frame embeds. Each Run handles
 * queued messages first, finds the named view's sites through the frame, and acts on the first
 * one. A control holding a drawn tree is read, clicked and dragged row by row through
 * DrawnTreeRows, while a plain tree view is walked and clicked with tree-view messages. Keys and
 * text go to whichever window takes input, and shots capture the whole view. Configure collects
 * double names before start, and Prepare hands them to the frame.
 */
#include "qelhostsessionviews.h"

#include "drawntreerows.h"
#include "qelhostscript.h"
#include "qelhostsessionhost.h"

#include <drawingchecks.h>
#include <userinput.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace QelHost {

namespace {

bool Fail(std::string *error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

HTREEITEM Next(HWND tree, UINT relation, HTREEITEM item)
{
    // TVM_GETNEXTITEM returns the handle as an LRESULT; NULL ends a sibling chain or means there
    // is no child.
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

struct ShownItem {
    std::string text;
    TVITEMA fields;
};

// Reads one item's text, image, child count and expanded state into a value that the caller owns.
ShownItem Shown(HWND tree, HTREEITEM item)
{
    char text[260] = "";
    ShownItem shown{};
    shown.fields.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN | TVIF_STATE;
    shown.fields.hItem = item;
    shown.fields.stateMask = TVIS_EXPANDED;
    shown.fields.pszText = text;
    shown.fields.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&shown.fields));
    // The pointer is cleared because it points into this function's buffer, which ends with the
    // call; the text lives on in shown.text.
    shown.fields.pszText = nullptr;
    shown.text = text;
    return shown;
}

// Prints each sibling from item onward, each followed by its whole subtree one level deeper, so
// the output is depth first; EXPANDED comes from the masked TVIS_EXPANDED bit alone.
void PrintTree(HWND tree, HTREEITEM item, int level)
{
    for (; item != nullptr; item = Next(tree, TVGN_NEXT, item)) {
        ShownItem shown = Shown(tree, item);
        std::printf("%d\t%s\t%d\t%d\t%d\n", level, shown.text.c_str(), shown.fields.iImage, shown.fields.cChildren,
                    (shown.fields.state & TVIS_EXPANDED) != 0 ? 1 : 0);
        PrintTree(tree, Next(tree, TVGN_CHILD, item), level + 1);
    }
}

// The item that PATH names, its ancestors expanded so that it can be seen; NULL when
// there is none.
HTREEITEM FindItem(HWND tree, const std::vector<std::string> &texts)
{
    HTREEITEM item = Next(tree, TVGN_ROOT, nullptr);
    // Each depth takes the first sibling whose text matches. For ["a","b"] it finds "a" among the
    // roots, expands it, then scans a's children for "b" and returns that item. An empty path
    // never enters the loop and gives NULL.
    for (size_t depth = 0; depth < texts.size(); ++depth) {
        while (item != nullptr && Shown(tree, item).text != texts[depth])
            item = Next(tree, TVGN_NEXT, item);
        if (item == nullptr || depth + 1 == texts.size())
            return item;
        // The item is expanded before its first child is asked for, so the child is read from the
        // expanded item.
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        item = Next(tree, TVGN_CHILD, item);
    }
    return nullptr;
}

// The view's drawn tree (control 4711 that is no tree view), or NULL.
HWND DrawnTree(CHostControlSite *view)
{
    HWND top = view->Window();
    // Walks the view's window hierarchy depth first with an explicit stack; the top window itself
    // is never taken.
    std::vector<HWND> pending{top};
    while (!pending.empty()) {
        HWND window = pending.back();
        pending.pop_back();
        char name[32] = "";
        GetClassNameA(window, name, sizeof name);
        if (window != top && GetDlgCtrlID(window) == 4711 && std::strcmp(name, WC_TREEVIEWA) != 0)
            return window;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            pending.push_back(child);
    }
    return nullptr;
}

// The window of the view that takes the user's keys: its drawn tree when it has one, else
// its tree view, else the control's own window.
HWND InputWindow(CHostControlSite *view)
{
    HWND drawn = DrawnTree(view);
    if (drawn != nullptr)
        return drawn;
    HWND tree = view->FindChild(WC_TREEVIEWA);
    return tree != nullptr ? tree : view->Window();
}

// click VIEW left|right|double [value] PATH on a drawn tree: the row found by reading
// the rows, scrolled into view, clicked on its name or its value.
bool ClickDrawnRow(HWND tree, UINT message, bool onValue, const std::string &path, std::string *error)
{
    DrawnTreeRows reader(tree, PumpQuietly);
    std::vector<DrawnTreeRow> rows = reader.ReadAll();
    int index = reader.Find(SplitItemPath(path), &rows);
    DrawnTreeRow row;
    // A negative index from Find and a row that Reveal cannot bring into view are both reported as
    // a row not shown.
    if (index < 0 || !reader.Reveal(static_cast<size_t>(index), &row))
        return Fail(error, "the tree shows no row " + path);
    POINT point = onValue ? row.valueCenter : row.nameCenter;
    // A negative x is taken to mean that the row has no such point.
    if (point.x < 0)
        return Fail(error, "the row " + path + " shows no value");
    reader.Click(point, message, 0);
    return true;
}

// The rows that `from` and `to` name as they show together, both in view; false when
// there is no such row, or when they stand too far apart for one page.
bool RevealBoth(DrawnTreeRows &reader, const std::string &from, const std::string &to, DrawnTreeRow *source,
                DrawnTreeRow *target, std::string *error)
{
    std::vector<DrawnTreeRow> rows = reader.ReadAll();
    // Finding one may open the other's ancestors: both are found again afterwards.
    if (reader.Find(SplitItemPath(from), &rows) < 0)
        return Fail(error, "the tree shows no row " + from);
    int second = reader.Find(SplitItemPath(to), &rows);
    if (second < 0)
        return Fail(error, "the tree shows no row " + to);
    // The row of from is searched for again because the search for to can change where from stands
    // in rows.
    int first = reader.Find(SplitItemPath(from), &rows);
    if (first < 0)
        return Fail(error, "the tree shows no row " + from);
    // RevealTogether takes the upper row first; the results are mapped back so that source is
    // always from's row and target is to's.
    size_t upper = static_cast<size_t>(std::min(first, second)), lower = static_cast<size_t>(std::max(first, second));
    DrawnTreeRow above, below;
    if (!reader.RevealTogether(upper, lower, &above, &below))
        return Fail(error, "the rows " + from + " and " + to + " do not show together on one page");
    *source = first <= second ? above : below;
    *target = first <= second ? below : above;
    return true;
}

// drag VIEW FROM TO on a drawn tree: the mouse pressed on FROM's name, moved over to TO's
// in steps, as a hand moves it, and released there.
bool DragDrawnRow(HWND tree, const std::string &from, const std::string &to, std::string *error)
{
    DrawnTreeRows reader(tree, PumpQuietly);
    DrawnTreeRow source, target;
    if (!RevealBoth(reader, from, to, &source, &target, error))
        return false;
    const POINT start = source.nameCenter, end = target.nameCenter;
    // The first move puts the pointer on the source before the button goes down.
    QelSendMouse(tree, WM_MOUSEMOVE, start.x, start.y, 0);
    QelSendMouse(tree, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
    const int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        // Integer steps along the straight line: from (10,20) to (10,100) the moves land at y 30,
        // 40 and so on up to 100, the last step exactly on the target.
        int x = start.x + (end.x - start.x) * step / steps;
        int y = start.y + (end.y - start.y) * step / steps;
        QelSendMouse(tree, WM_MOUSEMOVE, x, y, MK_LBUTTON);
    }
    QelSendMouse(tree, WM_LBUTTONUP, end.x, end.y, 0);
    PumpQuietly();
    return true;
}

// key VIEW KEY[+shift][+ctrl], type VIEW TEXT, shot VIEW FILE.
bool RunInput(const std::vector<std::string> &words, CHostControlSite *view, std::string *error)
{
    const std::string &command = words[0];
    if (command == "shot") {
        // Pending paints are done first so the capture shows the view's current state; the bitmap
        // is freed whether or not the PNG was written.
        QelPaintPending();
        HBITMAP shot = QelCaptureWindow(view->Window(), TRUE);
        BOOL written = shot != nullptr && QelWritePng(shot, words[2].c_str());
        if (shot != nullptr)
            DeleteObject(shot);
        return written ? true : Fail(error, "the shot cannot be written to " + words[2]);
    }
    HWND window = InputWindow(view);
    // A name being edited in the tree keeps the keys, as it does for a user.
    HWND focus = GetFocus();
    bool editing = false;
    // Climbs upward from the focused window's parent; if the input window is among its ancestors,
    // the focused window lies inside it and keeps the keys.
    for (HWND parent = focus != nullptr ? GetParent(focus) : nullptr; parent != nullptr && !editing;
         parent = GetParent(parent))
        editing = parent == window;
    // When no edit is in progress, the input window is given the focus before any key or text is
    // sent.
    if (editing)
        window = focus;
    else
        SetFocus(window);
    if (command == "type") {
        QelSendText(window, words[2].c_str());
        PumpQuietly();
        return true;
    }
    int key = 0;
    UINT modifiers = 0;
    // An unknown key name fails here, with ParseKeyName's reason, before any key is sent.
    if (!ParseKeyName(words[2], &key, &modifiers, error))
        return false;
    QelSendKey(window, key, modifiers);
    PumpQuietly();
    return true;
}

} // namespace

bool SessionViewCommands::Handles(const std::string &command)
{
    return command == "tree" || command == "shown" || command == "click" || command == "drag" ||
           command == "breakpoints" || command == "key" || command == "type" || command == "shot";
}

bool SessionViewCommands::Configure(const std::vector<std::string> &words, std::string *error)
{
    if (words.size() != 2 || words[1].empty())
        return Fail(error, "double takes a view server's name");
    // The set collapses duplicates, so a server named twice is kept once.
    m_doubles.insert(words[1]);
    return true;
}

void SessionViewCommands::Prepare(CHostFrame &frame) const
{
    for (const std::string &name : m_doubles)
        frame.KeepDouble(name);
}

bool SessionViewCommands::Run(const std::vector<std::string> &words, CHostFrame &frame, CHostDebugServer *host,
                              std::string *error)
{
    const std::string &command = words[0];
    PumpQuietly();
    if (command == "breakpoints") {
        if (words.size() != 1)
            return Fail(error, "breakpoints takes nothing");
        for (const HostBreakpoint &breakpoint : host->Breakpoints())
            std::printf("breakpoint 0x%08X %d %s\n", static_cast<unsigned>(breakpoint.address), breakpoint.enabled ? 1 : 0,
                        breakpoint.name.c_str());
        return true;
    }
    if (command == "key" || command == "type" || command == "shot") {
        if (words.size() != 3 || words[2].empty())
            return Fail(error, command + " takes a view and " +
                                   (command == "key" ? "a key" : command == "type" ? "a text" : "a file"));
        // Only the first control showing the view is acted on.
        std::vector<CHostControlSite *> views = frame.ControlViews(words[1]);
        if (views.empty())
            return Fail(error, "no control shows " + words[1]);
        return RunInput(words, views.front(), error);
    }
    if (command == "drag") {
        if (words.size() != 4 || words[2].empty() || words[3].empty())
            return Fail(error, "drag takes a view and two paths");
        std::vector<CHostControlSite *> views = frame.ControlViews(words[1]);
        HWND drawn = views.empty() ? nullptr : DrawnTree(views.front());
        if (drawn == nullptr)
            return Fail(error, "no control of " + words[1] + " shows a drawn tree");
        return DragDrawnRow(drawn, words[2], words[3], error);
    }
    const bool click = command == "click";
    const bool onValue = click && words.size() == 5 && words[3] == "value";
    // Word counts: tree and shown take 2 (command and view); click takes 4 (view, button, path),
    // or 5 with value before the path. A five-word click whose fourth word is not value fails
    // here.
    if (words.size() != (click ? (onValue ? 5u : 4u) : 2u))
        return Fail(error, click ? "click takes a view, left, right or double, value or not, and a path"
                                 : command + " takes a view");
    std::vector<CHostControlSite *> views = frame.ControlViews(words[1]);
    HWND drawn = views.empty() ? nullptr : DrawnTree(views.front());
    // The tree view is looked up only when no drawn tree was found, so at most one of drawn and
    // tree is set.
    HWND tree = views.empty() || drawn != nullptr ? nullptr : views.front()->FindChild(WC_TREEVIEWA);
    if (tree == nullptr && drawn == nullptr)
        return Fail(error, "no control of " + words[1] + " shows a tree");
    if (command == "shown") {
        for (const DrawnTreeRow &row : DrawnTreeRows(drawn != nullptr ? drawn : tree, PumpQuietly).ReadAll())
            std::printf("%s\n", row.Line().c_str());
        return true;
    }
    if (!click) {
        if (tree == nullptr)
            return Fail(error, "tree lists tree views only; shown reads " + words[1] + "'s");
        PrintTree(tree, Next(tree, TVGN_ROOT, nullptr), 0);
        return true;
    }
    const std::string &button = words[2];
    // double maps to a left double-click message; an unknown word also gets that message, but the
    // next check fails it before anything is sent.
    UINT message = button == "left" ? WM_LBUTTONDOWN : button == "right" ? WM_RBUTTONDOWN : WM_LBUTTONDBLCLK;
    if (button != "left" && button != "right" && button != "double")
        return Fail(error, "click takes left, right or double");
    // words.back() is the path whether or not value comes before it.
    if (drawn != nullptr)
        return ClickDrawnRow(drawn, message, onValue, words.back(), error);
    if (onValue)
        return Fail(error, "a tree view has no value column");
    HTREEITEM item = FindItem(tree, SplitItemPath(words[3]));
    RECT label{};
    std::memcpy(&label, &item, sizeof item); // the item goes in where its rectangle comes out
    // TRUE asks for the rectangle of the item's text only, so the click lands on its label.
    if (item == nullptr || !SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
        return Fail(error, "the tree shows no item " + words[3]);
    POINT point{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    POINT screen = point;
    ClientToScreen(tree, &screen);
    // The cursor is moved to the same point on screen, so code that reads the cursor position
    // finds it on the item.
    SetCursorPos(screen.x, screen.y);
    SendMessageA(tree, message, 0, MAKELPARAM(point.x, point.y));
    PumpQuietly();
    return true;
}

} // namespace QelHost
