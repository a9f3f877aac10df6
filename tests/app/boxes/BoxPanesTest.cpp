// The box panes in the real main window: papers dragged from the paper
// list onto another box's tab, the open paper among them saved first and
// followed, the list read again as the frame's own change; delete to the
// trash box; and the strip and tabs following the box in view.

#include "tests/app/PaperRoadFixture.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/ListCommands.h"
#include "app/papers/PaperRoad.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFile.h"
#include "panes/CMyDockBar.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>

namespace {

class BoxPanesTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/note.txt", "note");
    }

    void selectInList(const QStringList &names)
    {
        CBinderCtrl *list = frame->PaperList();
        list->selectionModel()->clearSelection();
        for (const QString &name : names)
            list->SelectItem(frame->FindPaper(name));
    }

    // A drag of the list's selection dropped on the tab of box.
    Qt::DropAction dropListOnTab(int boxIndex)
    {
        CBinderCtrl *list = frame->PaperList();
        CTopicBox *tabs = frame->TabStrip();
        tabs->resize(50, 400);
        CDropFile paths;
        for (int paper : list->SelectedPapers())
            paths.AddFile(frame->GetPaperPath(paper));
        std::unique_ptr<QMimeData> data(paths.MakeMimeData());
        const QPoint at = tabs->GetTrayRect(boxIndex, TRUE, FALSE).center();
        list->m_draggingOut = 1; // as while the list drags
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &drop);
        list->m_draggingOut = 0;
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST_F(BoxPanesTest, PapersDroppedOnAnotherBoxsTabTakeTheOpenPaperAlongSavedFirst)
{
    __WriteProfileInt("Option", "MakeBox", 0);
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!"); // still pending: it goes with the paper
    ASSERT_TRUE(frame->SetLabelByPath(box + "/memo.txt", 2));
    selectInList({"memo.txt", "note.txt"});

    EXPECT_EQ(dropListOnTab(1), Qt::MoveAction);

    EXPECT_EQ(read(other + "/memo.txt"), "hello!");
    EXPECT_EQ(read(other + "/note.txt"), "note");
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(other + "/memo.txt"));
    EXPECT_EQ(frame->ReadLabel(other + "/memo.txt", &created), 2);
    EXPECT_EQ(frame->TabStrip()->Highlighted(), 1);
    // The list is read again as the frame's own change: both are gone and
    // the editor holds no paper that has left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("memo.txt") == -1; }, 3000));
    EXPECT_EQ(frame->FindPaper("note.txt"), -1);
    EXPECT_NE(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}

TEST_F(BoxPanesTest, DeleteThrowsTheSelectionIntoTheTrashBox)
{
    selectInList({"note.txt"});
    frame->PaperList()->DeleteSelected();
    EXPECT_TRUE(QFileInfo::exists(trash + "/note.txt"));
    EXPECT_FALSE(QFileInfo::exists(box + "/note.txt"));
    EXPECT_EQ(frame->TabStrip()->Highlighted(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("note.txt") == -1; }, 3000));
}

TEST_F(BoxPanesTest, TheStripAndTheDockFollowTheBoxInView)
{
    QDir().mkpath(other + "/sub/deeper");
    CTopic *topic = frame->GetTopic(1);
    topic->SetCurrentPath(other + "/sub/deeper");
    topic->SetCurrentName("deeper");
    frame->SelectBox(1, 0, 0, 0, 1);
    EXPECT_EQ(frame->Strip()->Ancestors(), (QStringList{other + "/sub", other + "/sub/deeper"}));
    EXPECT_EQ(frame->ListDock()->GetStripHeight() > 0, true);
    frame->SelectBox(0, 0, 0, 1, 1);
    EXPECT_TRUE(frame->Strip()->Ancestors().isEmpty());
    // A sort tab of the dock orders the box and keeps the order in its record.
    frame->ListDock()->show();
    frame->ListActions().SetSortMode(2);
    EXPECT_EQ(frame->GetSortMode(), 2);
    EXPECT_EQ(frame->GetTopic(0)->GetSort(), 2);
}

TEST_F(BoxPanesTest, ANewPaperTypedWhileAnotherPaperIsDroppedOnATabBecomesItsFileOnce)
{
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("fresh\r\nnew body");
    // Within the pause another paper is dragged from the list onto a tab:
    // its move is the program's own change, whose reading waits for the
    // burst to end, while the pending save gives the new paper its file.
    selectInList({"note.txt"});
    ASSERT_EQ(dropListOnTab(1), Qt::MoveAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(box + "/fresh.txt"); }, 3000));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/fresh.txt").toStdString());

    typeAtEnd("z");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/fresh.txt").toStdString(), "new bodyz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("note.txt") == -1; }, 3000));
    settle(400);
    EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name).join(" ").toStdString(), "fresh.txt memo.txt");
    EXPECT_EQ(read(other + "/note.txt"), "note");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/fresh.txt").toStdString());
}
