/*
 * Drives edit controls through their messages and checks what they paint. Text is read back from
 * captured pixels by colour, so the window text and the highlight text each read as their own
 * string, with blanks where glyphs of the other colour or a tab stand. The fixture makes a visible
 * popup parent that records each WM_COMMAND wParam, and checks that no GDI object outlives a test.
 */
#include "editcontrol.h"
#include "testing/controlcapture.h"
#include "testing/drawingfixture.h"
#include "userinput.h"

#include <string>

#include <vector>

namespace {

// Each WM_COMMAND wParam the parent gets, in order of arrival; SetUp clears it, so a test sees
// only its own notifications.
std::vector<WPARAM> commands;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        commands.push_back(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class Edits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class is registered once per process; every later SetUp reuses it.
        static bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = ParentProcedure;
            windowClass.lpszClassName = "QelEditParent";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        // Counted before any edit exists, so TearDown finds any GDI object that painting or
        // measuring left alive.
        liveAtStart_ = QelGdiLiveObjects();
        parent_ = CreateWindowExA(0, "QelEditParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        commands.clear();
    }
    void TearDown() override
    {
        // Destroying the parent destroys the edits made on it as well, before the GDI count is
        // compared.
        DestroyWindow(parent_);
        EXPECT_EQ(QelGdiLiveObjects(), liveAtStart_);
    }

    HWND Make(DWORD style, int id)
    {
        // Every edit is 200 by 40 pixels, the size that the pixel and cell counts below rest on;
        // the id comes back as the low word of WM_COMMAND's wParam.
        return CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 40, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    QelDistinctPalette palette_;
    HWND parent_ = nullptr;
    size_t liveAtStart_ = 0;
};

// "alpha" spans x 1-31 and its tab reaches 48 from the text's left, 1: "beta" at 49 on the
// default stops; on stops every 16 dialog units (24 pixels) it stands at 1 + 48 as well.
// Characters 2 to 8 ("pha\tbe") are selected: highlight from 1 + 12 to 1 + 60, line 1-14.
TEST_F(Edits, TextPaintsFromOneOneWithItsSelectionInTheHighlightColours)
{
    HWND edit = Make(ES_MULTILINE | ES_AUTOVSCROLL, 1);
    // No stops: the default stops apply, which put "beta" at 1 + 48.
    SendMessageA(edit, EM_SETTABSTOPS, 0, 0);
    // FALSE asks for no repaint; the paint comes from the invalidation that EM_SCROLLCARET makes.
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SetWindowTextA(edit, "alpha\tbeta\r\ngamma");
    SendMessageA(edit, EM_SETSEL, 2, 8);
    // The caret, 8, is on the first line and inside the width, so nothing scrolls.
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    DWORD start = 0, end = 0;
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELONG(2, 8));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 8u);
    EXPECT_EQ(SendMessageA(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
    QelPaintPending();
    {
        QelCapturedWindow shot(edit);
        RECT all{0, 0, 200, 40};
        // Cells drawn in the highlight text colour read as blanks here: "pha" (3 cells), the tab's
        // 18 pixels (3) and "be" (2) make the eight blanks.
        EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "al        ta\ngamma");
        EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_HIGHLIGHTTEXT)), "pha   be");
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
        struct Pixel {
            int x, y;
            COLORREF color;
        } pixels[] = {{12, 1, window}, {13, 1, highlight}, {60, 13, highlight}, {61, 1, window},
                      {13, 0, window}, {13, 14, window},  {1, 15, window}};
        // Columns 12 and 61 lie just outside the highlight [13, 61), rows 0 and 14 just outside
        // its 13 rows from row 1, and the second line's start is not highlighted.
        for (const Pixel &p : pixels)
            EXPECT_EQ(shot.At(p.x, p.y), p.color) << p.x << "," << p.y;
    }
    QelShot(edit, "edit_selection");

    // 16 dialog units are 16 * 6 / 4 = 24 pixels, so "alpha" (30 pixels) tabs to 48, as on the
    // default stops.
    const INT every16[] = {16};
    SendMessageA(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(every16));
    // A start of -1 collapses the selection at the text's end, so nothing is highlighted.
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    QelPaintPending();
    QelCapturedWindow shot(edit);
    RECT all{0, 0, 200, 40};
    // With nothing selected, the tab's 18 pixels read as three blanks in the window text.
    EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "alpha   beta\ngamma");
    EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_HIGHLIGHTTEXT)), "");
}

TEST_F(Edits, SelectionsAreOrderedAndKeptWithinTheText)
{
    // No ES_MULTILINE: a single-line edit.
    HWND edit = Make(0, 1);
    SetWindowTextA(edit, "abcdef");
    struct Case {
        WPARAM start;
        LPARAM end;
        DWORD wantStart, wantEnd;
    } cases[] = {{0, -1, 0, 6}, {5, 2, 2, 5}, {3, 99, 3, 6}, {static_cast<WPARAM>(-1), 0, 6, 6}, {4, 4, 4, 4}};
    // An end of -1 becomes the length, 6; reversed ends are ordered; 99 is clamped to 6; a start
    // of -1 puts both ends at 6.
    for (const Case &c : cases) {
        SendMessageA(edit, EM_SETSEL, c.start, c.end);
        // 99 lets a value that was never written show.
        DWORD start = 99, end = 99;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << "," << c.end;
    }
    SetWindowTextA(edit, "xy");
    // With both pointers null, only the packed result answers.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELONG(0, 0)) << "new text puts the selection at its start";
}

TEST_F(Edits, SettingTheTextTellsChangeOnlyForSingleLineEdits)
{
    HWND single = Make(ES_AUTOHSCROLL, 7);
    HWND multi = Make(ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, 8);
    // The multi-line edit is set first, so any EN_CHANGE it sent would be the only command.
    SetWindowTextA(multi, "two\r\nlines");
    EXPECT_TRUE(commands.empty());
    SetWindowTextA(single, "one");
    // The single-line edit's id, 7, is the low word and EN_CHANGE the high word.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], MAKEWPARAM(7, EN_CHANGE));
    char text[16];
    // The multi-line edit keeps its CR LF as given.
    GetWindowTextA(multi, text, sizeof text);
    EXPECT_STREQ(text, "two\r\nlines");
}

// 200 pixels wide, 40 high: 198 pixels of text (33 cells of the 6x13 font), three lines.
// A single-line edit scrolls sideways to the caret as the user types and moves it: what
// is typed at the end of a long text is seen, and Home shows the start again.
TEST_F(Edits, ALongLineScrollsSidewaysToTheCaret)
{
    HWND edit = Make(ES_AUTOHSCROLL, 1);
    SetFocus(edit);
    // The 51 characters end at pixel 306; the caret there sets scrollX to 306 - 198 + 1 = 109, so
    // the text's start lies left of the edge.
    QelSendText(edit, "the start of a long name that goes on until its end");
    QelPaintPending();
    RECT all{0, 0, 200, 40};
    {
        QelCapturedWindow shot(edit);
        std::string shown = shot.Read(all, GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(shown.substr(shown.size() - std::string("until its end").size()), "until its end") << shown;
        EXPECT_EQ(shown.find("the start"), std::string::npos) << shown;
    }
    // Caret 0 lies left of scrollX, so scrollX returns to 0 and the first 33 cells show.
    QelSendKey(edit, VK_HOME, 0);
    QelPaintPending();
    {
        QelCapturedWindow shot(edit);
        EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "the start of a long name that goe");
    }
    // New text starts at its beginning; EM_SCROLLCARET brings a caret set by EM_SETSEL
    // into view.
    SetWindowTextA(edit, "another long line that is wider than the edit is");
    // EM_SETSEL alone leaves the view at the start that WM_SETTEXT set.
    SendMessageA(edit, EM_SETSEL, 48, 48);
    QelPaintPending();
    {
        QelCapturedWindow shot(edit);
        EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "another long line that is wider t");
    }
    // Caret 48, the text's end, is at pixel 288: scrollX = 288 - 198 + 1 = 91, so character 15,
    // the "n" of "line", starts at 1 - 91 + 90 = 0.
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    QelPaintPending();
    QelCapturedWindow shot(edit);
    EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "ne that is wider than the edit is");
}

// A multi-line edit without ES_AUTOHSCROLL wraps after a blank that fits (or inside a
// word wider than the edit), and scrolls by lines to keep the caret in view.
TEST_F(Edits, AMultiLineEditWrapsAtItsWidthAndScrollsToTheCaretsLine)
{
    HWND edit = Make(ES_MULTILINE | ES_AUTOVSCROLL, 1);
    RECT all{0, 0, 200, 40};
    auto shown = [&] {
        QelPaintPending();
        QelCapturedWindow shot(edit);
        return shot.Read(all, GetSysColor(COLOR_WINDOWTEXT));
    };
    SetWindowTextA(edit, "one two three four five six seven eight nine ten");
    // The first 33 characters fill the 198 pixels exactly; the blank after "seven", just past the
    // edge, still ends the first line.
    EXPECT_EQ(shown(), "one two three four five six seven\neight nine ten");
    SetWindowTextA(edit, "abcdefghijklmnopqrstuvwxyzabcdefghijkl");
    // No blank: the cut falls after the 33 characters that fit.
    EXPECT_EQ(shown(), "abcdefghijklmnopqrstuvwxyzabcdefg\nhijkl") << "a word wider than the edit breaks";
    SetWindowTextA(edit, "l1\r\nl2\r\nl3\r\nl4");
    SetFocus(edit);
    // 14 is the text's end.
    SendMessageA(edit, EM_SETSEL, 14, 14);
    // In a multi-line edit '\r' types CR LF; of the five lines only three fit 40 pixels of
    // 13-pixel lines, so firstLine becomes 4 - 3 + 1 = 2.
    QelSendText(edit, "\rl5 typed");
    EXPECT_EQ(shown(), "l3\nl4\nl5 typed") << "the caret's line comes into view";
    QelSendKey(edit, VK_HOME, 0);
    EXPECT_EQ(shown(), "l1\nl2\nl3");
    // With ES_AUTOHSCROLL it does not wrap, and scrolls sideways instead.
    HWND sideways = Make(ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, 2);
    SetWindowTextA(sideways, "one two three four five six seven eight nine ten");
    SendMessageA(sideways, EM_SETSEL, 48, 48);
    // Caret 48 at pixel 288 sets scrollX to 91, putting character 15, the "o" of "four", at the
    // left edge.
    SendMessageA(sideways, EM_SCROLLCARET, 0, 0);
    QelPaintPending();
    QelCapturedWindow shot(sideways);
    EXPECT_EQ(shot.Read(all, GetSysColor(COLOR_WINDOWTEXT)), "our five six seven eight nine ten");
}

} // namespace
