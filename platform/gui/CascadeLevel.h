#pragma once

#include "common/WinTypes.h"

#include <QBasicTimer>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

class CascadeMenu;
class QMimeData;

// One level of a cascading folder menu (CascadeMenu): a frameless popup that
// stays on top and never takes the focus, listing the children of one item
// in cells that fill a column after another, each with its image, its name
// and, where it goes deeper, an arrow. It follows the pointer, opens the
// next level when the pointer rests on an item or a drag passes over it,
// and fits itself onto the screen when shown. The program's level says what
// its items are, how its arrow looks, and what a click or a drop does.
class CascadeLevel : public QWidget
{
    Q_OBJECT

public:
    CascadeLevel(CascadeMenu &menu, int level);
    ~CascadeLevel() override;

    int Level() const { return m_level; }
    QSize GetCellSize() const { return m_cell; }
    int GetCurSel() const { return m_nCurrent; }
    // The current item: its cell and the old one repaint, and the deeper
    // levels hide.
    void SetCurSel(int index);
    BOOL IsRightward() const { return m_bRightward; }
    void SetRightward(BOOL rightward) { m_bRightward = rightward; }
    // The cell of an item (client), margins left out; false for none.
    BOOL GetItemRect(int index, QRect &rect) const;
    // The item whose cell holds p (client), the margins and gaps counted to
    // the cells around them; -1 for none.
    int ItemFromPoint(const QPoint &p) const;
    // Opens the current item's level beside its cell. False when there is
    // none, or it goes no deeper, or its level cannot open now.
    BOOL OpenCurrentSubMenu();
    // Sizes the cells for the items; after they change.
    void Measure();
    // Shows the level with its top left corner at a point of the screen, fitted
    // onto the screen.
    void ShowAt(const QPoint &topLeft);

    // The items of the level and how they show.
    virtual int Count() const = 0;
    virtual QString NameAt(int index) const = 0;
    // The image of an item, highlighted or not; -1 none.
    virtual int ImageAt(int index, bool lit) const = 0;
    virtual bool GoesDeeperAt(int index) const = 0;

    // A screen's whole rectangle and its work area.
    struct Screen
    {
        QRect rect;
        QRect workArea;
    };
    // Where a level's window goes when it shows.
    struct FitInput
    {
        QPoint topLeft;
        QRect workArea; // of the screen nearest to topLeft
        // The screens whose left edge meets that screen's right edge: the
        // one whose work area holds the rows the level takes widens its
        // room by its work area's width, so a level runs on onto it.
        QList<Screen> onTheRight;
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
    // The cells are kept on the work area; a margin past its edge hides
    // nothing.
    static Fit FitOnScreen(const FitInput &in);
    // The input for a level at topLeft among the screens.
    static FitInput FitAmong(const QPoint &topLeft, const QList<Screen> &screens);

protected:
    CascadeMenu &Menu() const { return m_menu; }
    // Opens the level of the item at index with its top left corner at a
    // point of the screen.
    virtual BOOL OpenLevelOf(int index, const QPoint &at) = 0;
    // The part of a cell that is painted.
    virtual QRect PaintedCell(const QRect &cell) const { return cell; }
    // The sub-menu arrow in square, pointing the way the next level opens.
    virtual void PaintArrow(QPainter &p, const QRect &square) = 0;
    // Whether a drag of data may drop here, and the answer to it.
    virtual bool TakesDrag(const QMimeData &data) const = 0;
    virtual void Welcome(QDropEvent *event) = 0;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    void PaintItem(QPainter &p, int index, const QRect &cell);

    CascadeMenu &m_menu;
    const int m_level;
    QSize m_cell;
    int m_nCurrent = -1;
    BOOL m_bRightward = TRUE;
    QBasicTimer m_hoverTimer; // the menu show delay
};
