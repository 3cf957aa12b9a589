/*
 * Tests the platform's common controls, global memory blocks and image lists through their public
 * calls and messages. Each fixture test makes a popup parent of a class registered once per
 * process. The parent's procedure records every WM_COMMAND and WM_NOTIFY into `told`, so a test
 * can drive a child control with SendMessageA and check both the answers and what the parent
 * heard. The image list tests build bitmap resources in memory with Dib, register them as a module
 * with QelRegisterModule, and read pixels back by drawing onto a white memory bitmap.
 */
#include "combobox.h"
#include "devicecontext.h"
#include "drawing.h"
#include "gdiobjects.h"
#include "dialogs.h"
#include "globalmemory.h"
#include "imagelist.h"
#include "imagelistdrag.h"
#include "inputmessages.h"
#include "lasterror.h"
#include "listview.h"
#include "progressbar.h"
#include "resources.h"
#include "tooltip.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the parent was told: "command:ID:CODE" and "notify:ID:CODE:ROW:X".
std::vector<std::string> told;

// Records what the parent is told and returns 7 for WM_NOTIFY, so a test can see that answer come
// back through the call that sent the notification. It reads every WM_NOTIFY's lParam as an
// NMITEMACTIVATE, so only notifications at least that large may reach it.
LRESULT CALLBACK ParentRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        told.push_back("command:" + std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
    if (message == WM_NOTIFY) {
        const auto *click = reinterpret_cast<const NMITEMACTIVATE *>(lParam);
        // wParam is the sender's id. The code is cast to int, so NM_CLICK shows as -2 and
        // NM_DBLCLK as -3, e.g. "notify:234:-2:1:8".
        told.push_back("notify:" + std::to_string(wParam) + ":" + std::to_string(static_cast<int>(click->hdr.code)) +
                       ":" + std::to_string(click->iItem) + ":" + std::to_string(click->ptAction.x));
        return 7;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CommonControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs once per test, and registering the same class name a second time would fail,
        // so the static lambda registers it only on first use.
        static bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = ParentRecorder;
            windowClass.lpszClassName = "QelControlParent";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        // Each test starts with an empty record, whatever an earlier test left behind.
        told.clear();
        parent_ = CreateWindowExA(0, "QelControlParent", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override { DestroyWindow(parent_); }

    // The id travels as the HMENU of a child window, and comes back as LOWORD(wParam) of
    // WM_COMMAND and as wParam of WM_NOTIFY.
    HWND Child(LPCSTR className, int id)
    {
        return CreateWindowExA(0, className, "", WS_CHILD, 0, 0, 50, 50, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    }

    // Holds at most 63 characters plus the NUL; longer texts are cut.
    static std::string Text(HWND window)
    {
        char text[64];
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    HWND parent_ = nullptr;
};

// Items in order; picking one makes its text the edit text; typing tells the parent;
// emptying the list empties the text.
TEST_F(CommonControls, AComboBoxKeepsItsItemsAndAnEditText)
{
    HWND combo = Child("ComboBox", 5);
    ASSERT_NE(combo, nullptr);
    // CB_ADDSTRING answers the new item's index, and an unsorted box appends, so the indices are 0
    // and then 1.
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("main")), 0);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("0x100")), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    // There is no selection until one is set.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // The length leaves out the NUL: "0x100" is 5.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0), 5);
    char item[8];
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 5);
    EXPECT_STREQ(item, "0x100");
    // Only indices 0 and 1 exist, so index 2 fails.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item)), CB_ERR);
    // Selecting an item copies its text into the window text.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(combo), "0x100");
    // An index past the end fails and keeps the old selection 1.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    // Nothing done through messages so far reached the parent.
    EXPECT_TRUE(told.empty());
    // Setting the text tells the parent with code 5 (CBN_EDITCHANGE), giving "command:5:5" for id
    // 5.
    SetWindowTextA(combo, "typed");
    EXPECT_EQ(told, std::vector<std::string>{"command:5:5"});
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(combo), "");
}

// A sorted list puts each text in the platform's order, keeps a value per item that
// follows it, finds texts blind to case, and tells the parent of what the user does in
// the open list and of its closing only.
TEST_F(CommonControls, ASortedComboBoxListsInThePlatformsOrderAndTellsWhatTheUserPicks)
{
    // CBS_SORT makes the box sort its items, and id 4 tags what the parent is told.
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_SORT | CBS_DROPDOWNLIST, 0, 0, 50, 50, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(4)), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char *text : {"zeta", "Beta", "alpha", "beta", "_start"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        char item[16] = "";
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        order.push_back(item);
        // Item data is set after sorting, so in sorted order _start, alpha, Beta, beta and zeta
        // hold 100 to 104.
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 100 + i), TRUE);
    }
    // "_start" comes before the letters, and "Beta" stays ahead of "beta" because it was added
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"_start", "alpha", "Beta", "beta", "zeta"}))
        << "equal texts blind to case stay in the order they came";
    // Five items exist, so index 5 fails.
    EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 5, 1), CB_ERR);
    // A start of -1 searches from the top, blind to case, so "BETA" matches "Beta" at 2.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BETA")), 2);
    // The search begins after the given index, so starting at 2 finds "beta" at 3.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, 2, reinterpret_cast<LPARAM>("BETA")), 3) << "after item 2";
    // From 3 the search runs past the end and wraps round to "alpha" at 1.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, 3, reinterpret_cast<LPARAM>("alpha")), 1) << "round again";
    // An exact search does not match a prefix.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bet")), CB_ERR);

    // Item 3 is "beta", data 103.
    SendMessageA(combo, CB_SETCURSEL, 3, 0);
    // Deleting item 1 ("alpha") answers the new count, 4, and moves the selected item down from 3
    // to 2; data 103 shows it is still "beta".
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 1, 0), 4);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2) << "the selection follows its item";
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), 103);
    // Deleting the selected item clears both the selection and the text. _start, Beta and zeta
    // remain.
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "and goes with it";
    EXPECT_EQ(Text(combo), "");
    // Only 3 items remain, so index 3 fails.
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 3, 0), CB_ERR);
    EXPECT_TRUE(told.empty()) << "nothing the user did";

    // After these picks the parent must have heard two selection changes (code 1) and one close-up
    // (code 8). The text must be item 2, which is "zeta" in the remaining _start, Beta, zeta.
    ASSERT_TRUE(QelComboPick(combo, 1, FALSE));
    ASSERT_TRUE(QelComboPick(combo, 1, FALSE));
    ASSERT_TRUE(QelComboPick(combo, 2, TRUE));
    EXPECT_EQ(told, (std::vector<std::string>{"command:4:1", "command:4:1", "command:4:8"}))
        << "a change each, then the closing";
    EXPECT_EQ(Text(combo), "zeta");
    told.clear();
    // Hiding a list that is already closed sends nothing.
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_TRUE(told.empty()) << "a closed list does not close again";
    // Index 3 is past the three items, and the parent is not a combo box, so both picks fail.
    EXPECT_FALSE(QelComboPick(combo, 3, TRUE));
    EXPECT_FALSE(QelComboPick(parent_, 0, TRUE));
}

// A tool tip keeps its tools by window and id, their texts and rectangles, and what is
// relayed to it.
TEST_F(CommonControls, AToolTipKeepsItsToolsAndWhatIsRelayed)
{
    // With CW_USEDEFAULT for the position, the tip is expected at left 0.
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    RECT where{};
    GetWindowRect(tip, &where);
    EXPECT_EQ(where.left, 0);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = parent_;
    tool.uId = 1;
    tool.lpszText = const_cast<LPSTR>("Select program function");
    // A tool is keyed by its window and uId; TTM_UPDATETIPTEXTA replaces the text of the tool with
    // the same key.
    EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    tool.lpszText = const_cast<LPSTR>("Select ARM7 program function");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    char text[12] = "";
    tool.lpszText = text;
    // wParam gives the buffer size, 12, so "Select ARM7" (11 characters plus the NUL) is all that
    // fits.
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "Select ARM7") << "cut to the buffer with its NUL";
    // No tool has uId 2, so the text comes back empty.
    tool.uId = 2;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "") << "no such tool";
    // A cbSize of 8 is smaller than TOOLINFOA, so the add is refused.
    tool.cbSize = 8;
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));

    // Setting the width answers the old one, -1 when none was set.
    EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
    SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
    MSG move{};
    move.hwnd = parent_;
    move.message = WM_MOUSEMOVE;
    move.pt = POINT{12, 5};
    // The relayed message is kept whole, so its point (12, 5) can be read back through
    // QelGetToolTipState.
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    QELTOOLTIPSTATE state{};
    ASSERT_TRUE(QelGetToolTipState(tip, &state));
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.maxTipWidth, 300);
    EXPECT_TRUE(state.relayed);
    EXPECT_EQ(state.lastRelayed.pt.x, 12);
    // The parent is not a tool tip, so no state comes back.
    EXPECT_FALSE(QelGetToolTipState(parent_, &state));
}

// The position stays inside the range; setting one answers the old.
TEST_F(CommonControls, AProgressBarKeepsItsPositionInsideItsRange)
{
    HWND bar = Child(PROGRESS_CLASS, 6);
    ASSERT_NE(bar, nullptr);
    // PBM_SETPOS answers the old position, 0, and clamps 150 to the maximum, 100.
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 150, 0), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
    // PBM_SETRANGE answers the old range with the minimum in the low word and the maximum in the
    // high word. Narrowing the range to 0..50 clamps the position from 100 to 50.
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
    // PBM_SETRANGE32 takes the minimum in wParam and the maximum in lParam. Setting 5 then answers
    // the old 50 and clamps to the new minimum, 10.
    SendMessageA(bar, PBM_SETRANGE32, 10, 1000);
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 5, 0), 50);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 10);
}

// Rows with texts per column, a number of the caller's and a state image; hit tests on
// the fixed layout; clicks reach the parent as WM_NOTIFY.
TEST_F(CommonControls, AListViewKeepsRowsAndTellsItsParentOfClicks)
{
    HWND list = Child(WC_LISTVIEW, 234);
    ASSERT_NE(list, nullptr);
    // The columns are 50 and 365 wide, so column 0 covers x 0 to 49, column 1 covers x 50 to 414,
    // and x 500 is past both.
    LVCOLUMNA column{LVCF_WIDTH | LVCF_TEXT, 0, 50, const_cast<LPSTR>("Loaded"), 0, 0};
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
    column.cx = 365;
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), 1);
    for (int i = 0; i < 2; ++i) {
        std::string text = "#" + std::to_string(i + 1);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        // Row 9 is past the end, so each insert appends and answers its row, 0 and then 1.
        item.iItem = 9;
        item.pszText = text.data();
        item.lParam = 40 + i;
        // Row i gets state image i + 1.
        item.state = INDEXTOSTATEIMAGEMASK(i + 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
        EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
        // With iSubItem 1, LVM_SETITEMTEXTA sets column 1's text of the row given in wParam.
        item.iSubItem = 1;
        item.pszText = const_cast<LPSTR>("a.elf {/p/a.elf}");
        EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item)));
    }
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    // An 8-byte buffer cuts the text to "a.elf {", 7 characters plus the NUL.
    char text[8];
    LVITEMA read{};
    read.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    read.iItem = 1;
    read.iSubItem = 1;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    read.stateMask = LVIS_STATEIMAGEMASK;
    EXPECT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_STREQ(text, "a.elf {");
    EXPECT_EQ(read.lParam, 41);
    EXPECT_EQ(read.state, INDEXTOSTATEIMAGEMASK(2));
    LVITEMA state{};
    // The stateMask covers only the state image, so LVIS_SELECTED is ignored and row 0 reads back
    // state image 2 alone.
    state.state = INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED;
    state.stateMask = LVIS_STATEIMAGEMASK;
    EXPECT_TRUE(SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state)));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 0, 0xFFFF), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));

    const struct {
        int x, y;
        int row;
        UINT flags;
        int subItem;
    } hits[] = {{3, 20, 1, LVHT_ONITEMSTATEICON, 0}, {30, 5, 0, LVHT_ONITEMLABEL, 0}, {60, 5, 0, LVHT_ONITEMLABEL, 1},
                {3, 40, -1, LVHT_NOWHERE, 0},        {500, 5, -1, LVHT_NOWHERE, 0}};
    for (const auto &h : hits) {
        LVHITTESTINFO info{{h.x, h.y}, 0, 0, 0};
        EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), h.row) << h.x << "," << h.y;
        EXPECT_EQ(info.flags, h.flags);
        EXPECT_EQ(info.iSubItem, h.subItem);
    }
    // Each click returns the parent's 7. The two calls must produce NM_CLICK on row 1 at x 8, then
    // NM_DBLCLK on row 0 at x 20.
    EXPECT_EQ(QelClickListItem(list, 1, TRUE, FALSE), 7);
    EXPECT_EQ(QelClickListItem(list, 0, FALSE, TRUE), 7);
    EXPECT_EQ(told, (std::vector<std::string>{"notify:234:-2:1:8", "notify:234:-3:0:20"}));
    // The parent is not a list view, which gives -1.
    EXPECT_EQ(QelClickListItem(parent_, 0, TRUE, FALSE), -1);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

// Blocks keep their size and are checked: what is not a live block fails.
TEST(GlobalMemory, BlocksAreCheckedHandles)
{
    // GHND zeroes the block, so its last byte reads 0.
    HGLOBAL block = GlobalAlloc(GHND, 40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 40u);
    char *bytes = static_cast<char *>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[39], 0);
    // FALSE with ERROR_SUCCESS means the lock count reached zero; a failure would set an error.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // GlobalFree answers NULL when it frees the block.
    EXPECT_EQ(GlobalFree(block), nullptr);
    // Both a freed block and an address that never was a block must fail. GlobalFree hands such a
    // handle back, with ERROR_INVALID_HANDLE.
    for (HGLOBAL stray : {block, static_cast<HGLOBAL>(&told)}) {
        EXPECT_EQ(GlobalLock(stray), nullptr);
        EXPECT_EQ(GlobalSize(stray), 0u);
        EXPECT_EQ(GlobalFree(stray), stray);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// The list's count is the bitmap's width in images; only a header that fits the resource
// is read.
// A device-independent bitmap: header, colour table (0x00RRGGBB each), then `rows` as
// stored, each already padded to 4 bytes.
std::vector<BYTE> Dib(LONG width, LONG height, WORD bits, const std::vector<DWORD> &colors,
                      const std::vector<std::vector<BYTE>> &rows, DWORD used = 0)
{
    // Only the 40-byte BITMAPINFOHEADER is written; biClrUsed takes `used`, and the other fields
    // stay 0 (BI_RGB, no image size).
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biClrUsed = used;
    std::vector<BYTE> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // Each colour goes out low byte first, which gives the stored blue, green, red, 0 order;
    // 0xFF0000 is red.
    for (DWORD color : colors)
        for (int shift : {0, 8, 16, 24})
            bytes.push_back(static_cast<BYTE>(color >> shift));
    for (const auto &row : rows)
        bytes.insert(bytes.end(), row.begin(), row.end());
    return bytes;
}

// The pixel of image `index` at (x, y), drawn over white.
COLORREF PixelOfImage(HIMAGELIST list, int index, int x, int y)
{
    // A 32 by 32 bitmap filled white and drawn with ILD_TRANSPARENT shows masked pixels as white.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ before = SelectObject(dc, bitmap);
    RECT all = {0, 0, 32, 32};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, before);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return color;
}

TEST(ImageList, ReadsTheBitmapsPixelsInEitherRowOrderWithTheirMask)
{
    // 4 bits, bottom up, 32 x 4: image 0 red over green, image 1 blue; a row is 16 bytes.
    std::vector<std::vector<BYTE>> rows4;
    for (int stored = 0; stored < 4; ++stored) {
        // With 4 bits a pixel, byte 0x22 holds two pixels of index 2 (green) and 0x11 two of index
        // 1 (red). The 8 bytes cover 16 pixels, which is image 0; the 8 bytes of 0x33 (blue) are
        // image 1.
        BYTE left = stored < 2 ? 0x22 : 0x11; // stored from the bottom: the top two are red
        std::vector<BYTE> row(8, left);
        row.resize(16, 0x33);
        rows4.push_back(row);
    }
    std::vector<BYTE> four = Dib(32, 4, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, rows4, 4);
    // 8 bits, top down, 4 x 2, two colours used; magenta is the mask.
    std::vector<BYTE> eight = Dib(4, -2, 8, {0xFFFFFF, 0xFF00FF}, {{0, 1, 1, 0}, {1, 1, 1, 1}}, 2);
    // 24 bits, bottom up, 3 x 2: rows of 9 bytes padded to 12; the top-left pixel is the mask.
    std::vector<BYTE> twentyFour = Dib(3, 2, 24, {},
                                       {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0, 0, 0},
                                        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0, 0, 0}});
    // The bytes are blue 0x33, green 0x22, red 0x11, then an ignored fourth byte.
    std::vector<BYTE> thirtyTwo = Dib(1, 1, 32, {}, {{0x33, 0x22, 0x11, 0xFF}});
    const QEL_RESOURCE_ENTRY entries[] = {
        {RT_BITMAP, MAKEINTRESOURCE(130), four.data(), static_cast<DWORD>(four.size())},
        {RT_BITMAP, MAKEINTRESOURCE(131), eight.data(), static_cast<DWORD>(eight.size())},
        {RT_BITMAP, MAKEINTRESOURCE(132), twentyFour.data(), static_cast<DWORD>(twentyFour.size())},
        {RT_BITMAP, MAKEINTRESOURCE(133), thirtyTwo.data(), static_cast<DWORD>(thirtyTwo.size())},
    };
    const QEL_MODULE_RESOURCES tables = {nullptr, 0, entries, 4};
    static int anchor;
    HINSTANCE module = QelRegisterModule(&anchor, &tables);
    ASSERT_NE(module, nullptr);
    // A width of 16 splits the 32-pixel bitmap into 2 images, each as tall as the bitmap, 4.
    HIMAGELIST list = ImageList_LoadImageA(module, MAKEINTRESOURCE(130), 16, 1, CLR_NONE, IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 4);
    EXPECT_EQ(PixelOfImage(list, 0, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOfImage(list, 0, 15, 3), RGB(0, 255, 0));
    EXPECT_EQ(PixelOfImage(list, 1, 7, 2), RGB(0, 0, 255));
    EXPECT_TRUE(ImageList_Destroy(list));
    // The handle is dead after the first destroy, so the second one fails.
    EXPECT_FALSE(ImageList_Destroy(list));
    list = ImageList_LoadImageA(module, MAKEINTRESOURCE(131), 4, 1, RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    // Pixel 0 has index 0, which is white itself, while pixel 1 has index 1, magenta, which is
    // masked away.
    EXPECT_EQ(PixelOfImage(list, 0, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelOfImage(list, 0, 1, 0), RGB(255, 255, 255)); // magenta: see-through to white
    EXPECT_EQ(PixelOfImage(list, 0, 3, 0), RGB(255, 255, 255));
    ImageList_Destroy(list);
    // CLR_DEFAULT takes the top-left pixel as the mask. This bitmap is stored bottom up, so that
    // pixel is the second stored row's 01 02 03 (blue, green, red).
    list = ImageList_LoadImageA(module, MAKEINTRESOURCE(132), 3, 1, CLR_DEFAULT, IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PixelOfImage(list, 0, 0, 0), RGB(255, 255, 255)); // the top-left colour is the mask
    // Bytes 04 05 06 are blue, green, red, which gives RGB(0x06, 0x05, 0x04). The bottom row's
    // third pixel, 70 80 90, gives RGB(0x90, 0x80, 0x70).
    EXPECT_EQ(PixelOfImage(list, 0, 1, 0), RGB(0x06, 0x05, 0x04));
    EXPECT_EQ(PixelOfImage(list, 0, 2, 1), RGB(0x90, 0x80, 0x70));
    ImageList_Destroy(list);
    list = ImageList_LoadImageA(module, MAKEINTRESOURCE(133), 1, 1, CLR_NONE, IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PixelOfImage(list, 0, 0, 0), RGB(0x11, 0x22, 0x33));
    ImageList_Destroy(list);
    // 64 is wider than the 32-pixel bitmap, and resource 134 does not exist.
    EXPECT_EQ(ImageList_LoadImageA(module, MAKEINTRESOURCE(130), 64, 1, CLR_NONE, IMAGE_BITMAP, 0), nullptr);
    EXPECT_EQ(ImageList_LoadImageA(module, MAKEINTRESOURCE(134), 16, 1, CLR_NONE, IMAGE_BITMAP, 0), nullptr);
    QelUnregisterModule(module);
}

TEST(ImageList, ADragKeepsItsOwnCopyWithItsHotSpotAndPosition)
{
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 0);
    // The list has no image 0 yet.
    EXPECT_FALSE(ImageList_BeginDrag(list, 0, 1, 2)); // no image yet
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    // ImageList_Add answers the index of the first image it added.
    ASSERT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
    // No drag has begun, so there is nothing to move.
    EXPECT_FALSE(ImageList_DragMove(5, 5));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 3, 4));
    ImageList_Destroy(list); // the drag has its own copy
    // Both the drag and the later calls work after the list is destroyed, because BeginDrag keeps
    // a copy of its own.
    EXPECT_TRUE(ImageList_DragEnter(nullptr, 10, 20));
    EXPECT_TRUE(ImageList_DragMove(30, 40));
    POINT position{}, hotSpot{};
    HIMAGELIST dragged = ImageList_GetDragImage(&position, &hotSpot);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(dragged), 1);
    EXPECT_EQ(position.x, 30);
    EXPECT_EQ(position.y, 40);
    EXPECT_EQ(hotSpot.x, 3);
    EXPECT_EQ(hotSpot.y, 4);
    EXPECT_TRUE(ImageList_DragLeave(nullptr));
    // EndDrag destroys the copy, so the handle still in `dragged` is no longer live and counts 0
    // images.
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(dragged), 0);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(ImageList, ADamagedBitmapGivesNoListAndIsNeverReadBeyondItsEnd)
{
    // The good bitmap is 40 header bytes, 8 colour-table bytes and two 4-byte rows, 56 in all.
    std::vector<BYTE> good = Dib(4, 2, 8, {0, 0xFFFFFF}, {{0, 1, 0, 1}, {1, 0, 1, 0}}, 2);
    auto changed = [&](size_t at, const void *value, size_t size) {
        std::vector<BYTE> bytes = good;
        std::memcpy(bytes.data() + at, value, size);
        return bytes;
    };
    const LONG kMinHeight = INT32_MIN, kTall = -20000, kWide = 20000;
    const DWORD kBigHeader = 4000, kTooManyColours = 300, kRle = 1;
    const WORD kSixteen = 16;
    // Each entry damages one thing. The offsets are those of the header: biSize at 0, biWidth at
    // 4, biHeight at 8, biBitCount at 14, biCompression at 16, biClrUsed at 32. 44 bytes cut the
    // 48 that the colour table needs, and 20000 is past the 16384-pixel limit.
    std::vector<std::vector<BYTE>> damaged = {
        std::vector<BYTE>(good.begin(), good.end() - 1),          // the last row cut
        std::vector<BYTE>(good.begin(), good.begin() + 44),       // the colour table cut
        std::vector<BYTE>(good.begin(), good.begin() + 20),       // the header cut
        changed(0, &kBigHeader, 4),                               // a header beyond the end
        changed(4, &kWide, 4), changed(8, &kTall, 4), changed(8, &kMinHeight, 4),
        changed(14, &kSixteen, 2), changed(16, &kRle, 4), changed(32, &kTooManyColours, 4),
        Dib(4, 1, 8, {0, 0xFFFFFF}, {{0, 1, 2, 0}}, 2),           // an index beyond the table
    };
    std::vector<QEL_RESOURCE_ENTRY> entries;
    for (size_t i = 0; i < damaged.size(); ++i)
        entries.push_back({RT_BITMAP, MAKEINTRESOURCE(140 + i), damaged[i].data(), static_cast<DWORD>(damaged[i].size())});
    // The undamaged copy shows that the load itself works, so each failure below comes from its
    // damage.
    entries.push_back({RT_BITMAP, MAKEINTRESOURCE(139), good.data(), static_cast<DWORD>(good.size())});
    const QEL_MODULE_RESOURCES tables = {nullptr, 0, entries.data(), entries.size()};
    static int anchor;
    HINSTANCE module = QelRegisterModule(&anchor, &tables);
    ASSERT_NE(module, nullptr);
    HIMAGELIST list = ImageList_LoadImageA(module, MAKEINTRESOURCE(139), 2, 1, CLR_NONE, IMAGE_BITMAP, 0);
    EXPECT_NE(list, nullptr);
    ImageList_Destroy(list);
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("damage " + std::to_string(i));
        // The error is cleared first, so ERROR_INVALID_DATA must come from this load.
        SetLastError(0);
        EXPECT_EQ(ImageList_LoadImageA(module, MAKEINTRESOURCE(140 + i), 2, 1, CLR_NONE, IMAGE_BITMAP, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    QelUnregisterModule(module);
}

} // namespace
