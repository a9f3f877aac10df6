#include "panes/CBCDropTarget.h"

#include "panes/CBinderCtrl.h"
#include "panes/CBinderFrame.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"

#include <QDragEnterEvent>
#include <QScrollBar>

namespace {

constexpr int kScrollBand = 50;

} // namespace

void CBCDropTarget::OnDragEnter(QDragEnterEvent *event)
{
    if (!CDropFile::HasFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    bInDrag = 1;
    CDropRoad::Welcome(event);
}

void CBCDropTarget::OnDragOver(QDragMoveEvent *event)
{
    if (!bInDrag || !CDropFile::HasFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    // Near an edge the list scrolls by 50 pixels.
    const int y = event->position().toPoint().y();
    QScrollBar *bar = pList->verticalScrollBar();
    const int rowHeight = std::max(1, pList->sizeHintForRow(0));
    const int rows = std::max(1, kScrollBand / rowHeight);
    if (y < kScrollBand)
        bar->setValue(bar->value() - rows);
    else if (y > pList->viewport()->height() - kScrollBand)
        bar->setValue(bar->value() + rows);
    pList->UpdateDropHighlight(TRUE, event->position().toPoint());
    CDropRoad::Welcome(event);
}

void CBCDropTarget::OnDragLeave()
{
    bInDrag = 0;
    pList->UpdateDropHighlight(FALSE);
}

void CBCDropTarget::OnDrop(QDropEvent *event)
{
    const int row = pList->m_dropRow;
    pList->UpdateDropHighlight(FALSE);
    const bool inDrag = std::exchange(bInDrag, 0);
    CBinderFrame *frame = pList->Frame();
    CFileSet &files = frame->BinderFileSet();
    const int paper = row >= 0 ? pList->Model()->PaperIndexOfRow(row) : -1;
    if (!inDrag || paper < 0 || !files.IsFolderEntry(paper)) {
        event->ignore();
        return;
    }
    CDropRoadHost &host = frame->Drops();
    const Qt::DropAction effect = CDropRoad::ChosenEffect(event, host);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    frame->FocusPaperView();
    CDropRoad road(host, pList);
    CDropFile list(&files);
    road.Collect(list, event->mimeData(), CDropRoadHost::DragOrigin::Outside);
    CDropRoad::Target target;
    target.folder = files.GetPaperPath(paper);
    target.box = frame->BinderFolderSet().GetCurSel();
    target.subDirHistory = true;
    const Qt::DropAction action = road.Drop(list, target, effect == Qt::CopyAction);
    CDropRoad::Report(event, action);
}
