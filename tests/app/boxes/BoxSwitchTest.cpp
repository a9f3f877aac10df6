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

// The frame over a box of three papers, a.txt, b.txt and c.txt, listed by
// title; their importance labels fall back to the settings, kept apart by a
// minute between the papers' creation times.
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
};

} // namespace

TEST_F(BoxSwitchFrameTest, ATagMessageKeepsTheOpenPaperWhereverItsNeighboursMovedInTheList)
{
    __WriteProfileString(QStringLiteral("Tag\\7"), QStringLiteral("Dir"), box);
    frame->ListActions().SetSortMode(2);
    // The list's label menu gives the paper at row of the list label.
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

        // The window's paper is still the list's open paper, and the keys
        // go on into its file alone.
        EXPECT_EQ(current(), (box + "/b.txt").toStdString());
        EXPECT_EQ(editor()->GetWindowText().toStdString(), "b\r\nbeta body!");
        typeAtEnd("z");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/b.txt").toStdString(), "beta body!z");
        EXPECT_EQ(read(box + "/a.txt").toStdString(), "alpha body");
        EXPECT_EQ(read(box + "/c.txt").toStdString(), "gamma body");
        EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt");
        settle(400);
    }
}
