/*
 * Tests the directory that _tempnam chooses and the names it makes. Each test sets or unsets TMP
 * and TMPDIR through ScopedEnv, so the host's environment cannot change which directory wins.
 */
#include "crttemp.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv or unsetenv, because those calls may free or
    // overwrite the storage that getenv pointed at.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    std::string old_;
};

} // namespace

TEST(TempName, NamesAFreshFileWithThePrefix)
{
    // With both variables unset and no directory argument, /tmp is the only candidate left.
    ScopedEnv tmp("TMP", nullptr), tmpdir("TMPDIR", nullptr);
    char *first = _tempnam(nullptr, "QWPD");
    char *second = _tempnam(nullptr, "QWPD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // rfind starting at position 0 can only match at the start, so this checks that the name
    // begins with the prefix.
    EXPECT_EQ(std::string(first).rfind("/tmp/QWPD", 0), 0u) << first;
    // The two names differ even though the first was never created, because the counter advances
    // on every call.
    EXPECT_STRNE(first, second);
    EXPECT_NE(access(first, F_OK), 0) << "the file is not created";
    FILE *file = fopen(first, "w+b");
    ASSERT_NE(file, nullptr);
    fclose(file);
    remove(first);
    free(first);
    free(second);
}

TEST(TempName, EnvironmentDirectoryComesBeforeTheArgument)
{
    char dir[] = "/tmp/qeltempXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ScopedEnv tmp("TMP", dir), tmpdir("TMPDIR", nullptr);
    char *name = _tempnam("/nonexistent", "QWPE");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name).rfind(std::string(dir) + "/QWPE", 0), 0u) << name;
    free(name);
    rmdir(dir);
}

TEST(TempName, ArgumentDirectoryIsUsedWhenTheEnvironmentNamesNone)
{
    char dir[] = "/tmp/qeltempXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // TMP names a missing directory, so the search falls through it to the argument before
    // reaching /tmp.
    ScopedEnv tmp("TMP", "/nonexistent/dir"), tmpdir("TMPDIR", nullptr);
    char *name = _tempnam(dir, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name).rfind(std::string(dir) + "/", 0), 0u) << name;
    free(name);
    // rmdir succeeds because _tempnam never created the named file.
    rmdir(dir);
}
