/*
 * Handles the drag events that the ancestor strip forwards to it. Entering accepts only drags that
 * carry files: it sets m_bActive, highlights the row under the pointer and may grow the strip.
 * Leaving or dropping shrinks the strip back, clears the highlight and clears m_bActive. A drop
 * turns the hot row into a folder and hands the files to CDropRoad.
 */
#include "panes/CRBDropTarget.h"

#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "panes/CRankBox.h"
#include "panes/CRankBoxFrame.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDragEnterEvent>


void CRBDropTarget::OnDragEnter(QDragEnterEvent *event)
{
    if (!CDropFile::HasFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    // OnDragOver and OnDrop check this flag, so a drag refused here stays refused.
    m_bActive = true;
    m_strip->TrackDropRow(TRUE, event->position().toPoint());
    // More than four ancestor rows: the strip shows them all while the drag
    // lasts.
    const int ancestors = int(m_strip->Ancestors().size());
    if (ancestors > 4) {
        // Six ancestors ask for 17*6+18 = 120 pixels here, against the 104 of RequestedHeight,
        // which shows five rows.
        m_strip->Frame()->SetStripSize(CRankBox::ExpandedHeight(ancestors));
        m_bExpanded = true;
    }
    CDropRoad::Welcome(event);
}

void CRBDropTarget::OnDragOver(QDragMoveEvent *event)
{
    if (!m_bActive) {
        event->ignore();
        return;
    }
    m_strip->TrackDropRow(TRUE, event->position().toPoint());
    CDropRoad::Welcome(event);
}

void CRBDropTarget::Shrink()
{
    if (!m_bExpanded)
        return;
    m_strip->Frame()->SetStripSize(CRankBox::RequestedHeight(int(m_strip->Ancestors().size())));
    m_bExpanded = false;
}

void CRBDropTarget::OnDragLeave()
{
    Shrink();
    m_strip->TrackDropRow(FALSE);
    m_bActive = false;
}

void CRBDropTarget::OnDrop(QDropEvent *event)
{
    CRankBoxFrame *frame = m_strip->Frame();
    CFolderSet &boxes = frame->StripFolderSet();
    const CTopic *box = boxes.GetTopic(CFileSet::kCurrent);
    Shrink();
    // Read before TrackDropRow(FALSE) below resets the hot row to -1.
    const int hot = m_strip->HotRow();
    const bool active = std::exchange(m_bActive, false);
    m_strip->TrackDropRow(FALSE);
    const QStringList &ancestors = m_strip->Ancestors();
    // The caption row maps to the box folder and any other row to its ancestor. For -1, or a row
    // past the end, value() gives an empty string and the drop is refused.
    const QString folder = hot == CRankBox::kCaptionRow ? (box ? box->GetPath() : QString()) : ancestors.value(hot);
    if (!box || !active || folder.isEmpty()) {
        event->ignore();
        return;
    }
    CDropRoadHost &host = frame->Drops();
    const Qt::DropAction effect = CDropRoad::ChosenEffect(event, host);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    CDropRoad road(host, m_strip);
    CDropFile list(&frame->StripFileSet());
    // The files are taken from the drag's MIME data as coming from outside the panes.
    road.Collect(list, event->mimeData(), CDropRoadHost::DragOrigin::Outside);
    CDropRoad::Target target;
    target.folder = folder;
    target.box = boxes.GetCurSel();
    const Qt::DropAction action = road.Drop(list, target, effect == Qt::CopyAction);
    CDropRoad::Report(event, action);
}
