// A box of many papers in the main window: the switch to it answers at once
// and its list fills as the papers are read, with the reading's progress at
// the list's foot; what the user does meanwhile (opening a paper, a paper
// handed over, another order) holds at its end; another program's changes
// and the program's own moves are read behind the window, the list keeping
// its rows meanwhile; a sort puts the rows already read in order.

#include "tests/app/PaperRoadFixture.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/ListCommands.h"
#include "common/CommandIds.h"
#include "panes/CBinderCtrl.h"
#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "store/CFileSet.h"
#include "store/FolderScan.h"

#include <QFileInfo>
#include <QProgressBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPapers = BoxSwitch::kManyPapers + 100;

QString paperName(int i)
{
    return QStringLiteral("紙%1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

class LargeBoxTest : public PaperRoadFixture
{
protected:
    // "Other" holds the many papers, written at times that cross their
    // names' order.
    void prepare() override
    {
        for (int i = 0; i < kPapers; ++i) {
            const QByteArray path = QFile::encodeName(other + QLatin1Char('/') + paperName(i));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "text", 4), 4);
            const struct timespec times[2] = {{1700000000 + (i * 7919) % kPapers, 0},
                                              {1700000000 + (i * 7919) % kPapers, 0}};
            ::futimens(fd, times);
            ::close(fd);
        }
    }

    QStringList listed() const
    {
        QStringList paths;
        for (const FILEDATA &d : frame->GetPapers())
            paths.append(d.path);
        return paths;
    }

    // What a read of the folder lists in that order.
    static QStringList scanned(const QString &folder, int mode)
    {
        CFileSet set;
        set.SetSortMode(mode);
        EXPECT_EQ(set.Reload(folder), 1);
        QStringList paths;
        for (const FILEDATA &d : set.GetPapers())
            paths.append(d.path);
        return paths;
    }

    QProgressBar *progress() const
    {
        return frame->PaperList()->findChild<QProgressBar *>(QStringLiteral("readProgress"));
    }

    bool whole(int count) const
    {
        return QTest::qWaitFor([&] { return !frame->Boxes().ReadsBehind() && frame->GetPaperCount() == count; },
                               60000);
    }
};

} // namespace

TEST_F(LargeBoxTest, TheSwitchAnswersAtOnceAndTheListFillsAsThePapersAreRead)
{
    frame->show();
    const int before = frame->Boxes().RescanCount();
    frame->SelectBox(1, 0, 1, 1, 1);
    // The switch is back before the papers are read; the window shows how
    // far the reading is, and takes typing meanwhile.
    EXPECT_LT(frame->GetPaperCount(), kPapers);
    ASSERT_NE(progress(), nullptr);
    EXPECT_TRUE(progress()->isVisible());
    EXPECT_TRUE(progress()->format().startsWith(QStringLiteral("紙を読み込んでいます…")))
        << progress()->format().toStdString();
    QTest::keyClicks(editor(), "memo");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), "typed");
    EXPECT_TRUE(editor()->GetWindowText().startsWith(QStringLiteral("memo")));
    EXPECT_TRUE(editor()->GetWindowText().endsWith(QStringLiteral("typed")));

    // At the end every paper is listed, the one the typing made too, and
    // it is still the open paper.
    const QString typed = other + QStringLiteral("/memo.txt");
    ASSERT_TRUE(whole(kPapers + 1)) << frame->GetPaperCount();
    EXPECT_EQ(listed(), scanned(other, 0));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(typed) == "typed"; }, 5000));
    EXPECT_FALSE(progress()->isVisible());
    EXPECT_GT(frame->Boxes().RescanCount(), before);

    // Back to a box of few papers: read at once, as ever.
    frame->SelectBox(0, 0, 1, 1, 1);
    EXPECT_FALSE(frame->Boxes().ReadsBehind());
}

TEST_F(LargeBoxTest, APaperOpenedOrHandedOverWhileTheListFillsStaysOpen)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(frame->Boxes().ReadsBehind());
    // The last name in the folder's order is read last.
    const QString handed = other + QLatin1Char('/') + paperName(kPapers - 1);
    EXPECT_TRUE(frame->OpenPath(handed, FALSE));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
    EXPECT_TRUE(editor()->GetWindowText().endsWith(QStringLiteral("text")));
    // Rows that come meanwhile keep it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperCount() > 1 || !frame->Boxes().ReadsBehind(); }, 60000));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);

    ASSERT_TRUE(whole(kPapers));
    EXPECT_EQ(listed(), scanned(other, 0));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
}

TEST_F(LargeBoxTest, AnotherProgramsChangeIsReadBehindTheWindowKeepingTheRows)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(whole(kPapers));
    const QString open = other + QLatin1Char('/') + paperName(77);
    ASSERT_TRUE(frame->OpenPaper(frame->FindPaper(open), TRUE, FALSE));
    const int before = frame->Boxes().RescanCount();

    for (int i = 100; i < 110; ++i)
        ASSERT_TRUE(QFile::remove(other + QLatin1Char('/') + paperName(i)));
    write(other + QStringLiteral("/届いた紙.txt"), "届いた");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().ReadsBehind(); }, 10000));
    // The rows shown stay until the reading's end.
    EXPECT_EQ(frame->GetPaperCount(), kPapers);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), open);

    ASSERT_TRUE(whole(kPapers - 9)) << frame->GetPaperCount();
    EXPECT_EQ(listed(), scanned(other, 0));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), open);
    EXPECT_GT(frame->Boxes().RescanCount(), before);
}

// The program's own move of papers out of the box: the drop is done at
// once, the box's list follows behind the window.
TEST_F(LargeBoxTest, PapersMovedOutAreReadBehindTheWindow)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(whole(kPapers));
    CDropFile list(frame.get());
    for (int i = 0; i < 1000; ++i)
        list.AddFile(other + QLatin1Char('/') + paperName(i * 5));
    CDropRoad::Target target;
    target.folder = box;
    target.box = 0;
    target.recordBox = true;
    EXPECT_EQ(CDropRoad(frame->Drops(), frame.get()).Drop(list, target, false), Qt::MoveAction);
    EXPECT_EQ(QDir(box).entryList(QDir::Files).size(), 1000);
    ASSERT_TRUE(whole(kPapers - 1000)) << frame->GetPaperCount();
    EXPECT_EQ(listed(), scanned(other, 0));
}

// Each order of a box of many papers is of the rows already read, the open
// paper kept; an order chosen while the list fills holds at its end.
TEST_F(LargeBoxTest, EachOrderIsOfTheRowsAlreadyRead)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(whole(kPapers));
    const QString open = other + QLatin1Char('/') + paperName(4321);
    ASSERT_TRUE(frame->OpenPaper(frame->FindPaper(open), TRUE, FALSE));
    for (const int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(frame->ListActions().SetSortMode(mode));
        EXPECT_FALSE(frame->Boxes().ReadsBehind());
        EXPECT_EQ(listed(), scanned(other, mode));
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), open);
    }

    frame->SelectBox(0, 0, 1, 1, 1);
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(frame->Boxes().ReadsBehind());
    EXPECT_TRUE(frame->ListActions().SetSortMode(2));
    ASSERT_TRUE(whole(kPapers));
    EXPECT_EQ(listed(), scanned(other, 2));
}

namespace {

// The box of many papers whose readings the tests hold before their end,
// as a cold folder or a slow disk holds them for seconds.
class HeldReadingTest : public LargeBoxTest
{
protected:
    void TearDown() override
    {
        FolderScan::HoldEnds(QString());
        LargeBoxTest::TearDown();
    }

    // The papers of "Other" that the test's typing made.
    QStringList typedPapers() const
    {
        QStringList names = QDir(other).entryList(QDir::Files, QDir::Name);
        names.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("紙")); });
        return names;
    }

    // What the window posted to itself runs, as between two keys.
    static void letPostedRun()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void typeAndPause(const QString &text)
    {
        typeAtEnd(text);
        expireSaveTimer();
        letPostedRun();
    }
};

} // namespace

// A note begun while the box is read behind the window, typed in pauses,
// is one paper: its file made once at the first heading, renamed when the
// heading changes and written in place otherwise, whatever the list is
// doing; it stays the open paper, selected, when the reading ends.
TEST_F(HeldReadingTest, ANoteTypedInPausesWhileTheBoxIsReadIsOnePaperThatStaysOpen)
{
    const struct
    {
        const char *what;
        bool readWhole; // the box read whole before: the first save's reading goes behind
    } cases[] = {{"typed after the switch to the box", false}, {"typed into the box read whole", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frame->SelectBox(0, 0, 1, 1, 1);
        if (c.readWhole) {
            frame->SelectBox(1, 0, 1, 1, 1);
            ASSERT_TRUE(whole(kPapers));
        }
        FolderScan::HoldEnds(other);
        if (!c.readWhole)
            frame->SelectBox(1, 0, 1, 1, 1);
        frame->NewPaper(TRUE, TRUE);
        typeAndPause("memo\r\nline one");
        typeAndPause(" two");
        typeAndPause(" three");
        ASSERT_TRUE(frame->Boxes().ReadsBehind());
        const QString memo = other + "/memo.txt";
        EXPECT_EQ(typedPapers(), QStringList{"memo.txt"});
        EXPECT_EQ(read(memo), "line one two three");
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), memo);
        // A new heading renames it.
        retypeHeading("note");
        expireSaveTimer();
        letPostedRun();
        const QString note = other + "/note.txt";
        EXPECT_EQ(typedPapers(), QStringList{"note.txt"});
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), note);
        EXPECT_TRUE(frame->Boxes().ReadsBehind());

        // The reading ends: the paper stays open and selected, the editor
        // as it was, and the next words go into it.
        FolderScan::HoldEnds(QString());
        ASSERT_TRUE(whole(kPapers + 1)) << frame->GetPaperCount();
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), note);
        EXPECT_EQ(frame->CFileSet::GetCurSel(), frame->FindPaper(note));
        EXPECT_EQ(editor()->GetWindowText(), "note\r\nline one two three");
        typeAndPause(" four");
        EXPECT_EQ(typedPapers(), QStringList{"note.txt"});
        EXPECT_EQ(read(note), "line one two three four");

        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_TRUE(QFile::remove(note));
    }
}

// The open paper moved to the trash while the box is read behind the
// window is left at once, as the reading would leave it: what is typed
// next never brings it back as a new paper of the box.
TEST_F(HeldReadingTest, TheOpenPaperTrashedWhileTheBoxIsReadIsLeftAtOnce)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(whole(kPapers));
    const QString trashed = other + QLatin1Char('/') + paperName(77);
    ASSERT_TRUE(frame->OpenPaper(frame->FindPaper(trashed), TRUE, FALSE));
    FolderScan::HoldEnds(other);
    ASSERT_TRUE(frame->MovePaperToBox(2, FALSE, TRUE));
    letPostedRun();
    EXPECT_TRUE(QFileInfo::exists(trash + QLatin1Char('/') + paperName(77)));
    const QString open = frame->GetPaperPath(CFileSet::kCurrent);
    EXPECT_NE(open, trashed);
    ASSERT_TRUE(QFileInfo::exists(open)) << open.toStdString();

    typeAndPause("more");
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_EQ(typedPapers(), QStringList());
    EXPECT_TRUE(read(open).endsWith("more"));
    FolderScan::HoldEnds(QString());
    ASSERT_TRUE(whole(kPapers - 1));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), open);
}

// 名前を変更 of the note while the box is read behind the window renames the
// one file; the reading's end keeps it open under its new name.
TEST_F(HeldReadingTest, ANoteRenamedWhileTheBoxIsReadStaysOneOpenPaper)
{
    FolderScan::HoldEnds(other);
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->NewPaper(TRUE, TRUE);
    typeAndPause("memo\r\nline one");
    typeAndPause(" two");
    ASSERT_TRUE(frame->Boxes().ReadsBehind());
    answerName("改名した紙");
    frame->Commands().Run(ID_RENAME);
    letPostedRun();
    const QString renamed = other + "/改名した紙.txt";
    EXPECT_EQ(typedPapers(), QStringList{"改名した紙.txt"});
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), renamed);
    EXPECT_TRUE(frame->Boxes().ReadsBehind());

    FolderScan::HoldEnds(QString());
    ASSERT_TRUE(whole(kPapers + 1)) << frame->GetPaperCount();
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), renamed);
    EXPECT_EQ(frame->CFileSet::GetCurSel(), frame->FindPaper(renamed));
    EXPECT_EQ(typedPapers(), QStringList{"改名した紙.txt"});
    EXPECT_TRUE(read(renamed).endsWith("line one two"));
}

// A paper handed over while a note's typing waits for its pause, the box
// read behind the window: the note's first save makes its one file, the
// handed paper opens and stays open at the reading's end.
TEST_F(HeldReadingTest, APaperHandedOverWhileANoteWaitsForItsPauseLeavesOneNote)
{
    FolderScan::HoldEnds(other);
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("memo\r\nline one");
    const QString handed = other + QLatin1Char('/') + paperName(kPapers - 1);
    EXPECT_TRUE(frame->OpenPath(handed, FALSE));
    letPostedRun();
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
    EXPECT_EQ(typedPapers(), QStringList{"memo.txt"});
    EXPECT_EQ(read(other + "/memo.txt"), "line one");

    FolderScan::HoldEnds(QString());
    ASSERT_TRUE(whole(kPapers + 1)) << frame->GetPaperCount();
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
    EXPECT_EQ(frame->CFileSet::GetCurSel(), frame->FindPaper(handed));
    EXPECT_EQ(typedPapers(), QStringList{"memo.txt"});
}
