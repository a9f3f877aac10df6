#pragma once

#include <QBasicTimer>
#include <QWidget>

class CListMenu;
class CListMenuItem;

// One level of a list menu: a popup of the children of one node, laid out
// in as many columns as the work area's height asks for.
class CListMenuWnd : public QWidget
{
    Q_OBJECT

public:
    CListMenuWnd(CListMenu &menu, const CListMenuItem *node, int level, QWidget *parent = nullptr);

    int Level() const { return m_nLevel; }
    const CListMenuItem *Node() const { return m_pNode; }
    // Shows another node's children; the current item goes.
    void SetNode(const CListMenuItem *node);
    int CurrentItem() const { return m_nCurrent; }
    void SetCurrentItem(int index);
    QSize ItemSize() const { return m_itemSize; }
    bool OpensToRight() const { return m_bToRight; }
    void SetOpensToRight(bool toRight) { m_bToRight = toRight; }

    // Sizes the level for its node and puts it on the work area at the
    // point, shown without taking the focus.
    void ShowAt(const QPoint &topLeft);

    QRect ItemRect(int index) const;
    int ItemFromPoint(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The item under the point becomes the current one, and its sub-boxes
    // open beside it.
    void TrackItem(const QPoint &point);

    void Measure();
    int Rows() const;

    CListMenu &m_menu;
    const CListMenuItem *m_pNode;
    const int m_nLevel;
    QSize m_itemSize;
    int m_nCurrent = -1;
    bool m_bToRight = true;
    bool m_bAcceptDrop = true;
    QBasicTimer m_hover;
};
