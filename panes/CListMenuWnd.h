#pragma once

#include "common/WinTypes.h"

#include <QBasicTimer>
#include <QRect>
#include <QSize>
#include <QWidget>

class CListMenu;
class CListMenuItem;
class QMimeData;

// One level of the box menu: a popup that lists the children of one item in
// one or more columns, each with its icon, its name and, where it goes
// deeper, an arrow. It follows the pointer, opens the next level when the
// pointer rests on an item, reports a click to the menu, fits itself onto
// the screen when shown, and takes dropped papers for the item under the
// pointer.
class CListMenuWnd : public QWidget
{
    Q_OBJECT

public:
    CListMenuWnd(int level, CListMenu *menu, CListMenuItem *item);
    ~CListMenuWnd() override;

    // False when there is no menu, no item or the item has no children.
    bool Create();
    BOOL SetItem(CListMenuItem *item);
    CListMenuItem *Item() const { return m_item; }
    int Level() const { return m_level; }
    QSize GetCellSize() const { return m_cell; }
    // The child at the current index; null for none.
    CListMenuItem *GetCurItem() const;
    int GetCurSel() const { return m_nCurrent; }
    int IsRightward() const { return m_bRightward; }
    void SetRightward(int rightward) { m_bRightward = rightward; }
    void SetCurSel(int index);
    int ItemFromPoint(const QPoint &p) const;
    BOOL GetItemRect(int index, QRect &rect) const;
    BOOL OpenCurrentSubMenu();
    // Papers dropped here wait for the drag to end, then go into the
    // current item's folder. Folders are not moved into a box this way.
    Qt::DropAction OnDropData(const QMimeData *data, bool copy);

    // Where a level's window goes when it shows.
    struct FitInput
    {
        QPoint topLeft;
        QRect workArea;     // of the screen nearest to topLeft
        int extraWidth = 0; // another screen beside it
        QSize cell;
        int count = 0;
        bool rightward = true;
    };
    struct Fit
    {
        QRect rect;
        bool rightward = true;
        int columns = 1;
        int rows = 0;
    };
    static Fit FitOnScreen(const FitInput &in);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void RecalcSize();
    void FitToScreen();
    void PaintItem(QPainter &p, int index, const QRect &cell);

    int m_level;
    CListMenu *m_menu;
    CListMenuItem *m_item;
    QSize m_cell;
    int m_nCurrent = -1;
    int m_bRightward = 1;
    QBasicTimer m_hoverTimer; // the menu show delay
};
