#pragma once

class CBinderCtrl;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// Files dropped on a sub-folder row of the paper list go into that
// sub-folder (a copy with Ctrl); anywhere else a drop does nothing. Near
// the list's top or bottom edge a drag scrolls it.
class CBCDropTarget
{
public:
    explicit CBCDropTarget(CBinderCtrl *list) : pList(list) {}

    void OnDragEnter(QDragEnterEvent *event);
    void OnDragOver(QDragMoveEvent *event);
    void OnDragLeave();
    void OnDrop(QDropEvent *event);

    int bInDrag = 0;
    CBinderCtrl *pList;
};
