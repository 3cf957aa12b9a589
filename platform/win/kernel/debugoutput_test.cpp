/*
 * Tests the debug output handler. The fixture installs Collect with this test's lines_ and removes
 * the handler afterwards, so texts from one test never reach another test's vector.
 */
#include "debugoutput.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

void Collect(void *context, LPCSTR text)
{
    static_cast<std::vector<std::string> *>(context)->push_back(text);
}

class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override { QelSetDebugOutputHandler(Collect, &lines_); }
    void TearDown() override { QelSetDebugOutputHandler(nullptr, nullptr); }

    std::vector<std::string> lines_;
};

TEST_F(DebugOutputTest, TheInstalledHandlerReceivesEachTextAsGiven)
{
    OutputDebugStringA("first line\n");
    OutputDebugString("second");
    // A null text is dropped before the handler is called, so lines_ gets no entry for it.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(lines_, (std::vector<std::string>{"first line\n", "second"}));
}

TEST_F(DebugOutputTest, WithoutAHandlerTheTextIsDropped)
{
    // Removing and reinstalling the handler shows that text sent while no handler was set is lost,
    // not held back for later.
    QelSetDebugOutputHandler(nullptr, nullptr);
    OutputDebugStringA("nobody listens");
    QelSetDebugOutputHandler(Collect, &lines_);
    OutputDebugStringA("heard");
    EXPECT_EQ(lines_, (std::vector<std::string>{"heard"}));
}

TEST_F(DebugOutputTest, TextsFromManyThreadsAllArrive)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                OutputDebugStringA("x");
        });
    for (auto &thread : threads)
        thread.join();
    // Collect's push_back has no lock of its own; all 400 entries arriving shows that the layer's
    // lock kept the four threads' calls from overlapping.
    EXPECT_EQ(lines_.size(), 400u);
}

} // namespace
