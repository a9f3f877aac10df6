// The trash box's emptying worker: a stop between papers leaves the rest,
// each page with its picture folder, while the picture folders whose page
// is gone go first; given the box's terms, it reads the folder itself.

#include "store/TrashEmptyingThread.h"

#include "common/FileTime.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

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

} // namespace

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
