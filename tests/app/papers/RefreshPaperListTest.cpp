/*
 * Checks how the main frame's paper list refresh treats the open paper when files appear in or
 * vanish from its box, and what it tells the user when the box folder is gone. Each test starts
 * from a frame built over a fresh temporary data folder, with a box holding two papers and a trash
 * topic of type 1, and the box selected. The Tray profile section is cleared before and after each
 * test, so no run sees another's settings.
 */
#include "app/frame/CMainFrame.h"

#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CTopic.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RefreshPaperListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        box = data.filePath("Box");
        QDir().mkpath(box);
        for (const char *name : {"a.txt", "b.txt"})
            ASSERT_TRUE(AtomicFile::write(box + '/' + name, "text"));
        frame = std::make_unique<CMainFrame>();
        CTopic topic;
        topic.SetName("Box");
        topic.SetPath(box);
        frame->AddTopic(topic);
        CTopic trash;
        trash.SetName("ゴミ箱");
        trash.SetPath(data.filePath("Trash"));
        trash.SetType(1);
        frame->AddTopic(trash);
        frame->SaveTopics();
        ASSERT_TRUE(frame->Create());
        frame->SelectBox(0, 0, 1, 1, 1);
    }

    void TearDown() override
    {
        frame.reset();
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
    }

    QTemporaryDir data;
    QString box;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(RefreshPaperListTest, KeepsTheOpenPaperWhileItIsListed)
{
    ASSERT_TRUE(frame->OpenPaper(frame->FindPaper(box + "/b.txt"), TRUE, FALSE));
    ASSERT_TRUE(AtomicFile::write(box + "/0 first.txt", "text"));
    frame->RefreshPaperList();
    EXPECT_EQ(frame->GetPaperCount(), 3);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");

    // Removing the open paper's own file turns the window into a new paper. The second refresh
    // checks that this holds and that the list counts only the two files left.
    ASSERT_TRUE(QFile::remove(box + "/b.txt"));
    frame->RefreshPaperList();
    EXPECT_TRUE(frame->IsNewPaper());

    frame->RefreshPaperList();
    EXPECT_TRUE(frame->IsNewPaper());
    EXPECT_EQ(frame->GetPaperCount(), 2);
}

TEST_F(RefreshPaperListTest, SaysSoWhenTheBoxCannotBeRead)
{
    ASSERT_TRUE(QDir(box).removeRecursively());
    Prompt::Script user;
    frame->RefreshPaperList();
    // value(0) gives an empty string when no prompt was shown, so the check then fails instead of
    // reading past the list.
    const QString shown = user.texts.value(0);
    EXPECT_EQ(shown, LoadString(61352));
}
