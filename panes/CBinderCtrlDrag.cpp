// The paper list's drags: papers dragged out as files, files dropped on a
// sub-folder row, and the manual order changed by dragging a paper up or
// down in the reorder zones.

#include "panes/CBinderCtrl.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBCDropTarget.h"
#include "panes/CBinderFrame.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CDropRoadHost.h"
#include "store/CFileSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr int kZoneWidth = 20;

} // namespace

// ---------------------------------------------------------------- drag out

void CBinderCtrl::startDrag(Qt::DropActions)
{
    // Qt's own drag start ignores the actions it offers and always drags the selection out as with
    // the left button.
    DragOutSelected();
}

void CBinderCtrl::DragOutSelected(bool rightButton)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // Collects the first-column rectangles of all selected rows so that those rows are redrawn at
    // the end, including rows deselected below and rows whose drag marks changed.
    QRect noted;
    for (int row : rows)
        noted = noted.united(visualRect(m_model->index(row, 0)));
    CFileSet &files = m_frame->BinderFileSet();
    CDropFile list(&files);
    for (int row : rows) {
        const int paper = m_model->PaperIndexOfRow(row);
        const FILEDATA *record = paper >= 0 ? files.GetFileData(paper) : nullptr;
        // Rows without a record, and placeholder records, are dropped from the selection instead
        // of dragged; if every row is skipped, no drag starts and only the repaint runs.
        if (!record || record->placeholder) {
            selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            continue;
        }
        // The file goes as it was last typed.
        if (paper == files.GetCurSel())
            m_frame->Drops().SaveOpenPaper();
        list.AddFile(record->path);
    }
    if (list.GetCount() > 0) {
        CDropFileSource source;
        // Counted from the rows selected before skipping, so two selected rows with one
        // placeholder still count as multiple.
        source.bMultiple = rows.size() != 1;
        // m_draggingOut and m_bRightDrag hold only while DragFiles runs; both are reset once it
        // returns.
        m_draggingOut = 1;
        m_bRightDrag = rightButton;
        const Qt::DropAction taken = source.DragFiles(list, Qt::CopyAction | Qt::MoveAction, this);
        m_bRightDrag = false;
        // Moved out by the target: the folder is read again as the
        // program's own change.
        if (taken == Qt::MoveAction)
            m_frame->Drops().PostOwnListChange();
        m_draggingOut = 0;
        // The current paper's row is redrawn once the drag is over, since the drag state may
        // change how it looks.
        RepaintRow(CurrentRow());
    }
    viewport()->update(noted);
}

// ---------------------------------------------------------------- drops

int CBinderCtrl::HitTestDropFolder(const QPoint &p) const
{
    const QModelIndex index = indexAt(p);
    // Rows of the selection never take drops, so papers dragged out cannot be dropped onto
    // themselves.
    if (!index.isValid() || selectionModel()->isRowSelected(index.row(), QModelIndex()))
        return -1;
    const int paper = m_model->PaperIndexOfRow(index.row());
    return paper >= 0 && m_frame->BinderFileSet().IsFolderEntry(paper) ? index.row() : -1;
}

BOOL CBinderCtrl::UpdateDropHighlight(BOOL on, const QPoint &p)
{
    const int old = m_dropRow;
    m_dropRow = on ? HitTestDropFolder(p) : -1;
    // Only a change of the highlighted row repaints, and it repaints both the row that lost the
    // highlight and the row that gained it.
    if (old != m_dropRow) {
        RepaintRow(old);
        RepaintRow(m_dropRow);
    }
    return m_dropRow >= 0;
}

void CBinderCtrl::dragEnterEvent(QDragEnterEvent *e)
{
    m_dropTarget->OnDragEnter(e);
}

void CBinderCtrl::dragMoveEvent(QDragMoveEvent *e)
{
    m_dropTarget->OnDragOver(e);
}

void CBinderCtrl::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropTarget->OnDragLeave();
}

void CBinderCtrl::dropEvent(QDropEvent *e)
{
    m_dropTarget->OnDrop(e);
}

// ---------------------------------------------------------------- manual order

bool CBinderCtrl::InReorderZone(const QPoint &p) const
{
    // First zone: the rightmost kZoneWidth pixels of the viewport; with a width of 600, x from 580
    // to 599.
    const int right = viewport()->width();
    if (p.x() >= right - kZoneWidth && p.x() < right)
        return true;
    // The right end of the heading column, while that end is in view.
    const int edge = header()->sectionViewportPosition(CBinderModel::Heading)
                     + header()->sectionSize(CBinderModel::Heading);
    // Second zone: the kZoneWidth pixels left of the heading column's right edge, used only while
    // that edge is inside the viewport; a heading at 0 with width 250 gives x from 230 to 249.
    return edge > 0 && edge <= right && p.x() >= edge - kZoneWidth && p.x() < edge;
}

bool CBinderCtrl::IsReorderable(int row) const
{
    const int paper = m_model->PaperIndexOfRow(row);
    // A negative paper index (the group row) and dated schedule papers are not reorderable.
    return paper >= 0 && !m_frame->BinderFileSet().IsDatedPaper(paper);
}

void CBinderCtrl::UpdateReorderCursor(const QPoint &p)
{
    const QModelIndex index = indexAt(p);
    // The open hand shows only in sort mode 0 and only over a reorderable row's zone; any other
    // place restores the list's cursor.
    if (m_frame->BinderFileSet().GetSortMode() == 0 && index.isValid() && InReorderZone(p)
        && IsReorderable(index.row()))
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void CBinderCtrl::StartReorder(int row)
{
    selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RepaintRow(CurrentRow());
    viewport()->setCursor(Qt::ClosedHandCursor);
    m_reorderRow = row;
    // Each reorder starts as unchanged and not refusing, so a release without a move counts as a
    // click.
    m_reorderChanged = 0;
    m_bRefusing = false;
}

void CBinderCtrl::MoveReorderRow(int fromRow, int toRow)
{
    CFileSet &files = m_frame->BinderFileSet();
    const int from = m_model->PaperIndexOfRow(fromRow);
    const int to = m_model->PaperIndexOfRow(toRow);
    if (from < 0 || to < 0 || from == to)
        return;
    // The open paper's path is taken before the records shift, so the current selection can be
    // found again afterwards; a new paper has no path and keeps its index.
    const QString open = files.IsNewPaper() ? QString() : files.GetPaperPath(CFileSet::kCurrent);
    // The records between shift one place toward the gap.
    const FILEDATA moved = *files.GetFileData(from);
    // Rotates the records one place: moving 2 to 5 copies 3, 4 and 5 down to 2, 3 and 4 and puts
    // the moved record at 5; moving 5 to 2 copies 4, 3 and 2 up to 5, 4 and 3.
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step)
        *files.GetFileData(i) = *files.GetFileData(i + step);
    *files.GetFileData(to) = moved;
    if (!open.isEmpty())
        files.SetCurSel(files.FindPaper(open));
    selectionModel()->select(m_model->index(toRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RepaintRow(fromRow);
    RepaintRow(toRow);
    m_frame->RepaintSlider();
    // The dragged paper is now at toRow, so the next move starts from there.
    m_reorderRow = toRow;
    m_reorderChanged = 1;
}

void CBinderCtrl::OnReorderMove(const QPoint &p)
{
    const QModelIndex index = indexAt(p);
    // Over no row or over the dragged row nothing moves; below or above the viewport, each move
    // event scrolls one scroll-bar step.
    if (!index.isValid() || index.row() == m_reorderRow) {
        // Past the rows: the list scrolls a row toward the pointer.
        if (p.y() >= viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        else if (p.y() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const int paper = m_model->PaperIndexOfRow(index.row());
    if (paper >= 0 && m_frame->BinderFileSet().IsDatedPaper(paper)) {
        viewport()->setCursor(Qt::ForbiddenCursor);
        // The beep sounds only on entering a refusal; m_bRefusing stays set until the pointer
        // reaches a row that is not refused.
        if (!std::exchange(m_bRefusing, true))
            QApplication::beep();
        return;
    }
    m_bRefusing = false;
    // A row without a paper, such as the group row, neither refuses nor moves.
    if (paper < 0)
        return;
    MoveReorderRow(m_reorderRow, index.row());
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void CBinderCtrl::SaveReorder()
{
    if (!m_frame->BinderFileSet().SaveArrange())
        m_frame->ShowMessage(LoadString(IDS_REORDER_FAILED));
}

void CBinderCtrl::EndReorder(const QPoint &p)
{
    // Clearing m_reorderRow first ends the reorder state that mouseMoveEvent and mouseReleaseEvent
    // check.
    const int row = std::exchange(m_reorderRow, -1);
    viewport()->unsetCursor();
    SelectOnly(row);
    m_lastRow = row;
    m_frame->UpdatePaperNumberMenu();
    // After a real move the release plays the move sound and writes the order, and nothing is
    // opened.
    if (m_reorderChanged) {
        m_reorderChanged = 0;
        m_frame->PlaySoundEffect(LoadString(IDS_SOUND_MOVE));
        SaveReorder();
        return;
    }
    // Released where it was pressed: a click on that row.
    const QModelIndex index = indexAt(p);
    if (!index.isValid())
        return;
    SelectOnly(index.row());
    OpenSelected(FALSE, FALSE);
}

void CBinderCtrl::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // While a right press is pending, moves go no further than this check; the drag starts once
    // the pointer has moved the start-drag distance with the right button held.
    if (m_bPendingRightDrag) {
        if ((e->buttons() & Qt::RightButton)
            && (p - m_pendingPress).manhattanLength() >= QApplication::startDragDistance()) {
            m_bPendingRightDrag = false;
            DragOutSelected(true);
        }
        return;
    }
    // During a reorder the base class sees no moves, and moves without the left button are
    // ignored.
    if (m_reorderRow >= 0) {
        if (e->buttons() & Qt::LeftButton)
            OnReorderMove(p);
        return;
    }
    // The reorder cursor is updated only while no button is held.
    if (e->buttons() == Qt::NoButton)
        UpdateReorderCursor(p);
    QTreeView::mouseMoveEvent(e);
}

void CBinderCtrl::mouseReleaseEvent(QMouseEvent *e)
{
    // A right click on the selection that did not drag: its menu.
    if (e->button() == Qt::RightButton && std::exchange(m_bPendingRightDrag, false)) {
        ShowMenuAt(e->globalPosition().toPoint());
        return;
    }
    if (m_reorderRow >= 0 && e->button() == Qt::LeftButton) {
        EndReorder(e->position().toPoint());
        return;
    }
    QTreeView::mouseReleaseEvent(e);
}
