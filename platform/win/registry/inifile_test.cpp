/*
 * Tests of GetPrivateProfileStringA and WritePrivateProfileStringA against project.ini in a fresh
 * temporary folder. Each test writes the file's bytes itself, calls the two functions, and
 * compares their answers and the file's bytes afterwards. The fixture's Get wraps a read and
 * checks that the count returned equals the length of the text left in the buffer. Where a test
 * changes state of the whole process, it limits the change: the file-size limit is put back before
 * any expectation, and reads that could block run in a forked child that an alarm ends.
 */
#include <windows.h>

#include <testing/tempfolder.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class IniFile : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // path_ names a file that does not exist yet: each test writes it first, or relies on its
        // absence, as the missing-file test does.
        path_ = PathOf("project.ini");
    }

    // Binary mode, so "\r\n" and "\n" reach the file exactly as given; the stream truncates any
    // earlier contents.
    void WriteFile(const std::string &bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string ReadFile() const { return Contents(path_); }
    // `size` may be less than 256 to test cutting, but never more, since the buffer holds only 256
    // characters.
    std::string Get(const char *section, const char *key, const char *defaultText = "(default)", DWORD size = 256)
    {
        // Filled beforehand, so a call that writes nothing into the buffer shows as "untouched"
        // instead of as an empty answer.
        char buffer[256] = "untouched";
        DWORD length = GetPrivateProfileStringA(section, key, defaultText, buffer, size, path_.c_str());
        EXPECT_EQ(length, strlen(buffer));
        return buffer;
    }

    std::string path_;
};

TEST_F(IniFile, ReadsAFileWrittenByHandAsThePlatformDoes)
{
    // Mixes "\r\n" and "\n" ends, a comment holding '=', a key before any section, a line with no
    // '=', a key given twice in different case, a section repeated in lower case and a last line
    // with no line end.
    WriteFile("; comment = not a key\r\n"
              "outside=before any section\n"
              "[Tools]\n"
              "  Path =  C:\\x32\\x32.exe  \r\n"
              "Quoted=\"  spaced  \"\n"
              "Single='one'\n"
              "Half=\"open\n"
              "Empty=\n"
              "no equals sign here\n"
              "Twice=first\n"
              "TWICE=second\n"
              "[tools]\n"
              "Other=from the second section\n"
              "[Last]\n"
              "End=no line end");
    // Each case names a section, a key and the answer expected from the file above, with
    // "(default)" wherever the key must not be found.
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Tools", "Path", "C:\\x32\\x32.exe"},
        {"TOOLS", "path", "C:\\x32\\x32.exe"}, // sections and keys blind to case
        {"Tools", "Quoted", "  spaced  "},     // one pair of quotes dropped, what is inside kept
        {"Tools", "Single", "one"},
        {"Tools", "Half", "\"open"},
        {"Tools", "Empty", ""},
        {"Tools", "twice", "first"},
        {"Tools", "Other", "(default)"}, // only the first of two equal sections is read
        {"Tools", "no equals sign here", "(default)"},
        {"Tools", "; comment", "(default)"},
        {"Last", "End", "no line end"},
        {"Missing", "Path", "(default)"},
        {"Tools", "Missing", "(default)"},
    };
    // The streamed section and key name the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // A NULL default answers "", not "(default)".
    EXPECT_EQ(Get("Tools", "Missing", nullptr), "");
}

TEST_F(IniFile, CutsTheAnswerToTheBufferAndAlwaysEndsIt)
{
    // The value "abcdef" is 6 characters, so a buffer needs 7 to hold all of it with its
    // terminator.
    WriteFile("[S]\nKey=abcdef\n");
    // Size 4 leaves room for 3 characters and the terminator: "abc", and Get checks that the count
    // answered is 3.
    EXPECT_EQ(Get("S", "Key", "", 4), "abc");
    EXPECT_EQ(Get("S", "Key", "", 7), "abcdef");
    // The default is cut the same way: "defaults" in 4 characters gives "def".
    EXPECT_EQ(Get("S", "None", "defaults", 4), "def");
    char buffer[4] = "xyz";
    // Size 1 leaves room only for the terminator: the answer is 0 and "xyz" becomes "".
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", buffer, 1, path_.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(IniFile, AMissingFileReadsAsEmptyAndTheFirstWriteMakesIt)
{
    // A missing file reads as a file without the section.
    EXPECT_EQ(Get("S", "Key"), "(default)");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "Key", "value", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("T", "Other", "2", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "Second", "3", path_.c_str()));
    // Each line the writes make ends in "\r\n"; Second joins the end of [S], before [T], and [T]
    // is added at the end of the file.
    EXPECT_EQ(ReadFile(), "[S]\r\nKey=value\r\nSecond=3\r\n[T]\r\nOther=2\r\n");
    // Deleting from a missing file makes none.
    std::filesystem::remove(path_);
    // Deleting a whole section from a missing file succeeds and makes no file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, path_.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(IniFile, AWriteChangesItsOwnLineAndKeepsEveryOtherAsItStood)
{
    // Mixed line ends, an indented comment and a blank line, all of which must survive the writes
    // byte for byte.
    const std::string head = "; made by hand\n[First]\nA = 1\r\n  ; about B\nB=2\n\n";
    // [first] repeats [First] in lower case; being the second, its B=hidden is never the line that
    // is read or written.
    WriteFile(head + "[Second]\nC=3\nodd line\n\n[first]\nB=hidden\n");
    // Matches [First] and B=2 blind to case; the replaced line takes the key as written, "b", and
    // ends in "\r\n" while its neighbours keep "\n".
    EXPECT_TRUE(WritePrivateProfileStringA("FIRST", "b", "two", path_.c_str()));
    // D=4 goes after "odd line", the last non-blank line of [Second]; the blank line after it
    // stays after the new key.
    EXPECT_TRUE(WritePrivateProfileStringA("Second", "D", "4", path_.c_str()));
    EXPECT_EQ(ReadFile(), "; made by hand\n[First]\nA = 1\r\n  ; about B\nb=two\r\n\n"
                          "[Second]\nC=3\nodd line\nD=4\r\n\n[first]\nB=hidden\n");
    EXPECT_EQ(Get("First", "B"), "two");

    // Only the line of A goes.
    EXPECT_TRUE(WritePrivateProfileStringA("First", "A", nullptr, path_.c_str()));
    // Removes [Second] and every line under it up to [first]: C=3, "odd line", D=4 and the blank
    // line.
    EXPECT_TRUE(WritePrivateProfileStringA("Second", nullptr, nullptr, path_.c_str()));
    // A missing section with a delete changes nothing and still succeeds.
    EXPECT_TRUE(WritePrivateProfileStringA("None", "A", nullptr, path_.c_str()));
    EXPECT_EQ(ReadFile(), "; made by hand\n[First]\n  ; about B\nb=two\r\n\n[first]\nB=hidden\n");
    EXPECT_EQ(Get("First", "A"), "(default)");
    EXPECT_EQ(Get("Second", "C"), "(default)");
}

TEST_F(IniFile, RefusesWhatCouldNotBeReadBackAndChangesNothing)
{
    // Each case below breaks one rule: a value with a line end, a key with '=', an empty key, a
    // key starting with '[' or ';', a section with ']' or a line end, and a NULL section.
    WriteFile("[S]\nKey=old\n");
    struct Case {
        const char *section, *key, *value;
    } cases[] = {
        {"S", "Key", "two\r\nlines"}, {"S", "K=ey", "v"}, {"S", "", "v"},     {"S", "[Key]", "v"},
        {"S", ";Key", "v"},           {"S]", "Key", "v"}, {"S\n", "Key", "v"}, {nullptr, "Key", "v"},
    };
    for (const Case &c : cases) {
        // Cleared so that the error checked is this call's.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, path_.c_str())) << c.key;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // After all the refusals the file is exactly as written.
    EXPECT_EQ(ReadFile(), "[S]\nKey=old\n");
}

TEST_F(IniFile, AFailedWriteLeavesTheOldFileWhole)
{
    WriteFile("[S]\nKey=old\n");
    // A file-size limit stops the write part way, as a full disk would.
    struct rlimit old;
    // The old limit is kept so that it can be put back after the write.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // 64 bytes: the file starts at 12 bytes, and the write below would make it more than 100.
    small.rlim_cur = 64;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A 100-character value, which cannot fit under the 64-byte limit.
    BOOL written = WritePrivateProfileStringA("S", "Key", std::string(100, 'n').c_str(), path_.c_str());
    // Taken at once, before the calls that restore the limit and the handler.
    DWORD error = GetLastError();
    // Restored before any expectation, so that the rest of the test and the runner write under the
    // old limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(ReadFile(), "[S]\nKey=old\n");
    // Only project.ini is left in the folder: no temporary file remains after the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// A project path may name anything. What is no regular file within the limit reads as
// a file that cannot be read, at once: a pipe would wait for a writer for ever, a
// device never end. The calls run in a child that an alarm ends, should they wait.
TEST_F(IniFile, ReadsOnlyARegularFileWithinTheLimitAndAnswersAtOnce)
{
    // pipe is a FIFO made just below; big is a regular file just over the limit.
    const std::string pipe = PathOf("pipe.ini"), big = PathOf("big.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The 14 bytes of "[S]\nKey=found\n" plus QEL_INI_FILE_LIMIT bytes: over the limit by 14,
    // though the key sits at its start.
    std::ofstream(big, std::ios::binary) << "[S]\nKey=found\n" << std::string(QEL_INI_FILE_LIMIT, ';');
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {{pipe, ERROR_ACCESS_DENIED}, {"/dev/null", ERROR_ACCESS_DENIED},
                 {folder_.string(), ERROR_ACCESS_DENIED}, {big, ERROR_FILE_TOO_LARGE}};
    // In a child, so that a read that blocks on the pipe ends only the child, not the test runner.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If any call waits, SIGALRM ends the child after 20 seconds and the parent reports the
        // signal.
        alarm(20);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            char buffer[16] = "untouched";
            SetLastError(0);
            // 7 is the length of "default": each path reads as unreadable and yields the default.
            EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "default", buffer, sizeof buffer, c.path.c_str()), 7u);
            EXPECT_STREQ(buffer, "default");
            EXPECT_EQ(GetLastError(), c.error);
            SetLastError(0);
            // Writes are refused with the same error, and nothing is made at those paths.
            EXPECT_FALSE(WritePrivateProfileStringA("S", "Key", "new", c.path.c_str()));
            EXPECT_EQ(GetLastError(), c.error);
        }
        // _exit skips the child's exit handlers and static destructors; only the exit code carries
        // the result back.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // The parent waits for the child whatever happens inside it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "its checks failed");
    // The refused write left big.ini untouched: still QEL_INI_FILE_LIMIT plus 14 bytes.
    EXPECT_EQ(std::filesystem::file_size(big), QEL_INI_FILE_LIMIT + 14);

    // Nor does a write make a file that could not be read back.
    WriteFile("[S]\nKey=old\n");
    SetLastError(0);
    // A value of QEL_INI_FILE_LIMIT bytes would make the file larger than the limit, so the write
    // is refused before anything changes.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "Key", std::string(QEL_INI_FILE_LIMIT, 'v').c_str(), path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(ReadFile(), "[S]\nKey=old\n");
}

// A project file kept elsewhere and linked into the project stays where it is, and the
// link stays a link: a relative one, one to another link, and one whose file is not made
// yet, which the write makes.
TEST_F(IniFile, AWriteGoesThroughSymbolicLinks)
{
    // A real file with a mode other than the default, so that the test can see the mode survive
    // the write.
    std::filesystem::create_directory(PathOf("real"));
    std::ofstream(PathOf("real/project.ini"), std::ios::binary) << "[S]\nKey=old\n";
    chmod(PathOf("real/project.ini").c_str(), 0640);
    // Relative target, resolved from the link's folder, not from the current directory.
    ASSERT_EQ(symlink("real/project.ini", PathOf("relative.ini").c_str()), 0);
    // path_ is a link to another link, by absolute path: a chain of two.
    ASSERT_EQ(symlink(PathOf("relative.ini").c_str(), path_.c_str()), 0);
    // Points at a file that does not exist yet.
    ASSERT_EQ(symlink("real/later.ini", PathOf("dangling.ini").c_str()), 0);

    EXPECT_TRUE(WritePrivateProfileStringA("S", "Key", "new", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "Key", "made", PathOf("dangling.ini").c_str()));
    for (const char *link : {"project.ini", "relative.ini", "dangling.ini"})
        EXPECT_TRUE(std::filesystem::is_symlink(PathOf(link))) << link;
    // Only the replaced line gains "\r\n"; "[S]\n" stays as it stood.
    EXPECT_EQ(Contents(PathOf("real/project.ini")), "[S]\nKey=new\r\n");
    // The file made through the dangling link has "\r\n" on every line.
    EXPECT_EQ(Contents(PathOf("real/later.ini")), "[S]\r\nKey=made\r\n");
    struct stat status;
    ASSERT_EQ(stat(PathOf("real/project.ini").c_str(), &status), 0);
    // The replacing file keeps the original's mode 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Get("S", "Key"), "new");
    // The real folder holds exactly project.ini and later.ini: no temporary file is left there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("real")), std::filesystem::directory_iterator()),
              2);

    // A loop of links names no file.
    ASSERT_EQ(symlink("loop-b.ini", PathOf("loop-a.ini").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.ini", PathOf("loop-b.ini").c_str()), 0);
    // Two links naming each other never reach a file, so the write fails and both stay links.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "Key", "v", PathOf("loop-a.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("loop-a.ini")));
}

TEST_F(IniFile, PythonsConfigParserReadsTheWrittenFileWithTheSameValues)
{
    // Skipped where python3 or its configparser module is not available.
    if (system("python3 -c 'import configparser' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    EXPECT_TRUE(WritePrivateProfileStringA("Tool", "Path", "/opt/x32/bin/x32", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Tool", "Kind", "1", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Brennet.Setup", "Number", "1Fh", path_.c_str()));
    // Rewriting Kind replaces its line, so the file holds one Kind line with the value 2.
    EXPECT_TRUE(WritePrivateProfileStringA("Tool", "Kind", "2", path_.c_str()));
    // interpolation=None takes values literally; configparser lowers option names, so 'path' finds
    // the key written as "Path".
    std::string command = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                          "c.read(sys.argv[1]); print(c['Tool']['path'], c['Tool']['kind'], "
                          "c['Brennet.Setup']['number'])\" " +
                          path_;
    FILE *python = popen(command.c_str(), "r");
    ASSERT_NE(python, nullptr);
    char line[256] = "";
    ASSERT_NE(fgets(line, sizeof line, python), nullptr);
    EXPECT_EQ(pclose(python), 0);
    // Python's print puts spaces between the three values and ends with "\n".
    EXPECT_STREQ(line, "/opt/x32/bin/x32 2 1Fh\n");
}

} // namespace
