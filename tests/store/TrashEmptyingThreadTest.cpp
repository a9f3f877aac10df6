// The trash box's emptying worker: a stop between papers leaves the rest,
// each page with its picture folder, while the picture folders whose page
// is gone go first; given the box's terms, it reads the folder itself;
// the notes a killed emptying left without their entries go at the next.

#include "store/TrashEmptyingThread.h"

#include "common/FileTime.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPapers = 40;

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    TestFiles::writeFile(path, bytes);
}

class TrashEmptyingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(trash).removeRecursively();
        QDir(box).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(box));
        papers.clear();
        // Every other paper is a page with its pictures beside it.
        for (int i = 0; i < kPapers; ++i) {
            const QString name = QString("p%1").arg(i, 2, 10, QLatin1Char('0'));
            const bool page = i % 2 == 0;
            put(box + '/' + name + (page ? ".html" : ".txt"), name.toUtf8());
            if (page)
                put(box + '/' + name + ".files/pic.png", "pic of " + name.toUtf8());
            papers.append(box + '/' + name + (page ? ".html" : ".txt"));
        }
        // Pictures whose page went long ago, and a page the list does not
        // show (another label), whose pictures stay with it.
        put(box + "/消えた.files/pic.png", "orphan");
        put(box + "/残る.html", "stays");
        put(box + "/残る.files/pic.png", "stays too");
    }
    void TearDown() override { QDir(box).removeRecursively(); }

    // The entries left in the box's folder.
    QStringList left() const
    {
        QStringList names = QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    const QString box = QDir::homePath() + "/ゴミ箱";
    const QString trash = DesktopTrash::homeTrash();
    QStringList papers;
};

// A note as the desktops write it, for the entry at path.
QByteArray noteFor(const QString &path)
{
    return "[Trash Info]\nPath=" + QFile::encodeName(path).toPercentEncoding("/") + "\nDeletionDate=2024-04-01T09:00:00\n";
}

} // namespace

// args: the box, how many papers go before the run is killed, the papers.
VOPA_TEST_CHILD(emptyAndBeKilled)
{
    const int killedAt = args.at(1).toInt();
    TrashEmptyingThread thread(args.at(0), args.mid(2), {});
    QObject::connect(
        &thread, &TrashEmptyingThread::progressed, &thread,
        [killedAt](int gone, int) {
            if (gone == killedAt)
                ::raise(SIGKILL);
        },
        Qt::DirectConnection);
    thread.start();
    thread.wait();
    return TestChild::fail(QStringLiteral("the emptying was not killed"));
}

TEST_F(TrashEmptyingThreadTest, AStopBetweenPapersLeavesTheRestEachPageWithItsPictures)
{
    for (const int stopAt : {0, 7, 8, kPapers}) {
        SCOPED_TRACE(stopAt);
        TearDown();
        SetUp();
        QStringList keys;
        for (int i = 0; i < stopAt; ++i)
            keys.append(KeyedLabel::KeyOf(FileTime::toLocal(FileAttributes::creationTime(papers[i]))));

        TrashEmptyingThread thread(box, papers, {});
        QList<int> told;
        QObject::connect(
            &thread, &TrashEmptyingThread::progressed, &thread,
            [&](int gone, int total) {
                EXPECT_EQ(total, kPapers);
                told.append(gone);
                if (gone == stopAt)
                    thread.RequestStop();
            },
            Qt::DirectConnection);
        thread.start();
        ASSERT_TRUE(thread.wait(QDeadlineTimer(30000)));

        EXPECT_EQ(thread.Stopped(), stopAt < kPapers);
        EXPECT_EQ(thread.GonePapers(), papers.mid(0, stopAt));
        EXPECT_EQ(thread.GoneLabelKeys(), keys);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), stopAt);
        QStringList expected = {"残る.files", "残る.html"};
        for (int i = stopAt; i < kPapers; ++i) {
            const QString name = QFileInfo(papers[i]).fileName();
            expected.append(name);
            if (name.endsWith(".html"))
                expected.append(name.chopped(5) + ".files");
        }
        expected.sort();
        EXPECT_EQ(left(), expected);
        // What went lies in the desktop's trash, the orphan too, each page's
        // pictures beside it.
        const QDir files(trash + "/files");
        EXPECT_EQ(TestFiles::readFile(files.filePath("消えた.files/pic.png")), "orphan");
        for (int i = 0; i < stopAt; ++i) {
            const QString name = QFileInfo(papers[i]).fileName();
            EXPECT_EQ(TestFiles::readFile(files.filePath(name)), name.section('.', 0, 0).toUtf8()) << i;
            if (name.endsWith(".html")) {
                EXPECT_EQ(TestFiles::readFile(files.filePath(name.chopped(5) + ".files/pic.png")),
                          "pic of " + name.chopped(5).toUtf8());
            }
        }
        EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files).size(),
                  files.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    }
}

TEST_F(TrashEmptyingThreadTest, ReadingTheFolderItselfItSendsEveryPaperItListsAndSaysSoWhereItCannot)
{
    QDir(trash).removeRecursively();
    TrashEmptyingThread thread(CFileSet::MakeTerms(box, 0, 0, false, QDateTime::currentDateTime()), {});
    QList<int> names;
    int total = -1;
    QObject::connect(
        &thread, &TrashEmptyingThread::reading, &thread, [&](int, int count) { names.append(count); },
        Qt::DirectConnection);
    QObject::connect(
        &thread, &TrashEmptyingThread::progressed, &thread, [&](int, int count) { total = count; },
        Qt::DirectConnection);
    thread.start();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(30000)));

    // The list holds the 40 papers and the page of another label, whose
    // pictures go with it; the orphan pictures go too.
    EXPECT_EQ(total, kPapers + 1);
    EXPECT_EQ(thread.Papers().size(), kPapers + 1);
    EXPECT_EQ(thread.GonePapers().size(), kPapers + 1);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), -1);
    EXPECT_GE(names.last(), kPapers + 1);
    EXPECT_FALSE(thread.Unread());
    EXPECT_EQ(left(), QStringList());
    EXPECT_EQ(TestFiles::readFile(trash + "/files/残る.files/pic.png"), "stays too");

    // A folder that cannot be read sends nothing, and says so.
    TrashEmptyingThread gone(CFileSet::MakeTerms(box + "/nowhere", 0, 0, false, QDateTime::currentDateTime()), {});
    gone.start();
    ASSERT_TRUE(gone.wait(QDeadlineTimer(30000)));
    EXPECT_TRUE(gone.Unread());
    EXPECT_TRUE(gone.Results().isEmpty());
}

// Killed between the notes and the moves, an emptying leaves notes in the
// desktop's trash whose entries never came: the next emptying removes them
// before its own notes are made, and leaves every other note there.
TEST_F(TrashEmptyingThreadTest, TheNotesAKilledEmptyingLeftWithoutEntriesGoAtTheNextOne)
{
    constexpr int kKilledAt = 10;
    const QString info = trash + "/info", files = trash + "/files";
    // A paper of the box trashed long ago, beside its note; a note of
    // another folder's entry, which another program may be moving; a link
    // in the notes' place to a note of a box paper elsewhere; and, where
    // the test may make it, another account's note of a box paper.
    put(files + "/古い.txt", "old");
    put(info + "/古い.txt.trashinfo", noteFor(box + "/古い.txt"));
    put(info + "/他.txt.trashinfo", noteFor(QDir::homePath() + "/他/他.txt"));
    const QString linked = QDir::homePath() + "/note.trashinfo";
    put(linked, noteFor(box + "/リンク.txt"));
    ASSERT_TRUE(QFile::link(linked, info + "/リンク.txt.trashinfo"));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        put(info + "/他人.txt.trashinfo", noteFor(box + "/他人.txt"));
        ASSERT_EQ(::chown(QFile::encodeName(info + "/他人.txt.trashinfo").constData(), 4087005, 4087005), 0);
    }
    const QStringList others = QStringList{"古い.txt.trashinfo", "他.txt.trashinfo", "リンク.txt.trashinfo"}
        + (asRoot ? QStringList{"他人.txt.trashinfo"} : QStringList());

    std::unique_ptr<QProcess> child(
        TestChild::start("emptyAndBeKilled", QStringList{box, QString::number(kKilledAt)} + papers));
    ASSERT_TRUE(child->waitForFinished(60000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    // Every page whole on one side, and notes of those left in the box.
    ASSERT_TRUE(QFile::exists(papers[kKilledAt]));
    ASSERT_TRUE(QFile::exists(info + '/' + QFileInfo(papers[kKilledAt]).fileName() + ".trashinfo"));
    ASSERT_FALSE(QFile::exists(files + '/' + QFileInfo(papers[kKilledAt]).fileName()));

    TrashEmptyingThread thread(box, papers.mid(kKilledAt), {});
    thread.start();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(30000)));
    EXPECT_EQ(thread.GonePapers(), papers.mid(kKilledAt));

    // Each entry has its note, under its own name; the others stay.
    QStringList entries = QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected;
    for (const QString &entry : entries)
        expected.append(entry + ".trashinfo");
    expected += others.mid(1);
    expected.sort();
    QStringList notes = QDir(info).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    notes.sort();
    EXPECT_EQ(notes, expected);
    for (const QString &paper : std::as_const(papers)) {
        const QString name = QFileInfo(paper).fileName();
        EXPECT_EQ(TestFiles::readFile(files + '/' + name), name.section('.', 0, 0).toUtf8()) << name.toStdString();
    }
    EXPECT_EQ(TestFiles::readFile(linked), noteFor(box + "/リンク.txt"));
    EXPECT_EQ(TestFiles::readFile(info + "/古い.txt.trashinfo"), noteFor(box + "/古い.txt"));
}
