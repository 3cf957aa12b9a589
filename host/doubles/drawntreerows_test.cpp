// The row reader on a surface painted as a tree with icons paints it: rows 16 pixels high
// whose icons fill them, so that an icon touches the selection of the row below.
#include "drawntreerows.h"

#include <drawingchecks.h>
#include <scrollbar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kRow = 16;

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// An icon of the register-block kind: a black outline round a grey inside, the whole row
// high but for its first and last lines.
void Icon(HDC dc, int x, int row)
{
    Fill(dc, x, row * kRow + 1, x + 10, row * kRow + kRow - 1, RGB(0, 0, 0));
    Fill(dc, x + 1, row * kRow + 2, x + 9, row * kRow + kRow - 2, RGB(192, 192, 192));
}

void Text(HDC dc, int x, int row, const char *text, COLORREF color)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, row * kRow + 2, text, static_cast<int>(std::string(text).size()));
}

// A button's outline in the shadow colour, with its minus.
void Button(HDC dc, int row)
{
    const int top = row * kRow + 4;
    Fill(dc, 4, top, 13, top + 9, GetSysColor(COLOR_BTNSHADOW));
    Fill(dc, 5, top + 1, 12, top + 8, RGB(255, 255, 255));
    Fill(dc, 6, top + 4, 11, top + 5, RGB(0, 0, 0));
}

// A shown pop-up of a class of its own that `procedure` paints.
HWND ShownWindow(WNDPROC procedure, LPCSTR className, int width, int height)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    if (RegisterClassA(&windowClass) == 0)
        return nullptr;
    return CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

LRESULT CALLBACK TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    Fill(dc, 0, 0, client.right, client.bottom, RGB(255, 255, 255));
    Icon(dc, 20, 0);
    Text(dc, 36, 0, "CPU", RGB(0, 0, 0));
    Button(dc, 1);
    Icon(dc, 20, 1);
    Text(dc, 36, 1, "All registers", RGB(0, 0, 0));
    // The caret row, selected: its fill starts on the line after the icon above ends.
    Icon(dc, 36, 2);
    Fill(dc, 50, 2 * kRow, 82, 3 * kRow - 1, GetSysColor(COLOR_HIGHLIGHT));
    Text(dc, 52, 2, "CTRL", GetSysColor(COLOR_HIGHLIGHTTEXT));
    // Row 3 shows nothing.
    Icon(dc, 36, 4);
    Text(dc, 52, 4, "P2", RGB(0, 0, 0));
    EndPaint(window, &paint);
    return 0;
}

TEST(DrawnTreeRows, RowsThatTouchAreToldApartAndAnIconsEdgeIsNoText)
{
    HWND tree = ShownWindow(TreeProc, "DrawnTreeRowsTest", 200, 120);
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> lines;
    for (const QelHost::DrawnTreeRow &row : QelHost::DrawnTreeRows(tree, nullptr).ReadAll())
        lines.push_back(row.Line());
    EXPECT_EQ(lines, (std::vector<std::string>{"1\t.\tCPU\t\t-", "1\t-\tAll registers\t\t-", "2\t.\tCTRL\t\t-",
                                               "2\t.\t\t\t-", "2\t.\tP2\t\t-"}))
        << "a row that shows nothing between others is one, beside the row above it";
    DestroyWindow(tree);
}

// A tree of 20 rows, 5 of them a page, whose bar's range runs one row past its end (as a
// tree's does while its redraw is off): the tree stops where its last row shows at the
// bottom, one short of the bar's last position.
const int kRows = 20, kPage = 5;
int g_top = 0;
HWND g_bar = nullptr;

LRESULT CALLBACK LongTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION) {
        g_top = std::min<int>(HIWORD(wParam), kRows - kPage);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = g_top;
        SetScrollInfo(g_bar, SB_CTL, &info, TRUE);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    Fill(dc, 0, 0, 200, kPage * kRow, RGB(255, 255, 255));
    for (int row = 0; row < kPage; ++row) {
        char name[8];
        std::snprintf(name, sizeof name, "r%02d", g_top + row);
        Text(dc, 20, row, name, RGB(0, 0, 0));
    }
    EndPaint(window, &paint);
    return 0;
}

TEST(DrawnTreeRows, ATreeThatStopsShortOfItsBarsEndIsReadOnceAndLeftWhereItWas)
{
    HWND tree = ShownWindow(LongTreeProc, "DrawnTreeRowsLongTest", 216, kPage * kRow);
    ASSERT_NE(tree, nullptr);
    g_bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 200, 0, 16, kPage * kRow, tree,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(g_bar, nullptr);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = kRows;
    info.nPage = kPage;
    info.nPos = g_top = 7;
    SetScrollInfo(g_bar, SB_CTL, &info, TRUE);
    std::vector<std::string> names, expected;
    for (const QelHost::DrawnTreeRow &row : QelHost::DrawnTreeRows(tree, nullptr).ReadAll())
        names.push_back(row.name);
    for (int row = 0; row < kRows; ++row) {
        char name[8];
        std::snprintf(name, sizeof name, "r%02d", row);
        expected.push_back(name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(g_top, 7) << "scrolled back";
    // Two rows a drag would join show together, read from one screen, when one page holds
    // them; else they cannot.
    QelHost::DrawnTreeRows reader(tree, nullptr);
    reader.ReadAll();
    QelHost::DrawnTreeRow above, below;
    ASSERT_TRUE(reader.RevealTogether(2, 5, &above, &below));
    EXPECT_EQ(above.name, "r02");
    EXPECT_EQ(below.name, "r05");
    EXPECT_EQ(below.band.top - above.band.top, 3 * kRow);
    ASSERT_TRUE(reader.RevealTogether(16, 19, &above, &below)) << "the last page stops short of 16 at the top";
    EXPECT_EQ(above.name, "r16");
    EXPECT_EQ(below.name, "r19");
    EXPECT_EQ(below.band.top - above.band.top, 3 * kRow);
    EXPECT_FALSE(reader.RevealTogether(2, 7, &above, &below)) << "six rows on a page of five";
    EXPECT_FALSE(reader.RevealTogether(5, 2, &above, &below));
    DestroyWindow(tree);
}

// The platform's tree view, as the symbol explorer shows it, read from its pixels: every
// row's level, button and name, the rows past the page scrolled to, the view left where
// it was.
TEST(DrawnTreeRows, TheTreeViewsRowsReadAsItsItemsStand)
{
    HWND parent = ShownWindow(DefWindowProcA, "DrawnTreeRowsTreeViewParent", 200, 120);
    ASSERT_NE(parent, nullptr);
    HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT, 0, 0, 200, 120, parent, nullptr, nullptr, nullptr);
    auto insert = [&](HTREEITEM under, const std::string &text) {
        TVINSERTSTRUCTA item{};
        item.hParent = under;
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT;
        item.item.pszText = const_cast<LPSTR>(text.c_str());
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    };
    std::vector<std::string> expected;
    HTREEITEM files = insert(TVI_ROOT, "Files");
    insert(files, "never shown");
    expected.push_back("1\t+\tFiles\t\t-");
    HTREEITEM functions = insert(TVI_ROOT, "Functions");
    expected.push_back("1\t-\tFunctions\t\t-");
    for (int i = 0; i < 12; ++i) {
        insert(functions, "function_" + std::to_string(i));
        expected.push_back("2\t.\tfunction_" + std::to_string(i) + "\t\t-");
    }
    insert(TVI_ROOT, "Sections");
    expected.push_back("1\t.\tSections\t\t-");
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(functions));
    std::vector<std::string> lines;
    for (const QelHost::DrawnTreeRow &row : QelHost::DrawnTreeRows(tree, nullptr).ReadAll())
        lines.push_back(row.Line());
    EXPECT_EQ(lines, expected);
    DestroyWindow(parent);
}

} // namespace
