// What comes while the pause's save of a large paper runs behind the window
// (put into its code and written on a worker, held here between the two):
// another program's change to the paper is kept and told, never written
// over; a rename and the write protection asked meanwhile wait for the
// write, which never brings the paper back under its old name nor takes
// the protection off.

#include "tests/app/PaperRoadFixture.h"

#include "app/papers/PaperRoad.h"
#include "app/papers/PaperSaveThread.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QFileInfo>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

namespace {

const QString kName = QStringLiteral("大きな紙.txt");

class SaveBehindTheWindowTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
        showAndFocus();
        ASSERT_TRUE(open(kName));
        editor()->setFocus();
    }

    void TearDown() override
    {
        PaperSaveThread::OpenGate();
        PaperRoadFixture::TearDown();
    }

    // A paper the pause writes on a worker, small enough for a quick test.
    void prepare() override
    {
        const QByteArray line = "The quick brown fox jumps over the lazy dog.\r\n";
        while (original.size() < PaperRoad::kWorkerSaveChars + 1000)
            original += line;
        write(path(), original);
    }

    QString path() const { return box + '/' + kName; }

    // The pause's save is put into its code and stops before it writes.
    void pauseHeldBeforeTheWrite()
    {
        PaperSaveThread::CloseGate();
        expireSaveTimer();
        ASSERT_TRUE(frame->Papers().IsSaving());
        ASSERT_TRUE(QTest::qWaitFor([] { return PaperSaveThread::AtGate() == 1; }, 30000));
    }

    bool savesOver() const
    {
        return QTest::qWaitFor(
            [this] { return !frame->Papers().IsSaving() && !frame->IsTimerRunning(FrameHost::kAutoSaveTimer); },
            30000);
    }

    QStringList backupsHolding(const QByteArray &bytes) const
    {
        QStringList found = backups();
        found.removeIf([&](const QString &backup) { return read(backup) != bytes; });
        return found;
    }

    QStringList boxFiles() const { return QDir(box).entryList(QDir::Files, QDir::Name); }

    QByteArray original;
};

} // namespace

TEST_F(SaveBehindTheWindowTest, AnotherProgramsChangeWhileThePaperIsWrittenIsKeptAndTold)
{
    const struct
    {
        const char *what;
        std::function<void(const QString &)> change;
        QByteArray added; // what the other program's version holds beyond the file
    } cases[] = {
        {"a line appended",
         [](const QString &file) {
             QFile paper(file);
             ASSERT_TRUE(paper.open(QIODevice::Append));
             ASSERT_EQ(paper.write("appended elsewhere\r\n"), 20);
         },
         "appended elsewhere\r\n"},
        {"replaced by a rename",
         [this](const QString &file) {
             const QString temporary = box + "/.other-program.tmp";
             TestFiles::writeFile(temporary, read(file) + "renamed in elsewhere");
             ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()), 0);
         },
         "renamed in elsewhere"},
    };
    QByteArray typed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        modal.notices.clear();
        typeAtEnd("A");
        typed += "A";
        const QByteArray before = read(path());
        pauseHeldBeforeTheWrite();
        c.change(path());
        const QByteArray otherVersion = before + c.added;
        // The user types on meanwhile.
        typeAtEnd("B");
        typed += "B";
        PaperSaveThread::OpenGate();
        ASSERT_TRUE(savesOver());

        // The other program's version is in a backup, the user told where,
        // and the typing, all of it, in the paper.
        EXPECT_TRUE(read(path()) == original + typed);
        const QStringList kept = backupsHolding(otherVersion);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(modal.notices, QStringList{LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg(kName, kept.first())});
        EXPECT_EQ(editor()->GetWindowText(), "大きな紙\r\n" + QString::fromLatin1(original + typed));
    }
}

TEST_F(SaveBehindTheWindowTest, ARenameAndTheWriteProtectionWhileThePaperIsWrittenHold)
{
    typeAtEnd("A");
    pauseHeldBeforeTheWrite();
    answerName("renamed");
    frame->Commands().Run(ID_RENAME);
    PaperSaveThread::OpenGate();
    ASSERT_TRUE(savesOver());
    const QString renamed = box + "/renamed.txt";
    EXPECT_EQ(boxFiles(), QStringList{"renamed.txt"});
    EXPECT_TRUE(read(renamed) == original + "A");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), renamed);

    typeAtEnd("B");
    pauseHeldBeforeTheWrite();
    frame->Commands().Run(ID_WRITE_PROTECT);
    PaperSaveThread::OpenGate();
    ASSERT_TRUE(savesOver());
    EXPECT_EQ(boxFiles(), QStringList{"renamed.txt"});
    EXPECT_TRUE(read(renamed) == original + "AB");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(renamed).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(frame->IsReadOnly());
    EXPECT_TRUE(modal.notices.isEmpty()) << modal.notices.join('|').toStdString();
}

// The naming dialog comes at once, the write going on behind it; a name
// left as it was shown renames nothing, even where the typing not yet
// written brings a new heading that renames the paper: the old name never
// comes back.
TEST_F(SaveBehindTheWindowTest, ARenameAskedWhileThePaperIsWrittenNeverBringsTheOldNameBack)
{
    typeAtEnd("A");
    pauseHeldBeforeTheWrite();
    retypeHeading("新しい見出し");
    int heldAtDialog = -1;
    modal.NextDialog([&heldAtDialog](QDialog &dialog) {
        heldAtDialog = PaperSaveThread::AtGate();
        dialog.accept();
        return dialog.result();
    });
    frame->Commands().Run(ID_RENAME);
    EXPECT_EQ(heldAtDialog, 1);
    PaperSaveThread::OpenGate();
    ASSERT_TRUE(savesOver());
    const QString named = box + "/新しい見出し.txt";
    EXPECT_EQ(boxFiles(), QStringList{"新しい見出し.txt"});
    EXPECT_TRUE(read(named) == original + "A");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), named);
}
