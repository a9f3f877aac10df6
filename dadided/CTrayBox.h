#pragma once

#include "dadided/CListMenu.h"

#include <QBasicTimer>
#include <QListWidget>

class CSelectDlg;
namespace Dadided {
class CFolderSet;
}

// The box chooser's list: every box as its icon and name in cells of 70 x 50
// pixels, column after column. The last used box is drawn in bold. The
// pointer is watched: any movement stops the countdown and selects the box
// under it; resting on a box opens the list of its sub-boxes beside it.
class CTrayBox : public QListWidget
{
    Q_OBJECT

public:
    static constexpr QSize kCell{70, 50};

    CTrayBox(CSelectDlg &chooser, Dadided::CFolderSet &boxes, QWidget *parent);

    // Fills the list with the box list read again, selects the last used
    // box (the first when it is gone) and starts watching the pointer.
    void Fill();
    // The selected box, -1 for none.
    int SelectedBox() const;
    void SelectBox(int box);
    // The box of Setting/LastFolderID, -1 when none has it.
    int CurrentBox() const { return m_nCurrentBox; }
    const Dadided::CFolderSet &Boxes() const { return m_boxes; }
    CListMenu &SubBoxList() { return m_subBoxes; }

    // Opens the sub-box list of the box under the point (list coordinates).
    void OnMouseHover(const QPoint &point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int ItemAt(const QPoint &point) const;
    void OnSelectionChanged();
    void PollCursor();

    CSelectDlg &m_chooser;
    Dadided::CFolderSet &m_boxes;
    CListMenu m_subBoxes;
    bool m_bPopup = true;
    int m_nCurrentBox = -1;
    int m_nPressedItem = -1;
    int m_nLastSelected = -100;
    QPoint m_lastCursor;
    QBasicTimer m_poll;
    QBasicTimer m_hover;
};
