// The box switch and its folder watch built with a fake frame: the timers of
// the program's own changes, and where the watch saw a paper go.

#include "tests/app/FakeFrame.h"
#include "app/boxes/BoxSwitch.h"
#include "app/papers/PaperRoad.h"

#include "common/Messages.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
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
