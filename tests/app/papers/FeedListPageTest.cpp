// The feed report writes the feed list page into the current box: a file of
// that name the page replaces goes to the backups first, and the page is
// read by no one a feed paper it shows is closed to.

#include "tests/app/PaperRoadFixture.h"

#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <sys/stat.h>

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

// The page shows the feed papers' items: it is read by no one a feed paper
// is closed to, whether it is made now or was there before.
TEST_F(FeedListPageTest, ThePageIsReadByNoOneAFeedIsClosedTo)
{
    const mode_t umask = ::umask(022);
    const QString feed = box + "/news.dat";
    write(feed, "A private item\r\nhttp://example.invalid/\r\n2024/05/01\r\nwords\r\n\\r\r\n");
    frame->RefreshPaperList();
    const auto modeOf = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    struct Case
    {
        const char *what;
        mode_t feed;
        bool pageThere;
        mode_t page;
    };
    const Case cases[] = {
        {"a private feed, the page made now", 0600, false, 0600},
        {"a feed of the group, the page made now", 0640, false, 0640},
        {"a feed open to all, the page made now", 0644, false, 0644},
        {"a private feed, the page there before", 0600, true, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(feed).constData(), c.feed), 0);
        QFile::remove(page());
        if (c.pageThere)
            write(page(), "<html>the page as an older build left it</html>");
        report();
        EXPECT_TRUE(read(page()).startsWith("<!DOCTYPE html"));
        EXPECT_TRUE(QString::fromUtf8(read(page())).contains("A private item"));
        EXPECT_EQ(QString::number(modeOf(page()), 8), QString::number(c.page, 8));
    }
    ::umask(umask);
}
