/*
 * Exercises dialogs end to end against an in-memory module of RT_DIALOG resources: item creation
 * and geometry, button and edit behaviour, painting, modal loops answered by a scripted user, and
 * modeless dialogs answered on request. One dialog procedure, SettingsProc, serves every template;
 * it records what it receives in the global observed, whose flags also steer its answers.
 * PlayUser, installed as the dialog handler, plays the user by taking the next Step from the
 * global steps queue and checking that it was asked about the expected template. The fixture
 * resets these globals before each test. Afterwards it requires every step to be used and every
 * new window and dialog, the focus and the activation to be gone.
 */
#include "dialogs.h"

#include "controls.h"
#include "devicecontext.h"
#include "dialogstate.h"
#include "drawing.h"
#include "drawingchecks.h"
#include "gdiobjects.h"
#include "syscolors.h"
#include "lasterror.h"
#include "resources.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The radio ids are consecutive, so kFirstRadio + 1 and + 2 are the other buttons of the first
// group. WS_GROUP on kOtherGroup starts a new group.
enum : int { kEdit = 10, kCheck = 11, kOpenInner = 12, kFirstRadio = 20, kOtherGroup = 30, kLabel = 40 };

// Eleven items in creation order. Only the edit, the check box, OK and Cancel carry WS_TABSTOP, so
// the edit gets the default focus. No item has WS_VISIBLE, so items stay hidden until they are
// shown.
const QEL_DLGITEMTEMPLATE settingsItems[] = {
    {"Edit", kEdit, "start", WS_TABSTOP, 0, 5, 5, 80, 12},
    {"Button", kCheck, "Check", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 20, 80, 10},
    {"Button", kOpenInner, "More...", BS_PUSHBUTTON, 0, 5, 30, 40, 14},
    {"Button", kFirstRadio, "A", BS_AUTORADIOBUTTON | WS_GROUP, 0, 5, 50, 40, 10},
    {"Button", kFirstRadio + 1, "B", BS_AUTORADIOBUTTON, 0, 5, 60, 40, 10},
    {"Button", kFirstRadio + 2, "C", BS_AUTORADIOBUTTON, 0, 5, 70, 40, 10},
    {"Button", kOtherGroup, "X", BS_AUTORADIOBUTTON | WS_GROUP, 0, 60, 50, 40, 10},
    {"Button", kOtherGroup + 1, "Y", BS_AUTORADIOBUTTON, 0, 60, 60, 40, 10},
    {"Static", kLabel, "label", WS_GROUP, 0, 5, 80, 40, 10},
    {"Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 95, 40, 14},
    {"Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 50, 95, 40, 14},
};
const QEL_DLGITEMTEMPLATE innerItems[] = {
    {"Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 5, 40, 14},
};
// The second item names a class that does not exist, so making this dialog fails after the first
// item has already been created.
const QEL_DLGITEMTEMPLATE brokenItems[] = {
    {"Static", 1, "fine", 0, 0, 0, 0, 10, 10},
    {"NoSuchClass", 2, "", 0, 0, 0, 0, 10, 10},
};
// settings lacks WS_VISIBLE and inner has it, which decides whether a dialog is shown once made.
// page is WS_CHILD, so it is placed relative to its parent.
const QEL_DLGTEMPLATE settings = {"Settings", WS_POPUP, 0, 10, 20, 100, 115, settingsItems, 11};
const QEL_DLGTEMPLATE inner = {"Inner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 30, innerItems, 1};
const QEL_DLGTEMPLATE broken = {"Broken", WS_POPUP, 0, 0, 0, 50, 30, brokenItems, 2};
const QEL_DLGTEMPLATE page = {"Page", WS_CHILD | WS_VISIBLE, 0, 4, 6, 50, 30, innerItems, 1};

// Resource 103 points at a real template but declares 4 bytes, which fails the size check, and id
// 105 is absent altogether. "INNER" is opened below under the name "inner".
const QEL_RESOURCE_ENTRY dialogResources[] = {
    {RT_DIALOG, MAKEINTRESOURCE(100), &settings, sizeof settings},
    {RT_DIALOG, "INNER", &inner, sizeof inner},
    {RT_DIALOG, MAKEINTRESOURCE(102), &broken, sizeof broken},
    {RT_DIALOG, MAKEINTRESOURCE(103), &settings, 4},
    {RT_DIALOG, MAKEINTRESOURCE(104), &page, sizeof page},
};
const QEL_MODULE_RESOURCES dialogTables = {nullptr, 0, dialogResources, 5};

// What the dialog procedure saw, and how it behaves.
struct Observed {
    std::vector<std::string> log; // "init", "kickidle", "command:ID:CODE", "inner:RESULT"
    std::string textAtOk;
    // The number of OK commands still to ignore before OK ends the dialog.
    int okRefusals = 0;
    // When true, IDCANCEL is logged but does not end the dialog.
    bool refuseCancel = false;
    // What WM_INITDIALOG answers; FALSE keeps the focus where it was.
    BOOL initAnswer = TRUE;
    HINSTANCE instance = nullptr;
} observed;

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        observed.log.push_back("init");
        return observed.initAnswer;
    case WM_KICKIDLE:
        // Consecutive idle rounds are logged once, because the loop may send WM_KICKIDLE many
        // times.
        if (observed.log.empty() || observed.log.back() != "kickidle")
            observed.log.push_back("kickidle");
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // The high word is the notification code: 0 for a button click and 768 for the edit's
        // change of text.
        observed.log.push_back("command:" + std::to_string(id) + ":" + std::to_string(HIWORD(wParam)));
        if (id == IDOK) {
            char text[64];
            GetDlgItemTextA(dialog, kEdit, text, sizeof text);
            observed.textAtOk = text;
            if (observed.okRefusals > 0)
                --observed.okRefusals;
            else
                EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL && !observed.refuseCancel) {
            EndDialog(dialog, IDCANCEL);
        } else if (id == kOpenInner) {
            // Opens a nested modal dialog owned by this one. Its result is logged only once it
            // returns, which happens after the handler has answered the inner dialog.
            INT_PTR result = DialogBoxParamA(observed.instance, "inner", dialog, SettingsProc, 0);
            observed.log.push_back("inner:" + std::to_string(result));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The user: each call of the handler takes the next step for the dialog's template.
struct Step {
    std::string templateName;
    std::function<int(HWND)> act;
};
// Consumed front first, one step per handler call, including calls made for nested dialogs.
std::vector<Step> steps;
std::vector<std::string> asked;

std::string NameOf(LPCSTR templateName)
{
    // Ids print as "#" followed by the number, so MAKEINTRESOURCE(100) is "#100"; text names print
    // as given.
    return IS_INTRESOURCE(templateName) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(templateName))
                                        : std::string(templateName);
}

int PlayUser(void *, HWND dialog, LPCSTR templateName)
{
    asked.push_back(NameOf(templateName));
    // With no steps left the user is done, and the loop ends whatever is still open with IDCANCEL.
    if (steps.empty())
        return QEL_DIALOG_DONE;
    // Copied before erasing, because act may open a nested dialog whose handler call changes steps
    // again.
    Step step = steps.front();
    steps.erase(steps.begin());
    EXPECT_EQ(step.templateName, asked.back());
    return step.act(dialog);
}

int Click(HWND dialog, int id, int answer = QEL_DIALOG_AGAIN)
{
    // BM_CLICK is sent rather than posted, so the click and the WM_COMMAND it causes are handled
    // before Click returns.
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    return answer;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are reset first because a failed test may have left them changed.
        observed = Observed{};
        observed.instance = instance_ = QelRegisterModule(&dialogTables, &dialogTables);
        ASSERT_NE(instance_, nullptr);
        steps.clear();
        asked.clear();
        QelSetDialogHandler(PlayUser, nullptr);
        // The counts are snapshots, so windows or dialogs that outlive other tests do not fail
        // this test's teardown.
        windowsBefore_ = qelwin::WindowCount();
        dialogsBefore_ = qelwin::DialogCount();
    }

    void TearDown() override
    {
        QelSetDialogHandler(nullptr, nullptr);
        EXPECT_TRUE(steps.empty()) << "every step was taken";
        EXPECT_EQ(qelwin::WindowCount(), windowsBefore_) << "every window is destroyed";
        EXPECT_EQ(qelwin::DialogCount(), dialogsBefore_);
        EXPECT_EQ(GetFocus(), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr);
        QelUnregisterModule(instance_);
    }

    HINSTANCE instance_ = nullptr;
    size_t windowsBefore_ = 0;
    size_t dialogsBefore_ = 0;
};

TEST_F(Dialogs, ItemsComeInTemplateOrderInPixelsAndTheFirstTabStopHasTheFocus)
{
    HWND dialog = CreateDialogParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
    std::vector<HWND> items = qelwin::ChildWindows(dialog);
    // All eleven template items exist, so none was skipped.
    ASSERT_EQ(items.size(), 11u);
    HWND walked = GetWindow(dialog, GW_CHILD);
    // The sibling walk must meet the same handles, in the same order, as ChildWindows, and must
    // end right after the last one.
    for (size_t i = 0; i < items.size(); ++i, walked = GetWindow(walked, GW_HWNDNEXT)) {
        EXPECT_EQ(walked, items[i]);
        EXPECT_EQ(GetDlgCtrlID(items[i]), settingsItems[i].id);
        EXPECT_EQ(GetDlgItem(dialog, settingsItems[i].id), items[i]);
        char className[16];
        GetClassNameA(items[i], className, sizeof className);
        EXPECT_STREQ(className, settingsItems[i].className);
    }
    EXPECT_EQ(walked, nullptr);
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(dialog, kEdit, text, sizeof text), 5u);
    EXPECT_STREQ(text, "start");
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, kCheck), &rect);
    // Dialog x 10 and item x 5, both doubled, give 20 + 10 = 30. For y the same gives 40 + 40 =
    // 80, and the width of 80 becomes 160.
    EXPECT_EQ(rect.left, 2 * 10 + 2 * 5);
    EXPECT_EQ(rect.top, 2 * 20 + 2 * 20);
    EXPECT_EQ(rect.right - rect.left, 160);
    // The edit is the first WS_TABSTOP item, and WM_INITDIALOG answered TRUE.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEdit));
    EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    DestroyWindow(dialog);

    observed.initAnswer = FALSE;
    dialog = CreateDialogParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0);
    EXPECT_EQ(GetFocus(), nullptr) << "WM_INITDIALOG answered FALSE: the focus stays";
    DestroyWindow(dialog);

    // 102 fails on a missing class, 103 on its size, and 105 because there is no such resource.
    for (LPCSTR failing : {MAKEINTRESOURCE(102), MAKEINTRESOURCE(103), MAKEINTRESOURCE(105)})
        EXPECT_EQ(CreateDialogParamA(instance_, failing, nullptr, SettingsProc, 0), nullptr) << NameOf(failing);
    // The modal form answers -1 for a dialog that cannot be made.
    EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(102), nullptr, SettingsProc, 0), -1);
}

TEST_F(Dialogs, ButtonsClickCheckAndKeepTheirRadioGroupsApart)
{
    HWND dialog = CreateDialogParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0);
    observed.log.clear();
    Click(dialog, kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_CHECKED));
    Click(dialog, kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_UNCHECKED));
    // Each BM_CLICK on the auto check box toggles it and sends one command with code 0.
    EXPECT_EQ(observed.log, (std::vector<std::string>{"command:11:0", "command:11:0"}));

    Click(dialog, kOtherGroup);
    Click(dialog, kFirstRadio + 1);
    Click(dialog, kFirstRadio + 2);
    // X stays checked while B and then C are clicked, because the groups are apart; clicking C
    // unchecks B within its own group.
    const std::vector<UINT> expected = {0, 0, 1, 1, 0};
    const int radios[] = {kFirstRadio, kFirstRadio + 1, kFirstRadio + 2, kOtherGroup, kOtherGroup + 1};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(IsDlgButtonChecked(dialog, radios[i]), expected[i]) << radios[i];
    // Moves the mark from C to A in the first group.
    CheckRadioButton(dialog, kFirstRadio, kFirstRadio + 2, kFirstRadio);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kFirstRadio), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kFirstRadio + 2), static_cast<UINT>(BST_UNCHECKED));

    observed.log.clear();
    EnableWindow(GetDlgItem(dialog, kCheck), FALSE);
    Click(dialog, kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_UNCHECKED)) << "a disabled button";
    CheckDlgButton(dialog, IDOK, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDOK), static_cast<UINT>(BST_UNCHECKED)) << "a push button";

    // An edit tells a new text; its limit binds a user's typing, not WM_SETTEXT.
    HWND edit = GetDlgItem(dialog, kEdit);
    // 32767 is the default limit. The limit of 3 still lets SetDlgItemTextA store six characters.
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 32767);
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
    SetDlgItemTextA(dialog, kEdit, "longer");
    EXPECT_EQ(GetWindowTextLengthA(edit), 6);
    // Since the log was cleared, only the edit's change (768) was recorded. The disabled click and
    // the check sent to the push button produced no command.
    EXPECT_EQ(observed.log, std::vector<std::string>{"command:10:768"});
    DestroyWindow(dialog);
}

// What a user sees of a dialog: the button face, the buttons' and labels' texts, the
// check of a check box and a radio button, and a disabled button's text in grey.
TEST_F(Dialogs, ADialogShowsItsButtonsLabelsAndChecks)
{
    HWND dialog = CreateDialogParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0);
    // Neither the template nor its items have WS_VISIBLE, so the dialog and each item are shown by
    // hand before painting.
    ShowWindow(dialog, SW_SHOW);
    for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr; item = GetWindow(item, GW_HWNDNEXT))
        ShowWindow(item, SW_SHOW);
    Click(dialog, kCheck);
    Click(dialog, kFirstRadio + 1);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    // '&' marks a key and '&&' stands for one ampersand, so the text shown is "More & more".
    SetDlgItemTextA(dialog, kOpenInner, "&More && more");
    QelPaintPending();
    // The capture is selected into a memory DC so that GetPixel and QelReadText can read it.
    HBITMAP shot = QelCaptureWindow(dialog, TRUE);
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, shot);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    // Within the control's frame, as the capture holds it.
    auto inside = [&](int id, LONG frameWidth = 3) {
        RECT at{};
        GetWindowRect(GetDlgItem(dialog, id), &at);
        // The rectangle is relative to the dialog's window rectangle. It is inset horizontally by
        // frameWidth and vertically by 2 to skip the control's border; the label passes 0.
        return RECT{at.left - frame.left + frameWidth, at.top - frame.top + 2, at.right - frame.left - frameWidth,
                    at.bottom - frame.top - 2};
    };
    auto text = [&](int id, int color, LONG frameWidth = 3) {
        RECT rect = inside(id, frameWidth);
        char read[64] = "";
        // Only pixels of the given system colour are read, so a disabled button's text is looked
        // for in COLOR_GRAYTEXT.
        QelReadText(dc, &rect, GetSysColor(color), read, sizeof read);
        return std::string(read);
    };
    // The text-coloured pixels of a check box's box.
    auto marked = [&](int id) {
        RECT box = inside(id, 0);
        int count = 0;
        // Only the 13 leftmost columns, where the box is drawn, are counted.
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.left + 13; ++x)
                count += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(text(IDOK, COLOR_BTNTEXT), "OK");
    EXPECT_EQ(text(IDCANCEL, COLOR_GRAYTEXT), "Cancel") << "disabled";
    EXPECT_EQ(text(kOpenInner, COLOR_BTNTEXT), "More & more") << "the key's mark is not shown";
    EXPECT_EQ(text(kLabel, COLOR_BTNTEXT, 0), "label");
    EXPECT_EQ(text(kCheck, COLOR_BTNTEXT), "Check");
    EXPECT_EQ(text(kFirstRadio + 1, COLOR_BTNTEXT), "B");
    EXPECT_GT(marked(kCheck), 0);
    EXPECT_GT(marked(kFirstRadio + 1), 0);
    EXPECT_EQ(marked(kFirstRadio), 0) << "not checked";
    // Pixel 1,1 lies in the dialog itself, left of and above every item.
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_BTNFACE)) << "the dialog's face";
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(shot);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, AModalDialogExchangesWithItsUserAndEndsWithItsResult)
{
    // A plain visible popup whose enabled state and activation are checked during and after the
    // modal loop.
    HWND owner = CreateWindowExA(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    // The single step runs inside the modal loop once the loop has run out of messages.
    steps = {{"#100", [&](HWND dialog) {
                  EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner waits";
                  EXPECT_EQ(GetActiveWindow(), dialog);
                  EXPECT_TRUE(IsWindowVisible(dialog));
                  SetDlgItemTextA(dialog, kEdit, "typed");
                  INT_PTR result = 0;
                  // There is no result before OK, because the modal dialog has not ended.
                  EXPECT_FALSE(QelGetDialogResult(dialog, &result));
                  Click(dialog, IDOK);
                  // The click ends the dialog synchronously, so the result can be read while the
                  // dialog still exists inside the loop.
                  EXPECT_TRUE(QelGetDialogResult(dialog, &result));
                  EXPECT_EQ(result, IDOK);
                  return QEL_DIALOG_DONE;
              }}};
    EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(100), owner, SettingsProc, 0), IDOK);
    EXPECT_EQ(observed.textAtOk, "typed");
    // The expected log is the idle round, then the edit's change from SetDlgItemTextA, then OK.
    // Nothing follows, so the loop sent no IDCANCEL after the handler answered done.
    EXPECT_EQ(observed.log, (std::vector<std::string>{"init", "kickidle", "command:10:768", "command:1:0"}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner) << "the activation went back to the owner";
    DestroyWindow(owner);
}

TEST_F(Dialogs, ARefusedOkTakesASecondAnswerAndNestedDialogsAreAnsweredInside)
{
    // The first OK is ignored, so the dialog stays open and the handler, having answered AGAIN, is
    // asked about #100 once more.
    observed.okRefusals = 1;
    // The third step runs inside the second. Clicking kOpenInner opens the inner modal dialog,
    // whose loop asks the handler about "inner" before the click returns.
    steps = {
        {"#100", [](HWND dialog) { return Click(dialog, IDOK); }},
        {"#100", [](HWND dialog) { return Click(dialog, kOpenInner); }},
        {"inner", [](HWND dialog) { return Click(dialog, IDOK); }},
        {"#100", [](HWND dialog) { return Click(dialog, IDOK); }},
    };
    EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0), IDOK);
    EXPECT_EQ(asked, (std::vector<std::string>{"#100", "#100", "inner", "#100"}));
    // The inner dialog ended with IDOK, which is 1.
    EXPECT_NE(std::find(observed.log.begin(), observed.log.end(), "inner:1"), observed.log.end());
}

TEST_F(Dialogs, PostedCancelCloseQuitAndAMissingUserEndTheDialog)
{
    struct Case {
        const char *name;
        std::function<int(HWND)> act;
        bool refuseCancel;
        bool quits;
    };
    // Each case ends the dialog with IDCANCEL in a different way. A posted IDCANCEL ends it
    // directly. WM_CLOSE answers 0, so the step asks again while the IDCANCEL it posted ends the
    // dialog. A done handler makes the loop send IDCANCEL; with Cancel refused, the loop ends the
    // dialog itself. The last case uses WM_QUIT.
    const Case cases[] = {
        {"posted IDCANCEL",
         [](HWND dialog) {
             // wParam carries IDCANCEL with a zero high word, as a button click would.
             PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             return QEL_DIALOG_AGAIN;
         },
         false, false},
        {"WM_CLOSE", [](HWND dialog) { return static_cast<int>(SendMessageA(dialog, WM_CLOSE, 0, 0)) + QEL_DIALOG_AGAIN; },
         false, false},
        {"done", [](HWND) { return QEL_DIALOG_DONE; }, false, false},
        {"done, cancel refused", [](HWND) { return QEL_DIALOG_DONE; }, true, false},
        {"WM_QUIT",
         [](HWND) {
             // Below, only the reposted WM_QUIT's presence is checked, not its code.
             PostQuitMessage(3);
             return QEL_DIALOG_AGAIN;
         },
         false, true},
    };
    for (const Case &each : cases) {
        // Set for every case, so the refusal in the fourth case does not carry into the fifth.
        observed.refuseCancel = each.refuseCancel;
        steps = {{"#100", each.act}};
        EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0), IDCANCEL) << each.name;
        MSG message;
        // Removing the WM_QUIT also keeps it from ending the next case's dialog; the other cases
        // must leave none behind.
        EXPECT_EQ(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, each.quits) << each.name;
    }
    QelSetDialogHandler(nullptr, nullptr);
    observed.log.clear();
    EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCE(100), nullptr, SettingsProc, 0), IDCANCEL);
    // Without a handler the loop goes from the first idle round straight to IDCANCEL, which the
    // procedure accepts.
    EXPECT_EQ(observed.log, (std::vector<std::string>{"init", "kickidle", "command:2:0"})) << "no handler";
}

TEST_F(Dialogs, AModelessDialogIsAnsweredOnRequestAndStaysOpen)
{
    // Shown at creation, the modeless dialog also becomes the active window.
    HWND dialog = CreateDialogParamA(instance_, "INNER", nullptr, SettingsProc, 0);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the template has WS_VISIBLE";
    EXPECT_EQ(GetActiveWindow(), dialog);
    steps = {{"INNER", [](HWND dialog) {
                  // wParam kCheck names the check box with code 0. The message is posted, so it is
                  // dispatched between the handler's answers rather than inside this call.
                  PostMessageA(dialog, WM_COMMAND, kCheck, 0);
                  return QEL_DIALOG_AGAIN;
              }},
             {"INNER", [](HWND) { return QEL_DIALOG_DONE; }}};
    // TRUE once the second step answers done; the dialog is neither ended nor cancelled.
    EXPECT_TRUE(QelAnswerDialog(dialog));
    EXPECT_EQ(observed.log.back(), "command:11:0") << "the posted command was handled";
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(EndDialog(dialog, IDOK));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "EndDialog hides a modeless dialog";
    // An item is a window but has no entry in the dialog table, so it is refused.
    EXPECT_FALSE(QelAnswerDialog(GetDlgItem(dialog, IDOK))) << "not a dialog";
    QelSetDialogHandler(nullptr, nullptr);
    EXPECT_FALSE(QelAnswerDialog(dialog)) << "no handler";
    // Reinstalled so that the page below is answered.
    QelSetDialogHandler(PlayUser, nullptr);

    // A page: a child dialog inside its parent, answered the same way.
    HWND pageDialog = CreateDialogParamA(instance_, MAKEINTRESOURCE(104), dialog, SettingsProc, 0);
    ASSERT_NE(pageDialog, nullptr);
    EXPECT_EQ(GetParent(pageDialog), dialog);
    RECT rect;
    GetWindowRect(pageDialog, &rect);
    RECT outer;
    GetWindowRect(dialog, &outer);
    // Page x 4 and y 6, doubled and relative to the parent, since a WS_CHILD template takes no
    // client-to-screen shift.
    EXPECT_EQ(rect.left - outer.left, 8);
    EXPECT_EQ(rect.top - outer.top, 12);
    steps = {{"#104", [](HWND) { return QEL_DIALOG_DONE; }}};
    EXPECT_TRUE(QelAnswerDialog(pageDialog));
    EXPECT_EQ(asked.back(), "#104");
    DestroyWindow(dialog);
    // The page was destroyed with its parent and left the table, which teardown's DialogCount
    // check relies on.
    EXPECT_FALSE(IsWindow(pageDialog)) << "it went with its parent";
}

} // namespace
