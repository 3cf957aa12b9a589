/*
 * Checks CQelMsgBoxWrapper against the host's message-box class, registered for each test, whose
 * HostReports record every box and message shown.
 */
#include "msgboxwrapper.h"

#include "testing/teststrings.h"

#include <hostmsgbox.h>

#include "testing/comallocbalance.h"

#include <gtest/gtest.h>

namespace {

using QelHost::HostReports;

class MsgBoxWrapperTest : public ComAllocBalance {
protected:
    void SetUp() override
    {
        ComAllocBalance::SetUp();
        // The base SetUp runs first and the base TearDown last, so the registration and its
        // revocation both happen inside them.
        ASSERT_EQ(QelHost::RegisterMessageBoxClass(reports_, &cookie_), S_OK);
    }
    void TearDown() override
    {
        // The cookie from the registration revokes it, so the next test registers the class
        // afresh.
        CoRevokeClassObject(cookie_);
        ComAllocBalance::TearDown();
    }

    std::shared_ptr<HostReports> reports_ = std::make_shared<HostReports>();
    DWORD cookie_ = 0;
};

TEST_F(MsgBoxWrapperTest, ShowsBoxesWithTheTitleAndGivesTheButtonPressed)
{
    // Every box answers 6, so both calls below must return it.
    reports_->SetMessageBoxAnswer(6);
    CQelMsgBoxWrapper box;
    // The ProgID's case differs from the other tests' spelling, and the class is still found.
    ASSERT_TRUE(box.Create(u"QEL.QELMsgBox"));
    EXPECT_TRUE(box.SetTitleById(IDS_TEST_TITLE));
    EXPECT_EQ(box.MessageBoxById(4, IDS_TEST_NOT_SUPPORTED, "Supported file formats:\nTriCore:\tELF", 0x10), 6);
    // A NULL caption is recorded as no caption at all, not as an empty one.
    EXPECT_EQ(box.MessageBox(4, "Plain", nullptr, 0), 6);

    auto boxes = reports_->MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, 4);
    EXPECT_EQ(boxes[0].title, "File load error");
    EXPECT_EQ(boxes[0].text, "The format of selected binary target file is currently not supported.");
    EXPECT_TRUE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].caption, "Supported file formats:\nTriCore:\tELF");
    EXPECT_EQ(boxes[0].style, 0x10);
    EXPECT_FALSE(boxes[1].hasCaption);
}

TEST_F(MsgBoxWrapperTest, AnUnknownStringShowsNothing)
{
    CQelMsgBoxWrapper box;
    ASSERT_TRUE(box.Create(u"QEL.QelMsgBox"));
    EXPECT_EQ(box.MessageBoxById(0, IDS_TEST_MISSING, nullptr, 0), -1);
    EXPECT_FALSE(box.SetTitleById(IDS_TEST_MISSING));
    // A missing string shows nothing, so neither list below records anything.
    box.ShowMessageById(IDS_TEST_MISSING);
    EXPECT_TRUE(reports_->MessageBoxes().empty());
    EXPECT_TRUE(reports_->Messages().empty());

    box.ShowMessageById(IDS_TEST_PLAIN);
    box.ShowMessage("Done.");
    EXPECT_EQ(reports_->Messages(), (std::vector<std::string>{"Cannot open the program file.", "Done."}));
}

TEST_F(MsgBoxWrapperTest, WithoutTheHostsObjectNothingIsShown)
{
    CQelMsgBoxWrapper box;
    EXPECT_FALSE(box.Create(u"QEL.NoSuchBox"));
    EXPECT_EQ(box.MessageBox(0, "text", nullptr, 0), -1);
    EXPECT_FALSE(box.SetTitleById(IDS_TEST_TITLE));
    box.ShowMessage("lost");
    EXPECT_TRUE(reports_->Messages().empty());

    // A failed Create also lets go of the object made before.
    ASSERT_TRUE(box.Create(u"QEL.QelMsgBox"));
    // The failed Create released the object made before, so the box now gives -1.
    EXPECT_FALSE(box.Create(u"QEL.NoSuchBox"));
    EXPECT_EQ(box.MessageBox(0, "text", nullptr, 0), -1);
}

} // namespace
