#pragma once

#include <QPoint>

class CTopicBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// Makes every box tab a place to drop papers: the paper list's selection,
// the open paper from the address strip, or files from the file manager or
// another program. A drop moves them into the box of the tab under the
// pointer (a copy with Ctrl). While a drag passes, the tab under the
// pointer is marked, the strip scrolls over its arrows and the box menu
// opens for the marked tab.
class CTFDropTarget
{
public:
    explicit CTFDropTarget(CTopicBox *strip) : m_strip(strip) {}

    void OnDragEnter(QDragEnterEvent *event);
    void OnDragOver(QDragMoveEvent *event);
    // The drag is (or rests) at p: over an arrow the tabs scroll by one,
    // the tab under p is marked. Whether a tab is marked.
    bool DragOver(const QPoint &p);
    void OnDragLeave();
    void OnDrop(QDropEvent *event);
    // The drop at p (strip coordinates): the action for the drag's source.
    Qt::DropAction Drop(const QMimeData *data, const QPoint &p, bool copy);

    int accept = 0;

private:
    CTopicBox *m_strip;
};
