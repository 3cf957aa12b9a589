// The watch window's tree as its user sees it: what typing a text adds, the entries that
// are not found, the duplicate messages, the menus, the "Address" column, dragging, the
// watch files and the stored settings that come back after a full refresh, and IQelWatch.
#include "watchcontrol.h"
#include "testing/watchtreetest.h"

#include <debugserver.h>
#include <dialogscript.h>
#include <drawnlistedit.h>
#include <hostperiodeditor.h>
#include <hostsymbolbrowser.h>
#include <messagebox.h>
#include <popupmenu.h>
#include <storagewrapper.h>
#include <tagtransfer.h>
#include <userinput.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every message box the control raises, kept by SeeBox as "caption: text". SetUp empties it, so a
// test sees only the boxes its own steps raised.
std::vector<std::string> g_boxes;
// The items of the most recent popup menu, rebuilt by SeeMenu each time a menu opens. A separator
// is "-", a checked item gets "+" and a greyed item gets " grey".
std::vector<std::string> g_menu;
// The command SeeMenu hands back as the user's pick. 0 closes the menu without choosing; tests set
// an IDM_WATCH_ value to run that command through the menu path.
UINT_PTR g_menuChoice = 0;

// Message box handler installed in SetUp. It records the box and answers IDOK at once, so no step
// ever waits on a dialog.
int SeeBox(void *, HWND, LPCSTR text, LPCSTR caption, UINT)
{
    g_boxes.push_back(std::string(caption) + ": " + text);
    return IDOK;
}

// Menu handler. It records each item, so a checked "decimal" becomes "decimal+" and a greyed one
// ends in " grey". It then returns g_menuChoice as if the user had clicked it.
UINT_PTR CALLBACK SeeMenu(const QELMENUITEM *items, int count, int, int, LPVOID)
{
    // Only the last menu is compared, so earlier menus are dropped here rather than appended.
    g_menu.clear();
    for (int i = 0; i < count; ++i)
        g_menu.push_back((items[i].flags & MF_SEPARATOR) != 0
                             ? "-"
                             : std::string(items[i].text) + ((items[i].flags & MF_CHECKED) ? "+" : "") +
                                   ((items[i].flags & MF_GRAYED) ? " grey" : ""));
    return g_menuChoice;
}

// Builds the symbol server's answer for a global. The name and index are the caller's, and
// SymbolID is fixed at 1 for every tag the answerer returns.
VariableTag Global(LPCSTR name, LONG index)
{
    VariableTag tag;
    tag.Name = name;
    tag.SymbolIndex = index;
    tag.SymbolID = 1;
    return tag;
}

class WatchTest : public WatchTreeTest<CWatchControl> {
protected:
    // Order matters: the base SetUp must run before symbols_ and tree_ are used. The handlers and
    // globals are reset before any window activity can raise a box or menu.
    void SetUp() override
    {
        WatchTreeTest<CWatchControl>::SetUp();
        QelSetMessageBoxHandler(SeeBox, nullptr);
        QelSetMenuHandler(SeeMenu, nullptr);
        g_boxes.clear();
        g_menu.clear();
        g_menuChoice = 0;
        // The symbol server knows "counter" (index 7) and "limit" (8) by name and by index.
        symbols_->SetAnswerer([](int code, const std::vector<std::string> &arguments, TestSymbolAnswers &answers) {
            std::string name = arguments.empty() ? "" : arguments[0];
            VariableTag found;
            // rfind(x, 0) == 0 is a prefix test, so the scoped forms the control sends, such as
            // "counter *" or "limit (global)", still match. A request by index carries the index
            // as text, so only "7" or "8" match there.
            if ((code == 406 && name.rfind("counter", 0) == 0) || (code == 408 && name == "7"))
                answers.variables.Add(found = Global("counter", 7));
            if ((code == 406 && name.rfind("limit", 0) == 0) || (code == 408 && name == "8"))
                answers.variables.Add(found = Global("limit", 8));
            // Code 900 is answered with one VarEdTag whose Data is 8, the index of "limit". The
            // VarEd test relies on this to find "limit" bold and "counter" plain.
            if (code == 900) {
                VarEdTag marked;
                marked.Kind = 16;
                marked.Data = 8;
                answers.varEd.Add(marked);
            }
        });
        // A temporary docfile (nullptr name) made fresh for each test, so the "Watches" settings
        // one test writes can never be read by another.
        ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &storage_), S_OK);
        // ASSERT in SetUp stops the test before its body if the control cannot attach to the
        // server and storage.
        ASSERT_TRUE(tree_.InitServer(DebugServer(), storage_, Forwarder()));
    }
    // Undoes SetUp in reverse: the handlers go first, then the server, then the storage, and last
    // the base fixture that owns the window.
    void TearDown() override
    {
        QelSetMessageBoxHandler(nullptr, nullptr);
        QelSetMenuHandler(nullptr, nullptr);
        tree_.ReleaseServer();
        storage_.Release();
        WatchTreeTest<CWatchControl>::TearDown();
    }

    // Every answer of the symbol server delivered and shown.
    void Settle()
    {
        // One wait-and-pump may not be enough. An answer can lead the window to post further work
        // or ask again, so three rounds of waiting for the symbol worker and then pumping messages
        // are run.
        for (int round = 0; round < 3; ++round) {
            symbols_->WaitUntilIdle();
            Pump();
        }
    }
    // Returns AddWatch's id, which is 0 when the text is refused, and only after the answers to it
    // are shown.
    LONG Add(const char *text)
    {
        LONG id = tree_.AddWatch(text);
        Settle();
        return id;
    }
    // Keeps only the symbol lookups among the server's calls. Each is cut at " requester", so
    // tests compare just the request and its argument.
    std::vector<std::string> Requests()
    {
        std::vector<std::string> asked;
        for (const std::string &call : symbols_->Calls())
            if (call.rfind("VariableWithScope", 0) == 0 || call.rfind("VariableByIndex", 0) == 0)
                asked.push_back(call.substr(0, call.find(" requester")));
        return asked;
    }
    // The values of "Watches" as text: "NAME=VALUE", numbers in decimal.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> values;
        CComPtr<IStorage> watches;
        if (FAILED(storage_->OpenStorage(CComBSTR("Watches"), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                                         0, &watches)))
            return values;
        CStorage stored(watches);
        values.push_back("Number=" + std::to_string(stored.ReadLong("Number", -1)));
        for (int n = 1; n <= 8; ++n) {
            CString text;
            std::string key = "Watch" + std::to_string(n);
            if (stored.ReadString(key.c_str(), "", text, 1024) == 0)
                values.push_back(key + "=" + static_cast<LPCSTR>(text));
        }
        return values;
    }
    // The process id in the name keeps runs of this test in parallel processes from sharing files.
    std::string TempPath(const char *name)
    {
        return std::string("/tmp/watchcontrol_test_") + std::to_string(getpid()) + "_" + name;
    }
    // The picture for the note, in a folder of its own that a fresh machine lacks.
    void Shoot(const char *path)
    {
        // The result is ignored: a folder that already exists is fine.
        mkdir("/tmp/shots-issue-55", 0755);
        // Paints what is pending first, so the capture shows the rows as they are now.
        QelPaintPending();
        HBITMAP shot = QelCaptureWindow(tree_.m_hWnd, TRUE);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(QelWritePng(shot, path));
        DeleteObject(shot);
    }
    // Maps a visible row index, the placeholder included, to its tree item.
    HTREEITEM Row(int row) { return tree_.GetItemAtIndex(row); }
    // Centre of a cell in client coordinates. It uses the list base's GetItemRect by row index,
    // because the tree's own overload takes an HTREEITEM.
    LPARAM PointOf(int row, int column)
    {
        CRect rect;
        tree_.DrawnListBaseC::GetItemRect(row, &rect, 0);
        int x = (tree_.GetColumnLeft(column) + tree_.GetColumnRight(column)) / 2;
        return MAKELPARAM(x, (rect.top + rect.bottom) / 2);
    }
    // A point 3 pixels inside the text rectangle (TRUE asks for the label only) and half way down.
    // This lands the click on the name rather than on the indent.
    LPARAM PointOnLabel(int row)
    {
        CRect rect;
        tree_.GetItemRect(Row(row), &rect, TRUE);
        return MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2);
    }
    // Button down then up, then a pump, so that messages the control posts in reply, such as
    // selection changes, are handled before the test reads state.
    void Click(int row)
    {
        tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointOnLabel(row));
        tree_.SendMessage(WM_LBUTTONUP, 0, PointOnLabel(row));
        Pump();
    }
    // A click on the row with Ctrl held: it joins the selection.
    void ControlClick(int row)
    {
        tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, PointOnLabel(row));
        tree_.SendMessage(WM_LBUTTONUP, MK_CONTROL, PointOnLabel(row));
        Pump();
    }
    // The names the rows show, read from their pixels, each with " bold" when its glyphs
    // are bold.
    std::vector<std::string> Marks()
    {
        // Paints first so the pixels match the current rows, as Shoot does.
        QelPaintPending();
        QelCapturedWindow shot(tree_.m_hWnd);
        // The glyph search needs the capture selected into a memory DC. The old object is put back
        // before the bitmap and DC are freed at the end.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = QelCaptureWindow(tree_.m_hWnd, FALSE);
        HGDIOBJ before = SelectObject(dc, bitmap);
        std::vector<std::string> rows;
        // Starts at the top visible row and stops at the first row that has no rectangle, so rows
        // scrolled out of view are not listed.
        for (int row = tree_.GetTopIndex(); row < tree_.GetItemCount(); ++row) {
            CRect rect;
            if (!tree_.DrawnListBaseC::GetItemRect(row, &rect, 0))
                break;
            RECT cell = {tree_.GetColumnLeft(0), rect.top, tree_.GetColumnRight(0), rect.bottom};
            // A selected row draws in the selection colour, so both colours are read and joined.
            // In practice only one of the two reads yields text.
            std::string name = shot.Read(cell, tree_.GetTextColor()) + shot.Read(cell, tree_.GetSelTextColor());
            bool bold = false;
            for (COLORREF color : {tree_.GetTextColor(), tree_.GetSelTextColor()}) {
                QELGLYPH glyphs[64];
                // The count is clamped to the 64 slots of the buffer before the glyphs are walked.
                int count = std::min(QelFindGlyphs(dc, &cell, color, glyphs, 64), 64);
                for (int i = 0; i < count; ++i)
                    bold = bold || glyphs[i].bold;
            }
            rows.push_back(name + (bold ? " bold" : ""));
        }
        SelectObject(dc, before);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return rows;
    }
    // The periods stored with entries 1 to 4, "N=RUNNING/HOLDED".
    std::vector<std::string> StoredPeriods()
    {
        std::vector<std::string> periods;
        CComPtr<IStorage> watches;
        if (FAILED(storage_->OpenStorage(CComBSTR("Watches"), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                                         0, &watches)))
            return periods;
        CStorage stored(watches);
        for (int n = 1; n <= 4; ++n) {
            std::string running = "RunningPeriod" + std::to_string(n), holded = "HoldedPeriod" + std::to_string(n);
            LONG run = stored.ReadLong(running.c_str(), -1), hold = stored.ReadLong(holded.c_str(), -1);
            if (run != -1 || hold != -1)
                periods.push_back(std::to_string(n) + "=" + std::to_string(run) + "/" + std::to_string(hold));
        }
        return periods;
    }
    // How often the debug server's object `n` was refreshed.
    int Refreshes(size_t n)
    {
        int count = 0;
        for (const std::string &line : server_->made.at(n)->log)
            count += line.rfind("refresh", 0) == 0 ? 1 : 0;
        return count;
    }
    void ContextMenu(int row, int column) { ContextMenuAt(PointOf(row, column)); }
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    // LOWORD/HIWORD read it as unsigned, so only non-negative client points work.
    void ContextMenuAt(LPARAM client)
    {
        CPoint screen(LOWORD(client), HIWORD(client));
        tree_.ClientToScreen(&screen);
        tree_.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(screen.x, screen.y));
        Pump();
    }

    // The storage given to InitServer. Stored() and StoredPeriods() read the control's "Watches"
    // sub-storage from it.
    CComPtr<IStorage> storage_;
};

TEST_F(WatchTest, TypedTextsBecomeSymbolsOrExpressionsAndRefusedOnesLeaveThePlaceholder)
{
    // Before anything is added the tree holds only the placeholder row.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|"}));
    struct Case {
        const char *typed;
        bool taken;
        const char *asked; // the symbol request, "" for an expression made at once
        const char *shown; // the row the entry shows
    };
    // Each case is added onto the rows kept so far, and only taken cases add a row before the
    // placeholder. For example, "  counter  " is trimmed and asked in the any-scope form "counter
    // *", and "limit #" is asked as "limit (global)". "a+b" becomes the expression "?(a+b)"
    // without any request.
    const Case cases[] = {
        {"  counter  ", true, "VariableWithScope(counter *)", "counter|65"},
        {"limit #", true, "VariableWithScope(limit (global))", "limit|65"},
        {"a+b", true, "", "?(a+b)|65"},
        {"?(c+d)", true, "", "?(c+d)|65"},
        {"x (file)", false, "", ""},
        {"   ", false, "", ""},
        {"a+", false, "", ""},
        {"\"2", false, "", ""}, // "?(\"2)" would read as a format, and load as nothing
    };
    std::vector<std::string> rows;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        // Cleared per case, so Requests() holds only the lookup this text caused.
        symbols_->ClearCalls();
        LONG id = Add(test.typed);
        EXPECT_EQ(id != 0, test.taken);
        std::vector<std::string> asked = Requests();
        // An empty "asked" means no lookup at all: expressions and refused texts must not reach
        // the symbol server.
        if (*test.asked != '\0')
            EXPECT_EQ(asked, (std::vector<std::string>{test.asked}));
        else
            EXPECT_TRUE(asked.empty());
        if (test.taken)
            rows.push_back(test.shown);
        std::vector<std::string> expected = rows;
        expected.push_back("<new variable>|");
        EXPECT_EQ(Shown(), expected);
    }
    EXPECT_TRUE(g_boxes.empty());
    // A name with characters the parser passes over is asked, and saved, as the name it read.
    symbols_->ClearCalls();
    Add("\x01nosuch\x02");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"VariableWithScope(nosuch *)"}));
    // Row 4 is the fifth row, after the four taken cases. Its line is the any-scope form, not the
    // text typed.
    EXPECT_EQ(tree_.EntryLine(Row(4)), "nosuch *");
    // Duplicates are refused with id 0 and one box each, whether they match by a symbol's name or
    // by an expression's text.
    EXPECT_EQ(tree_.AddWatch("counter"), 0);
    EXPECT_EQ(tree_.AddWatch("?(a+b)"), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Input check: \"counter\" already in Watch window",
                                                 "Input check: \"?(a+b)\" already in Watch window"}));
    Shoot("/tmp/shots-issue-55/watch-entries.png");
}

TEST_F(WatchTest, AnEntryCountsAsShownByItsNameTextAndLineAsTheyStandNow)
{
    const LONG counter = Add("counter");
    const LONG expression = Add("?(1+2)");
    Add("nosuch");
    g_boxes.clear();
    // By the variable's name, by the text typed in its form, by its line; an entry not
    // found by its text.
    for (const char *text : {"counter", "counter *", "?(1+2)", "1+2", "nosuch"})
        EXPECT_EQ(tree_.AddWatch(text), 0) << text;
    EXPECT_EQ(g_boxes.size(), 5u);
    // An entry changed counts by its new texts only, one deleted by none.
    tree_.ChangeWatch("limit", counter);
    Settle();
    g_boxes.clear();
    EXPECT_EQ(tree_.AddWatch("limit"), 0);
    EXPECT_NE(tree_.AddWatch("counter"), 0);
    // Deleting the expression frees its text, so the later AddWatch of "?(1+2)" makes a new entry
    // at the end.
    ASSERT_TRUE(tree_.DeleteEntry(tree_.ItemOfId(expression)));
    EXPECT_NE(tree_.AddWatch("?(1+2)"), 0);
    Settle();
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Input check: \"limit\" already in Watch window"}));
    // The changed entry keeps counter's old place, and the two re-added entries go before the
    // placeholder in the order added.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"limit|65", "nosuch|not found", "counter|65", "?(1+2)|65",
                                                 "<new variable>|"}));
}

TEST_F(WatchTest, TextTypedIntoThePlaceholderBecomesAnEntryAndBlanksTypedOverAnEntryDeleteIt)
{
    // A double click on the label opens the in-place editor, and Return commits the text. Settle
    // then lets any symbol answer show.
    auto type = [&](int row, const char *text) {
        tree_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointOnLabel(row));
        DrawnListEdit *edit = tree_.GetEditControl();
        ASSERT_NE(edit->m_hWnd, nullptr) << "the name is edited in place";
        edit->SetWindowText(text);
        edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
        Settle();
    };
    type(0, "counter");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "<new variable>|"}));
    // A refused text typed on the placeholder leaves both the rows and the placeholder as they
    // were.
    type(1, "a+");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "<new variable>|"})) << "a refused text changes nothing";
    // Blanks typed over an entry delete it, and the storage follows with a count of zero.
    type(0, "   ");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=0"}));
}

TEST_F(WatchTest, AnEntryNotFoundKeepsItsTextInTheRowTheFileAndTheSettings)
{
    Add("counter");
    Add("nosuch");
    Add("?(1+2)");
    // The row shows the name typed; the file and the settings keep the form that looks
    // the name up in every scope.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "nosuch|not found", "?(1+2)|65", "<new variable>|"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=3", "Watch1=counter", "Watch2=nosuch *", "Watch3=?(1+2)"}))
        << "every entry is stored, in order, the one not found with its own text";
    std::string path = TempPath("notfound.wat");
    ASSERT_TRUE(tree_.SaveWatchFile(path.c_str()));
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // The saved file is two comment lines, a blank line, then one line per entry in row order,
    // with the same texts as the settings.
    EXPECT_EQ(content.str(), ";qelvane - watch file\n;Tosk Development Tools\n\ncounter\nnosuch *\n?(1+2)\n");
    std::remove(path.c_str());
}

TEST_F(WatchTest, DeletingEntriesRewritesTheSettingsWithNumberAsTheCountAndNoStaleValues)
{
    for (const char *text : {"?(1)", "?(2)", "?(3)", "?(4)", "?(5)"})
        Add(text);
    // Five entries give "Number" plus Watch1 to Watch5, six values in all.
    ASSERT_EQ(Stored().size(), 6u);
    ASSERT_TRUE(tree_.DeleteEntry(Row(2)));
    EXPECT_FALSE(tree_.DeleteEntry(tree_.GetPlaceholder())) << "the placeholder stays";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(1)|65", "?(2)|65", "?(4)|65", "?(5)|65", "<new variable>|"}));
    // The user deletes with the key; the storage follows at once.
    Click(3);
    tree_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    Click(0);
    tree_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=2", "Watch1=?(2)", "Watch2=?(4)"}));
    Click(0);
    tree_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    // After the last entry goes, the second Delete falls on the placeholder and changes nothing.
    Click(0);
    tree_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    tree_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    // Stored() lists only Watch keys that exist, so "Number=0" alone proves that none of the old
    // values were left behind.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=0"})) << "no entries: no values left of the old ones";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|"}));
}

TEST_F(WatchTest, AWatchFileLoadedTwiceAddsItsEntriesOnceAndOneDuplicateMessageALine)
{
    std::string path = TempPath("load.wat");
    {
        std::ofstream file(path, std::ios::binary);
        // Mixes CRLF and LF endings, comment lines starting with ';', blank lines and padded text.
        // "a+b" comes back as the expression "?(a+b)".
        file << ";qelvane - watch file\r\n;a comment\r\n\r\n   counter   \r\n a+b\n?(c+d)\n\n";
        // A zero byte ends a line's text, blanks before it too.
        file.write("?(e)\t\0;x\n", 9);
    }
    ASSERT_TRUE(tree_.LoadWatchFile(path.c_str()));
    Settle();
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"counter|65", "?(a+b)|65", "?(c+d)|65", "?(e)|65", "<new variable>|"}));
    EXPECT_TRUE(g_boxes.empty());
    // Loading again repeats four lines that are all already shown, so four boxes are raised and no
    // row is added.
    ASSERT_TRUE(tree_.LoadWatchFile(path.c_str()));
    Settle();
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_EQ(g_boxes.size(), 4u) << "one box per line: " << (g_boxes.empty() ? "" : g_boxes[0]);
    EXPECT_FALSE(tree_.LoadWatchFile(TempPath("missing.wat").c_str()));
    std::remove(path.c_str());
}

TEST_F(WatchTest, TheStoredEntriesAndOptionsComeBackWithTheFirstFullRefresh)
{
    Add("counter");
    Add("nosuch");
    Add("?(1+2)");
    // The first option is hexadecimal, as GetHexadecimal later shows: 65 is then drawn as 0x41.
    tree_.SetOptions(TRUE, FALSE, FALSE);
    tree_.SaveSettings(storage_, nullptr);
    // Attaching again empties the window down to its placeholder. The stored list waits for the
    // next full refresh.
    ASSERT_TRUE(tree_.InitServer(DebugServer(), storage_, Forwarder()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|"})) << "nothing before the full refresh";
    tree_.QueueFullRefresh();
    // Two queued refreshes still restore each entry once.
    tree_.QueueFullRefresh();
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|0x41", "nosuch|not found", "?(1+2)|0x41", "<new variable>|"}));
    EXPECT_TRUE(tree_.GetHexadecimal());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=3", "Watch1=counter", "Watch2=nosuch *", "Watch3=?(1+2)"}));
}

TEST_F(WatchTest, ADamagedStoreRestoresWhatItHoldsAndNoMore)
{
    {
        CComPtr<IStorage> watches;
        ASSERT_EQ(storage_->CreateStorage(CComBSTR("Watches"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0,
                                          &watches),
                  S_OK);
        CStorage stored(watches);
        // The count claims far more values than exist. Restoring stops at the values actually
        // present, and "a+" is refused on the way.
        stored.WriteLong("Number", 0x7FFFFFFF);
        stored.WriteString("Watch1", "?(9)");
        stored.WriteString("Watch2", "a+");
        stored.WriteString("Watch3", "?(8)");
        watches->Commit(STGC_DEFAULT);
    }
    tree_.QueueFullRefresh();
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(9)|65", "?(8)|65", "<new variable>|"}));
    // The store is rewritten from the restored rows, so the count and keys close up to Watch1 and
    // Watch2.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=2", "Watch1=?(9)", "Watch2=?(8)"}));
}

TEST_F(WatchTest, AWindowThatHasNotReadTheStoredEntriesBackLeavesThemAsTheyAre)
{
    {
        CComPtr<IStorage> watches;
        ASSERT_EQ(storage_->CreateStorage(CComBSTR("Watches"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0,
                                          &watches),
                  S_OK);
        CStorage stored(watches);
        stored.WriteLong("Hexadecimal", 1);
        stored.WriteLong("Number", 2);
        stored.WriteString("Watch1", "counter");
        stored.WriteString("Watch2", "?(1+2)");
        watches->Commit(STGC_DEFAULT);
    }
    const std::vector<std::string> before = Stored();
    // No program came: the host stores the view's settings, the user types an entry.
    tree_.SaveSettings(storage_, nullptr);
    Add("limit");
    EXPECT_EQ(Stored(), before);
    CComPtr<IStorage> watches;
    ASSERT_EQ(storage_->OpenStorage(CComBSTR("Watches"), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                    &watches),
              S_OK);
    EXPECT_EQ(CStorage(watches).ReadLong("Hexadecimal", 0), 1);
    watches.Release();
    // The first full refresh brings them back; from then on the window's list is stored.
    tree_.QueueFullRefresh();
    Settle();
    // The full refresh replaces the window's list, so the "limit" typed before it is gone.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|0x41", "?(1+2)|0x41", "<new variable>|"}));
    Add("limit");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=3", "Watch1=counter", "Watch2=?(1+2)", "Watch3=limit"}));
    // A full refresh empties the window until its answer restores the list: a store
    // meanwhile keeps the list.
    symbols_->HoldWorker(true);
    tree_.QueueFullRefresh();
    Pump();
    tree_.SaveSettings(storage_, nullptr);
    symbols_->HoldWorker(false);
    Settle();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=3", "Watch1=counter", "Watch2=?(1+2)", "Watch3=limit"}));
    // Three entries plus the placeholder, once the held answer has restored the list.
    EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(WatchTest, AStoredEntryThatCannotBeReadLeavesTheEntriesAfterItInTheList)
{
    {
        CComPtr<IStorage> watches;
        ASSERT_EQ(storage_->CreateStorage(CComBSTR("Watches"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0,
                                          &watches),
                  S_OK);
        CStorage stored(watches);
        stored.WriteLong("Number", 3);
        stored.WriteString("Watch1", "?(9)");
        // A one-byte binary value, so ReadString finds no text under Watch2.
        stored.WriteBinary("Watch2", "\x01", 1); // no text at all
        stored.WriteString("Watch3", "counter");
        watches->Commit(STGC_DEFAULT);
    }
    tree_.QueueFullRefresh();
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(9)|65", "counter|65", "<new variable>|"}));
    // The unreadable entry is dropped and the store closes up around it.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=2", "Watch1=?(9)", "Watch2=counter"}));
}

TEST_F(WatchTest, TheMenuOffersWhatTheColumnAndTheItemAllow)
{
    Add("counter");
    struct Case {
        int row, column;
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases = {
        {0, 0, {"&Browse\tIns", "&Expression", "&Delete\tDel", "-", "&Load", "&Save"}},
        {0, 1, {"decimal+", "hexadecimal", "ASCII", "-", "&Format", "-", "&Refresh", "Refresh &Period"}},
        {1, 0, {"&Browse\tIns", "&Expression", "&Delete\tDel", "-", "&Load", "&Save"}},
        {1, 1, {"&Format"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::to_string(test.row) + "," + std::to_string(test.column));
        g_menu.clear();
        ContextMenu(test.row, test.column);
        EXPECT_EQ(g_menu, test.menu);
    }
    // The point (20, 190) lies below the two rows, where only loading and saving a file make
    // sense.
    ContextMenuAt(MAKELPARAM(20, 190));
    EXPECT_EQ(g_menu, (std::vector<std::string>{"&Load", "&Save"})) << "below the items";
    // Choosing "&Delete" deletes the entry the menu was opened on.
    g_menuChoice = IDM_WATCH_DELETE;
    ContextMenu(0, 0);
    Pump();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|"}));
}

TEST_F(WatchTest, TheAddressColumnShowsTheLocationBesideTheValueAndGoesAgain)
{
    Add("counter");
    // The address column goes in at index 1, moving the value to index 2. The same command removes
    // it again at 549.
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_ADDRESS, 0);
    EXPECT_TRUE(tree_.IsAddressShown());
    ASSERT_EQ(tree_.GetColumnCount(), 3);
    EXPECT_EQ(std::string(tree_.GetColumnText(1)), "Address");
    QelPaintPending();
    QelCapturedWindow shot(tree_.m_hWnd);
    CRect rect;
    ASSERT_TRUE(tree_.DrawnListBaseC::GetItemRect(0, &rect, 0));
    auto cell = [&](int column) {
        RECT area = {tree_.GetColumnLeft(column), rect.top, tree_.GetColumnRight(column), rect.bottom};
        std::string text = shot.Read(area, tree_.GetTextColor());
        // The row may be drawn in the selection colour, so that colour is read when the normal one
        // gives nothing.
        return text.empty() ? shot.Read(area, tree_.GetSelTextColor()) : text;
    };
    EXPECT_EQ(cell(0), "counter");
    EXPECT_EQ(cell(1), "0x20000000");
    EXPECT_EQ(cell(2), "65");
    Shoot("/tmp/shots-issue-55/watch-address.png");
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_ADDRESS, 0);
    EXPECT_EQ(tree_.GetColumnCount(), 2);
    // Removing the column returns the rows to their two-column form.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "<new variable>|"}));
}

TEST_F(WatchTest, DraggingAnEntryOntoAnotherMovesItBeforeAndALostCaptureMovesNothing)
{
    for (const char *text : {"?(1)", "?(2)", "?(3)"})
        Add(text);
    auto drag = [&](int from, int to, bool cancel) {
        LPARAM start = PointOnLabel(from);
        tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, start);
        // The first move is 10 pixels past the press, which starts the drag. The second move
        // brings it over the target row.
        tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(start) + 10, HIWORD(start) + 10));
        EXPECT_TRUE(tree_.IsDragging());
        tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointOf(to, 0));
        // WM_CANCELMODE ends the capture, so the button-up that follows must drop nothing.
        if (cancel)
            tree_.SendMessage(WM_CANCELMODE, 0, 0);
        tree_.SendMessage(WM_LBUTTONUP, 0, PointOf(to, 0));
        EXPECT_FALSE(tree_.IsDragging());
        Pump();
    };
    // Dropping row 2 on row 0 puts "?(3)" before "?(1)", and the store follows at once.
    drag(2, 0, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(1)|65", "?(2)|65", "<new variable>|"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=3", "Watch1=?(3)", "Watch2=?(1)", "Watch3=?(2)"}));
    drag(0, 2, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(1)|65", "?(2)|65", "<new variable>|"}));
    // Row 3 is the placeholder, so this drop moves nothing.
    drag(0, 3, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(1)|65", "?(2)|65", "<new variable>|"}))
        << "nothing goes after the placeholder";
}

TEST_F(WatchTest, IQelWatchTakesOnlyTheTreesOwnIdsAndNeverTouchesThePlaceholder)
{
    LONG one = Add("?(1)"), two = Add("?(2)"), three = Add("?(3)");
    LONG placeholder = tree_.IdOfItem(tree_.GetPlaceholder());
    // Builds a one-dimensional VT_I4 SAFEARRAY of ids inside a VARIANT. The CComVariant frees the
    // array when it is destroyed.
    auto order = [](std::vector<LONG> ids) {
        SAFEARRAYBOUND bound = {static_cast<ULONG>(ids.size()), 0};
        CComVariant value;
        V_VT(&value) = VT_ARRAY | VT_I4;
        V_ARRAY(&value) = SafeArrayCreate(VT_I4, 1, &bound);
        for (LONG i = 0; i < static_cast<LONG>(ids.size()); ++i)
            SafeArrayPutElement(V_ARRAY(&value), &i, &ids[static_cast<size_t>(i)]);
        return value;
    };
    // The unknown id 12345 and the placeholder's id are passed over. Of the rest, "three" and
    // "one" swap while "?(2)" keeps its row.
    EXPECT_TRUE(tree_.NewOrder(order({three, 12345, placeholder, one})));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(2)|65", "?(1)|65", "<new variable>|"}));
    // An empty array is accepted and changes nothing.
    EXPECT_TRUE(tree_.NewOrder(order({})));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(2)|65", "?(1)|65", "<new variable>|"}));
    // Changing the placeholder or an id the tree never gave out has no effect. Only "two" is
    // renamed, in place.
    tree_.ChangeWatch("?(5)", placeholder);
    tree_.ChangeWatch("?(5)", 12345);
    tree_.ChangeWatch("?(22)", two);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(22)|65", "?(1)|65", "<new variable>|"}));
    CComBSTR name;
    // Changing the placeholder through ChangeItem fails with E_INVALIDARG.
    EXPECT_EQ(tree_.ChangeItem(name, 0, 0, nullptr, placeholder, nullptr), E_INVALIDARG);
    Add("counter");
    Add("limit");
    // Deletes by symbol index: 7 is "counter", so "limit" stays.
    tree_.DeleteWatch(7);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(22)|65", "?(1)|65", "limit|65", "<new variable>|"}));
    symbols_->ClearCalls();
    // Index 8 is already shown as "limit", so it is refused with a box and no request.
    tree_.AddWatchSymbol(8);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Input check: Variable already in Watch window"}));
    tree_.AddWatchSymbol(7);
    Settle();
    // Index 7 is free again after the delete, so it is looked up by index and added at the end.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"VariableByIndex(7)"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(3)|65", "?(22)|65", "?(1)|65", "limit|65", "counter|65",
                                                 "<new variable>|"}));
    tree_.AddWatchSymbol(0);
    // Index 0 leaves no request pending.
    EXPECT_EQ(tree_.PendingRequestCount(), 0u);
}

TEST_F(WatchTest, SymbolsAskedBeforeTheAnswersComeEachGetAnEntryInTheOrderAsked)
{
    symbols_->HoldWorker(true);
    tree_.AddWatchSymbol(7);
    tree_.AddWatchSymbol(99); // no such symbol
    tree_.AddWatchSymbol(8);
    // A second 7 is refused at once even though the first has no answer yet, so duplicates are
    // checked against pending requests too.
    tree_.AddWatchSymbol(7);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Input check: Variable already in Watch window"}));
    // The rows wait without a text and are no entries to keep yet.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"|", "|", "|", "<new variable>|"}));
    tree_.SaveSettings(storage_, nullptr);
    // Waiting rows are not stored, so the count is still zero.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=0"}));
    symbols_->HoldWorker(false);
    Settle();
    // Index 99 finds no symbol and its waiting row goes. The others fill in the order asked.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "limit|65", "<new variable>|"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Number=2", "Watch1=counter", "Watch2=limit"}));
    // Command 71 with 0 drops what is asked; the rows taken for it go.
    symbols_->HoldWorker(true);
    tree_.AddWatchSymbol(99);
    tree_.AddWatchSymbol(0);
    symbols_->HoldWorker(false);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "limit|65", "<new variable>|"}));
    // The symbol browser's choices, posted one after another, go the same way.
    tree_.DeleteWatch(7);
    tree_.DeleteWatch(8);
    // The browser's choice lands relative to the context item, here the placeholder, so each
    // choice makes a new entry.
    tree_.SetContextItem(tree_.GetPlaceholder());
    symbols_->HoldWorker(true);
    // Posted, not sent, so both reach the window before any answer. Posting 8 before 7 gives
    // "limit" before "counter".
    for (LONG index : {8, 7})
        tree_.PostMessage(tree_.WatchMessages().browser, 0, index);
    Pump();
    symbols_->HoldWorker(false);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"limit|65", "counter|65", "<new variable>|"}));
}

TEST_F(WatchTest, ThePeriodDialogGivesTheSelectedEntriesOneQueueEntryThatTheSettingsKeepAndARefreshBringsBack)
{
    CComPtr<IUnknown> hostServer;
    ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &hostServer), S_OK);
    auto *host = static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(hostServer.p));
    QelHost::HostRefreshQueue &queue = host->VariableServices()->Queue();
    server_->queueHost = hostServer;
    DWORD cookie = 0;
    ASSERT_EQ(QelHost::RegisterPeriodEditor(&cookie), S_OK);
    QelHost::DialogScript script;
    script.Install();
    QelSetMessageBoxHandler(SeeBox, nullptr);
    QelSetMenuHandler(SeeMenu, nullptr);
    std::string error;
    // Reads the two periods of a queue entry; a period not set keeps -1.
    auto periodsOf = [&](LONG entry) {
        LONG running = -1, holded = -1;
        queue.GetPeriod(entry, 3, &running);
        queue.GetPeriod(entry, 2, &holded);
        return std::to_string(running) + "/" + std::to_string(holded);
    };
    Add("counter");
    Add("limit");
    Add("?(1)");

    // Both symbols selected, the command chosen on the first one's value.
    Click(0);
    ControlClick(1);
    ASSERT_TRUE(script.Queue({"292", "prop:1045=4:50", "prop:1045=5:200", "ok"}, &error)) << error;
    g_menuChoice = IDM_WATCH_PERIOD;
    ContextMenu(0, 1);
    ASSERT_EQ(queue.Entries().size(), 1u);
    LONG shared = queue.Entries()[0];
    // Both entries share one queue entry with two attachments, and each stores its own copy of the
    // periods.
    EXPECT_EQ(periodsOf(shared), "50/200");
    EXPECT_EQ(queue.Attachments(shared).size(), 2u);
    EXPECT_EQ(StoredPeriods(), (std::vector<std::string>{"1=50/200", "2=50/200"}));
    g_menuChoice = 0;
    ContextMenu(1, 1);
    // The menu checks "Refresh &Period" for an entry with a period. Row 2 has none.
    EXPECT_EQ(g_menu.back(), "Refresh &Period+");
    ContextMenu(2, 1);
    EXPECT_EQ(g_menu.back(), "Refresh &Period") << "an entry without a period";
    host->Target()->Run();
    int before = Refreshes(0);
    host->VariableServices()->Animate(100);
    // With a 50 ms running period, animating 100 ms gives 100 / 50 = 2 refreshes of the first
    // object.
    EXPECT_EQ(Refreshes(0) - before, 2) << "every 50 ms while the target runs";

    // The second alone, both periods off: it leaves the entry, which the first keeps.
    Click(2);
    // The second click replaces the selection, so only row 1 gets the dialog.
    Click(1);
    ASSERT_TRUE(script.Queue({"292", "prop:1045=4:0", "prop:1045=5:0", "ok"}, &error)) << error;
    g_menuChoice = IDM_WATCH_PERIOD;
    ContextMenu(1, 1);
    // Both periods at 0 detach row 1 from the shared entry, and its stored periods go too.
    EXPECT_EQ(queue.Attachments(shared).size(), 1u);
    EXPECT_EQ(StoredPeriods(), (std::vector<std::string>{"1=50/200"}));
    // Cancelled on the first, its period stays.
    ASSERT_TRUE(script.Queue({"292", "cancel"}, &error)) << error;
    ContextMenu(0, 1);
    EXPECT_EQ(StoredPeriods(), (std::vector<std::string>{"1=50/200"}));

    // A full refresh: the stored entry comes back periodic, on its new object.
    tree_.QueueFullRefresh();
    Settle();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|65", "limit|65", "?(1)|65", "<new variable>|"}));
    ASSERT_EQ(queue.Entries().size(), 1u);
    shared = queue.Entries()[0];
    // The entry restored from the store gets a fresh queue entry with the stored periods. The
    // row's animate helper is running on it.
    EXPECT_EQ(periodsOf(shared), "50/200");
    ASSERT_EQ(queue.Attachments(shared).size(), 1u);
    CAnimateObjectHelper *helper = tree_.AnimateHelperOf(Row(0));
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->IsRunning());
    EXPECT_EQ(helper->GetEntry(), shared);
    EXPECT_EQ(StoredPeriods(), (std::vector<std::string>{"1=50/200"}));

    // A target that cannot read memory while it runs gets the holded period only.
    host->Target()->SetRunningAccess(QelHost::RunningAccess::None);
    Click(2);
    ASSERT_TRUE(script.Queue({"292", "prop:1045=4:50", "prop:1045=5:200", "ok"}, &error)) << error;
    g_menuChoice = IDM_WATCH_PERIOD;
    ContextMenu(2, 1);
    ASSERT_EQ(queue.Entries().size(), 2u);
    EXPECT_EQ(periodsOf(queue.Entries()[1]), "0/200");
    // Rewriting the store also records entry 1's running period as 0 while the target cannot read
    // memory running.
    EXPECT_EQ(StoredPeriods(), (std::vector<std::string>{"1=0/200", "3=0/200"}))
        << "the running period is stored only while the target can read memory running";
    EXPECT_TRUE(script.TakeFailures().empty());

    tree_.ReleaseServer();
    // Releasing the server removes every queue entry the window made.
    EXPECT_EQ(queue.EntryCount(), 0u) << "the window's entries go with it";
    script.Uninstall();
    CoRevokeClassObject(cookie);
    server_->queueHost.Release();
}

TEST_F(WatchTest, VarEdEntriesShowBoldWhileVarEdIsOnAndItsMenuEntryTurnsItOver)
{
    // Turns VarEd on before the full refresh, so the refresh fetches the VarEd set, which holds
    // index 8.
    symbols_->SetVarEdState(true);
    // The VarEd set ("limit", index 8) comes with a full refresh.
    tree_.QueueFullRefresh();
    Settle();
    Add("counter");
    Add("limit");
    // Only the entry whose symbol is in the set is drawn bold. The placeholder never is.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"counter", "limit bold", "<new variable>"}));
    ContextMenu(0, 0);
    EXPECT_EQ(g_menu, (std::vector<std::string>{"&Browse\tIns", "&Expression", "&Delete\tDel", "-", "&VarEd (RB)+",
                                                "-", "&Load", "&Save"}));
    // The user turns it off; the symbol server's command 97 tells the window.
    g_menuChoice = IDM_WATCH_VARED;
    ContextMenu(0, 0);
    // The test delivers the change notice itself, after the menu command has turned VarEd off.
    tree_.VarEdChanged();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"counter", "limit", "<new variable>"}));
    g_menuChoice = 0;
    ContextMenu(0, 0);
    EXPECT_EQ(g_menu.at(4), "&VarEd (RB)") << "no longer checked";
    symbols_->SetVarEdState(true);
    // Setting the state back on and notifying again makes "limit" bold once more.
    tree_.VarEdChanged();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"counter", "limit bold", "<new variable>"}));
}

TEST_F(WatchTest, InsOnOneSelectedItemOpensTheWatchBrowserWhoseChoiceTakesItsPlace)
{
    std::vector<QelHost::HostBrowserCall> calls;
    LONG choice = 7;
    HWND window = tree_.m_hWnd;
    UINT message = tree_.WatchMessages().browser;
    DWORD cookie = 0;
    // The user picks a symbol; the browser tells the window while its dialog is open.
    ASSERT_EQ(QelHost::RegisterSymbolBrowserDouble(
                  [&](const QelHost::HostBrowserCall &call, std::string *label, LONG *address) {
                      calls.push_back(call);
                      *label = choice == 7 ? "counter" : "limit";
                      *address = 0;
                      SendMessageA(window, message, 0, choice);
                      return true;
                  },
                  &cookie),
              S_OK);
    Add("?(1)");
    Add("?(2)");
    Click(1);
    // Bit 30 of lParam marks a key already down (auto-repeat), and such a press opens nothing.
    tree_.SendMessage(WM_KEYDOWN, VK_INSERT, 1 | 0x40000000);
    EXPECT_TRUE(calls.empty()) << "a key held down opens nothing";
    tree_.SendMessage(WM_KEYDOWN, VK_INSERT, 1);
    Settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, 100) << "the browser for watch entries";
    EXPECT_EQ(calls[0].parentWindow, static_cast<LONG>(reinterpret_cast<INT_PTR>(window)));
    // The choice replaces the selected entry "?(2)" in its row.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(1)|65", "counter|65", "<new variable>|"}));

    // Two selected: nothing opens.
    Click(0);
    ControlClick(1);
    // With two rows selected Ins does nothing, so the call count stays at 1.
    tree_.SendMessage(WM_KEYDOWN, VK_INSERT, 1);
    EXPECT_EQ(calls.size(), 1u);
    // On the placeholder, the choice is a new entry; a symbol already shown is refused.
    Click(2);
    tree_.SendMessage(WM_KEYDOWN, VK_INSERT, 1);
    Settle();
    // The browser still opened for this press, but "counter" was already shown, so its choice was
    // refused with a box.
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Input check: \"counter\" already in Watch window"}));
    choice = 8;
    tree_.SendMessage(WM_KEYDOWN, VK_INSERT, 1);
    Settle();
    // Three browser calls in all: the first replacement, the refused choice and this one, which
    // adds "limit".
    EXPECT_EQ(calls.size(), 3u);
    Click(0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"?(1)|65", "counter|65", "limit|65", "<new variable>|"}));
    CoRevokeClassObject(cookie);
}

} // namespace
