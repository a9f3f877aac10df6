#pragma once

#include "dadided/CDropTarget.h"
#include "dadided/CFolderSet.h"
#include "dadided/CListMenu.h"
#include "platform/ipc/IpcMessage.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QFont>
#include <QWidget>

class IpcEndpoint;

// The drop window: a narrow column of box rows at the right edge of the
// screen, shown by the station while something is dragged anywhere on the
// desktop. A drop on a row takes the data into that box: the window tells
// the station the box and hands the data over in the drop blocks; the
// station saves it. Rows scroll with the zones at the top and the bottom,
// and a box's sub-boxes open beside its row.
class CDropDlg : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 70;
    static constexpr int kRowHeight = 50;
    static constexpr int kTopZone = 17;
    static constexpr int kCloseMs = 150;
    static constexpr int kRejectedMs = 5000;

    CDropDlg();
    ~CDropDlg() override;

    // OnCreate: the box list, the registration with the station, the layout.
    bool Create();
    WindowId windowId() const;

    void UpdateLayout();
    // -100 scrolls up, -200 down, 0 to rows highlights that row, any other
    // value keeps the highlight.
    void SelectRow(int code);
    // The box under a point of the window.
    int RowFromPoint(const QPoint &point) const;
    // -1 outside, 0 the top zone, 1 a shown row, 2 the rest.
    int HitTest(const QPoint &point) const;

    // The box a drop goes to: the first shown plus the highlighted row.
    int DropBox() const { return m_nFirstShown + m_nHoveredRow; }
    int Rows() const { return m_nRows; }
    int FirstShown() const { return m_nFirstShown; }
    int LastShown() const { return m_nLastShown; }
    int HoveredRow() const { return m_nHoveredRow; }
    bool IsMoveMode() const { return m_bMoveMode; }
    bool IsRejected() const { return m_bRejected; }
    bool PopupEnabled() const { return m_nPopup != 0; }
    Dadided::CFolderSet &Boxes() { return m_boxes; }
    CDropTarget &Target() { return m_target; }

    // The rectangle of box b's row in screen coordinates, for its sub-boxes.
    QRect RowRect(int box) const;
    // Opens the box's sub-boxes beside its row in list; false when it has none.
    bool OpenSubBoxes(CListMenu &list, int box);

    // WM_VOPA_DROPWINDOW: 2 move mode, 9 close soon, 10 rejected data.
    void OnDropWindow(WPARAM code, LPARAM value);

signals:
    void dropClosed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void PaintRows(class QPainter &painter);
    void PaintScrollButton(class QPainter &painter, bool top);
    void CloseLater(int ms);

    CDropTarget m_target;
    int m_nHoveredRow = -1;
    int m_nCurrentBox = -1;
    QFont m_font;
    QFont m_boldFont;
    bool m_bMoveMode = false;
    bool m_bRejected = false;
    Dadided::CFolderSet m_boxes;
    bool m_bPlacedAtCursor = false;
    CListMenu m_hoverList;
    const int m_nPopup;
    int m_nRows = 4;
    const int m_nRowLimit;
    int m_nFirstShown = -1;
    int m_nLastShown = -1;
    QPoint m_remembered;
    int m_nPreviousFirst = -1;
    int m_nPreviousLast = -1;
    int m_nPreviousHovered = -1;
    QPoint m_lastPosition;
    IpcEndpoint *m_endpoint = nullptr;
    QBasicTimer m_close; // timer 2
    QDeadlineTimer m_closeAt;
    QBasicTimer m_hover;
};
