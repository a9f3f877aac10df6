// A program killed while the worker saved a large paper, and while it made
// the paper's first backup: the next start finds the paper whole and takes
// the hidden temporaries the two writers left away, from the box and from
// the backup folder.

#include "tests/app/PaperRoadFixture.h"

#include "app/papers/PaperSaveThread.h"
#include "platform/TempFile.h"
#include "store/PaperBackups.h"
#include "tests/support/TestChild.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

const QByteArray kPaper = "大きな紙の元の内容\r\n";

QByteArray s_dieAtTemporaryOf;

void dieAtTemporary(const QByteArray &, const QByteArray &target)
{
    if (target.endsWith(s_dieAtTemporaryOf))
        ::raise(SIGKILL);
}

QStringList hiddenIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::System).filter(QRegularExpression("^\\."));
}

} // namespace

// The pause's save of a large paper on the worker, killed in the middle:
// its temporary made beside the paper. args: the paper.
VOPA_TEST_CHILD(saveOnTheWorkerAndDie)
{
    s_dieAtTemporaryOf = QFileInfo(args.at(0)).fileName().toUtf8();
    TempFile::watchMade(dieAtTemporary);
    QObject frame;
    PaperSaveThread::Job job{TextRope(QString(8 << 20, QLatin1Char('x'))), 0, QStringLiteral(".txt"), false,
                             PaperWrite(args.at(0), QStringLiteral("UTF-8"), PaperFormat(), false, true)};
    PaperSaveThread save(std::move(job), 1, &frame);
    save.start();
    save.wait();
    return TestChild::fail(QStringLiteral("the save ran to its end"));
}

// The paper's first backup, killed as it copies. args: the backup folder,
// the paper.
VOPA_TEST_CHILD(backUpAndDie)
{
    s_dieAtTemporaryOf = ".bak";
    TempFile::watchMade(dieAtTemporary);
    PaperBackups(args.at(0)).CopyPaper(args.at(1), QStringLiteral("大きな紙"), QDateTime::currentDateTime());
    return TestChild::fail(QStringLiteral("the backup ran to its end"));
}

namespace {

class KilledSaveTest : public PaperRoadFixture
{
protected:
    // Killed before the frame reads the box, as the program before this start.
    void prepare() override
    {
        write(box + "/大きな紙.txt", kPaper);
        backupFolder = CFolderSet().GetBackupFolder();
        for (const auto &[child, args] :
             {std::pair{"saveOnTheWorkerAndDie", QStringList{box + "/大きな紙.txt"}},
              std::pair{"backUpAndDie", QStringList{backupFolder, box + "/大きな紙.txt"}}}) {
            std::unique_ptr<QProcess> process(TestChild::start(child, args));
            ASSERT_TRUE(process->waitForFinished(30000));
            ASSERT_EQ(process->exitStatus(), QProcess::CrashExit) << process->readAll().toStdString();
        }
        ASSERT_EQ(hiddenIn(box).size(), 1);
        ASSERT_EQ(hiddenIn(backupFolder).size(), 1);
    }

    QString backupFolder;
};

} // namespace

TEST_F(KilledSaveTest, TheNextStartTakesTheTemporariesTheKilledWritersLeft)
{
    // The box, read as the window opens it.
    EXPECT_EQ(hiddenIn(box), QStringList()) << "the box kept the killed save's temporary";
    EXPECT_EQ(read(box + "/大きな紙.txt"), kPaper);
    EXPECT_GE(frame->FindPaper("大きな紙.txt"), 0);

    // The program's own folders, swept behind the window.
    bool swept = false;
    frame->RemoveStaleTemporaries({}, [&swept](const InterruptedMoves::Settled &) { swept = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return swept; }, 10000));
    EXPECT_EQ(hiddenIn(backupFolder), QStringList()) << "the backup folder kept the killed copy's temporary";
    EXPECT_EQ(backups(), QStringList());
}
