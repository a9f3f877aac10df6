#pragma once

class CRankBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// Files dropped on the ancestor-box strip: on the caption row into the box
// folder, on an ancestor row into that folder; moved, or copied with Ctrl.
// While a drag is over the strip the row under the pointer is highlighted,
// and a strip of more than four ancestor rows grows to show them all.
class CRBDropTarget
{
public:
    explicit CRBDropTarget(CRankBox *strip) : m_strip(strip) {}

    void OnDragEnter(QDragEnterEvent *event);
    void OnDragOver(QDragMoveEvent *event);
    void OnDragLeave();
    void OnDrop(QDropEvent *event);

    bool IsExpanded() const { return m_bExpanded; }

private:
    void Shrink();

    CRankBox *m_strip;
    bool m_bExpanded = false;
    bool m_bActive = false;
};
