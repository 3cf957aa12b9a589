// The tree that the watch and locals windows share, as its user sees it and as the
// symbol server's variable code fills it: scripted variable objects insert their items,
// the texts and marks are read back from the pixels.
#include "commonwatchcontrol.h"
#include "talvixstrings.h"
#include "testing/watchtreetest.h"

#include <drawingchecks.h>
#include <dialogs.h>
#include <drawnlistedit.h>
#include <hostsymbolbrowser.h>
#include <oletarcmdcaller.h>
#include <userinput.h>
#include <testing/controlcapture.h>
#include <testing/drawingfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tree with the parts that each window adds done as simply as they can be.
class TestWatchTree : public CCommonWatchControl {
public:
    // Counts the calls of QueueRefresh, so a test can see how many refreshes a stop queued; the
    // stop test expects exactly one.
    int refreshes = 0;
    // Counts the calls of QueueFullRefresh; the end of a pattern is expected to add one.
    int fullRefreshes = 0;
    // While set, CreateNode returns nullptr, so every insertion finds a tree that cannot take an
    // item, which is how the E_FAIL answers are reached.
    bool refuseNodes = false;

    void LoadSettings() override {}
    // Maps the tree's own item number back to an item; an unknown number or a failed delete
    // answers E_INVALIDARG. Deleting through the base class still leads to NotifyItemDeleted,
    // which is where the references of the item and its children are dropped.
    HRESULT DeleteItem(LONG item) override
    {
        HTREEITEM target = ItemOfId(item);
        return target != nullptr && DrawnTreeBaseC::DeleteItem(target) ? S_OK : E_INVALIDARG;
    }
    void QueueRefresh() override { ++refreshes; }
    void QueueFullRefresh() override { ++fullRefreshes; }
    // Handing back nullptr here is the only way the test makes the tree refuse a node; the base
    // insertion then has no item to give.
    _Node *CreateNode() override { return refuseNodes ? nullptr : new _Node; }
};

using CommonWatchTest = WatchTreeTest<TestWatchTree>;

TEST(WatchItemIds, NumbersAreNeverTheRootOrTheUnsetMarkAndNotGivenTwiceWhileTheirItemLives)
{
    WatchItemIds ids;
    // Made-up handle values, used here only as distinct keys for the number table.
    HTREEITEM a = reinterpret_cast<HTREEITEM>(0x1000), b = reinterpret_cast<HTREEITEM>(0x2000);
    // Starts the counter at the top of the unsigned range so that the next additions must wrap.
    ids.SetNextForTesting(0xFFFFFFFFu);
    LONG first = ids.Add(a);
    // The first number is the counter's value itself, 0xFFFFFFFF, which as a LONG is -1.
    EXPECT_EQ(static_cast<ULONG>(first), 0xFFFFFFFFu);
    LONG second = ids.Add(b);
    // After 0xFFFFFFFF the counter passes 0, which belongs to the root, and hands out 1.
    EXPECT_EQ(second, 1) << "the counter wrapped over the root's 0";
    // Adding an item that already has a number gives that number back instead of a new one.
    EXPECT_EQ(ids.Add(a), first) << "a known item keeps its number";
    ids.SetNextForTesting(0xFFFF0000u);
    HTREEITEM c = reinterpret_cast<HTREEITEM>(0x3000);
    EXPECT_EQ(static_cast<ULONG>(ids.Add(c)), 0xFFFF0001u);
    // With the counter at 1, which item b still holds, the table skips to the next free number.
    ids.SetNextForTesting(1);
    HTREEITEM d = reinterpret_cast<HTREEITEM>(0x4000);
    EXPECT_EQ(ids.Add(d), 2) << "1 is still in use";
    // Number 0 never finds an item.
    EXPECT_EQ(ids.Find(0), nullptr);
    // Once b is removed, its number finds nothing and b itself has no number (0).
    ids.Remove(b);
    EXPECT_EQ(ids.Find(1), nullptr);
    EXPECT_EQ(ids.IdOf(b), 0);
}

TEST_F(CommonWatchTest, EachItemShowsItsVariablesNameAndValueWithTheImageOfItsType)
{
    // Add inserts a scripted variable through the tree's IQelCommonWatch; Shown reads the rows
    // back as "name|value" from the painted window.
    ScriptedVariableScript counter;
    counter.name = "counter";
    counter.value = 42;
    Add(counter);
    ScriptedVariableScript expression = counter;
    expression.name = "total";
    expression.type = 14;
    expression.value = 7;
    Add(expression);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|42", "total|7"}));

    // The image table: the classes share four pictures; 14 is the expression's; other
    // codes are their own index.
    const std::pair<LONG, int> table[] = {{0, 0},          {2, 0}, {0x40000007, 0}, {3, 1}, {0x40000003, 1},
                                          {5, 2},          {8, 2}, {0x40000006, 2}, {4, 3}, {0x40000004, 3},
                                          {14, 4},         {1, 1}, {10, 10}};
    // Each type code is inserted as a root item without a name or variable object, and both its
    // image and its selected image must match the table.
    for (const auto &entry : table) {
        LONG item = 0;
        ASSERT_EQ(tree_.InsertItem(nullptr, entry.first, 0, nullptr, &item), S_OK);
        int image = -1, selected = -1;
        TV_ITEM fields{};
        fields.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        fields.hItem = tree_.ItemOfId(item);
        // GetItem fills only the fields named in the mask, here the two image indices.
        ASSERT_TRUE(tree_.GetItem(&fields));
        image = fields.iImage;
        selected = fields.iSelectedImage;
        EXPECT_EQ(image, entry.second) << "type " << entry.first;
        EXPECT_EQ(selected, entry.second);
    }
}

TEST_F(CommonWatchTest, ItemsWithoutAVariableShowTheNewVariableRowOrNotFound)
{
    LONG placeholder = 0;
    // Type 0 with no variable object gives the placeholder row whose label is "<new variable>" and
    // whose value is empty.
    ASSERT_EQ(tree_.InsertItem(nullptr, 0, 0, nullptr, &placeholder), S_OK);
    // An entry whose symbol went keeps its text and has no object.
    ASSERT_NE(tree_.DrawnTreeBaseC::InsertItem("gone"), nullptr);
    CString notFound;
    notFound.LoadString(IDS_WATCH_NOT_FOUND);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"<new variable>|", "gone|" + std::string(notFound)}));
    CComBSTR text;
    // GetItemText answers the item's label, so the placeholder's number gives back "<new
    // variable>".
    ASSERT_EQ(tree_.GetItemText(placeholder, &text), S_OK);
    EXPECT_EQ(std::string(CString(text.m_str)), "<new variable>");
}

TEST_F(CommonWatchTest, AnItemNumberThatNamesNoItemIsRefusedAndChangesNothing)
{
    auto *counter = Add(ScriptedVariableScript());
    // Only one item exists, so the variable's number plus 1000 names none.
    LONG unknown = counter->item + 1000;
    // InsertItem reads the parent's number from *item and writes the new number there, so the same
    // variable carries both.
    LONG parent = unknown;
    EXPECT_EQ(tree_.InsertItem(nullptr, 0, 0, nullptr, &parent), E_INVALIDARG);
    EXPECT_EQ(tree_.CalculateItem(unknown, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(tree_.SetItemText(unknown), E_INVALIDARG);
    CComBSTR text;
    EXPECT_EQ(tree_.GetItemText(unknown, &text), E_INVALIDARG);
    // A refused call leaves the output BSTR untouched, so nothing is allocated for the caller to
    // free.
    EXPECT_EQ(text.m_str, nullptr);
    CComVariant values;
    EXPECT_EQ(tree_.InsertItemBatch(4, nullptr, 0, unknown, nullptr, &values), E_INVALIDARG);
    // Functions 0 and 1 only announce and record a batch; they name no item, so they succeed even
    // here.
    EXPECT_EQ(tree_.InsertItemBatch(0, nullptr, 0, 1, nullptr, &values), S_OK);
    EXPECT_EQ(tree_.InsertItemBatch(1, nullptr, 0, 0, nullptr, &values), S_OK);
    // Closing the batch under an unknown parent is refused, and its record never becomes an item,
    // as the count of one shows.
    EXPECT_EQ(tree_.InsertItemBatch(2, nullptr, 0, unknown, nullptr, &values), E_INVALIDARG);
    EXPECT_EQ(tree_.GetItemCount(), 1);
    // No refused call reached the debug server.
    EXPECT_TRUE(server_->calls.empty());
}

TEST_F(CommonWatchTest, ABatchTakesMoreMembersThanAnnouncedAndAnswersTheirNumbersInOrder)
{
    ScriptedVariableScript record;
    record.name = "record";
    record.children = 1;
    record.members = {"first=1", "second=2", "third=3"};
    auto *variable = Add(record);
    // The batch is announced for one member and gets three.
    CComVariant values;
    // Function 0 announces the batch with childrenOrParent as its size, here one member.
    ASSERT_EQ(tree_.InsertItemBatch(0, nullptr, 0, 1, nullptr, &values), S_OK);
    IUnknown *param = static_cast<IQelCommVariableObj *>(variable);
    // Three records arrive, each carrying the variable object as its param, two more than
    // announced.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(tree_.InsertItemBatch(1, nullptr, 0, 0, param, &values), S_OK);
    // Function 2 inserts the recorded members under the given item and answers their numbers in
    // *values as a VT_I4 array.
    ASSERT_EQ(tree_.InsertItemBatch(2, nullptr, 0, variable->item, param, &values), S_OK);
    ASSERT_EQ(V_VT(&values), VT_ARRAY | VT_I4);
    LONG high = -1;
    SafeArrayGetUBound(V_ARRAY(&values), 1, &high);
    // An upper bound of 2 means three numbers, one per record, not one per announced member.
    ASSERT_EQ(high, 2);
    HTREEITEM child = tree_.GetChildItem(ItemOf(variable));
    // The numbers must name the children in insertion order; once the third is checked, no fourth
    // child may follow.
    for (LONG i = 0; i <= high; ++i, child = tree_.GetNextSiblingItem(child)) {
        LONG id = 0;
        SafeArrayGetElement(V_ARRAY(&values), &i, &id);
        EXPECT_EQ(tree_.ItemOfId(id), child);
    }
    EXPECT_EQ(child, nullptr);

    // An empty batch answers an empty array.
    CComVariant empty;
    ASSERT_EQ(tree_.InsertItemBatch(0, nullptr, 0, 0, nullptr, &empty), S_OK);
    ASSERT_EQ(tree_.InsertItemBatch(2, nullptr, 0, 0, nullptr, &empty), S_OK);
    // Even a batch with no records answers an array, with upper bound -1, rather than leaving the
    // variant empty.
    ASSERT_EQ(V_VT(&empty), VT_ARRAY | VT_I4);
    SafeArrayGetUBound(V_ARRAY(&empty), 1, &high);
    EXPECT_EQ(high, -1);

    // Function 4 takes the children away with their references and their requests.
    ULONG before = variable->m_dwRef;
    // Function 1 on the first child puts one symbol request in flight for it, as the pending count
    // then shows.
    ASSERT_EQ(tree_.CalculateItem(tree_.IdOfItem(tree_.GetChildItem(ItemOf(variable))), 1, 0, 5), S_OK);
    EXPECT_EQ(tree_.PendingRequestCount(), 1u);
    // Function 4 deletes the variable's children: each of the three drops the reference it held
    // and the request made for it is forgotten.
    ASSERT_EQ(tree_.InsertItemBatch(4, nullptr, 0, variable->item, nullptr, &empty), S_OK);
    EXPECT_EQ(tree_.GetChildItem(ItemOf(variable)), nullptr);
    EXPECT_EQ(variable->m_dwRef, before - 3);
    EXPECT_EQ(tree_.PendingRequestCount(), 0u);
    // The answer to the forgotten request still comes back and is pumped; its item is gone, so
    // TakePending finds nothing for it.
    symbols_->WaitUntilIdle();
    Pump();
}

TEST_F(CommonWatchTest, ABatchLeftOpenLetsItsObjectsGoWithTheDebugServer)
{
    auto *variable = Add(ScriptedVariableScript());
    // The reference count while one item shows the object.
    ULONG shown = variable->m_dwRef;
    CComVariant values;
    ASSERT_EQ(tree_.InsertItemBatch(0, nullptr, 0, 1, nullptr, &values), S_OK);
    // The open batch's record holds a reference of its own until the batch is closed or let go.
    ASSERT_EQ(tree_.InsertItemBatch(1, nullptr, 0, 0, static_cast<IQelCommVariableObj *>(variable), &values), S_OK);
    EXPECT_EQ(variable->m_dwRef, shown + 1);
    tree_.ReleaseServer();
    // After ReleaseServer only the test's own reference is left: the item's and the record's are
    // both dropped.
    EXPECT_EQ(variable->m_dwRef, 1u) << "neither the item nor the open batch holds it";
}

TEST_F(CommonWatchTest, ATreeThatCannotTakeAnItemIsAFailureNotAnItemAtTheRoot)
{
    auto *variable = Add(ScriptedVariableScript());
    tree_.refuseNodes = true;
    LONG item = variable->item;
    // With nodes refused, insertion fails and the in/out item number is left holding the parent it
    // named.
    EXPECT_EQ(tree_.InsertItem(nullptr, 0, 0, nullptr, &item), E_FAIL);
    EXPECT_EQ(item, variable->item) << "the caller's item is left as it was";
    CComVariant values;
    tree_.refuseNodes = false;
    // Records are taken while nodes are allowed, so only closing the batch meets the refusal.
    ASSERT_EQ(tree_.InsertItemBatch(0, nullptr, 0, 2, nullptr, &values), S_OK);
    tree_.InsertItemBatch(1, nullptr, 0, 0, nullptr, &values);
    tree_.InsertItemBatch(1, nullptr, 0, 0, nullptr, &values);
    tree_.refuseNodes = true;
    EXPECT_EQ(tree_.InsertItemBatch(2, nullptr, 0, variable->item, nullptr, &values), E_FAIL);
    // A failed close leaves *values VT_EMPTY instead of a partial array, and the tree keeps only
    // the original item.
    EXPECT_EQ(V_VT(&values), VT_EMPTY);
    tree_.refuseNodes = false;
    EXPECT_EQ(tree_.GetItemCount(), 1);
}

TEST_F(CommonWatchTest, DeletingAnItemDropsTheReferencesOfItAndItsChildrenOnce)
{
    ScriptedVariableScript record;
    record.name = "record";
    record.children = 1;
    record.members = {"a=1", "b=2"};
    auto *variable = Add(record);
    ULONG alone = variable->m_dwRef;
    CComVariant none;
    // AddMembers lets the scripted variable insert its two members through the tree, each as an
    // item that shows the same object and so adds one reference.
    ASSERT_EQ(variable->AddMembers(variable->item, none, none), S_OK);
    EXPECT_EQ(variable->m_dwRef, alone + 2);
    ASSERT_EQ(tree_.DeleteItem(variable->item), S_OK);
    // Deleting the parent removes all three items, and each of their references is dropped exactly
    // once, leaving one fewer than with the parent alone.
    EXPECT_EQ(variable->m_dwRef, alone - 1);
    // The object leaves the debug server's update service once, when its last item goes, not once
    // per item.
    EXPECT_EQ(server_->calls, (std::vector<std::string>{"withdraw 0"}));
    EXPECT_EQ(tree_.GetItemCount(), 0);
}

TEST_F(CommonWatchTest, ChangedValuesArePaintedRedAndBoldInTheirColumn)
{
    ScriptedVariableScript plain, changed, renamed;
    plain.name = "plain";
    changed.name = "changed";
    // In Shown, a state of 3 puts the "*" mark on the value and a state of 5 puts it on the name.
    changed.state = 3;
    renamed.name = "scope";
    renamed.state = 5;
    Add(plain);
    Add(changed);
    Add(renamed);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"plain|65", "changed|65*", "scope*|65"}));

    // Bold: the marked value's glyphs are the bold ones.
    QelPaintPending();
    QelCapturedWindow shot(tree_.m_hWnd);
    CRect row;
    // Row 1 is the "changed" variable, and the cell spans column 1, the value column.
    ASSERT_TRUE(tree_.DrawnListBaseC::GetItemRect(1, &row, 0));
    RECT cell = {tree_.GetColumnLeft(1), row.top, tree_.GetColumnRight(1), row.bottom};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = QelCaptureWindow(tree_.m_hWnd, FALSE);
    HGDIOBJ before = SelectObject(dc, bitmap);
    char text[32], styles[32];
    // Reads back the glyphs drawn in pure red within the cell, with a style letter per glyph; "bb"
    // means both are bold.
    QelReadTextStyles(dc, &cell, RGB(255, 0, 0), text, styles, sizeof text);
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(std::string(text), "65");
    EXPECT_EQ(std::string(styles), "bb");
}

TEST_F(CommonWatchTest, HexadecimalForAnAsciiVariableTurnsAsciiOffForTheWholeWindow)
{
    ScriptedVariableScript letter;
    letter.name = "letter";
    // Format 2 with the window's ASCII option shows the scripted value 65 as 'A'.
    letter.format = 2;
    auto *first = Add(letter);
    letter.name = "other";
    Add(letter);
    tree_.SetOptions(FALSE, TRUE, FALSE);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"letter|'A'", "other|'A'"}));
    tree_.SetContextItem(ItemOf(first));
    // With this variable's menu of decimal, hexadecimal and ASCII, the second format command is
    // hexadecimal; it switches ASCII off for the window, so both rows change.
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_FIRST_FORMAT + 1, 0);
    EXPECT_FALSE(tree_.GetAscii());
    EXPECT_TRUE(tree_.GetHexadecimal());
    // Handling a command clears the context item, so a later command cannot act on a stale row.
    EXPECT_EQ(tree_.GetContextItem(), nullptr) << "a command leaves no item addressed";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"letter|0x41", "other|0x41"}));
    // And "decimal" turns Hexadecimal off again.
    tree_.SetContextItem(ItemOf(first));
    // The first format command is decimal, which turns Hexadecimal off again.
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_FIRST_FORMAT, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"letter|65", "other|65"}));

    // A value list chooses the value and writes it.
    ScriptedVariableScript mode;
    mode.name = "mode";
    // Without formats, the format commands index the enumerator values instead, so the second
    // command picks "ON".
    mode.formats.clear();
    mode.enumerators = {"OFF", "ON"};
    auto *choice = Add(mode);
    tree_.SetContextItem(ItemOf(choice));
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_FIRST_FORMAT + 1, 0);
    EXPECT_EQ(Shown().back(), "mode|ON");
    // Choosing a value also writes it: the last call to the debug server is that update.
    EXPECT_EQ(server_->calls.back(), "update 2 0 1");
}

// Renders menu entries for comparison: "-" for a separator, otherwise the text, "+" when checked,
// and the command id.
std::vector<std::string> Texts(const std::vector<CCommonWatchControl::MenuEntry> &entries)
{
    std::vector<std::string> texts;
    for (const auto &entry : entries)
        texts.push_back(entry.id == 0 ? "-" : std::string(entry.text) + (entry.checked ? "+" : "") + " " +
                                                  std::to_string(entry.id));
    return texts;
}

TEST_F(CommonWatchTest, TheMenuOffersFormatsValuesAndChangeByTheVariablesState)
{
    ScriptedVariableScript number;
    number.format = 1;
    auto *readOnly = Add(number);
    // A variable in state 0 gets no "&Change"; format 1 checks hexadecimal, the second entry.
    EXPECT_EQ(Texts(tree_.FormatMenuEntries(ItemOf(readOnly))),
              (std::vector<std::string>{"decimal 2101", "hexadecimal+ 2102", "ASCII 2103"}));
    number.state = 4;
    auto *editable = Add(number);
    // State 4 makes the value changeable, so "&Change" and a separator come first.
    EXPECT_EQ(Texts(tree_.FormatMenuEntries(ItemOf(editable))),
              (std::vector<std::string>{"&Change 2003", "-", "decimal 2101", "hexadecimal+ 2102", "ASCII 2103"}));
    ScriptedVariableScript mode;
    mode.formats.clear();
    mode.enumerators = {"RED", "GREEN", "BLUE"};
    auto *colors = Add(mode);
    colors->selectedEnumerator = 1;
    // The selected enumerator, index 1, is the checked entry, with commands numbered from
    // IDM_WATCH_FIRST_FORMAT.
    EXPECT_EQ(Texts(tree_.FormatMenuEntries(ItemOf(colors))),
              (std::vector<std::string>{"&Change 2003", "-", "RED 2101", "GREEN+ 2102", "BLUE 2103"}));
    mode.enumerators.assign(27, "V");
    auto *many = Add(mode);
    // With 27 values the list is left out and only "&Change" stays.
    EXPECT_EQ(Texts(tree_.FormatMenuEntries(ItemOf(many))), (std::vector<std::string>{"&Change 2003"}));
}

TEST_F(CommonWatchTest, TheTooltipTellsNameLocationTypeAndScopeWhenThereIsOne)
{
    ScriptedVariableScript local;
    local.name = "index";
    local.typeName = "unsigned int";
    local.location = "0x20001000";
    local.scope = "main";
    auto *scoped = Add(local);
    local.scope.clear();
    local.name = "global";
    auto *unscoped = Add(local);
    // With a scope, the tooltip ends with a "Scope:" line; without one, that line is missing.
    EXPECT_EQ(std::string(tree_.TipTextOf(ItemOf(scoped))),
              "Name: index\nLocation: 0x20001000\nType: unsigned int\nScope: main");
    EXPECT_EQ(std::string(tree_.TipTextOf(ItemOf(unscoped))), "Name: global\nLocation: 0x20001000\nType unsigned int");
}

TEST_F(CommonWatchTest, AValueEditedInPlaceIsWrittenAndReadBackAndAnEmptyOneChangesNothing)
{
    ScriptedVariableScript counter;
    counter.state = 1;
    auto *variable = Add(counter);
    CString text = "";
    // Opens the in-place editor on row 0, column 1, the value cell.
    ASSERT_TRUE(tree_.DrawnListBaseC::EditLabel(0, 1));
    ASSERT_NE(tree_.GetEditControl(), nullptr);
    tree_.GetEditControl()->SetWindowText("");
    // Confirming an empty text writes nothing: no server call and no empty value given to the
    // variable.
    tree_.EndLabelEdit(TRUE);
    EXPECT_TRUE(server_->calls.empty());
    EXPECT_EQ(std::count(variable->log.begin(), variable->log.end(), "value ''"), 0);

    ASSERT_TRUE(tree_.DrawnListBaseC::EditLabel(0, 1));
    tree_.GetEditControl()->SetWindowText("7");
    tree_.EndLabelEdit(TRUE);
    // A confirmed value is written, then the object is read again to show what the variable made
    // of it.
    EXPECT_EQ(server_->calls, (std::vector<std::string>{"update 0 0 1", "update 0 0 0"}));
    EXPECT_NE(std::find(variable->log.begin(), variable->log.end(), "value '7'"), variable->log.end());
}

TEST_F(CommonWatchTest, AValueEditedInPlaceShowsWhatTheVariableMakesOfItAndItsEditorShowsAllThatIsTyped)
{
    ScriptedVariableScript counter;
    counter.state = 1;
    counter.value = 42;
    auto *variable = Add(counter);
    ASSERT_TRUE(tree_.DrawnListBaseC::EditLabel(0, 1));
    HWND edit = tree_.GetEditControl()->m_hWnd;
    // Types a text longer than the cell.
    ASSERT_TRUE(QelSendText(edit, "-1234567890123456"));
    QelPaintPending();
    {
        // The editor widens with what is typed, whose cell keeps the variable's text.
        QelCapturedWindow shot(tree_.m_hWnd, TRUE);
        CRect row;
        ASSERT_TRUE(tree_.DrawnListBaseC::GetItemRect(0, &row, 0));
        RECT value = {tree_.GetColumnLeft(1), row.top, tree_.GetColumnRight(1), row.bottom};
        // The whole typed text is read in the window's text colour across the value cell, so the
        // editor widened to show it.
        EXPECT_EQ(shot.Read(value, GetSysColor(COLOR_WINDOWTEXT)), "-1234567890123456");
    }
    // Return confirms the edit, which hands the typed text to the variable.
    QelSendKey(edit, VK_RETURN, 0);
    EXPECT_NE(std::find(variable->log.begin(), variable->log.end(), "value '-1234567890123456'"), variable->log.end());
    // The variable takes the text as it can (here cut to its size): the row shows that,
    // now and whenever the value changes, never the text before the edit nor the one typed.
    variable->script.value = -11538;
    tree_.Invalidate(FALSE);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|-11538"}));
    variable->script.value = 7;
    tree_.Invalidate(FALSE);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|7"}));
}

TEST_F(CommonWatchTest, TheNameColumnKeepsTheShareTheUserGaveItAcrossAResize)
{
    // At 300 pixels the default share of 0.5 gives 150 to each column.
    tree_.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(tree_.GetColumnWidth(0), 150);
    EXPECT_EQ(tree_.GetColumnWidth(1), 150);
    // The user drags the divider: the value column grows, the name column takes the rest.
    tree_.SetColumnWidth(1, 210);
    EXPECT_EQ(tree_.GetColumnWidth(0), 90);
    // At 400 the kept share gives 0.3 × 400 = 120 to the name and 280 to the value; at 200 it
    // gives 60.
    tree_.SetWindowPos(nullptr, 0, 0, 400, 200, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(tree_.GetColumnWidth(0), 120);
    EXPECT_EQ(tree_.GetColumnWidth(1), 280);
    EXPECT_FLOAT_EQ(tree_.GetNameFraction(), 0.3f);
    tree_.SetWindowPos(nullptr, 0, 0, 200, 200, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(tree_.GetColumnWidth(0), 60);
}

TEST_F(CommonWatchTest, AStopReadsTheProgramCounterAndUpdatesThatWaitedGoOutThen)
{
    auto *variable = Add(ScriptedVariableScript());
    // State 3 and then back to 2 counts as a stop: after pumping, the program counter is read once
    // and one refresh is queued.
    tree_.OnTargetStateChange(2, 3);
    tree_.OnTargetStateChange(3, 2);
    Pump();
    EXPECT_EQ(server_->access->pcReads, 1);
    EXPECT_EQ(tree_.refreshes, 1);
    EXPECT_EQ(tree_.GetCodeAddress(), CAddressValue(0x8000, 1, 0));

    // Without a target an update waits, and goes out deferred when the target stops.
    tree_.OnTargetStateChange(2, 1);
    ASSERT_EQ(tree_.CalculateItem(variable->item, 0, 0, 0), S_OK);
    EXPECT_TRUE(server_->calls.empty());
    server_->access->pc = 0x8100;
    // The next stop reads the new program counter and sends the kept update through the deferred
    // message.
    tree_.OnTargetStateChange(1, 2);
    Pump();
    EXPECT_EQ(server_->calls, (std::vector<std::string>{"update 0 1 0"}));
    EXPECT_EQ(tree_.GetCodeAddress(), CAddressValue(0x8100, 1, 0));

    // The host's refresh updates every root item; a pattern's end refreshes fully.
    server_->calls.clear();
    // The host's refresh message updates each root item, here the single one.
    tree_.SendMessage(tree_.Messages().refresh, 0, 0);
    EXPECT_EQ(server_->calls, (std::vector<std::string>{"update 0 0 0"}));
    tree_.OnPatternEnd(0, 0);
    EXPECT_EQ(tree_.fullRefreshes, 1);
}

TEST_F(CommonWatchTest, AValueNoticeRenewsTheTextsOfTheObjectItNamesAndNoOther)
{
    auto *variable = Add(ScriptedVariableScript());
    // Each variable object is told the tree's notice message for its value notices.
    EXPECT_EQ(variable->message, tree_.Messages().notice);
    CComPtr<IUnknown> identity;
    variable->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
    // An lParam that matches no object's identity renews nothing.
    tree_.SendMessage(tree_.Messages().notice, 0, 0x12345);
    EXPECT_EQ(std::count(variable->log.begin(), variable->log.end(), "text -1"), 0);
    // The identity is the object's IUnknown pointer, as QueryInterface gives it; only that
    // object's texts are renewed.
    tree_.SendMessage(tree_.Messages().notice, 0, reinterpret_cast<LPARAM>(identity.p));
    EXPECT_EQ(std::count(variable->log.begin(), variable->log.end(), "text -1"), 1);
}

TEST_F(CommonWatchTest, OpeningAStructureShowsTheMembersItsTypeHasInTheWindowsFormat)
{
    ScriptedVariableScript record;
    record.name = "config";
    record.type = 5;
    record.children = 1;
    // Members are asked for by baseType, so a request mentioning 17 must reach the symbol server.
    record.baseType = 17;
    record.members = {"mode=3", "gain=512"};
    auto *variable = Add(record);
    MemberTag member;
    member.Name = "mode";
    // One member tag makes a non-empty answer; the rows that appear are the variable's own
    // members, as "gain" is in no tag.
    symbols_->Answers().members.Add(member);
    tree_.Expand(ItemOf(variable), TVE_EXPAND);
    // Expanding only sends the request; the item opens when the answer is pumped.
    EXPECT_EQ(Shown().size(), 1u) << "the item opens when its members have come";
    symbols_->WaitUntilIdle();
    Pump();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"config|65", "mode|3", "gain|512"}));
    std::vector<std::string> calls = symbols_->Calls();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string &c) { return c.find("17") != std::string::npos; }),
              calls.end());
    // The variable is told of opening and closing, logged as "expanded 1" and "expanded 0".
    EXPECT_NE(std::find(variable->log.begin(), variable->log.end(), "expanded 1"), variable->log.end());
    tree_.Expand(ItemOf(variable), TVE_COLLAPSE);
    EXPECT_EQ(variable->log.back(), "expanded 0");
}

TEST_F(CommonWatchTest, ItemsOfOneTypeOpenedTogetherOpenWithOneAnswerEvenWhenTheFirstIsGone)
{
    // Three structures of type 17 and one of type 18, all opened before any answer has
    // come (the tree's expand-all); the first is deleted while its answer is on its way.
    std::vector<CComObject<CScriptedVariable> *> variables;
    for (const char *name : {"first", "second", "third", "other"}) {
        ScriptedVariableScript record;
        record.name = name;
        record.type = 5;
        record.children = 1;
        // Three structures share base type 17 and one has 18, so two requests cover all four.
        record.baseType = std::string(name) == "other" ? 18 : 17;
        record.members = {std::string(name).substr(0, 1) + "1=1", std::string(name).substr(0, 1) + "2=2"};
        variables.push_back(Add(record));
    }
    MemberTag member;
    member.Name = "m";
    symbols_->Answers().members.Add(member);
    // Expanding all before any answer queues the later items of type 17 behind the first one's
    // request.
    tree_.ExpandAll(TVI_ROOT, TRUE);
    // The item the request was made for goes before the answer; the items waiting behind it must
    // still open.
    ASSERT_EQ(tree_.DeleteItem(variables[0]->item), S_OK);
    symbols_->WaitUntilIdle();
    Pump();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"second|65", "s1|1", "s2|2", "third|65", "t1|1", "t2|2",
                                                 "other|65", "o1|1", "o2|2"}));
    // Counts symbol-server calls that begin with MembersOfType for the type.
    auto asked = [this](const char *type) {
        std::vector<std::string> calls = symbols_->Calls();
        const std::string call = std::string("MembersOfType(") + type + ")";
        return std::count_if(calls.begin(), calls.end(),
                             [&call](const std::string &c) { return c.rfind(call, 0) == 0; });
    };
    EXPECT_EQ(asked("17"), 1);
    EXPECT_EQ(asked("18"), 1);
    // Each opened object is updated exactly once, even though one answer opens several items.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(std::count(server_->calls.begin(), server_->calls.end(), "update " + std::to_string(i) + " 0 0"), 1)
            << i;
    EXPECT_EQ(tree_.PendingRequestCount(), 0u);
    // A type asked for again later is asked of the server again.
    tree_.Expand(ItemOf(variables[1]), TVE_COLLAPSE);
    ScriptedVariableScript late = variables[1]->script;
    late.name = "late";
    late.members = {"l1=1"};
    auto *again = Add(late);
    tree_.Expand(ItemOf(again), TVE_EXPAND);
    symbols_->WaitUntilIdle();
    Pump();
    EXPECT_EQ(asked("17"), 2);
    EXPECT_EQ(Shown().back(), "l1|1");
}

TEST_F(CommonWatchTest, AFunctionAddressBecomesTheNameOfItsFunction)
{
    auto *pointer = Add(ScriptedVariableScript());
    FunctionTag function;
    function.Name = "handler";
    symbols_->Answers().functions.Add(function);
    // Function 2 in mode 1 asks for the function at address 0x8040; its name becomes the
    // variable's value.
    ASSERT_EQ(tree_.CalculateItem(pointer->item, 2, 1, 0x8040), S_OK);
    symbols_->WaitUntilIdle();
    Pump();
    EXPECT_NE(std::find(pointer->log.begin(), pointer->log.end(), "value 'handler'"), pointer->log.end());
    // The answered request is no longer pending.
    EXPECT_EQ(tree_.PendingRequestCount(), 0u);
}

} // namespace

namespace {

// Plays the user of the display-format dialog: reads the boxes, ticks Exponential, OK.
int TickExponential(void *context, HWND dialog, LPCSTR)
{
    // The context is the test's vector, which collects the boxes' check states.
    auto *seen = static_cast<std::vector<int> *>(context);
    // Going by the results below, box 1032 shows Hexadecimal, 1033 ASCII and 1034 Exponential.
    for (int box : {1032, 1033, 1034})
        seen->push_back(static_cast<int>(::SendMessageA(::GetDlgItem(dialog, box), BM_GETCHECK, 0, 0)));
    ::SendMessageA(::GetDlgItem(dialog, 1034), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    return QEL_DIALOG_DONE;
}

TEST_F(CommonWatchTest, TheDisplayFormatDialogShowsTheOptionsAndOkPutsThemOnEveryItem)
{
    ScriptedVariableScript real;
    real.formats = {"compact", "exponential"};
    auto *variable = Add(real);
    // Only Hexadecimal is on, so the dialog must show the boxes as 1, 0, 0.
    tree_.SetOptions(TRUE, FALSE, FALSE);
    std::vector<int> seen;
    QelSetDialogHandler(TickExponential, &seen);
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_FORMAT, 0);
    // The handler is removed right after the command, since the dialog runs inside SendMessage.
    QelSetDialogHandler(nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(tree_.GetExponential());
    EXPECT_TRUE(tree_.GetHexadecimal());
    // Exponential picks the variable's second format, index 1, while Hexadecimal stays on.
    EXPECT_EQ(variable->script.format, 1) << "exponential chosen for the variable";
}

TEST_F(CommonWatchTest, ChangeOpensTheValueBrowserForAValueListAndAppliesTheChoice)
{
    QelHost::HostBrowserCall asked;
    DWORD cookie = 0;
    ASSERT_EQ(QelHost::RegisterSymbolBrowserDouble(
                  [&asked](const QelHost::HostBrowserCall &call, std::string *label, LONG *address) {
                      asked = call;
                      *label = "OFF";
                      *address = 0;
                      return true;
                  },
                  &cookie),
              S_OK);
    ScriptedVariableScript mode;
    mode.formats.clear();
    mode.enumerators = {"OFF", "ON"};
    auto *variable = Add(mode);
    variable->selectedEnumerator = 1;
    tree_.SetContextItem(ItemOf(variable));
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_CHANGE, 0);
    // The browser runs inside the command, so its registration can be revoked right after.
    CoRevokeClassObject(cookie);
    EXPECT_EQ(asked.mode, ENUMERATION_LISTER);
    EXPECT_TRUE(asked.hasDebugServer);
    ASSERT_GE(variable->log.size(), 2u);
    // The choice selects enumerator 0, then the variable is refreshed with 1, which writes it.
    EXPECT_EQ(variable->log[variable->log.size() - 2], "select 0");
    EXPECT_EQ(variable->log.back(), "refresh 1") << "the chosen value is written";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"counter|OFF"}));

    // The window let go of its server while the browser is open: the choice that comes
    // after it changes nothing.
    ASSERT_EQ(QelHost::RegisterSymbolBrowserDouble(
                  [this](const QelHost::HostBrowserCall &, std::string *label, LONG *address) {
                      // The window lets go of its server while the browser is still open.
                      tree_.ReleaseServer();
                      *label = "ON";
                      *address = 0;
                      return true;
                  },
                  &cookie),
              S_OK);
    size_t logged = variable->log.size();
    tree_.SetContextItem(ItemOf(variable));
    tree_.SendMessage(WM_COMMAND, IDM_WATCH_CHANGE, 0);
    CoRevokeClassObject(cookie);
    // Releasing the server deletes every item, and the choice that follows selects nothing.
    EXPECT_EQ(tree_.GetRootItem(), nullptr);
    EXPECT_EQ(std::count(variable->log.begin() + static_cast<std::ptrdiff_t>(logged), variable->log.end(), "select 1"), 0);
}

} // namespace
