#pragma once

#include "platform/gui/CascadeLevel.h"

class CListMenu;
class CListMenuItem;

// Unlike the box menu's level, its arrow is the style's and it takes one
// drop only: the station's lists are the style's, and a drop ends the drop
// window that opened it.
//
// One level of the station's list menu: the children of one node in the
// shared level window (CascadeLevel). A click chooses through the menu; a
// drop goes to the menu's drop handler.
class CListMenuWnd : public CascadeLevel
{
    Q_OBJECT

public:
    CListMenuWnd(CListMenu &menu, const CListMenuItem *node, int level);

    const CListMenuItem *Node() const { return m_pNode; }
    // Shows another node's children; the current item goes.
    void SetNode(const CListMenuItem *node);
    void SetCurrentItem(int index) { SetCurSel(index); }

    int Count() const override;
    QString NameAt(int index) const override;
    int ImageAt(int index, bool lit) const override;
    bool GoesDeeperAt(int index) const override;

protected:
    BOOL OpenLevelOf(int index, const QPoint &at) override;
    void PaintArrow(QPainter &p, const QRect &square) override;
    bool TakesDrag(const QMimeData &data) const override;
    void Welcome(QDropEvent *event) override;

    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CListMenu &m_menu;
    const CListMenuItem *m_pNode;
    bool m_bAcceptDrop = true;
};
