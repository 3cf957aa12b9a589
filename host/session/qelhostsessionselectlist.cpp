/*
 * Drives the tool-bar select list for session scripts. Configure keeps a host-name given before
 * start, and Prepare passes it to the frame. Make creates the control from its ProgID and embeds
 * it in a site, Init hands it the debug-server object, and End removes it again. Run reaches the
 * list through the site's ComboBox child window and either prints its entries, selection and tool
 * tip or picks an entry, handling queued messages around each step so the control's replies are
 * in.
 */
#include "qelhostsessionselectlist.h"

#include "qelhostscript.h"
#include "qelhostselectlistline.h"
#include "qelhostsessionhost.h"

#include <qelsymbolselectlist.h>

#include <cstdio>

namespace QelHost {

namespace {

// As the host lays out its tool bar.
constexpr int kListWidth = 150;
constexpr int kListHeight = 20;

// Stores the reason only when the caller gave a place for it, and returns false so callers can
// return the call directly.
bool Fail(std::string *error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

struct TipSearch {
    HWND owner;
    HWND tip;
};

// EnumWindows callback: it returns FALSE to stop at the first tool-tip window whose parent (for a
// top-level window, its owner) is the combo's parent; every other window lets the enumeration go
// on.
BOOL CALLBACK FindTip(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<TipSearch *>(parameter);
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) != 0 || GetParent(window) != search->owner)
        return TRUE;
    search->tip = window;
    return FALSE;
}

std::string ItemText(HWND combo, int index)
{
    // CB_GETLBTEXTLEN gives CB_ERR (-1) for an index out of range, which yields an empty text;
    // otherwise the buffer gets one extra byte for the terminator, which is cut off again
    // afterwards.
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

bool SessionSelectList::Configure(const std::vector<std::string> &words, std::string *error)
{
    // A later host-name line that fails to parse clears m_named, so Prepare then leaves the
    // frame's name alone.
    return m_named = ParseHostNameLine(words, &m_name, error);
}

void SessionSelectList::Prepare(CHostFrame &frame) const
{
    if (m_named)
        frame.SetDebuggerName(m_name);
}

bool SessionSelectList::Make()
{
    CLSID clsid{};
    CComPtr<IUnknown> list;
    if (FAILED(CLSIDFromProgID(u"QEL.QelSymbolSelectList", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&list))))
        return false;
    CHostControlSite *site = nullptr;
    // m_list is set only after the site has embedded the control, so a failure here leaves List()
    // NULL.
    if (FAILED(CHostControlSite::Embed(list, nullptr, nullptr, kListWidth, kListHeight, &site)))
        return false;
    m_site.Attach(site);
    m_list = list;
    return true;
}

void SessionSelectList::Init(IUnknown *debugServer)
{
    CComQIPtr<IQelSymbolSelectList> list(m_list);
    if (list != nullptr)
        list->Init(debugServer);
}

void SessionSelectList::End()
{
    // The destructor calls this as well; a second call finds m_site NULL and skips Remove.
    if (m_site != nullptr)
        m_site->Remove();
    m_site.Release();
    m_list.Release();
}

bool SessionSelectList::Run(const std::vector<std::string> &words, std::string *error)
{
    HWND combo = m_site != nullptr ? m_site->FindChild("ComboBox") : nullptr;
    if (combo == nullptr)
        return Fail(error, "the tool bar has no select list");
    SelectListLine line;
    if (!ParseSelectListLine(words, &line, error))
        return false;
    // Queued messages are handled before the list is read or worked.
    PumpQuietly();
    if (!line.pick) {
        Print();
        return true;
    }
    if (!QelComboPick(combo, line.index, line.close))
        return Fail(error, "the select list has no entry " + words[2]);
    PumpQuietly();
    return true;
}

void SessionSelectList::Print() const
{
    HWND combo = m_site->FindChild("ComboBox");
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        std::printf("entry %s 0x%X\n", QuoteText(ItemText(combo, i), false).c_str(),
                    static_cast<unsigned>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    // CB_GETCURSEL gives -1 when nothing is selected.
    std::printf("selected %d\n", static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)));
    // The tip is looked for among top-level windows owned by the combo's parent; without one, text
    // stays empty and prints as an empty tip.
    TipSearch search{GetParent(combo), nullptr};
    EnumWindows(FindTip, reinterpret_cast<LPARAM>(&search));
    char text[256] = "";
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = combo;
    tool.uId = 1;
    tool.lpszText = text;
    if (search.tip != nullptr)
        SendMessageA(search.tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    std::printf("tip %s\n", QuoteText(text, false).c_str());
}

} // namespace QelHost
