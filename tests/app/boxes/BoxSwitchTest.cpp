// The box switch and its folder watch built with a fake frame: the timers of
// the program's own changes, and where the watch saw a paper go; then in the
// frame itself: the open paper kept by its file whatever reads the list again.

#include "tests/app/FakeFrame.h"
#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/boxes/ListCommands.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/Messages.h"
#include "panes/CBinderCtrl.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

class BoxSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        frame.parts.papers = &papers;
        frame.parts.boxes = &boxes;
    }

public:
    // Used by the cases' steps.
    QString path(const QString &name) const { return folder.filePath(name); }
    void create(const QString &name) const { ASSERT_TRUE(AtomicFile::write(path(name), "text")); }
    void rename(const QString &from, const QString &to) const
    {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    }

    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    FakeFrame frame;
    PaperRoad papers{frame.Context()};
    BoxSwitch boxes{frame.Context()};
};

} // namespace

TEST_F(BoxSwitchTest, AnOwnChangeThatCameDuringARenameIsReadWhenTheRenameIsOver)
{
    // A flushed save renamed the open paper, and a move right after it marks
    // its own change: both messages arrive while the rename is quiet.
    boxes.m_watch.bRenaming = 1;
    boxes.m_watch.bOwnListChange = 1;
    boxes.OnFolderChanged();
    boxes.OnFolderChanged();
    EXPECT_TRUE(frame.host.IsTimerRunning(FrameHost::kRenameTimer));
    EXPECT_TRUE(frame.host.TakePosted().isEmpty());

    // The rename's quiet time ends: the move's change is read after all.
    boxes.OnTimer(FrameHost::kRenameTimer);
    EXPECT_EQ(boxes.m_watch.bRenaming, 0);
    ASSERT_EQ(frame.host.TakePosted(), QList<UINT>{WM_VOPA_FOLDERCHANGED});
    boxes.OnFolderChanged();
    EXPECT_EQ(boxes.m_watch.bOwnListChange, 0);
    EXPECT_TRUE(frame.host.IsTimerRunning(FrameHost::kOwnChangeTimer));
    boxes.OnTimer(FrameHost::kOwnChangeTimer);
    EXPECT_EQ(frame.host.TakePosted(), QList<UINT>{WM_VOPA_FOLDERCHANGED});

    // A rename alone ends quietly.
    boxes.m_watch.bRenaming = 1;
    frame.host.SetTimer(FrameHost::kRenameTimer, 200);
    boxes.OnTimer(FrameHost::kRenameTimer);
    EXPECT_TRUE(frame.host.TakePosted().isEmpty());
}

TEST_F(BoxSwitchTest, TheWatchTellsWhereAPaperWentOnlyWhileItStaysInTheBox)
{
    struct Case
    {
        const char *what;
        std::function<void(BoxSwitchTest &)> act;
        QString found; // the name the paper "a.txt" has now; empty: none
    } cases[] = {
        {"renamed twice", [](BoxSwitchTest &t) {
             t.rename(t.path("a.txt"), t.path("b.txt"));
             t.rename(t.path("b.txt"), t.path("c.txt"));
         }, "c.txt"},
        {"renamed, then moved out", [](BoxSwitchTest &t) {
             t.rename(t.path("a.txt"), t.path("b.txt"));
             t.rename(t.path("b.txt"), t.elsewhere.filePath("b.txt"));
         }, {}},
        {"deleted", [](BoxSwitchTest &t) { ASSERT_TRUE(QFile::remove(t.path("a.txt"))); }, {}},
        {"renamed to a hidden name", [](BoxSwitchTest &t) { t.rename(t.path("a.txt"), t.path(".a.txt")); }, {}},
        // An earlier file of the same name was renamed; this one was deleted.
        {"an older namesake renamed", [](BoxSwitchTest &t) {
             t.rename(t.path("a.txt"), t.path("old.txt"));
             t.create("a.txt");
             ASSERT_TRUE(QFile::remove(t.path("a.txt")));
         }, {}},
        {"the same name again", [](BoxSwitchTest &t) {
             t.rename(t.path("a.txt"), t.path("old.txt"));
             t.create("a.txt");
             t.rename(t.path("a.txt"), t.path("new.txt"));
         }, "new.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(path(name)));
        create("a.txt");
        boxes.StartWatch(folder.path());
        ASSERT_NE(boxes.WatchThread(), nullptr);
        c.act(*this);
        // Asked at once, before the watch thread may have read anything.
        EXPECT_EQ(boxes.MovedPaperPath(path("a.txt")), c.found.isEmpty() ? QString() : path(c.found));
    }
    // A path of another folder is not the watch's to tell.
    EXPECT_EQ(boxes.MovedPaperPath(elsewhere.filePath("a.txt")), QString());
}

namespace {

// The frame over a box of three papers, a.txt, b.txt and c.txt; their
// importance labels fall back to the settings, kept apart by a minute
// between the papers' creation times.
class BoxSwitchFrameTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        int minute = 0;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            ASSERT_TRUE(FileAttributes::setCreationTime(writePaper(name),
                                                        FileTime::fromDateTime(now.addSecs(-600 + 60 * minute++))));
    }

    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        for (const char *section : {"LabelForOldWin", "Tag\\7"})
            VopaSet::instance().removeSection(QString::fromLatin1(section));
    }

    // Writes the paper name with its first body again; its path.
    QString writePaper(const QString &name)
    {
        static const QMap<QString, QByteArray> bodies = {
            {"a.txt", "alpha body"}, {"b.txt", "beta body"}, {"c.txt", "gamma body"}};
        write(box + "/" + name, bodies.value(name));
        return box + "/" + name;
    }

    QStringList boxFiles() const { return QDir(box).entryList(QDir::Files, QDir::Name); }
    std::string current() const { return frame->GetPaperPath(CFileSet::kCurrent).toStdString(); }

    // The window shows b.txt holding body, it is the list's open paper, and
    // a key typed goes into its file alone.
    void expectKeyReachesTheOpenPaper(const std::string &body, const std::string &key)
    {
        EXPECT_EQ(current(), (box + "/b.txt").toStdString());
        EXPECT_EQ(editor()->GetWindowText().toStdString(), "b\r\n" + body);
        typeAtEnd(QString::fromStdString(key));
        expireSaveTimer();
        EXPECT_EQ(read(box + "/b.txt").toStdString(), body + key);
        EXPECT_EQ(read(box + "/a.txt").toStdString(), "alpha body");
        EXPECT_EQ(read(box + "/c.txt").toStdString(), "gamma body");
        EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt");
    }
};

} // namespace

TEST_F(BoxSwitchFrameTest, ATagMessageKeepsTheOpenPaperWhereverItsNeighboursMovedInTheList)
{
    __WriteProfileString(QStringLiteral("Tag\\7"), QStringLiteral("Dir"), box);
    frame->ListActions().SetSortMode(2);
    // The list's label menu gives the paper name label.
    const auto labelByTheListsMenu = [this](const char *name, int label) {
        CBinderCtrl *list = frame->PaperList();
        list->selectionModel()->clearSelection();
        list->SelectItem(frame->FindPaper(QString::fromLatin1(name)));
        modal.NextMenu([label](QMenu &menu) { return menu.actions().value(label); });
        list->ShowLabelMenu(QPoint());
    };
    // Another program (the tag program) writes the label.
    const auto labelElsewhere = [this](const char *name, int label) {
        CFileSet elsewhere;
        ASSERT_TRUE(elsewhere.WriteLabel(box + "/" + name, label));
    };
    struct Case
    {
        const char *what;
        int shown;       // the importance the list shows; b.txt has it
        std::function<void()> relabel;
    };
    const QList<Case> cases = {
        {"a paper before the open one leaves the list", 0, [&] { labelByTheListsMenu("a.txt", 2); }},
        {"papers before and after the open one enter the list", 1, [&] {
             labelElsewhere("a.txt", 1);
             labelElsewhere("c.txt", 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frame->Commands().Run(ID_LABEL_FILTER_FIRST);
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            ASSERT_TRUE(frame->SetLabelByPath(writePaper(name), QStringLiteral("b.txt") == name ? c.shown : 0));
        frame->Commands().Run(ID_LABEL_FILTER_FIRST + 1 + c.shown);
        ASSERT_TRUE(open("b.txt"));
        typeAtEnd("!");
        c.relabel();
        frame->DefWindowProc(WM_VOPA_TAGCHANGED, 7, 0, {}, true);
        expectKeyReachesTheOpenPaper("beta body!", "z");
        settle(400);
    }
}

namespace {

// What another program does to the open paper b.txt, and what the window
// holds afterwards.
struct OutsideRoad
{
    const char *what;
    std::function<void()> act;
    QByteArray shown; // the body the window holds once the folder is quiet
};

} // namespace

TEST_F(BoxSwitchFrameTest, ThePaperWrittenAgainByAnotherProgramStaysTheOpenPaper)
{
    const QByteArray elsewhere = "beta from elsewhere";
    // Written as a checkout writes it: the file made and filled in place.
    const auto writeInPlace = [this, elsewhere] {
        QFile file(box + "/b.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(elsewhere) == elsewhere.size());
    };
    // Deleted, then written again gapMs after the frame heard of it.
    const auto deletedFor = [&](int gapMs) {
        return [this, writeInPlace, gapMs] {
            ASSERT_TRUE(QFile::remove(box + "/b.txt"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().AwaitsOpenPaper(); }, 2000));
            QTest::qWait(gapMs);
            writeInPlace();
        };
    };
    const QList<OutsideRoad> roads = {
        // The folder watch hears of both at once: the paper never left the
        // list, and its text is what the window holds (its next save is the
        // one that meets the other program's version).
        {"deleted and written again at once", [&] {
             ASSERT_TRUE(QFile::remove(box + "/b.txt"));
             writeInPlace();
         }, "beta body"},
        {"written beside it and renamed over it", [&] {
             QFile file(box + "/.b.txt.part");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(elsewhere) == elsewhere.size());
             file.close();
             ASSERT_EQ(std::rename(QFile::encodeName(file.fileName()).constData(),
                                   QFile::encodeName(box + "/b.txt").constData()), 0);
         }, "beta body"},
        // The list was to be read while the file was away: it comes back
        // and is read again.
        {"written again 50 ms later", deletedFor(50), elsewhere},
        {"written again 300 ms later", deletedFor(300), elsewhere},
        {"written again 600 ms later", deletedFor(600), elsewhere},
    };
    for (const OutsideRoad &road : roads) {
        SCOPED_TRACE(road.what);
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            writePaper(name);
        ASSERT_TRUE(open("b.txt"));
        editor()->SetSel(-1, -1, FALSE);
        road.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().AwaitsOpenPaper(); }, 5000));
        settle(300);
        // The caret stays after "beta body", never going back to the heading.
        int start = 0, end = 0;
        editor()->GetSel(start, end);
        EXPECT_EQ(start, 12);
        expectKeyReachesTheOpenPaper(road.shown.toStdString(), "B");
        settle(300);
    }
}

TEST_F(BoxSwitchFrameTest, WhatIsTypedWhileTheFileIsAwayStaysInTheWindowAndGoesIntoItsPaper)
{
    ASSERT_TRUE(open("b.txt"));
    ASSERT_TRUE(QFile::remove(box + "/b.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().AwaitsOpenPaper(); }, 2000));
    // Typed while the file is away: the pause passes without a write, which
    // would make a new paper where the other program writes its file.
    typeAtEnd("!");
    settle(400);
    EXPECT_FALSE(QFile::exists(box + "/b.txt"));
    write(box + "/b.txt", "beta from elsewhere");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().AwaitsOpenPaper(); }, 5000));
    settle(300);
    // The window's text stays the paper's and is written into its file.
    expectKeyReachesTheOpenPaper("beta body!", "B");
}

TEST_F(BoxSwitchFrameTest, APaperThatStaysGoneIsLeftForItsNeighbourOnlyOnceTheFolderIsQuiet)
{
    frame->ListActions().SetSortMode(2);
    ASSERT_TRUE(open("b.txt"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QFile::remove(box + "/b.txt"));
    // Other files keep changing meanwhile: the wait goes on with them.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(300);
        write(box + QStringLiteral("/d%1.txt").arg(i), "delta");
        EXPECT_EQ(current(), (box + "/b.txt").toStdString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() != (box + "/b.txt").toStdString(); }, 5000));
    // Not before a quiet second (a coarse timer's) after the last change.
    EXPECT_GE(clock.elapsed(), 1200 + 900);
    // The paper that took its place is opened, and takes the keys.
    EXPECT_EQ(current(), (box + "/c.txt").toStdString());
    EXPECT_EQ(editor()->GetWindowText().toStdString(), "c\r\ngamma body");
    typeAtEnd("B");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/c.txt").toStdString(), "gamma bodyB");
}
