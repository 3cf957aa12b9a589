/*
 * Tests the module registry and the resource calls against two modules: the test program,
 * registered from the address of its own static tables, and a test library whose handle
 * QelWinTestModuleRegister returns. The fixture registers both before each test and drops one
 * registration of each after it, so every fixture test starts with one registration per module.
 * Tests that register or unregister again balance that themselves. The last two tests run without
 * the fixture, so the program holds no registration there.
 */
#include "resources.h"

#include "lasterror.h"
#include "modules.h"
#include "winerror.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

extern "C" HINSTANCE QelWinTestModuleRegister();

namespace {

// Id 1 appears twice; FirstTextOfAnIdWins expects the lookup to stop at the first entry, so the
// third entry is never returned.
const QEL_STRING_ENTRY programStrings[] = {
    {1, "Program one"},
    {2, "AUTORELOAD/BOOL"},
    {1, "a second text of id 1 is never seen"},
};

// Compared byte for byte after LockResource; the "#300" entry uses only its first 4 bytes, so one
// data block can back two resources.
const unsigned char image[] = {':', '0', '0', '0', '0', '0', '0', '0', '1', 'F', 'F'};
const unsigned char bitmap[] = {40, 0, 0, 0, 16, 0, 0, 0};

// One entry for each way of naming a resource: text type and name, id type and id, and an id
// written as the text "#300".
const QEL_RESOURCE_ENTRY programResources[] = {
    {"SECTIONLIST", "Boot_Image", image, sizeof image},
    {RT_BITMAP, MAKEINTRESOURCE(130), bitmap, sizeof bitmap},
    {RT_RCDATA, "#300", image, 4},
};

// The counts must match the array lengths; otherTables differs from programTables (one string, no
// resources), which is what makes the second registration fail.
const QEL_MODULE_RESOURCES programTables = {programStrings, 3, programResources, 3};
const QEL_MODULE_RESOURCES otherTables = {programStrings, 1, nullptr, 0};

// The test program and the test library, each registered with its own tables.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table's own address serves as the address inside the program module, so the same
        // pointer finds the module and supplies its tables.
        program = QelRegisterModule(&programTables, &programTables);
        library = QelWinTestModuleRegister();
        ASSERT_NE(program, nullptr);
        ASSERT_NE(library, nullptr);
        // Distinct handles show that the two registrations resolved to different modules.
        ASSERT_NE(program, library);
    }
    void TearDown() override
    {
        // One unregistration each undoes the single registration from SetUp.
        QelUnregisterModule(library);
        QelUnregisterModule(program);
    }

    // Checks the returned count against strlen on every call, so a missing string must give both 0
    // and an empty buffer.
    std::string String(HINSTANCE module, UINT id)
    {
        char buffer[256];
        int n = LoadStringA(module, id, buffer, sizeof buffer);
        EXPECT_EQ(n, static_cast<int>(strlen(buffer)));
        return buffer;
    }

    HINSTANCE program = nullptr;
    HINSTANCE library = nullptr;
};

} // namespace

TEST_F(ResourcesTest, EachModuleAnswersFromItsOwnStringTable)
{
    EXPECT_EQ(String(program, 1), "Program one");
    EXPECT_EQ(String(library, 1), "Library one");
    EXPECT_EQ(String(library, 7), "Only in the library");
    EXPECT_EQ(String(program, 7), "");
    // Ids 7 and 2 exist in only one module each, so the other module answers "".
    EXPECT_EQ(String(library, 2), "");
}

TEST_F(ResourcesTest, NullInstanceIsTheProgram)
{
    EXPECT_EQ(String(nullptr, 2), "AUTORELOAD/BOOL");
}

TEST_F(ResourcesTest, FirstTextOfAnIdWins)
{
    EXPECT_EQ(String(program, 1), "Program one");
}

// With bufferMax 6, five characters plus the terminator land in buffer[0..5]. buffer[6] keeping
// 'x' shows that nothing is written past bufferMax. With 1, only the terminator fits; with 0 or a
// null buffer the result is 0.
TEST_F(ResourcesTest, LoadStringCopiesAtMostSizeMinusOneAndTerminates)
{
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(program, 2, buffer, 6), 5);
    EXPECT_STREQ(buffer, "AUTOR");
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(LoadStringA(program, 2, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringA(program, 2, buffer, 0), 0);
    EXPECT_EQ(LoadStringA(program, 2, nullptr, 8), 0);
}

TEST_F(ResourcesTest, MissingStringGivesZeroAndAnEmptyText)
{
    // "old" must be overwritten with "", so the buffer is emptied even when the string is missing.
    char buffer[8] = "old";
    SetLastError(0);
    EXPECT_EQ(LoadStringA(program, 999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourcesTest, ResourceIsFoundLoadedAndLocked)
{
    HRSRC found = FindResourceA(program, "Boot_Image", "SECTIONLIST");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(program, found), sizeof image);
    HGLOBAL loaded = LoadResource(program, found);
    ASSERT_NE(loaded, nullptr);
    const void *data = LockResource(loaded);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(memcmp(data, image, sizeof image), 0);
    EXPECT_FALSE(FreeResource(loaded));
}

// "#2" is RT_BITMAP's id; the table's "#300" text matches MAKEINTRESOURCE(300); "130" without '#'
// is a name, and no entry has that name.
TEST_F(ResourcesTest, NamesAndTypesAreIdsOrCaseBlindTexts)
{
    EXPECT_NE(FindResourceA(program, "boot_image", "SectionList"), nullptr);
    EXPECT_NE(FindResourceA(program, MAKEINTRESOURCE(130), RT_BITMAP), nullptr);
    EXPECT_NE(FindResourceA(program, "#130", "#2"), nullptr) << "\"#130\" is the id 130";
    EXPECT_NE(FindResourceA(program, MAKEINTRESOURCE(300), RT_RCDATA), nullptr) << "a table entry may say \"#300\"";
    EXPECT_EQ(FindResourceA(program, "130", RT_BITMAP), nullptr) << "without '#' it is a name";
}

// The second check reuses the last error without resetting it, so FindResourceA must set
// ERROR_RESOURCE_TYPE_NOT_FOUND itself. RT_BITMAP has entries, but not id 131; RT_DIALOG has none.
TEST_F(ResourcesTest, MissingResourceSaysWhatIsMissing)
{
    SetLastError(0);
    EXPECT_EQ(FindResourceA(program, MAKEINTRESOURCE(131), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(program, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST_F(ResourcesTest, ModulesDoNotSeeEachOthersResources)
{
    EXPECT_EQ(FindResourceA(library, "Boot_Image", "SECTIONLIST"), nullptr);
    HRSRC script = FindResourceA(library, MAKEINTRESOURCE(204), "registry");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(FindResourceA(program, MAKEINTRESOURCE(204), "REGISTRY"), nullptr);
    EXPECT_EQ(SizeofResource(program, script), 0u) << "a resource of another module";
    EXPECT_EQ(LoadResource(program, script), nullptr);
    // The string is built from SizeofResource, so no terminator in the data is needed.
    std::string text(static_cast<const char *>(LockResource(LoadResource(library, script))),
                     SizeofResource(library, script));
    EXPECT_EQ(text, "HKCR { NoRemove CLSID }");
}

TEST_F(ResourcesTest, BogusResourceHandlesFailCleanly)
{
    // The copy has the same fields but another address; every call refuses it, so resource handles
    // are matched by identity, not content. That holds even with NULL, which searches every
    // module.
    QEL_RESOURCE_ENTRY lookalike = programResources[0];
    HRSRC bogus = reinterpret_cast<HRSRC>(&lookalike);
    SetLastError(0);
    EXPECT_EQ(LoadResource(program, bogus), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(program, bogus), 0u);
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(LockResource(&lookalike), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(ResourcesTest, UnregisteredModuleHandleIsRefused)
{
    int notAModule = 0;
    HINSTANCE bogus = reinterpret_cast<HINSTANCE>(&notAModule);
    char buffer[8];
    SetLastError(0);
    EXPECT_EQ(LoadStringA(bogus, 1, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FindResourceA(bogus, "Boot_Image", "SECTIONLIST"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The second registration raises the count to two; one unregistration leaves one, and TearDown
// drops the last.
TEST_F(ResourcesTest, RegisteringAgainCountsAndKeepsTheHandle)
{
    EXPECT_EQ(QelRegisterModule(&programTables, &programTables), program);
    QelUnregisterModule(program);
    EXPECT_EQ(String(program, 1), "Program one") << "one registration is left";
}

TEST_F(ResourcesTest, RegisteringAgainWithOtherTablesFails)
{
    SetLastError(0);
    EXPECT_EQ(QelRegisterModule(&programTables, &otherTables), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Id 2 is not among otherTables' one string, so finding it shows the first tables are still in
    // use.
    EXPECT_EQ(String(program, 2), "AUTORELOAD/BOOL");
}

TEST_F(ResourcesTest, UnregisteredModuleIsGone)
{
    QelUnregisterModule(library);
    char buffer[16];
    EXPECT_EQ(LoadStringA(library, 1, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetModuleFileNameA(library, buffer, sizeof buffer), 0u);
    // Re-registered so that TearDown's unregistration has a registration to drop.
    library = QelWinTestModuleRegister(); // for TearDown
}

TEST(ModuleRegistration, AddressOutsideEveryModuleIsRefused)
{
    auto heap = std::make_unique<int>(0);
    SetLastError(0);
    EXPECT_EQ(QelRegisterModule(heap.get(), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The last error is not checked for a null address.
    EXPECT_EQ(QelRegisterModule(nullptr, nullptr), nullptr);
}

// Relies on every fixture test balancing its registrations, so the program is unregistered here;
// the buffer must still be emptied.
TEST(Resources, NoProgramRegisteredMeansNoProgramResources)
{
    char buffer[8] = "old";
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FindResourceA(nullptr, "Boot_Image", "SECTIONLIST"), nullptr);
}
