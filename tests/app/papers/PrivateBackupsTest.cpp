// What the window keeps of a paper outside it, on a machine set up as
// Debian sets up its users (umask 022, homes open to others): the backup
// copies and the typing kept where the paper could not take it are read by
// no one the paper is closed to, in a folder that is the user's alone.

#include "tests/app/PaperRoadFixture.h"
#include "tests/support/OtherAccount.h"

#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

class PrivateBackupsTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        // The folder is made by the first backup, as in a new home.
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        write(box + "/private.txt", "my secret words");
        write(box + "/group.txt", "words for my group");
        ASSERT_TRUE(QFile::setPermissions(box + "/private.txt", QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(box + "/group.txt",
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }

    const OtherAccount::SharedHome shared;
    const QString tooLong = QString(301, u'x');
};

} // namespace

// Each road that keeps typing aside: the backups it leaves have no
// permission the paper lacks but the owner's own (a new paper counts as
// private), and another account reads none of them.
TEST_F(PrivateBackupsTest, TypingKeptAsideIsReadByNoOneThePaperIsClosedTo)
{
    struct Road
    {
        const char *what;
        mode_t paper;
        std::function<void()> type;
    };
    const Road roads[] = {
        {"a new paper whose heading is too long for a name", 0600,
         [&] {
             frame->NewPaper(TRUE, TRUE);
             typeAtEnd(tooLong + "\r\nnew words");
             expireSaveTimer();
         }},
        {"a private paper whose heading is typed too long", 0600,
         [&] {
             ASSERT_TRUE(open("private.txt"));
             retypeHeading(tooLong);
             expireSaveTimer();
         }},
        {"a paper of the group made read-only while it was typed into", 0640,
         [&] {
             ASSERT_TRUE(open("group.txt"));
             ASSERT_TRUE(QFile::setPermissions(box + "/group.txt", QFile::ReadOwner | QFile::ReadGroup));
             typeAtEnd(" typed");
             expireSaveTimer();
         }},
        {"a private paper whose folder went", 0600,
         [&] {
             ASSERT_TRUE(open("private.txt"));
             typeAtEnd(" typed");
             ASSERT_TRUE(QDir(box).removeRecursively());
             expireSaveTimer();
         }},
    };
    QStringList seen;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        road.type();
        QStringList made = backups();
        for (const QString &old : std::as_const(seen))
            made.removeAll(old);
        EXPECT_FALSE(made.isEmpty());
        for (const QString &backup : std::as_const(made)) {
            SCOPED_TRACE(QFileInfo(backup).fileName().left(40).toStdString());
            EXPECT_EQ(modeOf(backup) & ~(road.paper | 0600), 0u)
                << "mode " << QString::number(modeOf(backup), 8).toStdString();
        }
        seen += made;
    }
    EXPECT_EQ(QString::number(modeOf(QDir::cleanPath(frame->GetBackupFolder())), 8), "700");

    const QString why = OtherAccount::whyNot();
    if (!why.isEmpty())
        GTEST_SKIP() << "the modes were checked; another account's reading is not tried: " << why.toStdString();
    // A file of the usual permissions in the data folder is the other
    // account's to read: the home is open to it.
    const QString beside = QFileInfo(QDir::cleanPath(frame->GetBackupFolder())).path() + "/open.txt";
    write(beside, "open");
    EXPECT_TRUE(OtherAccount::reads(beside));
    for (const QString &backup : std::as_const(seen))
        EXPECT_FALSE(OtherAccount::reads(backup)) << backup.toStdString();
}
