#pragma once

#include "common/WinTypes.h"
#include "platform/gui/CascadeLevel.h"

class CListMenu;
class CListMenuItem;
class QMimeData;

// Unlike the station's level, its cells are inset by the margins and its
// arrow is drawn here: the box tabs and the menu beside them are drawn in
// the tabs' colours, not by the style.
//
// One level of the box menu: the children of one item in the shared level
// window (CascadeLevel). A click chooses through the menu; papers dropped on
// an item move into its folder once the drag is over.
class CListMenuWnd : public CascadeLevel
{
    Q_OBJECT

public:
    CListMenuWnd(int level, CListMenu *menu, CListMenuItem *item);
    ~CListMenuWnd() override;

    // False when there is no menu, no item or the item has no children.
    bool Create();
    BOOL SetItem(CListMenuItem *item);
    CListMenuItem *Item() const { return m_item; }
    // The child at the current index; null for none.
    CListMenuItem *GetCurItem() const;
    // Papers dropped here wait for the drag to end, then go into the
    // current item's folder. Folders are not moved into a box this way.
    Qt::DropAction OnDropData(const QMimeData *data, bool copy);

    int Count() const override;
    QString NameAt(int index) const override;
    int ImageAt(int index, bool lit) const override;
    bool GoesDeeperAt(int index) const override;

protected:
    BOOL OpenLevelOf(int index, const QPoint &at) override;
    QRect PaintedCell(const QRect &cell) const override;
    void PaintArrow(QPainter &p, const QRect &square) override;
    bool TakesDrag(const QMimeData &data) const override;
    void Welcome(QDropEvent *event) override;

    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CListMenu *m_menu;
    CListMenuItem *m_item;
};
