/*
 * Runs the scene player as a separate program through popen. Its standard output comes back
 * through the pipe and its standard error through a file named for this process. Each run's exit
 * status, output, error text and written picture are checked. Two scenes are compared with outputs
 * worked out by hand and kept in testdata. The rest write small broken scenes into the temporary
 * folder and check that each error names its line and reason, and that a bad picture path and a
 * run with no arguments give status 1 and 2.
 */
#include "testing/buildpaths.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>


namespace {

// What one run gave; status stays -1 when the pipe could not be opened or the player did not exit
// normally.
struct Played {
    std::string output;
    std::string error;
    int status = -1;
};

std::string Contents(const std::string &path);

Played Play(const std::string &scene, const std::string &png)
{
    Played run;
    // One of this process's own: tests that run at once are processes of their own.
    std::string errors = testing::TempDir() + "listtree-paint-" + std::to_string(getpid()) + ".err";
    // The player takes the scene path and the PNG path as arguments; the shell sends its standard
    // error to the file, so only standard output comes through the pipe.
    std::string command = std::string(kListTreePaint) + " " + scene + " " + png + " 2> " + errors;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t count;
    // Reads until fread gives 0, which happens once the player has closed its output.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, count);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, so the player has exited and the error file is complete.
    run.error = Contents(errors);
    return run;
}

std::string Contents(const std::string &path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Testdata(const std::string &name)
{
    return std::string(kQelSourceDir) + "/testdata/listtree/" + name;
}

// Plays testdata/listtree/NAME.scene: its output was worked out by hand (NAME.txt says
// how), and it writes its picture.
void ExpectWorkedOut(const std::string &name)
{
    std::string png = testing::TempDir() + name + ".png";
    Played run = Play(Testdata(name + ".scene"), png);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Contents(Testdata(name + ".out")));
    EXPECT_EQ(run.error, "");
    // A PNG signature has the letters PNG in bytes 1 to 3, so this checks that a picture was
    // written without decoding it.
    EXPECT_EQ(Contents(png).substr(1, 3), "PNG");
}

TEST(ListTreePaint, TheWatchLikeSceneShowsWhatWasWorkedOut)
{
    ExpectWorkedOut("watch-like");
}

TEST(ListTreePaint, TheLocalsLikeTreeSceneShowsWhatWasWorkedOut)
{
    ExpectWorkedOut("locals-like");
}

TEST(ListTreePaint, TreeCommandsNameWhatIsWrong)
{
    std::string scene = testing::TempDir() + "broken-tree.scene";
    std::string png = testing::TempDir() + "broken-tree.png";
    // Each temporary ofstream truncates the scene file and is closed at the end of its statement,
    // so the player always reads a complete new scene.
    std::ofstream(scene) << "tree 100 50 7 0 16\nnode 2 - orphan\n";
    EXPECT_EQ(Play(scene, png).error, "error: line 2: no node at the level above\n");
    std::ofstream(scene) << "tree 100 50 7 0 16\nnode 1 expanded,shiny top\n";
    EXPECT_EQ(Play(scene, png).error, "error: line 2: no such node flag: shiny\n");
    std::ofstream(scene) << "tree 100 50 7 0 16\nnode 1 - top\nexpand top/missing\n";
    EXPECT_EQ(Play(scene, png).error, "error: line 3: no such node: top/missing\n");
    std::ofstream(scene) << "tree 100 50 7 0 16\nitem x\n";
    EXPECT_EQ(Play(scene, png).error, "error: line 2: a list's command: item\n");
    std::ofstream(scene) << "list 100 50 1 0\nnode 1 - top\n";
    EXPECT_EQ(Play(scene, png).error, "error: line 2: a tree's command: node\n");
    // A callback count is answered 1 and nothing comes of expanding it.
    std::ofstream(scene) << "tree 100 50 7 0 16\nnode 1 children=callback lazy\nexpand lazy\n";
    Played run = Play(scene, png);
    EXPECT_EQ(run.status, 0);
    // Tree notifications print as code and node text: the first code must name the callback node,
    // the second must not appear because nothing is inserted, yet row 0 still draws a button
    // because the count was answered 1.
    EXPECT_NE(run.output.find("notify\t-405\tlazy\n"), std::string::npos);
    EXPECT_EQ(run.output.find("notify\t-406"), std::string::npos);
    EXPECT_NE(run.output.find("button\t0\t"), std::string::npos);
}

TEST(ListTreePaint, ErrorsNameTheLineAndUsageIsStatusTwo)
{
    std::string scene = testing::TempDir() + "broken.scene";
    std::ofstream(scene) << "# a list first\nlist 100 50 1 0\ncolumn Name 0 80\nitem \"open\n";
    Played run = Play(scene, testing::TempDir() + "broken.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "error: line 4: a quoted text is not closed\n") << "on standard error";
    EXPECT_EQ(run.output, "");
    std::ofstream(scene) << "column Name 0 80\n";
    run = Play(scene, testing::TempDir() + "broken.png");
    EXPECT_EQ(run.error, "error: line 1: no list yet\n");
    std::ofstream(scene) << "list 100 50 1 0\nkey NOSUCHKEY\n";
    run = Play(scene, testing::TempDir() + "broken.png");
    EXPECT_EQ(run.error, "error: line 2: no such key: NOSUCHKEY\n");
    // A picture that cannot be written fails the scene.
    std::ofstream(scene) << "list 100 50 1 0\n";
    run = Play(scene, testing::TempDir() + "no-such-folder/broken.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "error: the PNG was not written to " + testing::TempDir() + "no-such-folder/broken.png\n");
    // With empty arguments the player gets no scene or picture path, and the usage error gives
    // status 2 instead of the scene error's 1.
    EXPECT_EQ(Play("", "").status, 2);
}

} // namespace
