/*
 * Shows the date tree model in a tree view and turns a newly current paper row into an open
 * request to the frame. The view owns a CBinderTreeModel built over the same frame; RebuildTree
 * refills it and expands the day the model marks. ScheduleRebuild folds repeated requests into one
 * queued rebuild through the m_rebuildPending flag, which RebuildTree clears. When the current
 * index lands on a paper row, the entry's path is resolved through the frame's date index and
 * handed to OpenDatePaper.
 */
#include "panes/CBinderTreeCtrl.h"

#include "panes/CBinderTreeFrame.h"
#include "panes/CBinderTreeModel.h"
#include "platform/VopaSet.h"
#include "store/DateIndex.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>

CBinderTreeCtrl::CBinderTreeCtrl(CBinderTreeFrame *frame, QWidget *parent)
    : QTreeView(parent)
    , m_frame(frame)
    , m_model(new CBinderTreeModel(frame, this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree's own font is the list font, bold and italic.
    QFont treeFont = font();
    treeFont.setBold(true);
    treeFont.setItalic(true);
    setFont(treeFont);
}

int CBinderTreeCtrl::RebuildTree(int days)
{
    // Cleared first so that a direct rebuild also cancels a queued one: the queued lambda sees the
    // flag off and does nothing.
    m_rebuildPending = false;
    m_model->Rebuild(days, QDateTime::currentDateTime());
    // Only the day the model reports is expanded; when that day lies outside the term, the index
    // is invalid and every day stays collapsed.
    if (const QModelIndex newest = m_model->ExpandedDay(); newest.isValid())
        expand(newest);
    return TRUE;
}

void CBinderTreeCtrl::ScheduleRebuild()
{
    // A rebuild is already queued and will read the setting when it runs, so this change is
    // covered.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // A zero-delay timer runs after the current event's work, so a burst of calls costs one
    // rebuild.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            RebuildTree(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("DateViewTerm"), 0));
    });
}

void CBinderTreeCtrl::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // The entry names its box by id, so the box is found even after it was
    // renamed; day rows open nothing.
    const DateEntry *entry = m_model->EntryAt(current);
    if (!entry)
        return;
    const QString path = m_frame->TreeDateIndex().PathOf(*entry);
    // An empty path or a file that no longer exists opens nothing.
    if (!path.isEmpty() && QFileInfo::exists(path))
        m_frame->OpenDatePaper(path);
}
