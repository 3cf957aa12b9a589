// The symbol server's property page as the host's options show it: made through its COM
// class, given the debug-server object, activated on a window, changed by the user and
// applied, its settings read back from the host's profile.
#include "windowsresources.h"
#include "testing/windowstesting.h"

#include <symserverids.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One message box the page asked for, kept so a test can check its caption, text and icon bits
// after the page has acted.
struct Box {
    std::string text;
    std::string caption;
    UINT style;
};
// Shared by the handlers below and the tests; SetUp empties all three so no test sees another's
// boxes, titles or answer.
std::vector<Box> g_boxes;
std::vector<std::string> g_browseTitles;
std::string g_browseAnswer;

// Installed as the message box handler: each box is recorded, a null text or caption as an empty
// string, and IDOK is returned at once, so the page goes on as if the user had confirmed.
int RecordBox(void *, HWND, LPCSTR text, LPCSTR caption, UINT style)
{
    g_boxes.push_back({text ? text : "", caption ? caption : "", style});
    return IDOK;
}

// Installed as the folder browse handler: the title is recorded, and an empty answer gives
// nullptr, which the page takes as a cancelled browse.
LPCSTR AnswerBrowse(void *, const BROWSEINFOA *info)
{
    g_browseTitles.push_back(info->lpszTitle ? info->lpszTitle : "");
    return g_browseAnswer.empty() ? nullptr : g_browseAnswer.c_str();
}

class SymSrvPropertyPage : public windowstest::SymbolServerWindows {
protected:
    // The base SetUp runs first so Host() and host_ exist; the handlers are installed before the
    // page is created, so no real dialog can appear; the popup window is the parent the page is
    // activated on.
    void SetUp() override
    {
        SymbolServerWindows::SetUp();
        char pattern[] = "/tmp/qelpropertypageXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        g_boxes.clear();
        g_browseTitles.clear();
        g_browseAnswer.clear();
        QelSetMessageBoxHandler(RecordBox, nullptr);
        QelSetFolderBrowseHandler(AnswerBrowse, nullptr);
        Host()->GetProfile(&profileObject_);
        profile_ = static_cast<QelHost::CHostCfgProfile *>(static_cast<IQelCfgProfile2 *>(profileObject_.p));
        frameWindow_ = CreateWindowExA(0, "Static", "QEL Desktop", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                       nullptr, nullptr);
        ASSERT_NE(frameWindow_, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_SymSrvPropertyPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                   reinterpret_cast<void **>(&page_)),
                  S_OK);
    }

    // The page is deactivated and let go of its objects before release, and only then are the
    // handlers removed, so nothing the page does on the way out reaches a real dialog. chmod gives
    // the owner full rights on the directory so remove_all can enter it.
    void TearDown() override
    {
        if (page_ != nullptr) {
            page_->Deactivate();
            page_->SetObjects(0, nullptr);
        }
        page_.Release();
        DestroyWindow(frameWindow_);
        QelSetMessageBoxHandler(nullptr, nullptr);
        QelSetFolderBrowseHandler(nullptr, nullptr);
        profile_ = nullptr;
        profileObject_.Release();
        chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
        SymbolServerWindows::TearDown();
    }

    // The page for the debug-server object, on the frame's window.
    HWND Open(bool withObject = true)
    {
        // Without the object the page is given no debug server at all; the page's dialog is taken
        // as the frame window's first child, which is the handle the tests click and read.
        IUnknown *objects[] = {host_};
        EXPECT_EQ(page_->SetObjects(withObject ? 1 : 0, withObject ? objects : nullptr), S_OK);
        RECT where{0, 0, 400, 300};
        EXPECT_EQ(page_->Activate(frameWindow_, &where, FALSE), S_OK);
        return GetWindow(frameWindow_, GW_CHILD);
    }

    // Reads an item back from the host's profile; a failed read fails the test and names the
    // entry.
    CComVariant Value(const char16_t *section, const char16_t *entry)
    {
        CComVariant value;
        EXPECT_EQ(profile_->GetItem(section, entry, &value), S_OK) << AnsiText(entry);
        return value;
    }
    static std::string AnsiText(const char16_t *text) { return std::string(CString(text)); }

    // Reads a control's text, at most 511 characters; a missing control leaves it empty.
    static std::string Text(HWND page, int id)
    {
        char text[512] = "";
        GetDlgItemTextA(page, id, text, sizeof text);
        return text;
    }
    static void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

    fs::path dir_;
    CComPtr<IUnknown> profileObject_;
    QelHost::CHostCfgProfile *profile_ = nullptr;
    HWND frameWindow_ = nullptr;
    CComPtr<IPropertyPage> page_;
};

// Each pass deactivates the page so the next Open activates it afresh, once for the debug-server
// object and once for none.
TEST_F(SymSrvPropertyPage, AFreshProfileShowsTheDefaultsOfItsItemsAndNoProfileLeavesThemToo)
{
    for (bool withObject : {true, false}) {
        HWND page = Open(withObject);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(Checked(page, IDC_IGNORE_PROGRAM_FROM_WSP));
        EXPECT_TRUE(Checked(page, IDC_VARED));
        EXPECT_FALSE(Checked(page, IDC_AUTO_RELOAD));
        EXPECT_TRUE(Checked(page, IDC_DATABASE_TARGET_PATH));
        EXPECT_FALSE(Checked(page, IDC_DATABASE_OTHER));
        EXPECT_FALSE(Enabled(page, IDC_DATABASE_DIRECTORY));
        EXPECT_FALSE(Enabled(page, IDC_BROWSE_DATABASE_DIRECTORY));
        EXPECT_EQ(Text(page, IDC_MAIN_FUNCTION), "");
        EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
        ASSERT_EQ(page_->Deactivate(), S_OK);
    }
}

// The items are set before Open, since the page reads the profile when it is activated.
TEST_F(SymSrvPropertyPage, ShowsTheProfileAndWritesTheUsersChangesBackWithOneStore)
{
    ASSERT_EQ(profile_->SetItem(u"Compiler", u"MAIN_FUNC", CComVariant(u"main")), S_OK);
    ASSERT_EQ(profile_->SetItem(u"System", u"AUTORELOAD", CComVariant(true)), S_OK);
    ASSERT_EQ(profile_->SetItem(u"System", u"DATABASE_SPECIAL", CComVariant(true)), S_OK);
    const std::string databases = (dir_ / "db").string();
    ASSERT_EQ(profile_->SetItem(u"System", u"DATABASE_DIRECTORY", CComVariant(databases.c_str())), S_OK);
    HWND page = Open();
    EXPECT_EQ(Text(page, IDC_MAIN_FUNCTION), "main");
    EXPECT_TRUE(Checked(page, IDC_AUTO_RELOAD));
    EXPECT_TRUE(Checked(page, IDC_DATABASE_OTHER));
    EXPECT_EQ(Text(page, IDC_DATABASE_DIRECTORY), databases);
    EXPECT_TRUE(Enabled(page, IDC_DATABASE_DIRECTORY));
    EXPECT_TRUE(Enabled(page, IDC_BROWSE_DATABASE_DIRECTORY));

    // Choosing the target file's path disables the directory at once.
    Click(page, IDC_DATABASE_TARGET_PATH);
    EXPECT_FALSE(Enabled(page, IDC_DATABASE_DIRECTORY));
    Click(page, IDC_DATABASE_OTHER);
    EXPECT_TRUE(Enabled(page, IDC_DATABASE_DIRECTORY));
    SetDlgItemTextA(page, IDC_START_PROCEDURE, "_start");
    Click(page, IDC_AUTO_RELOAD);
    Click(page, IDC_MULTI_PROGRAM);
    Click(page, IDC_VARED);
    // Set before the click, so AnswerBrowse hands this path back as the chosen source root.
    g_browseAnswer = "/src/firmware";
    Click(page, IDC_BROWSE_SOURCE_FILES_ROOT);
    EXPECT_EQ(g_browseTitles, std::vector<std::string>{"Select source files root directory"});
    EXPECT_EQ(page_->IsPageDirty(), S_OK);

    // The count of stores before Apply: all the changed settings together must raise it by exactly
    // one.
    ULONG stores = profile_->Stores();
    ASSERT_EQ(page_->Apply(), S_OK);
    EXPECT_EQ(profile_->Stores(), stores + 1);
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
    EXPECT_EQ(Value(u"Compiler", u"MAIN_FUNC"), CComVariant(u"main"));
    EXPECT_EQ(Value(u"Compiler", u"START_PROC"), CComVariant(u"_start"));
    EXPECT_EQ(Value(u"Compiler", u"SOURCE_FILES_ROOT"), CComVariant(u"/src/firmware"));
    EXPECT_EQ(Value(u"System", u"AUTORELOAD"), CComVariant(false));
    EXPECT_EQ(Value(u"System", u"MULTIPROGRAM"), CComVariant(true));
    EXPECT_EQ(Value(u"System", u"VARED"), CComVariant(false));
    EXPECT_EQ(Value(u"System", u"DATABASE_SPECIAL"), CComVariant(true));
    // The database directory did not exist before; Apply is what makes it.
    EXPECT_TRUE(fs::is_directory(databases)) << "the directory is made when the page is applied";
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(SymSrvPropertyPage, AnOtherDirectoryThatIsEmptyOrCannotBeMadeGivesWayToTheTargetPath)
{
    HWND page = Open();
    // The other directory is chosen but its text is left empty, so Apply turns DATABASE_SPECIAL
    // off and checks the target path instead.
    Click(page, IDC_DATABASE_OTHER);
    ASSERT_EQ(page_->Apply(), S_OK);
    EXPECT_EQ(Value(u"System", u"DATABASE_SPECIAL"), CComVariant(false));
    EXPECT_TRUE(Checked(page, IDC_DATABASE_TARGET_PATH));
    EXPECT_FALSE(Enabled(page, IDC_DATABASE_DIRECTORY));
    EXPECT_TRUE(g_boxes.empty()) << "an empty directory falls back without a word";

    // Below a regular file no directory can be made, whoever the user is.
    std::ofstream(dir_ / "plain") << "x";
    // A path whose parent is a regular file, so making the directory fails whatever the user's
    // rights; the text is still stored, but the flag is not.
    const std::string below = (dir_ / "plain" / "db").string();
    Click(page, IDC_DATABASE_OTHER);
    SetDlgItemTextA(page, IDC_DATABASE_DIRECTORY, below.c_str());
    ASSERT_EQ(page_->Apply(), S_OK);
    EXPECT_EQ(Value(u"System", u"DATABASE_SPECIAL"), CComVariant(false));
    EXPECT_EQ(Value(u"System", u"DATABASE_DIRECTORY"), CComVariant(below.c_str()));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Warning");
    EXPECT_EQ(g_boxes[0].text,
              "Can not create special database directory:\n" + below + "\nTarget file path is used instead.");
    // 0xF0 masks the icon bits of the style, so only the exclamation icon is compared, whatever
    // the button bits are.
    EXPECT_EQ(g_boxes[0].style & 0xF0u, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_TRUE(Checked(page, IDC_DATABASE_TARGET_PATH));

    // Browsing puts the chosen path into the directory box and asks with the database title only.
    g_browseAnswer = (dir_ / "chosen").string();
    Click(page, IDC_DATABASE_OTHER);
    Click(page, IDC_BROWSE_DATABASE_DIRECTORY);
    EXPECT_EQ(Text(page, IDC_DATABASE_DIRECTORY), g_browseAnswer);
    EXPECT_EQ(g_browseTitles, std::vector<std::string>{"Select database directory"});
}

TEST_F(SymSrvPropertyPage, ASettingTheProfileRefusesFailsTheApplyNamesTheEntryAndKeepsThePageDirty)
{
    // A host whose item has another type than the page writes takes none of its values.
    ASSERT_EQ(profile_->SetItem(u"System", u"DATABASE_DIRECTORY", CComVariant(static_cast<LONG>(7))), S_OK);
    // The profile's item is a LONG, so the page shows no directory rather than a text made from 7.
    HWND page = Open();
    EXPECT_EQ(Text(page, IDC_DATABASE_DIRECTORY), "");
    SetDlgItemTextA(page, IDC_DATABASE_DIRECTORY, (dir_ / "db").c_str());
    Click(page, IDC_AUTO_RELOAD);
    // The refused write fails Apply, and the page stays dirty so the change can be applied again.
    EXPECT_EQ(page_->Apply(), E_FAIL);
    EXPECT_EQ(page_->IsPageDirty(), S_OK);
    EXPECT_EQ(Value(u"System", u"AUTORELOAD"), CComVariant(true)) << "the other settings are written still";
    // The host's error report names the refused entry and its section.
    std::vector<QelHost::HostError> errors = Host()->Reports()->Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().description.find("DATABASE_DIRECTORY of System"), std::string::npos)
        << errors.back().description;

    // Nor does a profile that cannot be loaded, where every value stays unread.
    ASSERT_EQ(page_->Deactivate(), S_OK);
    // With a load that does not fire as valid, the page shows its defaults, as VARED checked
    // shows, and a change cannot be applied.
    profile_->SetLoadFiresValid(false);
    profile_->Reset();
    page = Open();
    EXPECT_TRUE(Checked(page, IDC_VARED));
    Click(page, IDC_MULTI_PROGRAM);
    EXPECT_EQ(page_->Apply(), E_FAIL);
    // MULTIPROGRAM keeps its stored false, so the failed Apply wrote nothing.
    EXPECT_EQ(Value(u"System", u"MULTIPROGRAM"), CComVariant(false));
}

} // namespace
