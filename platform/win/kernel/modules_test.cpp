/*
 * Tests module registration, lookup by name and path, and GetModuleFileNameA's buffer rules. The
 * program and the test library are registered and unregistered within each test, so the table is
 * empty between tests.
 */
#include "modules.h"

#include "crtpath.h"
#include "lasterror.h"
#include "resources.h"
#include "testing/buildpaths.h"
#include "winerror.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Exported by the test library; it registers that library and returns its handle.
extern "C" HINSTANCE QelWinTestModuleRegister();

namespace {

// Reads the program's path independently of the layer, up to 4095 characters, to compare against.
std::string ProgramPath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    EXPECT_GT(n, 0);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

} // namespace

TEST(ModuleFileName, NullModuleIsTheProgram)
{
    char buffer[4096];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), ProgramPath());
    EXPECT_EQ(n, strlen(buffer));
}

TEST(ModuleFileName, LibraryGivesItsFullPath)
{
    HINSTANCE library = QelWinTestModuleRegister();
    ASSERT_NE(library, nullptr);
    char buffer[4096];
    DWORD n = GetModuleFileNameA(library, buffer, sizeof buffer);
    char *expected = _fullpath(nullptr, kQelWinTestModulePath, 0);
    ASSERT_NE(expected, nullptr);
    EXPECT_STREQ(buffer, expected);
    EXPECT_EQ(n, strlen(expected));
    free(expected);
    QelUnregisterModule(library);
}

TEST(ModuleFileName, RegisteredProgramGivesTheProgramPath)
{
    static const QEL_MODULE_RESOURCES none = {nullptr, 0, nullptr, 0};
    // The address of a static in the test program lies in the program image, so the program itself
    // is what registers.
    HINSTANCE program = QelRegisterModule(&none, &none);
    ASSERT_NE(program, nullptr);
    char buffer[4096];
    GetModuleFileNameA(program, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), ProgramPath());
    QelUnregisterModule(program);
}

TEST(ModuleFileName, ShortBufferIsTruncatedTerminatedAndReported)
{
    std::string path = ProgramPath();
    ASSERT_GT(path.size(), 4u);
    char buffer[5];
    memset(buffer, 'x', sizeof buffer);
    SetLastError(0);
    // Size 5 holds 4 characters and the terminator, and the call returns the size, 5, with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer), path.substr(0, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    std::string exact(path.size() + 1, 'x');
    // A size equal to the path's length is one short. The call returns that size truncated, and
    // the next call with one more byte returns the same number as the full length.
    EXPECT_EQ(GetModuleFileNameA(nullptr, exact.data(), static_cast<DWORD>(path.size())), path.size())
        << "room for the text but not its terminator is too short";
    EXPECT_EQ(GetModuleFileNameA(nullptr, exact.data(), static_cast<DWORD>(path.size() + 1)), path.size());
    EXPECT_EQ(exact.c_str(), path);
}

TEST(ModuleFileName, UnregisteredModuleIsNotFound)
{
    int notAModule = 0;
    char buffer[64];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&notAModule), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleHandle, WindowsAndLinuxNamesFindTheLibrary)
{
    HINSTANCE library = QelWinTestModuleRegister();
    ASSERT_NE(library, nullptr);
    // The Windows name, the name without extension in another case, the Linux name and the full
    // path all lead to the same handle.
    for (const char *name : {"qelwin_testmodule.dll", "QelWin_TestModule", "libqelwin_testmodule.so",
                             kQelWinTestModulePath})
        EXPECT_EQ(GetModuleHandleA(name), library) << name;
    EXPECT_EQ(GetModuleHandle("qelwin_testmodule"), library);
    SetLastError(0);
    // Stripping the trailing dot leaves "qelwin_testmodule", which has no ".dll" to turn into the
    // Linux form, so it matches nothing.
    EXPECT_EQ(GetModuleHandleA("qelwin_testmodule."), nullptr) << "a trailing dot means no extension";
    EXPECT_EQ(GetModuleHandleA("testmodule"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    QelUnregisterModule(library);
    // After its only registration is given back, the library is no longer in the table.
    EXPECT_EQ(GetModuleHandleA("qelwin_testmodule"), nullptr) << "an unregistered module is not found";
}

TEST(ModuleHandle, SystemLibrariesOfWindowsThatTheLayerDoesNotPlayAreNotThere)
{
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA("gdi32"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // gdi32 is not one of the names the layer plays, but user32 is and answers even unregistered.
    EXPECT_NE(GetModuleHandleA("user32"), nullptr) << "played by this layer";
}

TEST(ModuleHandle, NullIsTheRegisteredProgram)
{
    // This holds only while no earlier test has left the program registered.
    EXPECT_EQ(GetModuleHandleA(nullptr), nullptr) << "before the program registers";
    static const QEL_MODULE_RESOURCES none = {nullptr, 0, nullptr, 0};
    HINSTANCE program = QelRegisterModule(&none, &none);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
    char path[4096];
    ASSERT_GT(GetModuleFileName(program, path, sizeof path), 0u);
    // A path read back from GetModuleFileName finds the same module through the full-path branch.
    EXPECT_EQ(GetModuleHandleA(path), program);
    QelUnregisterModule(program);
}
