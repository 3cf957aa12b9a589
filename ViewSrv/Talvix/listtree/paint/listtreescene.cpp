/*
 * Plays a scene, a text of one command per line, on an owner-drawn list or tree and reports, as
 * tab-separated lines, what the list then shows. PlayListScene splits each line into words and
 * hands them to a Scene. The Scene makes a pop-up window with a DrawnListCtrl or DrawnTreeCtrl
 * child, fills it, and drives it with keys, mouse, scroll and edit commands, pumping messages
 * after each one. The pop-up appends every notification it receives to the same output. At the end
 * Finish reads rows, cells, header and tip back from a capture of the list, writes the PNG and
 * destroys the windows, and PlayListScene adds how many windows and GDI objects are still alive.
 * The first bad line stops the scene with an error and no report.
 */
#include "listtreescene.h"

#include "afxdc.h"
#include "afxinputmap.h"
#include "drawingchecks.h"
#include "drawnlistctrl.h"
#include "drawnlisttip.h"
#include "drawntreectrl.h"
#include "gdiobjects.h"
#include "imagelist.h"
#include "syscolors.h"
#include "windowtable.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Bounds that keep any scene within memory and time.
const long kMaxListSide = 2048;
// Also bounds a tree's indent, which is given in the same range.
const long kMaxImageSide = 128;
// Caps both the number of images in one image list and any image index a node flag names.
const long kMaxImages = 64;
// Shared cap for list items and tree nodes.
const int kMaxItems = 5000;
// Caps the list's columns and also the number of texts one node line may carry.
const int kMaxColumns = 64;
// Click and move coordinates are clamped to ± this value; a column width may not exceed it.
const long kMaxCoordinate = 100000;
const int kMaxDepth = 64;

// Keeps each reported text on one tab-separated line: a backslash doubles, and a tab or newline
// becomes a two-character escape, so "a<TAB>b" comes out as a\tb. Other characters pass unchanged.
std::string Escaped(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// Blank-separated words; a word in double quotes may hold blanks, \" and \\. False with
// the reason for an open quote or a stray backslash.
bool SplitWords(const std::string &line, std::vector<std::string> *words, std::string *reason)
{
    // `at` only moves forward, and each pass either skips a blank or consumes a whole word, so the
    // loop ends.
    size_t at = 0;
    while (at < line.size()) {
        char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        // A # starts a comment only where a word could start; inside a bare word it is kept as
        // text.
        if (c == '#')
            break;
        std::string word;
        // A closing quote ends the word even without a following blank, so "a"b yields the two
        // words a and b, and "" yields an empty word.
        if (c == '"') {
            ++at;
            bool closed = false;
            while (at < line.size()) {
                char d = line[at++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    if (at >= line.size() || (line[at] != '"' && line[at] != '\\')) {
                        *reason = "a backslash escapes neither \" nor \\";
                        return false;
                    }
                    d = line[at++];
                }
                word += d;
            }
            if (!closed) {
                *reason = "a quoted text is not closed";
                return false;
            }
        } else {
            // A bare word runs to the next blank and keeps any quote or backslash inside it as is.
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
                word += line[at++];
        }
        words->push_back(word);
    }
    return true;
}

// Accepts decimal, with an optional sign, or hex with a 0x prefix, and at most 12 characters. For
// example, 0x1F gives 31, -3 gives -3, and 12a or 0x alone are rejected because strtol stops
// before the end.
bool Number(const std::string &word, long *value)
{
    if (word.empty() || word.size() > 12)
        return false;
    char *end = nullptr;
    // A bare 0x is two characters long, so it is parsed as decimal and fails at the x.
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    long parsed = std::strtol(word.c_str(), &end, hex ? 16 : 10);
    if (end == nullptr || *end != '\0' || (!hex && !(std::isdigit(static_cast<unsigned char>(word.back())))))
        return false;
    *value = parsed;
    return true;
}

// The pop-up: tells of every notification it gets.
class ScenePopup : public CWnd {
public:
    // Output text, not owned; set to null before teardown.
    std::string *out = nullptr;
    // Set only when the child is a tree, so that tree notifications can name their node's text.
    DrawnTreeCtrl *tree = nullptr;

protected:
    // The text of a notified tree item as stored: "-" for none or a callback text.
    std::string TextOf(HTREEITEM item)
    {
        // A null result from LiveNode, or a missing tree, reports "-". The callback sentinel is
        // only compared, never read.
        _Node *node = tree != nullptr ? tree->LiveNode(item) : nullptr;
        LPCSTR text = node != nullptr ? node->m_item.pszText : nullptr;
        return text == nullptr || text == LPSTR_TEXTCALLBACKA ? "-" : Escaped(text);
    }
    // Tree notifications: "notify CODE TEXT"; a callback count is answered 1.
    bool TreeNotify(NMHDR *header, LRESULT *result)
    {
        UINT code = header->code;
        // As UINTs, tree codes count down from TVN_FIRST, so this keeps only codes from
        // TVN_KEYDOWN up to TVN_FIRST. Everything else, and every code when there is no tree,
        // falls through to the list handling in OnNotify.
        if (tree == nullptr || code > TVN_FIRST || code < TVN_KEYDOWN)
            return false;
        *result = 0;
        if (out == nullptr)
            return true;
        std::string text = "-";
        if (code == TVN_GETDISPINFOA || code == TVN_SETDISPINFOA || code == TVN_BEGINLABELEDITA ||
            code == TVN_ENDLABELEDITA) {
            NMTVDISPINFOA *info = reinterpret_cast<NMTVDISPINFOA *>(header);
            text = TextOf(info->item.hItem);
            // Answers a node made with children=callback: it reports one child, so the node is
            // treated as having children.
            if (code == TVN_GETDISPINFOA && (info->item.mask & TVIF_CHILDREN) != 0)
                info->item.cChildren = 1;
            // An edit the user ends with Return is taken.
            if (code == TVN_ENDLABELEDITA)
                *result = 1;
        } else if (code == TVN_KEYDOWN) {
            // The virtual-key code is reported as a decimal number.
            text = std::to_string(reinterpret_cast<TV_KEYDOWN *>(header)->wVKey);
        } else {
            NM_TREEVIEW *info = reinterpret_cast<NM_TREEVIEW *>(header);
            // Uses the new item and falls back to the old one when the new handle is null.
            text = TextOf(info->itemNew.hItem != nullptr ? info->itemNew.hItem : info->itemOld.hItem);
        }
        *out += "notify\t" + std::to_string(static_cast<int>(code)) + "\t" + text + "\n";
        return true;
    }

    // Notifications are always reported as handled. For list codes, the argument is the row
    // number, or -1 for codes that carry no row.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT *result) override
    {
        NMHDR *header = reinterpret_cast<NMHDR *>(lParam);
        // When a tree code was handled, or nothing is recorded, this returns before *result is
        // written for list codes.
        if (TreeNotify(header, result) || out == nullptr)
            return TRUE;
        int row = -1;
        if (header->code == LVN_DELETEITEM || header->code == LVN_INSERTITEM)
            row = reinterpret_cast<NMLISTVIEW *>(lParam)->iItem;
        else if (header->code == LVN_BEGINLABELEDITA || header->code == LVN_ENDLABELEDITA ||
                 header->code == LVN_GETDISPINFOA)
            row = reinterpret_cast<NMLVDISPINFOA *>(lParam)->item.iItem;
        *out += "notify\t" + std::to_string(static_cast<int>(header->code)) + "\t" + std::to_string(row) + "\n";
        // An edit the user ends with Return is taken.
        *result = header->code == LVN_ENDLABELEDITA ? 1 : 0;
        return TRUE;
    }
};

// Delivers everything already queued, at most 10000 messages per call so that a message that keeps
// reposting itself cannot hang the scene. A WM_QUIT is removed and ends the call.
void Pump()
{
    MSG message;
    for (int guard = 0; guard < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (message.message == WM_QUIT)
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Maps a scroll-bar code name to its SB_ value, and gives -1 for an unknown name. LINEUP and
// LINELEFT, like TOP and LEFT, share one value, so they behave alike.
int ScrollCode(const std::string &name)
{
    static const struct {
        const char *name;
        int code;
    } kCodes[] = {{"LINEUP", SB_LINEUP},       {"LINELEFT", SB_LINELEFT},   {"LINEDOWN", SB_LINEDOWN},
                  {"LINERIGHT", SB_LINERIGHT}, {"PAGEUP", SB_PAGEUP},       {"PAGELEFT", SB_PAGELEFT},
                  {"PAGEDOWN", SB_PAGEDOWN},   {"PAGERIGHT", SB_PAGERIGHT}, {"THUMBPOSITION", SB_THUMBPOSITION},
                  {"THUMBTRACK", SB_THUMBTRACK}, {"TOP", SB_TOP},           {"LEFT", SB_LEFT},
                  {"BOTTOM", SB_BOTTOM},       {"RIGHT", SB_RIGHT},         {"ENDSCROLL", SB_ENDSCROLL}};
    for (const auto &entry : kCodes)
        if (name == entry.name)
            return entry.code;
    return -1;
}

// State of one scene: at most one list, its pop-up parent, and the image lists given to it. Run is
// called once for each command line, and Finish exactly once at the end.
class Scene {
public:
    explicit Scene(std::string *out) : out_(out) {}

    // False with the reason when the command is wrong.
    bool Run(const std::vector<std::string> &words, std::string *reason);
    // Reports what the list shows (and writes the PNG) when `report`, then ends the scene;
    // false when the PNG could not be written.
    bool Finish(bool report, const char *pngPath);

private:
    bool NeedList(std::string *reason)
    {
        if (list_ == nullptr)
            *reason = "no list yet";
        return list_ != nullptr;
    }
    // Gives the list's handle only while no window holds the focus. Otherwise it returns null, and
    // the key goes wherever QelSendKey sends it for a null target.
    HWND KeyTarget() { return GetFocus() != nullptr ? nullptr : list_->m_hWnd; }
    void Report();
    bool MakeWindow(const std::vector<long> &numbers, bool tree, std::string *reason);
    bool AddNode(const std::vector<std::string> &words, std::string *reason);
    // The node that the texts joined by / lead to from the top; NULL for none.
    HTREEITEM Find(const std::string &path);
    void ReportTreeRow(int row);

    // Not owned; both the reports and the pop-up's notifications append here.
    std::string *out_;
    std::unique_ptr<ScenePopup> popup_;
    // Owns the control, whether it is a list or a tree.
    std::unique_ptr<DrawnListCtrl> list_;
    // Non-owning view of `list_` as a tree; null for a plain list. It must be cleared whenever
    // `list_` is reset.
    DrawnTreeCtrl *tree_ = nullptr;
    // Keeps every image list alive until Finish, after the list is gone.
    std::vector<std::unique_ptr<CImageList>> images_;
    // The last node made at each level, for the next node one level deeper.
    std::vector<HTREEITEM> lastAtLevel_;
    // True until the first column command, which on a tree renames the column the tree already has
    // instead of adding one.
    bool firstColumn_ = true;
};

// `numbers` holds the width, height, style and extended style, plus the indent for a tree. Run has
// already checked that there are enough of them.
bool Scene::MakeWindow(const std::vector<long> &numbers, bool tree, std::string *reason)
{
    if (list_ != nullptr) {
        *reason = "a list exists already";
        return false;
    }
    if (numbers[0] < 1 || numbers[1] < 1 || numbers[0] > kMaxListSide || numbers[1] > kMaxListSide) {
        *reason = "a list size out of range";
        return false;
    }
    popup_ = std::make_unique<ScenePopup>();
    popup_->out = out_;
    // The pop-up is a fixed 1024×768, even though the list may be up to 2048 on a side.
    if (!popup_->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr)) {
        *reason = "no pop-up";
        return false;
    }
    popup_->ShowWindow(SW_SHOW);
    SetActiveWindow(popup_->m_hWnd);
    if (tree) {
        auto made = std::make_unique<DrawnTreeCtrl>();
        tree_ = made.get();
        list_ = std::move(made);
        popup_->tree = tree_;
    } else {
        list_ = std::make_unique<DrawnListCtrl>();
    }
    // The scene's style cannot make the list a pop-up; the child, visible and border bits are
    // always added.
    DWORD style = static_cast<DWORD>(numbers[2]) & ~(WS_POPUP | WS_CHILD);
    if (!list_->Create(style | WS_CHILD | WS_VISIBLE | WS_BORDER, static_cast<DWORD>(numbers[3]),
                       CRect(0, 0, static_cast<int>(numbers[0]), static_cast<int>(numbers[1])), popup_.get(), 1,
                       nullptr)) {
        // On failure the scene holds no list, and the pop-up drops its tree pointer, so it never
        // refers to a deleted control.
        list_.reset();
        tree_ = nullptr;
        popup_->tree = nullptr;
        *reason = "the list was not made";
        return false;
    }
    if (tree_ != nullptr) {
        tree_->SetIndent(static_cast<int>(numbers[4]));
        tree_->EnableSubItemTexts(TRUE);
    }
    list_->SetRedraw(TRUE);
    return true;
}

// Handles "node LEVEL FLAGS TEXT [SUBTEXT...]". FLAGS is "-" or a comma-separated list such as
// expanded,image=2,children=callback. The node goes last under the most recent node one level up.
bool Scene::AddNode(const std::vector<std::string> &words, std::string *reason)
{
    long level;
    if (words.size() < 4 || !Number(words[1], &level)) {
        *reason = words.size() < 4 ? "too few words" : "not a number: " + words[1];
        return false;
    }
    // A level may go at most one deeper than the last node made. For example, after nodes at
    // levels 1 and 2, level 3 is accepted and level 4 fails. Level 1 is always accepted.
    if (level < 1 || level > kMaxDepth || static_cast<size_t>(level) > lastAtLevel_.size() + 1 ||
        (level > 1 && lastAtLevel_[static_cast<size_t>(level) - 2] == nullptr)) {
        *reason = "no node at the level above";
        return false;
    }
    // Counts the main text together with the subtexts, so a line may carry at most 64 texts.
    if (tree_->GetItemCount() >= kMaxItems || static_cast<long>(words.size()) - 3 > kMaxColumns) {
        *reason = "too many nodes or texts";
        return false;
    }
    TV_INSERTSTRUCT insert{};
    insert.hParent = level == 1 ? TVI_ROOT : lastAtLevel_[static_cast<size_t>(level) - 2];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE;
    insert.item.pszText = const_cast<LPSTR>(words[3].c_str());
    // The full mask means any state bit not named in FLAGS is set to zero.
    insert.item.stateMask = 0xFFFF;
    bool hidden = false, disabled = false;
    if (words[2] != "-") {
        std::istringstream flags(words[2]);
        std::string flag;
        while (std::getline(flags, flag, ',')) {
            size_t equals = flag.find('=');
            std::string name = flag.substr(0, equals), value = equals == std::string::npos ? "" : flag.substr(equals + 1);
            long number = 0;
            // Only an "=" followed by a number from 0 to kMaxImages counts as a number. A bare
            // flag name with a value, such as bold=1, is rejected.
            bool numbered = equals != std::string::npos && Number(value, &number) && number >= 0 && number <= kMaxImages;
            if (name == "expanded" && equals == std::string::npos) {
                insert.item.state |= TVIS_EXPANDED;
            } else if (name == "bold" && equals == std::string::npos) {
                insert.item.state |= TVIS_BOLD;
            } else if (name == "hidden" && equals == std::string::npos) {
                hidden = true;
            } else if (name == "disabled" && equals == std::string::npos) {
                disabled = true;
            } else if (name == "children" && (numbered || value == "callback")) {
                insert.item.mask |= TVIF_CHILDREN;
                insert.item.cChildren = value == "callback" ? I_CHILDRENCALLBACK : static_cast<int>(number);
            } else if (name == "image" && numbered) {
                insert.item.mask |= TVIF_IMAGE;
                insert.item.iImage = static_cast<int>(number);
            } else if (name == "selimage" && numbered) {
                insert.item.mask |= TVIF_SELECTEDIMAGE;
                insert.item.iSelectedImage = static_cast<int>(number);
            } else if (name == "state" && numbered && number <= 15) {
                insert.item.state |= INDEXTOSTATEIMAGEMASK(number);
            } else {
                *reason = "no such node flag: " + flag;
                return false;
            }
        }
    }
    HTREEITEM node = tree_->InsertItem(&insert);
    if (node == nullptr) {
        *reason = "the node was not made";
        return false;
    }
    // Shrinking drops the deeper levels. For example, after levels 1, 2 and 3, a new level-2 node
    // leaves [n1, new], so the next level-3 node goes under the new node.
    lastAtLevel_.resize(static_cast<size_t>(level));
    lastAtLevel_[static_cast<size_t>(level) - 1] = node;
    // Word 4 becomes sub-item 1, word 5 sub-item 2, and so on.
    for (size_t i = 4; i < words.size(); ++i)
        tree_->SetSubItemText(node, static_cast<int>(i - 3), words[i].c_str());
    // Disabled and hidden are not TV item states, so they are applied through the tree's own calls
    // after the node exists.
    if (disabled) {
        DrawnTreeItemFlags flags;
        flags.valid = 1;
        flags.value = flags.mask = DTF_DISABLED;
        tree_->SetItemFlags(node, &flags);
    }
    if (hidden)
        tree_->SetItemHidden(node, TRUE);
    return true;
}

// Walks the path one part at a time, matching each part exactly against the child texts. Among
// siblings with the same text, the first one wins. An empty path never enters the loop and gives
// null.
HTREEITEM Scene::Find(const std::string &path)
{
    HTREEITEM parent = TVI_ROOT, found = nullptr;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        found = nullptr;
        for (HTREEITEM child = tree_->GetChildItem(parent); child != nullptr; child = tree_->GetNextSiblingItem(child))
            if (std::string(tree_->GetItemText(child)) == part) {
                found = child;
                break;
            }
        if (found == nullptr)
            return nullptr;
        parent = found;
    }
    return found;
}

// Parses one command and applies it. Every command except list and tree needs the list to exist.
// After a successful command, the queued messages are pumped and the list must still exist.
bool Scene::Run(const std::vector<std::string> &words, std::string *reason)
{
    const std::string &command = words[0];
    std::vector<long> numbers;
    // Parses `count` numbers from word `first` on into `numbers`. It fails when the line is too
    // short or a word is not a number; extra words are not checked here.
    auto numbersFrom = [&](size_t first, size_t count) {
        numbers.clear();
        if (words.size() < first + count) {
            *reason = "too few words";
            return false;
        }
        for (size_t i = first; i < first + count; ++i) {
            long value;
            if (!Number(words[i], &value)) {
                *reason = "not a number: " + words[i];
                return false;
            }
            numbers.push_back(value);
        }
        return true;
    };
    auto exactly = [&](size_t count) {
        if (words.size() != count) {
            *reason = "wrong number of words";
            return false;
        }
        return true;
    };
    if (command == "list" || command == "tree") {
        bool tree = command == "tree";
        // "list W H STYLE EXSTYLE" takes five words, and a tree adds INDENT as a sixth.
        if (!exactly(tree ? 6 : 5) || !numbersFrom(1, tree ? 5 : 4))
            return false;
        if (tree && (numbers[4] < 0 || numbers[4] > kMaxImageSide)) {
            *reason = "an indent out of range";
            return false;
        }
        return MakeWindow(numbers, tree, reason);
    }
    if (!NeedList(reason))
        return false;
    if (command == "column") {
        if (!exactly(4) || !numbersFrom(2, 2))
            return false;
        // A width of -1 is let through, while other negative widths fail.
        if (list_->GetColumnCount() >= kMaxColumns || numbers[1] < -1 || numbers[1] > kMaxCoordinate) {
            *reason = "too many columns or a width out of range";
            return false;
        }
        // A tree comes with its first column: the first column command sets it.
        if (tree_ != nullptr && firstColumn_) {
            list_->SetColumnText(0, words[1].c_str());
            // Only the low two bits of the format are kept.
            list_->SetColumnFormat(0, static_cast<int>(numbers[0]) & 3);
            list_->SetColumnWidth(0, static_cast<int>(numbers[1]));
        } else {
            list_->AddColumn(words[1].c_str(), static_cast<int>(numbers[0]) & 3, static_cast<int>(numbers[1]), -1);
        }
        firstColumn_ = false;
    } else if (tree_ != nullptr && (command == "item" || command == "image")) {
        *reason = "a list's command: " + command;
        return false;
    } else if (tree_ == nullptr && (command == "node" || command == "expand" || command == "collapse" ||
                                    command == "select" || command == "sort")) {
        *reason = "a tree's command: " + command;
        return false;
    } else if (command == "node") {
        if (!AddNode(words, reason))
            return false;
    } else if (command == "expand" || command == "collapse" || command == "select" || command == "sort") {
        if (!exactly(2))
            return false;
        HTREEITEM node = Find(words[1]);
        if (node == nullptr) {
            *reason = "no such node: " + words[1];
            return false;
        }
        if (command == "expand" || command == "collapse")
            tree_->Expand(node, command == "expand" ? TVE_EXPAND : TVE_COLLAPSE, TRUE);
        else if (command == "select")
            tree_->Select(node, TVGN_CARET);
        else
            tree_->SortChildren(node, FALSE, TRUE);
    } else if (command == "item") {
        if (words.size() < 2) {
            *reason = "too few words";
            return false;
        }
        if (list_->GetItemCount() >= kMaxItems) {
            *reason = "too many items";
            return false;
        }
        // Appends a row. Word 1 is its text, and word 2 onward fill columns 1 onward.
        int row = list_->InsertItem(list_->GetItemCount(), words[1].c_str());
        for (size_t i = 2; i < words.size(); ++i)
            list_->SetItemText(row, static_cast<int>(i - 1), words[i].c_str());
    } else if (command == "image") {
        if (!exactly(3) || !numbersFrom(1, 2))
            return false;
        // Sets the image of column 0 only. A row that does not exist fails the command.
        if (!list_->SetItem(static_cast<int>(numbers[0]), 0, LVIF_IMAGE, nullptr, static_cast<int>(numbers[1]), 0, 0,
                            0)) {
            *reason = "no such row";
            return false;
        }
    } else if (command == "images") {
        if (!exactly(4) || !numbersFrom(2, 2))
            return false;
        // "small" exists only for plain lists. Any other name gives -1, which the range check
        // rejects.
        int which = words[1] == "normal" ? LVSIL_NORMAL : words[1] == "small" && tree_ == nullptr ? LVSIL_SMALL
                                                        : words[1] == "state" ? LVSIL_STATE : -1;
        if (which < 0 || numbers[0] < 1 || numbers[0] > kMaxImageSide || numbers[1] < 1 || numbers[1] > kMaxImages) {
            *reason = "images: a kind, size or count out of range";
            return false;
        }
        int side = static_cast<int>(numbers[0]);
        auto images = std::make_unique<CImageList>();
        // Reserves room for all the images up front and never grows.
        images->Create(side, side, ILC_COLOR, static_cast<int>(numbers[1]), 0);
        CClientDC screen(popup_.get());
        for (long i = 0; i < numbers[1]; ++i) {
            CDC dc;
            dc.CreateCompatibleDC(&screen);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&screen, side, side);
            CBitmap *before = dc.SelectObject(&bitmap);
            // The red channel steps by 16 and wraps at 256. Image 0 is red 16, image 14 is red
            // 240, image 15 is red 0, and image 16 is red 16 again, so the colours repeat every 16
            // images.
            dc.FillSolidRect(0, 0, side, side, RGB((16 * i + 16) & 0xFF, 0xA0, 0xB0));
            // The bitmap is deselected before Add, because GDI does not allow a bitmap that is
            // still selected into a DC to be added to an image list.
            dc.SelectObject(before);
            images->Add(&bitmap, static_cast<CBitmap *>(nullptr));
        }
        // A list with shared image lists keeps this one; the scene frees it at the end.
        list_->SetImageList(images.get(), which);
        images_.push_back(std::move(images));
    } else if (command == "key") {
        if (!exactly(2))
            return false;
        std::string name = words[1];
        UINT modifiers = 0;
        // Strips trailing +shift and +ctrl parts, so "Down+shift+ctrl" becomes Down with both
        // modifiers. A leading modifier as in "ctrl+Down" is not stripped, and the whole text is
        // looked up as a key name. A "+" at position 0 is kept, so "+" itself can be a key.
        for (size_t plus; (plus = name.rfind('+')) != std::string::npos && plus > 0; name.resize(plus)) {
            std::string modifier = name.substr(plus + 1);
            if (modifier == "shift")
                modifiers |= MK_SHIFT;
            else if (modifier == "ctrl")
                modifiers |= MK_CONTROL;
            else
                break;
        }
        int key = QelKeyFromName(name.c_str());
        if (key == 0) {
            *reason = "no such key: " + name;
            return false;
        }
        QelSendKey(KeyTarget(), key, modifiers);
    } else if (command == "type") {
        if (!exactly(2))
            return false;
        QelSendText(KeyTarget(), words[1].c_str());
    } else if (command == "wheel") {
        if (!exactly(2) || !numbersFrom(1, 1))
            return false;
        // The delta goes in the high word. A delta of -120 is stored as 0xFF88 and reads back as
        // -120 when taken as a signed short.
        QelSendMouse(list_->m_hWnd, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, static_cast<WORD>(numbers[0])));
    } else if (command == "click") {
        // Handles "click X Y" followed by any of right, double, shift and ctrl. Every word after Y
        // must be one of these four.
        if (!numbersFrom(1, 2))
            return false;
        bool right = false, twice = false;
        UINT keys = 0;
        for (size_t i = 3; i < words.size(); ++i) {
            if (words[i] == "right")
                right = true;
            else if (words[i] == "double")
                twice = true;
            else if (words[i] == "shift")
                keys |= MK_SHIFT;
            else if (words[i] == "ctrl")
                keys |= MK_CONTROL;
            else {
                *reason = "click: unknown word " + words[i];
                return false;
            }
        }
        int x = static_cast<int>(std::clamp(numbers[0], -kMaxCoordinate, kMaxCoordinate));
        int y = static_cast<int>(std::clamp(numbers[1], -kMaxCoordinate, kMaxCoordinate));
        UINT button = right ? MK_RBUTTON : MK_LBUTTON;
        // A double click sends the double-click message in place of the press; no separate earlier
        // press is sent.
        UINT down = right ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        // The release waits in the queue: a press that starts a divider drag finds it
        // there, any other press is followed by it.
        QelSetKeyState(VK_SHIFT, (keys & MK_SHIFT) != 0);
        QelSetKeyState(VK_CONTROL, (keys & MK_CONTROL) != 0);
        QelPostMouse(list_->m_hWnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, keys);
        // The press is sent directly, while the release was only posted, so it arrives during the
        // Pump below.
        if (list_->m_hWnd != nullptr)
            QelSendMouse(list_->m_hWnd, down, x, y, keys | button);
        Pump();
        // The forced key states are cleared so that later commands see no modifier held.
        QelSetKeyState(VK_SHIFT, FALSE);
        QelSetKeyState(VK_CONTROL, FALSE);
    } else if (command == "move") {
        if (!exactly(3) || !numbersFrom(1, 2))
            return false;
        // The move carries no button or key flags.
        QelSendMouse(list_->m_hWnd, WM_MOUSEMOVE, static_cast<int>(std::clamp(numbers[0], -kMaxCoordinate, kMaxCoordinate)),
                     static_cast<int>(std::clamp(numbers[1], -kMaxCoordinate, kMaxCoordinate)), 0);
    } else if (command == "vscroll" || command == "hscroll") {
        // Handles "vscroll|hscroll CODE [POS]"; POS is used only for the two thumb codes.
        if (words.size() < 2 || words.size() > 3) {
            *reason = "wrong number of words";
            return false;
        }
        int code = ScrollCode(words[1]);
        if (code < 0) {
            *reason = "no such scroll code: " + words[1];
            return false;
        }
        long position = 0;
        if (words.size() == 3 && !Number(words[2], &position)) {
            *reason = "not a number: " + words[2];
            return false;
        }
        // A scroll-bar control is needed only for a thumb move with a position, and it may be
        // null.
        CScrollBar *bar = list_->GetScrollBarCtrl(command == "vscroll" ? SB_VERT : SB_HORZ);
        if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && words.size() == 3) {
            if (bar == nullptr) {
                *reason = "no scroll bar";
                return false;
            }
            QelScrollBarThumb(bar->m_hWnd, static_cast<int>(position), code == SB_THUMBPOSITION);
        } else {
            // Every other code, including a thumb code given without POS, goes to the list as a
            // plain scroll message with position 0.
            list_->SendMessage(command == "vscroll" ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
        }
    } else if (command == "focus") {
        if (!exactly(1))
            return false;
        list_->SetFocus();
    } else if (command == "edit") {
        if (!exactly(3) || !numbersFrom(1, 2))
            return false;
        // Starts label editing on the given row and column; if the control refuses, the command
        // fails.
        if (!list_->EditLabel(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]))) {
            *reason = "the cell was not edited";
            return false;
        }
    } else if (command == "probe") {
        if (!exactly(3) || !numbersFrom(1, 2))
            return false;
        // Pending paints are flushed so the capture shows the list after the commands so far.
        QelPaintPending();
        HBITMAP shot = QelCaptureWindow(list_->m_hWnd, TRUE);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ before = SelectObject(dc, shot);
        // The pixel is read one pixel right of and below X,Y, the same shift Report applies before
        // every read.
        COLORREF color = GetPixel(dc, static_cast<int>(numbers[0]) + 1, static_cast<int>(numbers[1]) + 1);
        SelectObject(dc, before);
        DeleteDC(dc);
        DeleteObject(shot);
        char line[64];
        // A COLORREF holds red in its low byte.
        std::snprintf(line, sizeof line, "pixel\t%ld\t%ld\t%02X%02X%02X\n", numbers[0], numbers[1],
                      static_cast<unsigned>(color & 0xFF), static_cast<unsigned>((color >> 8) & 0xFF),
                      static_cast<unsigned>((color >> 16) & 0xFF));
        *out_ += line;
    } else {
        *reason = "unknown command: " + command;
        return false;
    }
    // Messages the command queued, such as posted releases or repaints, are delivered before the
    // next line. The command fails if the list destroyed itself.
    Pump();
    if (list_->m_hWnd == nullptr) {
        *reason = "the list is gone";
        return false;
    }
    return true;
}

// What the list shows: its rows, cells and header read back from its pixels.
void Scene::Report()
{
    // Paints and captures once, then reads every row, cell and header text from the same image.
    QelPaintPending();
    HBITMAP shot = QelCaptureWindow(list_->m_hWnd, TRUE);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, shot);
    // Tries each colour in turn and keeps the first one that gives any text. Cells are tried in
    // the order normal text, selected text, gray text, menu text and then background.
    auto read = [&](CRect rect, std::initializer_list<COLORREF> colors) {
        rect.OffsetRect(1, 1);
        char text[2048];
        for (COLORREF color : colors) {
            QelReadText(dc, &rect, color, text, sizeof text);
            if (text[0] != '\0')
                return std::string(text);
        }
        return std::string();
    };
    CRect rows;
    list_->GetListClientRect(&rows);
    DrawnListCtrl &list = *list_;
    std::initializer_list<COLORREF> cellColors = {list.GetTextColor(), list.GetSelTextColor(), list.GetGrayTextColor(),
                                                  GetSysColor(COLOR_MENUTEXT), list.GetTextBkColor()};
    // Starts at the top visible row and stops at the first row whose cell cannot be had or starts
    // at or below the bottom of the row area, so only visible rows are reported.
    for (int row = list.GetTopIndex(); row < list.GetItemCount(); ++row) {
        CRect cell;
        if (!list.GetCellRect(row, 0, &cell, 0) || cell.top >= rows.bottom)
            break;
        char line[96];
        if (tree_ != nullptr) {
            ReportTreeRow(row);
        } else {
            // A plain list's line is "row R TOP HEIGHT STATE", with the state in hex.
            std::snprintf(line, sizeof line, "row\t%d\t%ld\t%ld\t%X\n", row, static_cast<long>(cell.top),
                          static_cast<long>(cell.Height()), list.GetItemState(row, 0xFFFF));
            *out_ += line;
        }
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            list.GetCellRect(row, column, &cell, 0);
            CRect visible;
            // The cell is clipped to the row area, so a partly visible cell is read only where it
            // shows.
            visible.IntersectRect(&cell, &rows);
            // A tree's item cell is read on its label: the lines and buttons are no text.
            CRect label;
            // Rect kind 2 is the label part of the tree column's cell, the same kind ReportTreeRow
            // prints as "label".
            if (tree_ != nullptr && list.GetColumnAt(column)->subItem == 0 && list.GetCellRect(row, column, &label, 2))
                visible.IntersectRect(&visible, &label);
            std::string text = visible.IsRectEmpty() ? "" : read(visible, cellColors);
            std::snprintf(line, sizeof line, "cell\t%d\t%d\t%ld\t%ld\t", row, column, static_cast<long>(cell.left),
                          static_cast<long>(cell.right));
            *out_ += line + Escaped(text) + "\n";
        }
    }
    // A header is read only in report view with the header shown. Each header part spans its
    // column and runs from the top of the client area down to the first row.
    if ((list.GetListStyle() & LVS_TYPEMASK) == LVS_REPORT && list.IsHeaderShown()) {
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            CRect part(list.GetColumnLeft(column), 0, list.GetColumnRight(column), rows.top);
            CRect client;
            // Calls CWnd's GetClientRect explicitly instead of the list's own version.
            list.CWnd::GetClientRect(&client);
            part.IntersectRect(&part, &client);
            std::string text = part.IsRectEmpty() ? "" : read(part, {GetSysColor(COLOR_BTNTEXT)});
            *out_ += "header\t" + std::to_string(column) + "\t" + Escaped(text) + "\n";
        }
    }
    // The capture is released before the tip is checked, since the tip is read from its window and
    // not from pixels.
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(shot);
    DrawnListTip *tip = list.GetTip();
    if (tip->m_hWnd != nullptr && tip->IsWindowVisible()) {
        CRect rect;
        // The tip's rectangle is in screen coordinates, while the cells are in list coordinates.
        tip->GetWindowRect(&rect);
        char line[96];
        std::snprintf(line, sizeof line, "tip\t%ld\t%ld\t%ld\t%ld\t", static_cast<long>(rect.left),
                      static_cast<long>(rect.top), static_cast<long>(rect.right), static_cast<long>(rect.bottom));
        *out_ += line + Escaped(std::string(tip->GetText())) + "\n";
    }
}

// "row R TOP HEIGHT STATE LEVEL", "label R L T R B" and, where one is drawn,
// "button R L T R B".
void Scene::ReportTreeRow(int row)
{
    CRect cell, label, button;
    tree_->GetCellRect(row, 0, &cell, 0);
    tree_->GetCellRect(row, 0, &label, 2);
    HTREEITEM item = tree_->GetItemAtIndex(row);
    // The level is reported as GetLevel gives it; the button check below treats 1 as a top-level
    // node.
    int level = tree_->GetLevel(item);
    char line[128];
    std::snprintf(line, sizeof line, "row\t%d\t%ld\t%ld\t%X\t%d\nlabel\t%d\t%ld\t%ld\t%ld\t%ld\n", row,
                  static_cast<long>(cell.top), static_cast<long>(cell.Height()), tree_->GetItemState(row, 0xFFFF),
                  level, row, static_cast<long>(label.left), static_cast<long>(label.top),
                  static_cast<long>(label.right), static_cast<long>(label.bottom));
    *out_ += line;
    DWORD style = tree_->GetTreeStyle();
    // Top-level nodes get a button only with TVS_LINESATROOT together with buttons or lines.
    // Deeper nodes need only TVS_HASBUTTONS.
    bool rootLines = (style & TVS_LINESATROOT) != 0 && (style & (TVS_HASBUTTONS | TVS_HASLINES)) != 0;
    // A button line is added only for a node with children and a button rect GetButtonRect reports
    // as drawn.
    if ((style & TVS_HASBUTTONS) != 0 && (level > 1 || rootLines) && tree_->ItemHasChildren(item) &&
        tree_->GetButtonRect(&button, row) > 0) {
        std::snprintf(line, sizeof line, "button\t%d\t%ld\t%ld\t%ld\t%ld\n", row, static_cast<long>(button.left),
                      static_cast<long>(button.top), static_cast<long>(button.right),
                      static_cast<long>(button.bottom));
        *out_ += line;
    }
}

bool Scene::Finish(bool report, const char *pngPath)
{
    bool written = true;
    // A failed scene, or a list that is already gone, is torn down without any report or PNG.
    if (report && list_ != nullptr && list_->m_hWnd != nullptr) {
        Report();
        if (pngPath != nullptr) {
            // The PNG is written from a new capture taken after Report.
            HBITMAP shot = QelCaptureWindow(list_->m_hWnd, TRUE);
            written = QelWritePng(shot, pngPath) != FALSE;
            DeleteObject(shot);
        }
    }
    // What the windows say as they go is not part of the scene.
    if (popup_ != nullptr)
        popup_->out = nullptr;
    // The list is destroyed while the pop-up still exists but records nothing, so notifications
    // sent during destruction are answered without being written to the output.
    list_.reset();
    tree_ = nullptr;
    // The tree pointer is cleared so the pop-up never reaches the deleted control.
    if (popup_ != nullptr)
        popup_->tree = nullptr;
    if (popup_ != nullptr && popup_->m_hWnd != nullptr)
        popup_->DestroyWindow();
    popup_.reset();
    // The image lists are freed only after the list that used them is gone.
    images_.clear();
    // Delivers messages that the destruction left in the queue.
    Pump();
    return written;
}

} // namespace

// Runs the whole scene and returns the output, the error and whether it failed. Only the first
// error is kept, with its line number.
ListSceneResult PlayListScene(const std::string &scene, const char *pngPath)
{
    ListSceneResult result;
    // Baselines taken before anything is made; the "live" line reports the change from these.
    size_t windows = qelwin::WindowCount(), objects = QelGdiLiveObjects();
    {
        // The inner scope destroys the Scene before the counts are taken again.
        Scene player(&result.output);
        std::istringstream lines(scene);
        std::string line;
        // Lines are numbered from 1, counting blank and comment lines too, so error numbers match
        // the scene text.
        for (int number = 1; std::getline(lines, line); ++number) {
            std::vector<std::string> words;
            std::string reason;
            // A line containing a NUL byte fails before it is split.
            bool good = line.find('\0') == std::string::npos ? SplitWords(line, &words, &reason)
                                                              : (reason = "a NUL byte", false);
            // Blank and comment-only lines give no words and are skipped.
            if (good && words.empty())
                continue;
            if (good)
                good = player.Run(words, &reason);
            if (!good) {
                result.error = "error: line " + std::to_string(number) + ": " + reason + "\n";
                result.failed = true;
                // Tears the windows down without a report, so a failed scene writes no PNG.
                player.Finish(false, nullptr);
                break;
            }
        }
        if (!result.failed && !player.Finish(true, pngPath)) {
            result.error = std::string("error: the PNG was not written to ") + pngPath + "\n";
            result.failed = true;
        }
    }
    // Frees the tree's shared resources so they are not counted as live objects.
    DrawnTreeBaseC::DeleteSharedResources();
    if (!result.failed) {
        char line[64];
        // The line is "live WINDOWS OBJECTS", where each value is the count now minus the count at
        // the start. "live 0 0" means everything the scene made was freed.
        std::snprintf(line, sizeof line, "live\t%ld\t%ld\n", static_cast<long>(qelwin::WindowCount()) - static_cast<long>(windows),
                      static_cast<long>(QelGdiLiveObjects()) - static_cast<long>(objects));
        result.output += line;
    }
    return result;
}
