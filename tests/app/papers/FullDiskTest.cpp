// A home disk filled to its last block: what is typed can be written
// neither into the paper nor into a backup. Every road that leaves the
// paper, and closing the window, says so and lets the user stay until
// there is room; only a user who goes on anyway loses the typing.

#include "tests/app/FullDiskFixture.h"

#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/FileFailure.h"

#include <cerrno>
#include <functional>

namespace {

class FullDiskTest : public FullDiskFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/other.txt", "another paper");
        write(other + "/elsewhere.txt", "in the other box");
    }

    // memo.txt is typed into, and the pause finds the disk full.
    void typeIntoAFullDisk()
    {
        ASSERT_TRUE(open("memo.txt"));
        typeAtEnd(" two words");
        fill();
        expireSaveTimer();
        modal.texts.clear();
        modal.notices.clear();
    }

    // What the question says: why the paper and the backup folder refused.
    QString question(int id) const
    {
        const QString why = FileFailure::WriteFailed(ENOSPC, box + "/memo.txt") + "\n"
            + LoadString(IDS_UNSAVED_PAPER_NOT_KEPT).arg(frame->GetBackupFolder());
        return LoadString(id).arg(why);
    }

    bool holdsTheTyping() const
    {
        return frame->GetPaperFileName(CFileSet::kCurrent) == "memo.txt"
            && editor()->GetWindowText().endsWith("hello two words");
    }
};

} // namespace

TEST_F(FullDiskTest, EveryRoadThatLeavesThePaperAsksAndGoesOnceThereIsRoom)
{
    struct Road
    {
        const char *what;
        std::function<void()> leave;
        std::function<bool()> left;
    };
    const QList<Road> roads = {
        {"a new paper (Ctrl+N)", [&] { frame->RouteCommand(ID_NEW_PAPER); }, [&] { return frame->IsNewPaper(); }},
        {"another paper", [&] { open("other.txt"); },
         [&] { return frame->GetPaperFileName(CFileSet::kCurrent) == "other.txt"; }},
        {"another box", [&] { frame->SelectBox(1, 0, 1, 1, 1); }, [&] { return frame->CFolderSet::GetCurSel() == 1; }},
        {"a path handed over", [&] { frame->OpenPath(other + "/elsewhere.txt", FALSE); },
         [&] { return frame->GetPaperFileName(CFileSet::kCurrent) == "elsewhere.txt"; }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        write(box + "/memo.txt", "hello");
        frame->SelectBox(0, 0, 1, 1, 1);
        typeIntoAFullDisk();

        // The user stays: the window and the paper are as they were.
        modal.NextAnswer(Prompt::No);
        road.leave();
        EXPECT_EQ(modal.texts, QStringList{question(IDS_LEAVING_LOSES_TYPING)});
        EXPECT_FALSE(road.left());
        EXPECT_TRUE(holdsTheTyping());

        // Room again: the road goes, the typing written before it.
        disk->makeRoom();
        modal.texts.clear();
        road.leave();
        EXPECT_TRUE(road.left());
        EXPECT_EQ(modal.texts, QStringList{});
        EXPECT_EQ(read(box + "/memo.txt"), "hello two words");
        settle();
    }
}

TEST_F(FullDiskTest, ClosingAsksAndTheWindowStaysUntilThereIsRoom)
{
    showAndFocus();
    typeIntoAFullDisk();
    // The typing first, then the settings the close writes: the user
    // stays at the first question.
    frame->close();
    EXPECT_EQ(modal.texts, QStringList{question(IDS_CLOSING_LOSES_TYPING)});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(holdsTheTyping());

    disk->makeRoom();
    modal.texts.clear();
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(modal.texts, QStringList{});
    EXPECT_EQ(read(box + "/memo.txt"), "hello two words");
    VopaSet written(settingsFile);
    EXPECT_EQ(written.getString("Setting", "LatestPath"), box + "/memo.txt");
}

TEST_F(FullDiskTest, OnlyAUserWhoGoesOnAnywayLosesTheTyping)
{
    typeIntoAFullDisk();
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_NEW_PAPER);
    EXPECT_TRUE(frame->IsNewPaper());
    // Let go: nothing more is said of it, and no later pause writes it.
    EXPECT_EQ(modal.texts, QStringList{question(IDS_LEAVING_LOSES_TYPING)});
    EXPECT_EQ(modal.notices, QStringList{});
    disk->makeRoom();
    EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
    EXPECT_FALSE(frame->Papers().HoldsUnsavedPaper());
    EXPECT_EQ(read(box + "/memo.txt"), "hello");
}

TEST_F(FullDiskTest, TypingLetGoAtACloseTheUserStaysAtIsKeptAsBeforeTheClose)
{
    showAndFocus();
    typeIntoAFullDisk();
    // The typing may go, the settings the close writes may not.
    modal.NextAnswer(Prompt::Yes);
    modal.NextAnswer(Prompt::No);
    frame->close();
    EXPECT_EQ(modal.texts,
              (QStringList{question(IDS_CLOSING_LOSES_TYPING), refusal(IDS_CLOSING_LOSES_SETTINGS)}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(holdsTheTyping());

    // Still in no file: the next close asks of it again.
    modal.texts.clear();
    frame->close();
    EXPECT_EQ(modal.texts, QStringList{question(IDS_CLOSING_LOSES_TYPING)});
    EXPECT_TRUE(frame->isVisible());

    // Room again: the next pause writes all the window shows.
    disk->makeRoom();
    typeAtEnd("!");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/memo.txt"), "hello two words!");
    EXPECT_FALSE(frame->Papers().HoldsUnsavedPaper());
}

TEST_F(FullDiskTest, TheQuestionsThatLetTypingAndSettingsGoTakeThatAnswerOnlyFromADeliberateAct)
{
    showAndFocus();
    typeIntoAFullDisk();
    modal.NextAnswer(Prompt::No);
    frame->RouteCommand(ID_NEW_PAPER);
    modal.NextAnswer(Prompt::Yes);
    modal.NextAnswer(Prompt::No);
    frame->close();
    EXPECT_EQ(modal.losing, (QStringList{question(IDS_LEAVING_LOSES_TYPING), question(IDS_CLOSING_LOSES_TYPING),
                                         refusal(IDS_CLOSING_LOSES_SETTINGS)}));
    EXPECT_TRUE(holdsTheTyping());
}
