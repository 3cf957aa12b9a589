/*
 * Answers every dialog, file dialog, message box, folder browse and popup menu from one queue of
 * parsed answers, and keeps a text record of each thing that opened. Install hands the layer
 * static trampolines with `this` as context; each one records what opened, then calls Take, which
 * pops the queue's front only when its kind (and a dialog's id) matches and otherwise logs a
 * failure and leaves the front queued. A dialog is answered one action per call: AnswerDialog
 * keeps a Running entry per window in m_running so that the next call resumes at its next action.
 * All shared state sits under m_lock, which is never held while an action or a command runs.
 */
#include "dialogscript.h"

#include "dialogcontrols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QelHost {

namespace {

// Joins words[first..] with single spaces; a `first` at or past the end gives "". For example,
// {"215","ok"} from 1 gives "ok".
std::string Joined(const std::vector<std::string> &words, size_t first)
{
    std::string text;
    for (size_t i = first; i < words.size(); ++i)
        text += (i > first ? " " : "") + words[i];
    return text;
}

// An integer resource becomes its decimal text, so MAKEINTRESOURCE(215) gives "215", which matches
// a queued answer whose first word is "215"; a name is used as it stands, and null gives "".
std::string TemplateId(LPCSTR templateName)
{
    if (IS_INTRESOURCE(templateName))
        return std::to_string(reinterpret_cast<ULONG_PTR>(templateName));
    return templateName != nullptr ? templateName : "";
}

std::string WindowText(HWND window)
{
    // One extra char leaves room for the terminating NUL that GetWindowTextA writes; the resize
    // below keeps only the chars actually copied.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

bool IsCheckable(HWND control)
{
    char name[16];
    GetClassNameA(control, name, sizeof name);
    // Any button style other than push, default push or group box counts as checkable, so it
    // reports BM_GETCHECK's number; every other control shows "-".
    const LONG kind = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    return _stricmp(name, "Button") == 0 && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_GROUPBOX;
}

} // namespace

// Children are walked in window order from GW_CHILD via GW_HWNDNEXT, and each control's detail
// lines follow its own control line directly.
std::vector<std::string> DescribeDialog(HWND dialog, const std::string &id, const std::string &kind)
{
    std::vector<std::string> lines{kind + "\t" + id + "\t" + OneLine(WindowText(dialog))};
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        std::string check = IsCheckable(control) ? std::to_string(SendMessageA(control, BM_GETCHECK, 0, 0)) : "-";
        lines.push_back("\tcontrol\t" + std::to_string(GetDlgCtrlID(control)) + "\t" + StableClassName(control) + "\t" +
                        OneLine(WindowText(control)) + "\t" + check);
        for (std::string &detail : ControlDetailLines(control))
            lines.push_back(std::move(detail));
    }
    return lines;
}

namespace {

// Names the known flags in table order and clears each one it names, so any bits left are printed
// once, together, in hex after them; no bits at all give "0".
std::string FlagNames(DWORD flags)
{
    static const std::pair<DWORD, const char *> names[] = {
        {OFN_OVERWRITEPROMPT, "OFN_OVERWRITEPROMPT"}, {OFN_HIDEREADONLY, "OFN_HIDEREADONLY"},
        {OFN_PATHMUSTEXIST, "OFN_PATHMUSTEXIST"},     {OFN_FILEMUSTEXIST, "OFN_FILEMUSTEXIST"},
        {OFN_EXPLORER, "OFN_EXPLORER"},       {OFN_NOCHANGEDIR, "OFN_NOCHANGEDIR"},
    };
    std::string text;
    for (const auto &[flag, name] : names) {
        if ((flags & flag) != 0) {
            text += (text.empty() ? "" : " ") + std::string(name);
            flags &= ~flag;
        }
    }
    if (flags != 0) {
        char rest[16];
        std::snprintf(rest, sizeof rest, "0x%X", static_cast<unsigned>(flags));
        text += (text.empty() ? "" : " ") + std::string(rest);
    }
    return text.empty() ? "0" : text;
}

// The filter list with '|' for each NUL.
std::string FilterText(LPCSTR filter)
{
    std::string text;
    // The list ends at an empty part (a double NUL). "A\0*.a\0B\0*.b\0" gives "A|*.a|B|*.b|", and
    // a null filter gives "".
    for (LPCSTR part = filter; part != nullptr && *part != '\0'; part += strlen(part) + 1)
        text += std::string(part) + "|";
    return text;
}

// Shared by Queue, which maps a msgbox word to its id, and ButtonName, which maps the id back, so
// a record shows the same words an answer uses.
const std::pair<const char *, int> kButtons[] = {
    {"ok", IDOK},       {"cancel", IDCANCEL}, {"yes", IDYES},      {"no", IDNO},
    {"abort", IDABORT}, {"retry", IDRETRY},   {"ignore", IDIGNORE},
};

// An id with no name in kButtons is shown as its number.
std::string ButtonName(int button)
{
    for (const auto &[name, id] : kButtons) {
        if (id == button)
            return name;
    }
    return std::to_string(button);
}

// The button that cancels a box, as a user who closes it chooses.
int CancelButton(UINT style)
{
    // MB_OK has only OK, abort-retry-ignore has no Cancel so Abort stands in, and yes-no's closing
    // choice is No; every other type gets IDCANCEL.
    switch (style & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// The control number of an action "name:C..." and what follows its '='.
bool ControlOf(const std::string &action, size_t start, int *control, std::string *value)
{
    // The number runs from `start` up to '=' or the end. For "text:10=refuse" with start 5, number
    // is "10" and value is "refuse"; for "text:x=1", strtol stops at 'x' and the call fails.
    size_t equals = action.find('=', start);
    std::string number = action.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
    char *end = nullptr;
    long id = std::strtol(number.c_str(), &end, 10);
    // The whole number must parse, and ids from -0x8000 to 0xFFFF are taken, so a 16-bit id may be
    // written either signed or unsigned.
    if (number.empty() || *end != '\0' || id < -0x8000 || id > 0xFFFF)
        return false;
    *control = static_cast<int>(id);
    // A value is demanded only when asked for, so "check:11" with no '=' fails while "click:11"
    // passes.
    if (value != nullptr) {
        if (equals == std::string::npos)
            return false;
        *value = action.substr(equals + 1);
    }
    return true;
}

bool IsLast(const std::string &action)
{
    return action == "ok" || action == "cancel" || action == "close";
}

// text: and expect: take any value, the empty one included; check: takes only 0 or 1, so
// "check:3=2" is refused; cmd: needs at least one char after its prefix; anything else is for
// IsControlAction to accept.
bool IsAction(const std::string &action)
{
    int control;
    std::string value;
    if (IsLast(action))
        return true;
    if (action.rfind("text:", 0) == 0 || action.rfind("expect:", 0) == 0)
        return ControlOf(action, action.find(':') + 1, &control, &value);
    if (action.rfind("check:", 0) == 0)
        return ControlOf(action, 6, &control, &value) && (value == "0" || value == "1");
    if (action.rfind("click:", 0) == 0)
        return ControlOf(action, 6, &control, nullptr);
    return (action.rfind("cmd:", 0) == 0 && action.size() > 4) || IsControlAction(action);
}

} // namespace

DialogScript::~DialogScript()
{
    // Takes the handlers out so that the layer does not keep `this` as context after the script is
    // destroyed.
    Uninstall();
}

void DialogScript::Install()
{
    // Each handler replaces whichever one was set; the static trampolines cast the context back to
    // this object.
    QelSetDialogHandler(OnDialog, this);
    QelSetFileDialogHandler(OnFile, this);
    QelSetMessageBoxHandler(OnMessageBox, this);
    QelSetFolderBrowseHandler(OnFolder, this);
    QelSetMenuHandler(OnMenu, this);
    m_installed = true;
}

void DialogScript::Uninstall()
{
    // A script that never installed returns here, so it does not clear handlers that another
    // script has installed.
    if (!m_installed)
        return;
    QelSetDialogHandler(nullptr, nullptr);
    QelSetFileDialogHandler(nullptr, nullptr);
    QelSetMessageBoxHandler(nullptr, nullptr);
    QelSetFolderBrowseHandler(nullptr, nullptr);
    QelSetMenuHandler(nullptr, nullptr);
    m_installed = false;
}

// Every check runs before the lock is taken, and the answer is pushed only at the end, so refused
// words leave the queue unchanged.
bool DialogScript::Queue(const std::vector<std::string> &words, std::string *error)
{
    Answer answer;
    if (words.empty()) {
        *error = "an answer needs words";
        return false;
    }
    // The full text is kept for failure messages; the handlers' records strip the kind word with
    // substr, e.g. 5 for "file " or "menu ", 7 for "folder ", 8 for "browser ".
    answer.text = Joined(words, 0);
    const std::string &first = words[0];
    if (first == "file" || first == "folder") {
        answer.kind = first == "file" ? Kind::File : Kind::Folder;
        const size_t count = words.size();
        // The index form applies only to file, with exactly three words, the third one starting
        // "index:".
        bool indexed = answer.kind == Kind::File && count == 3 && words[2].rfind("index:", 0) == 0;
        if (count != 2 && !indexed) {
            *error = first + " takes a path or cancel" + (answer.kind == Kind::File ? ", and index:N" : "");
            return false;
        }
        // "cancel" leaves the path empty, which OnFile and OnFolder hand back as nullptr.
        if (words[1] != "cancel")
            answer.path = words[1];
        if (indexed) {
            char *end = nullptr;
            unsigned long index = std::strtoul(words[2].c_str() + 6, &end, 10);
            // An index after cancel, a non-numeric index, 0 or anything above 0xFFFF is refused;
            // "index:" with no digits parses as 0 and is refused too, while "index:2" gives 2.
            if (words[1] == "cancel" || *end != '\0' || index == 0 || index > 0xFFFF) {
                *error = "index:N takes a filter number from 1, after a path";
                return false;
            }
            answer.filterIndex = static_cast<DWORD>(index);
        }
    } else if (first == "browser") {
        answer.kind = Kind::Browser;
        char *end = nullptr;
        const bool cancel = words.size() == 2 && words[1] == "cancel";
        // Base 0 makes strtoul read "0x" as hex and a leading 0 as octal; with two words the
        // address stays 0.
        unsigned long address = words.size() == 3 ? std::strtoul(words[2].c_str(), &end, 0) : 0;
        if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && (*end != '\0' || words[2].empty())) ||
            (words.size() == 3 && words[1] == "cancel")) {
            *error = "browser takes a label and its address, or cancel";
            return false;
        }
        if (!cancel)
            answer.label = words[1];
        answer.address = static_cast<LONG>(address);
    } else if (first == "menu") {
        answer.kind = Kind::Menu;
        char *end = nullptr;
        // "menu cancel" parses as 0 here, and that 0 is stored below as the command, which the
        // menu handler returns for cancel.
        unsigned long command = words.size() == 2 ? std::strtoul(words[1].c_str(), &end, 0) : 0;
        if (words.size() != 2 ||
            (words[1] != "cancel" && (words[1].empty() || *end != '\0' || command == 0 || command > 0xFFFF))) {
            *error = "menu takes a command number from 1, or cancel";
            return false;
        }
        answer.command = command;
    } else if (first == "msgbox") {
        answer.kind = Kind::MessageBox;
        // No button id is 0, so a 0 left after the loop marks a word that names none.
        answer.button = 0;
        for (const auto &[name, id] : kButtons) {
            if (words.size() == 2 && words[1] == name)
                answer.button = id;
        }
        if (answer.button == 0) {
            *error = "msgbox takes ok, cancel, yes, no, abort, retry or ignore";
            return false;
        }
    } else {
        // Any other first word is taken as a template id, with no check on its form.
        answer.id = first;
        answer.actions.assign(words.begin() + 1, words.end());
        for (size_t i = 0; i < answer.actions.size(); ++i) {
            const std::string &action = answer.actions[i];
            bool last = i + 1 == answer.actions.size();
            // Each action must be valid, and only the last may end the answer: "215 ok ok" fails
            // at the first "ok", because it is not last.
            if (!IsAction(action) || IsLast(action) != last) {
                *error = IsAction(action) ? "a dialog's answer ends with one ok, cancel or close"
                                          : "not an action: " + action;
                return false;
            }
        }
        // The bare id "215" never enters the loop, so it is caught here.
        if (answer.actions.empty()) {
            *error = "a dialog's answer ends with ok, cancel or close";
            return false;
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers.push_back(std::move(answer));
    return true;
}

void DialogScript::SetCommandRunner(std::function<bool(const std::string &)> runner)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_runner = std::move(runner);
    // Act compares this thread with the caller's, so commands run only on the thread that set the
    // runner.
    m_runnerThread = GetCurrentThreadId();
}

size_t DialogScript::Unanswered() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_answers.size();
}

std::vector<std::string> DialogScript::TakeFailures()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> failures;
    failures.swap(m_failures);
    return failures;
}

std::vector<std::string> DialogScript::TakeOpened()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> lines;
    // Records stay in m_opened, because AddToRecord addresses them by index; m_reported counts
    // those already returned, so each record is returned once, as it stands at this call.
    for (; m_reported < m_opened.size(); ++m_reported)
        lines.insert(lines.end(), m_opened[m_reported].begin(), m_opened[m_reported].end());
    return lines;
}

void DialogScript::Fail(const std::string &text)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_failures.push_back(text);
}

size_t DialogScript::Record(std::vector<std::string> lines)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_opened.push_back(std::move(lines));
    // The index returned is what AddToRecord takes later.
    return m_opened.size() - 1;
}

void DialogScript::AddToRecord(size_t record, const std::string &line)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An index out of range is ignored.
    if (record < m_opened.size())
        m_opened[record].push_back(line);
}

bool DialogScript::Take(Kind kind, const std::string &id, const std::string &what, Answer *answer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Only the front answer is looked at. Kinds other than a dialog match by kind alone, since
    // those callers pass an empty id.
    if (!m_answers.empty() && m_answers.front().kind == kind && (kind != Kind::Dialog || m_answers.front().id == id)) {
        *answer = std::move(m_answers.front());
        m_answers.pop_front();
        return true;
    }
    std::string expected = m_answers.empty() ? std::string("no answer is left")
                                             : "the next answer is " + m_answers.front().text;
    // For example: "dialog 215 opened, but the next answer is msgbox ok".
    m_failures.push_back(what + " opened, but " + expected);
    return false;
}

std::string DialogScript::LastAction(HWND dialog) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_running.find(dialog);
    // next is 0 before any action has run; next - 1 is the action done most recently. Entries go
    // only when AnswerDialog prunes windows that are gone.
    if (found == m_running.end() || found->second.next == 0)
        return "";
    return found->second.answer.actions[found->second.next - 1];
}

// Runs one action per call and returns QEL_DIALOG_AGAIN after it, or QEL_DIALOG_DONE when it stops
// answering. Running is copied out under the lock and worked on outside it.
int DialogScript::AnswerDialog(HWND dialog, const std::string &id)
{
    Running running;
    bool known;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Dialogs that are gone leave their places to new ones of the same handle.
        for (auto entry = m_running.begin(); entry != m_running.end();) {
            if (!IsWindow(entry->first))
                entry = m_running.erase(entry);
            else
                ++entry;
        }
        auto found = m_running.find(dialog);
        known = found != m_running.end();
        if (known)
            running = found->second;
    }
    if (!known) {
        // The record is made before any action runs, so it shows the controls as they first stood
        // (check 0 before a check:11=1).
        running.record = Record(DescribeDialog(dialog, id, "dialog"));
        if (!Take(Kind::Dialog, id, "dialog " + id, &running.answer)) {
            AddToRecord(running.record, "\tanswer\tnone");
            return QEL_DIALOG_DONE;
        }
        AddToRecord(running.record, "\tanswer\t" + Joined(running.answer.actions, 0));
    } else if (running.next == running.answer.actions.size()) {
        // It refused its last answer: the next one must be for it.
        if (!Take(Kind::Dialog, id, "dialog " + id + " (still open)", &running.answer))
            return QEL_DIALOG_DONE;
        // The new answer starts from its first action, and its line joins the same record, so the
        // record shows each answer followed by its result.
        running.next = 0;
        AddToRecord(running.record, "\tanswer\t" + Joined(running.answer.actions, 0));
    }

    // The action is copied here because `running` is written back below; the post-increment moves
    // on to the next action.
    const std::string action = running.answer.actions[running.next++];
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Stored before Act, so that a LastAction call made while the action runs, such as a frame
        // reading how its page was left, already returns this action.
        m_running[dialog] = running;
    }
    // Its drawn trees as they stood when its answer ended.
    if (IsLast(action))
        for (const std::string &line : DrawnTreeLines(dialog))
            AddToRecord(running.record, line);
    // Once an action cannot be carried out, this dialog is no longer answered.
    if (!Act(dialog, action))
        return QEL_DIALOG_DONE;
    // A page is ended by its frame, never by its own answer: what the answer did is all.
    if (IsLast(action) && (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) != 0)
        return QEL_DIALOG_DONE;
    if (IsLast(action)) {
        // Let what the answer posted (a close posts its cancel) end the dialog now, so
        // that its result can be told.
        MSG message;
        // Pumps until the dialog is gone or no message is left.
        while (IsWindow(dialog) && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // WM_QUIT is posted again so that the loop outside still sees it.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            DispatchMessageA(&message);
        }
        INT_PTR result;
        // An ended dialog reports its result; one still open (it refused its end) is recorded as
        // "open", and a dialog that is gone with no result gets no line.
        if (QelGetDialogResult(dialog, &result))
            AddToRecord(running.record, "\tresult\t" + std::to_string(result));
        else if (IsWindow(dialog))
            AddToRecord(running.record, "\tresult\topen");
    }
    return QEL_DIALOG_AGAIN;
}

// Returns false only when the action could not be done; an expect: mismatch or a failing command
// is recorded as a failure yet returns true, so the answer goes on.
bool DialogScript::Act(HWND dialog, const std::string &action)
{
    if (IsLast(action)) {
        if (action == "close") {
            SendMessageA(dialog, WM_CLOSE, 0, 0);
            return true;
        }
        const int button = action == "ok" ? IDOK : IDCANCEL;
        // Clicking the real button lets the dialog's own click handling run; when no such button
        // exists, a WM_COMMAND with the button id stands in for the click.
        HWND control = GetDlgItem(dialog, button);
        if (control != nullptr)
            SendMessageA(control, BM_CLICK, 0, 0);
        else
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return true;
    }
    if (action.rfind("cmd:", 0) == 0) {
        std::function<bool(const std::string &)> runner;
        DWORD thread;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The runner is copied under the lock and called without it: a command may open a
            // dialog, and that dialog's handler would take m_lock again, which a std::mutex does
            // not allow on one thread.
            runner = m_runner;
            thread = m_runnerThread;
        }
        // This check also keeps m_commandDepth, which has no lock, on the runner's thread alone.
        if (runner == nullptr || thread != GetCurrentThreadId()) {
            Fail(action + ": commands run on the session's thread only");
            return false;
        }
        // A command may open a dialog whose answer runs a command in turn, each inside
        // the modal loop of the one before: unbounded, the script would run out of stack.
        if (m_commandDepth == kMostNestedCommands) {
            Fail(action + ": commands of answers nest " + std::to_string(kMostNestedCommands) + " deep at most");
            return false;
        }
        ++m_commandDepth;
        const bool succeeded = runner(action.substr(4));
        --m_commandDepth;
        // A failed command still counts as done, so the answer's later actions, its ending
        // included, still run.
        if (!succeeded)
            Fail(action + ": the command failed");
        return true;
    }
    if (IsControlAction(action)) {
        std::string error;
        if (!DoControlAction(dialog, action, &error)) {
            Fail(error);
            return false;
        }
        return true;
    }
    int controlId;
    std::string value;
    const size_t start = action.find(':') + 1;
    // The result is not checked, since Queue accepted only actions that ControlOf parses.
    ControlOf(action, start, &controlId, action.rfind("click:", 0) == 0 ? nullptr : &value);
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        Fail(action + ": the dialog has no control " + std::to_string(controlId));
        return false;
    }
    if (action.rfind("text:", 0) == 0) {
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    } else if (action.rfind("check:", 0) == 0) {
        // Clicks only when the state differs, so check:11=1 on a box that is already checked does
        // nothing, and its click side effects do not repeat.
        if (SendMessageA(control, BM_GETCHECK, 0, 0) != std::atoi(value.c_str()))
            SendMessageA(control, BM_CLICK, 0, 0);
    } else if (action.rfind("click:", 0) == 0) {
        SendMessageA(control, BM_CLICK, 0, 0);
    } else {
        // The control's whole text is compared; a mismatch is recorded, but the dialog is still
        // answered.
        std::string shown = WindowText(control);
        if (shown != value)
            Fail(action + ": control " + std::to_string(controlId) + " shows \"" + shown + "\"");
    }
    return true;
}

int DialogScript::OnDialog(void *context, HWND dialog, LPCSTR templateName)
{
    return static_cast<DialogScript *>(context)->AnswerDialog(dialog, TemplateId(templateName));
}

// Records the title, the filter with its NULs turned into '|', the index, the initial folder, the
// initial file and the flags before taking an answer.
LPCSTR DialogScript::OnFile(void *context, const OPENFILENAMEA *dialog)
{
    auto *self = static_cast<DialogScript *>(context);
    std::vector<std::string> lines{
        "file\t" + OneLine(dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : ""),
        "\tfilter\t" + OneLine(FilterText(dialog->lpstrFilter)),
        "\tindex\t" + std::to_string(dialog->nFilterIndex),
        "\tfolder\t" + OneLine(dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : ""),
        "\tfile\t" + OneLine(dialog->lpstrFile != nullptr ? dialog->lpstrFile : ""),
        "\tflags\t" + FlagNames(dialog->Flags),
    };
    size_t record = self->Record(std::move(lines));
    Answer answer;
    if (!self->Take(Kind::File, "", "file dialog \"" + std::string(dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : "") + "\"", &answer)) {
        self->AddToRecord(record, "\tanswer\tnone");
        // A missing or mismatched answer returns nullptr, the same as "file cancel".
        return nullptr;
    }
    self->AddToRecord(record, "\tanswer\t" + answer.text.substr(5));
    if (answer.filterIndex != 0)
        QelSelectFileFilter(answer.filterIndex);
    // The path is kept in a member so that the returned pointer outlives this call; the next file
    // answer replaces it.
    self->m_chosenFile = answer.path;
    return answer.path.empty() ? nullptr : self->m_chosenFile.c_str();
}

int DialogScript::AnswerMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT style)
{
    char styleText[16];
    // The style is recorded as hex, e.g. MB_YESNO as "0x4".
    std::snprintf(styleText, sizeof styleText, "0x%X", style);
    size_t record = Record({"msgbox\t" + OneLine(caption != nullptr ? caption : "") + "\t" +
                                OneLine(text != nullptr ? text : "") + "\t" + styleText});
    Answer answer;
    // The cancelling button is the default, so a box still gets a result when the answer is
    // missing or mismatched; with none left, MB_YESNO returns IDNO.
    int button = CancelButton(style);
    if (Take(Kind::MessageBox, "", "message box \"" + std::string(text != nullptr ? text : "") + "\"", &answer))
        button = answer.button;
    AddToRecord(record, "\tanswer\t" + ButtonName(button));
    return button;
}

bool DialogScript::AnswerBrowser(const std::string &what, std::string *label, LONG *address)
{
    size_t record = Record({"browser\t" + OneLine(what)});
    Answer answer;
    if (!Take(Kind::Browser, "", "symbol browser", &answer)) {
        AddToRecord(record, "\tanswer\tnone");
        return false;
    }
    AddToRecord(record, "\tanswer\t" + answer.text.substr(8));
    *label = answer.label;
    *address = answer.address;
    // "browser cancel" consumes its answer but returns false, since its label is empty.
    return !answer.label.empty();
}

int DialogScript::OnMessageBox(void *context, HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    return static_cast<DialogScript *>(context)->AnswerMessageBox(owner, text, caption, style);
}

UINT_PTR CALLBACK DialogScript::OnMenu(const QELMENUITEM *items, int count, int, int, LPVOID context)
{
    auto *self = static_cast<DialogScript *>(context);
    std::vector<std::string> lines{"menu"};
    for (int i = 0; i < count; ++i) {
        const QELMENUITEM &item = items[i];
        if ((item.flags & MF_SEPARATOR) != 0) {
            lines.push_back("\tseparator");
            continue;
        }
        // Grayed wins over checked when an item has both.
        const char *mark = (item.flags & MF_GRAYED) != 0 ? "grayed" : (item.flags & MF_CHECKED) != 0 ? "checked" : "-";
        lines.push_back("\titem\t" + std::to_string(item.id) + "\t" + mark + "\t" + OneLine(item.text));
    }
    size_t record = self->Record(std::move(lines));
    Answer answer;
    if (!self->Take(Kind::Menu, "", "popup menu", &answer)) {
        self->AddToRecord(record, "\tanswer\tnone");
        // No answer returns 0, the same as "menu cancel".
        return 0;
    }
    self->AddToRecord(record, "\tanswer\t" + answer.text.substr(5));
    return answer.command;
}

LPCSTR DialogScript::OnFolder(void *context, const BROWSEINFOA *info)
{
    auto *self = static_cast<DialogScript *>(context);
    const std::string title = info->lpszTitle != nullptr ? info->lpszTitle : "";
    size_t record = self->Record({"folder\t" + OneLine(title)});
    Answer answer;
    if (!self->Take(Kind::Folder, "", "folder browse \"" + title + "\"", &answer)) {
        self->AddToRecord(record, "\tanswer\tnone");
        return nullptr;
    }
    self->AddToRecord(record, "\tanswer\t" + answer.text.substr(7));
    // As with files, the member keeps the returned path alive until the next folder answer.
    self->m_chosenFolder = answer.path;
    return answer.path.empty() ? nullptr : self->m_chosenFolder.c_str();
}

} // namespace QelHost
