// The feed report writes the feed list page into the current box: a file of
// that name the page replaces goes to the backups first.

#include "tests/app/PaperRoadFixture.h"

#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

namespace {

class FeedListPageTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void TearDown() override
    {
        QFile::remove(backupFolder());
        PaperRoadFixture::TearDown();
    }

    // The backup folder, made when missing.
    QString backupFolder() const { return QDir::cleanPath(frame->GetBackupFolder()); }

    // The report of the feed fetcher, as its endpoint hands it on.
    void report() { frame->DefWindowProc(WM_COPYDATA, 0, 0xFFFF, "<rss/>", true); }

    QString page() const { return box + "/rsslist.html"; }

    // What the backups hold, oldest first.
    QList<QByteArray> backups() const
    {
        const QDir folder(backupFolder());
        QList<QByteArray> held;
        for (const QString &name : folder.entryList({"* - rsslist*.bak"}, QDir::Files, QDir::Name))
            held.append(read(folder.filePath(name)));
        return held;
    }
};

} // namespace

TEST_F(FeedListPageTest, AFileThePageReplacesIsKeptAmongTheBackups)
{
    write(page(), "my own notes");
    report();
    EXPECT_TRUE(read(page()).startsWith("<!DOCTYPE html"));
    EXPECT_EQ(backups(), QList<QByteArray>{"my own notes"});

    // The page as the window wrote it is no paper of the user's: it goes
    // without a backup.
    report();
    EXPECT_EQ(backups().size(), 1);

    // Changed since, it is the user's again.
    write(page(), "notes on the page");
    now = now.addSecs(60);
    report();
    EXPECT_EQ(backups(), (QList<QByteArray>{"my own notes", "notes on the page"}));
    EXPECT_TRUE(modal.texts.isEmpty());
}

TEST_F(FeedListPageTest, AFileThatCannotBeKeptIsNotReplaced)
{
    write(page(), "my own notes");
    // No backup can be written where the backup folder should be.
    const QString folder = backupFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    write(folder, "not a folder");
    report();
    EXPECT_EQ(read(page()), "my own notes");
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_FEED_PAGE_FAILED)});
}
