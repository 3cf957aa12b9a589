#include "editcontrol.h"

#include "controls.h"
#include "controlstate.h"
#include "devicecontext.h"
#include "drawing.h"
#include "gdiobjects.h"
#include "syscolors.h"
#include "systemclasses.h"
#include "textdraw.h"
#include "userinput.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowclass.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowpaint.h"
#include "windowstate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const DWORD kDefaultEditLimit = 32767;
const DWORD kLargestEditLimit = 0x7FFFFFFE;

struct EditState {
    DWORD limit = kDefaultEditLimit;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    std::vector<INT> tabStops; // in pixels; none: the font's every 48
    HFONT font = nullptr;
    // What scrolled out of view to keep the caret in it: pixels on the left, lines above.
    int scrollX = 0;
    size_t firstLine = 0;
};

// A line as shown, [begin, end) of the text: a line break (CR LF) ends one, and so does
// the edge of a multi-line edit that wraps.
struct ShownLine {
    size_t begin;
    size_t end;
};

std::string TextOf(HWND edit)
{
    std::string text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(edit, &text[0], static_cast<int>(text.size()))));
    return text;
}

bool IsMultiLine(HWND edit)
{
    return (GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE) != 0;
}

// A dialog unit across is a quarter of the font's average character width.
void SetTabStops(EditState *state, WPARAM count, const INT *stops)
{
    TEXTMETRICA metrics{};
    HDC dc = CreateCompatibleDC(nullptr);
    GetTextMetricsA(dc, &metrics);
    DeleteDC(dc);
    state->tabStops.clear();
    if (stops == nullptr)
        return;
    for (WPARAM i = 0; i < count; ++i)
        state->tabStops.push_back(static_cast<INT>(int64_t(stops[i]) * metrics.tmAveCharWidth / 4));
}

void SetSelection(EditState *state, size_t length, LONG_PTR start, LONG_PTR end)
{
    auto within = [length](LONG_PTR at) { return at < 0 || size_t(at) > length ? DWORD(length) : DWORD(at); };
    if (start == -1) {
        state->selectionStart = state->selectionEnd = within(-1);
        return;
    }
    DWORD from = within(start), to = within(end);
    state->selectionStart = std::min(from, to);
    state->selectionEnd = std::max(from, to);
}

// The width of text[begin, at) of a line that starts at `begin`, its tabs measured from
// the line's start.
int Extent(HDC dc, const EditState &state, const std::string &text, size_t begin, size_t at)
{
    int stopCount = static_cast<int>(state.tabStops.size());
    const INT *stops = state.tabStops.empty() ? nullptr : state.tabStops.data();
    return LOWORD(GetTabbedTextExtentA(dc, text.data() + begin, static_cast<int>(at - begin), stopCount, stops));
}

// A multi-line edit without ES_AUTOHSCROLL wraps its lines at its width, as the label
// editor of a list with multi-line labels asks; every other edit scrolls sideways.
bool Wraps(HWND edit)
{
    LONG style = GetWindowLongA(edit, GWL_STYLE);
    return (style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0;
}

// The width that text may take: the client area less a pixel on either side.
int TextWidth(HWND edit)
{
    RECT client{};
    GetClientRect(edit, &client);
    return std::max<int>(client.right - 2, 1);
}

// The lines as shown. A wrapped line breaks after the last blank that fits, or after the
// last character that fits when a word is wider than the edit; each line keeps at least
// one character.
std::vector<ShownLine> LayOut(HWND edit, HDC dc, const EditState &state, const std::string &text)
{
    const bool multiLine = IsMultiLine(edit), wraps = Wraps(edit);
    const int width = TextWidth(edit);
    std::vector<ShownLine> lines;
    for (size_t paragraph = 0;;) {
        size_t breakAt = multiLine ? text.find("\r\n", paragraph) : std::string::npos;
        size_t end = breakAt == std::string::npos ? text.size() : breakAt;
        size_t begin = paragraph;
        while (wraps && Extent(dc, state, text, begin, end) > width) {
            size_t fit = begin + 1, blank = 0;
            while (fit < end && Extent(dc, state, text, begin, fit + 1) <= width)
                ++fit;
            // A blank just past the edge ends the line too: blanks at a line's end take
            // no room.
            for (size_t at = begin; at <= fit && at < end; ++at)
                if (text[at] == ' ')
                    blank = at + 1;
            size_t cut = blank > begin ? blank : fit;
            lines.push_back({begin, cut});
            begin = cut;
        }
        lines.push_back({begin, end});
        if (breakAt == std::string::npos)
            return lines;
        paragraph = breakAt + 2;
    }
}

// The line that holds the caret: at a wrapped line's end the caret stands at the start of
// the next one.
size_t CaretLine(const std::vector<ShownLine> &lines, size_t caret)
{
    size_t line = 0;
    for (size_t at = 0; at < lines.size(); ++at)
        if (lines[at].begin <= caret)
            line = at;
    return line;
}

// A device context for measuring, in the edit's font.
class MeasureDC {
public:
    explicit MeasureDC(const EditState &state) : m_dc(CreateCompatibleDC(nullptr))
    {
        m_before = SelectObject(m_dc, state.font != nullptr ? state.font : GetStockObject(SYSTEM_FONT));
    }
    ~MeasureDC()
    {
        SelectObject(m_dc, m_before);
        DeleteDC(m_dc);
    }
    MeasureDC(const MeasureDC &) = delete;
    MeasureDC &operator=(const MeasureDC &) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_before;
};

// Scrolls so that the caret (the selection's end) stands in view, by as little as that
// takes: whole lines up or down, pixels sideways where the edit does not wrap.
void ScrollToCaret(HWND edit, EditState *state)
{
    MeasureDC measure(*state);
    HDC dc = measure.Get();
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    std::string text = TextOf(edit);
    std::vector<ShownLine> lines = LayOut(edit, dc, *state, text);
    size_t caret = std::min<size_t>(state->selectionEnd, text.size());
    size_t line = CaretLine(lines, caret);
    RECT client{};
    GetClientRect(edit, &client);
    // A line whose last pixel row the bottom edge cuts counts as shown: an edit laid over
    // a label is as high as its lines, which the margin above moves down by one pixel.
    size_t shown = static_cast<size_t>(std::max<LONG>(client.bottom / std::max<LONG>(metrics.tmHeight, 1), 1));
    if (line < state->firstLine)
        state->firstLine = line;
    else if (line >= state->firstLine + shown)
        state->firstLine = line - shown + 1;
    int x = Extent(dc, *state, text, lines[line].begin, caret);
    int width = TextWidth(edit);
    if (Wraps(edit))
        state->scrollX = 0;
    else if (x < state->scrollX)
        state->scrollX = x;
    else if (x >= state->scrollX + width)
        state->scrollX = x - width + 1;
    InvalidateRect(edit, nullptr, TRUE);
}

// One line at (left, top), then its part inside the selection again over the highlight,
// with the tabs measured from the line's start so that both drawings put each glyph alike.
void PaintLine(HDC dc, const EditState &state, const std::string &text, const ShownLine &line, int left, int top,
               int height)
{
    int stopCount = static_cast<int>(state.tabStops.size());
    const INT *stops = state.tabStops.empty() ? nullptr : state.tabStops.data();
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TabbedTextOutA(dc, left, top, text.data() + line.begin, static_cast<int>(line.end - line.begin), stopCount, stops,
                   left);
    size_t from = std::max<size_t>(line.begin, state.selectionStart), to = std::min<size_t>(line.end, state.selectionEnd);
    if (from >= to)
        return;
    RECT highlight{left + Extent(dc, state, text, line.begin, from), top, left + Extent(dc, state, text, line.begin, to),
                   top + height};
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TabbedTextOutA(dc, highlight.left, top, text.data() + from, static_cast<int>(to - from), stopCount, stops, left);
}

// The user's change: the text between the selection's ends becomes `typed` (within the
// limit), the caret stands after it, and the parent hears EN_UPDATE, then EN_CHANGE.
void Replace(HWND edit, EditState *state, size_t from, size_t to, const std::string &typed)
{
    std::string text = TextOf(edit);
    from = std::min(from, text.size());
    to = std::min(std::max(from, to), text.size());
    if (!typed.empty() && text.size() - (to - from) + typed.size() > state->limit)
        return;
    text.replace(from, to - from, typed);
    DefWindowProcA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    state->selectionStart = state->selectionEnd = static_cast<DWORD>(from + typed.size());
    ScrollToCaret(edit, state);
    qelwin::NotifyParent(edit, EN_UPDATE);
    // The parent may have destroyed the edit on EN_UPDATE.
    if (qelwin::ControlState<EditState>(edit) == state)
        qelwin::NotifyParent(edit, EN_CHANGE);
}

// A line break, CR LF, is one step of the caret and goes as a whole.
bool IsLineBreakBefore(const std::string &text, size_t at)
{
    return at >= 2 && at <= text.size() && text.compare(at - 2, 2, "\r\n") == 0;
}

void Type(HWND edit, EditState *state, char character)
{
    size_t from = state->selectionStart, to = state->selectionEnd;
    if (character == '\b') {
        if (from == to && from == 0)
            return;
        if (from == to)
            from -= IsLineBreakBefore(TextOf(edit), from) ? 2 : 1;
        Replace(edit, state, from, to, std::string());
    } else if (character == '\r') {
        if (IsMultiLine(edit))
            Replace(edit, state, from, to, "\r\n");
    } else if (static_cast<unsigned char>(character) >= 0x20 || character == '\t') {
        Replace(edit, state, from, to, std::string(1, character));
    }
}

void MoveCaret(HWND edit, EditState *state, WPARAM key)
{
    std::string text = TextOf(edit);
    size_t length = text.size(), caret = state->selectionEnd;
    switch (key) {
    case VK_LEFT:
        caret = state->selectionStart != state->selectionEnd ? state->selectionStart
                : caret == 0                                ? 0
                                                            : caret - (IsLineBreakBefore(text, caret) ? 2 : 1);
        break;
    case VK_RIGHT:
        caret = state->selectionStart != state->selectionEnd ? state->selectionEnd
                                                             : std::min(caret + (IsLineBreakBefore(text, caret + 2) ? 2 : 1), length);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = length;
        break;
    case VK_DELETE:
        if (state->selectionStart != state->selectionEnd)
            Replace(edit, state, state->selectionStart, state->selectionEnd, std::string());
        else if (caret < length)
            Replace(edit, state, caret, caret + (IsLineBreakBefore(text, caret + 2) ? 2 : 1), std::string());
        return;
    default:
        return;
    }
    state->selectionStart = state->selectionEnd = static_cast<DWORD>(caret);
    ScrollToCaret(edit, state);
}

void Paint(HWND edit, const EditState &state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(edit, &paint);
    HGDIOBJ before = SelectObject(dc, state.font != nullptr ? state.font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    std::string text = TextOf(edit);
    std::vector<ShownLine> lines = LayOut(edit, dc, state, text);
    int top = 1;
    for (size_t line = std::min(state.firstLine, lines.size() - 1); line < lines.size(); ++line) {
        PaintLine(dc, state, text, lines[line], 1 - state.scrollX, top, metrics.tmHeight);
        top += metrics.tmHeight;
    }
    SelectObject(dc, before);
    EndPaint(edit, &paint);
}

} // namespace

namespace qelwin {

LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (ControlLifetime<EditState>(edit, message, wParam, lParam, &result))
        return result;
    EditState *state = ControlState<EditState>(edit);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcA(edit, message, wParam, lParam);
        state->selectionStart = state->selectionEnd = 0;
        state->scrollX = 0;
        state->firstLine = 0;
        InvalidateRect(edit, nullptr, TRUE);
        if (!IsMultiLine(edit))
            NotifyParent(edit, EN_CHANGE);
        return result;
    case EM_LIMITTEXT:
        state->limit = wParam == 0 || wParam > kLargestEditLimit ? kLargestEditLimit : static_cast<DWORD>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return state->limit;
    case EM_SETSEL:
        SetSelection(state, TextOf(edit).size(), static_cast<int>(wParam), static_cast<int>(lParam));
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case EM_GETSEL:
        if (wParam != 0)
            *reinterpret_cast<DWORD *>(wParam) = state->selectionStart;
        if (lParam != 0)
            *reinterpret_cast<DWORD *>(lParam) = state->selectionEnd;
        return MAKELONG(std::min<DWORD>(state->selectionStart, 0xFFFF), std::min<DWORD>(state->selectionEnd, 0xFFFF));
    case EM_SETTABSTOPS:
        SetTabStops(state, wParam, reinterpret_cast<const INT *>(lParam));
        InvalidateRect(edit, nullptr, TRUE);
        return TRUE;
    case EM_SCROLLCARET:
        ScrollToCaret(edit, state);
        return TRUE;
    case WM_SIZE:
        // A new width lays the lines out anew: the caret is kept in view.
        ScrollToCaret(edit, state);
        return DefWindowProcA(edit, message, wParam, lParam);
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0)
            InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT:
        Paint(edit, *state);
        return 0;
    case WM_CHAR:
        if ((GetWindowLongA(edit, GWL_STYLE) & WS_DISABLED) == 0)
            Type(edit, state, static_cast<char>(wParam));
        return 0;
    case WM_KEYDOWN:
        if ((GetWindowLongA(edit, GWL_STYLE) & WS_DISABLED) == 0)
            MoveCaret(edit, state, wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KILLFOCUS:
        NotifyParent(edit, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcA(edit, message, wParam, lParam);
    }
}

} // namespace qelwin
