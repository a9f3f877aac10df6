/*
 * Turns Qt's drag events on the box-tab strip into strip calls. Enter sets accept only for data
 * carrying files; each move re-checks accept and asks the strip to scroll and mark the tab under
 * the pointer; leave clears the mark and accept. A drop asks CDropRoad for the effect and then
 * moves or copies the files into the marked tab's box, so enter must run before move or drop can
 * succeed.
 */
#include "panes/CTFDropTarget.h"

#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "panes/CTopicBox.h"
#include "panes/CTopicBoxFrame.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDragEnterEvent>


void CTFDropTarget::OnDragEnter(QDragEnterEvent *event)
{
    // Ignoring the enter means Qt sends this drag no moves or drop.
    if (!CDropFile::HasFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    accept = 1;
    CDropRoad::Welcome(event);
}

void CTFDropTarget::OnDragOver(QDragMoveEvent *event)
{
    if (!accept) {
        event->ignore();
        return;
    }
    // Refused while no tab is marked, for instance over the arrows or the head rows, or papers
    // from inside the program over their own box's tab.
    if (!DragOver(event->position().toPoint())) {
        event->ignore();
        return;
    }
    CDropRoad::Welcome(event);
}

bool CTFDropTarget::DragOver(const QPoint &p)
{
    // Also called by the strip's drag-scroll timer with the point where the drag rests, so each
    // call scrolls one tab while it stays on an arrow.
    const int zone = m_strip->HitTest(p);
    const bool overArrow = zone == TabStripGeometry::UpArrow || zone == TabStripGeometry::DownArrow;
    if (overArrow)
        m_strip->ScrollTrays(zone);
    // The window system reports a drag only when it moves: resting on an
    // arrow, the strip goes on scrolling by itself.
    m_strip->DragRestsAt(p, overArrow);
    return m_strip->MarkDropTray(TRUE, p);
}

void CTFDropTarget::OnDragLeave()
{
    // Passing no arrow stops the rest timer; accept is cleared so a later drop without a new enter
    // is refused.
    m_strip->DragRestsAt({}, false);
    m_strip->MarkDropTray(FALSE);
    accept = 0;
}

void CTFDropTarget::OnDrop(QDropEvent *event)
{
    const Qt::DropAction effect = CDropRoad::ChosenEffect(event, m_strip->Frame()->Drops());
    if (effect == Qt::IgnoreAction) {
        // An ignored effect cleans up exactly as a leave does.
        OnDragLeave();
        event->ignore();
        return;
    }
    // Copy only when the chosen effect is a copy; the action actually done is reported back to the
    // drag's source.
    const Qt::DropAction action = Drop(event->mimeData(), event->position().toPoint(), effect == Qt::CopyAction);
    CDropRoad::Report(event, action);
}

Qt::DropAction CTFDropTarget::Drop(const QMimeData *data, const QPoint &p, bool copy)
{
    m_strip->DragRestsAt({}, false);
    if (!accept)
        return Qt::IgnoreAction;
    // Cleared before the work, so a second drop of the same drag returns IgnoreAction.
    accept = 0;
    m_strip->MarkDropTray(FALSE);
    const int tab = m_strip->TrayFromPoint(p);
    CTopicBoxFrame *frame = m_strip->Frame();
    const CTopic *box = frame->TabFolderSet().GetTopic(tab);
    // No tab under the point (GetTopic gives no topic) means nothing is dropped.
    if (!box)
        return Qt::IgnoreAction;
    CDropRoadHost &host = frame->Drops();
    CDropRoad road(host, m_strip);
    const CDropRoadHost::DragOrigin origin = host.CurrentDragOrigin();
    CFileSet &files = frame->TabFileSet();
    // The paper list's one open paper goes by the frame's own road, with
    // its editor state.
    if (origin == CDropRoadHost::DragOrigin::PaperList) {
        const QList<int> papers = host.DraggedListPapers();
        // Exactly one dragged paper that is the open, already saved paper goes by DropOpenPaper;
        // several papers, or any other paper, take the general road below.
        if (papers.size() == 1 && !files.IsNewPaper()
            && files.GetPaperPath(papers.first()) == files.GetPaperPath(CFileSet::kCurrent))
            return road.DropOpenPaper(tab, copy);
    }
    // A drag from another program hands focus to the paper view before the files are collected.
    if (origin == CDropRoadHost::DragOrigin::Outside)
        host.FocusPaperView();
    CDropFile list(&files);
    road.Collect(list, data, origin);
    CDropRoad::Target target;
    target.folder = box->GetPath();
    target.box = tab;
    target.recordBox = true;
    // Every drop records the target box; only drops from outside the program go into the
    // sub-folder history.
    target.subDirHistory = origin == CDropRoadHost::DragOrigin::Outside;
    return road.Drop(list, target, copy);
}
