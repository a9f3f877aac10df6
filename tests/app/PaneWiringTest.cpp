// The panes of the main window wired to the frame: the address strip's
// drag onto a box tab, the naming dialog from the box tabs, the paper index
// and its colour list, the slider, the hint, and the frame's signals
// reaching the panes they concern.

#include "tests/app/PaperRoadFixture.h"

#include "panes/CAddressBox.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CDropRoadHost.h"
#include "panes/CTopicBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

class PaneWiringTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/note.txt", "text");
    }

    // A drag of data that enters target and is let go at at, as the window
    // system delivers it: the action the target took.
    static Qt::DropAction dropOn(QWidget *target, const QPoint &at, const QMimeData &data, Qt::DropActions allowed)
    {
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST_F(PaneWiringTest, TheOpenPaperDraggedFromTheAddressStripOntoATabGoesAsTheOpenPaper)
{
    frame->show();
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!"); // still pending: it goes with the paper
    CAddressBox *address = frame->Panes().addressBox;
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    CDropRoadHost::DragOrigin origin = CDropRoadHost::DragOrigin::Outside;
    // While the drag runs it is dropped on the tab of "Other".
    CDropFileSource::SetDropScript([&](const QMimeData &data, Qt::DropActions allowed) {
        origin = frame->Drops().CurrentDragOrigin();
        return dropOn(tabs, tabs->GetTrayRect(1, TRUE, FALSE).center(), data, allowed);
    });
    address->DragPaperOut();
    CDropFileSource::SetDropScript({});
    EXPECT_EQ(origin, CDropRoadHost::DragOrigin::AddressStrip);
    EXPECT_EQ(frame->Drops().CurrentDragOrigin(), CDropRoadHost::DragOrigin::Outside);
    EXPECT_EQ(read(other + "/memo.txt"), "hello!");
    EXPECT_FALSE(QFile::exists(box + "/memo.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("memo.txt") == -1; }, 3000));
    EXPECT_NE(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}
