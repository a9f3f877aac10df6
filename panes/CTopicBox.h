#pragma once

#include "common/WinTypes.h"
#include "panes/CListMenu.h"
#include "panes/CTFDropTarget.h"
#include "panes/TabStripGeometry.h"
#include "platform/gui/CommandTable.h"

#include <QBasicTimer>
#include <QFont>
#include <QPointer>
#include <QWidget>

class CTopic;
class CTopicBoxFrame;

// The box tabs: one tab per box in box-list order at the left edge of the
// main window, each with its box's icon, colour and name, the current box's
// tab with its paper count. Above the tabs the link-list row and the
// new-box row. A press selects a box, a drag reorders the boxes (the box
// list is saved at the release), the right button opens the box's menu, a
// pause over a tab opens the cascading box menu, a tab that received papers
// flashes, and the box the capture station saves into is marked (polled
// once a second, the capture station being another program). Papers
// dropped on a tab go into its box (CTFDropTarget).
class CTopicBox : public QWidget
{
    Q_OBJECT

public:
    enum { kControlId = 8013 };
    // The strip's width in the window's layout.
    static constexpr int kWidth = 50;

    explicit CTopicBox(CTopicBoxFrame *frame, QWidget *parent = nullptr);
    ~CTopicBox() override;

    CTopicBoxFrame *Frame() const { return m_frame; }

    // The strip's colour; the names are white on a dark one, else dark.
    void SetTrayColor(COLORREF colour);
    COLORREF GetTrayColor() const { return m_crTray; }
    COLORREF GetTextColor() const { return m_crText; }
    // Repaints tabs a and b (b = -100: only a's inner part), or the whole
    // strip when both are below -1.
    int InvalidateTray(int a, int b, BOOL erase);
    // The arrival mark on a tab for 700 ms; ignored while one shows.
    void HighlightTray(int tab);
    int Highlighted() const { return m_nHighlight; }
    // 1: one tab back; else one forward when more lie below.
    void ScrollTrays(int direction);
    void ScrollTraysToEnd(int direction);
    // The strip drawn anew after the box list changed, box (>= 0) brought
    // into sight: the first and the last box scroll the strip to its end,
    // one before the first tab shown a tab back, one at or past the last
    // tab shown a tab forward.
    void ShowTray(int box);
    void GetVisibleTrays(int &first, int &last) const;
    int FirstTab() const { return m_nFirstTab; }
    TabStripGeometry Geometry() const;
    int HitTest(const QPoint &p) const { return Geometry().HitTest(p); }
    int TrayFromPoint(const QPoint &p) const { return Geometry().TrayFromPoint(p); }
    QRect GetTrayRect(int tab, BOOL whole, BOOL narrow) const { return Geometry().TrayRect(tab, whole, narrow); }
    // A box's 16 x 16 icon: its kind, current or not, marked as a drop
    // target or tinted with its own tab colour. The ancestor-box strip
    // draws the current box's icon with it too.
    static void DrawTrayIcon(QPainter &painter, const CTopic &box, int x, int y, bool notCurrent, bool marked,
                             const QColor &selection);
    // Marks the tab under p as the drop target (not the current box's own
    // tab for papers of its own list, unless a sub-box is open) and opens
    // the box menu for it; off clears the mark. Whether a tab is marked.
    BOOL MarkDropTray(BOOL on, const QPoint &p = {});
    // A drag over the strip is at p; over an arrow (overArrow) it goes on
    // as if it were reported again every arrow period while it rests.
    void DragRestsAt(const QPoint &p, bool overArrow);
    bool IsDragScrolling() const { return m_dragScrollTimer.isActive(); }
    int DropMark() const { return m_nDropMark; }
    void SetPopup(int on) { m_bPopup = on; }
    // The options that let the box menu list system folders.
    void SetMenuFileFlags(int jokyu, int system) { m_listMenu.SetFileFlags(jokyu, system); }
    int IsFocusTaken() const { return m_bFocusTaken; }
    void SetFocusTaken(int taken) { m_bFocusTaken = taken; }
    // The focus goes back to where it was before the strip took it.
    void GiveFocusBack();
    CListMenu &ListMenu() { return m_listMenu; }
    // The box the capture station saves into (its ID).
    static int CaptureTarget();
    // The items of the box's menu: popup 1 for the trash box, else 0.
    static QList<CommandTable::MenuItem> MenuLayout(bool trashBox);
    // The pointer rested over p: hints, the focus for the wheel, the box
    // menu.
    void OnMouseHover(const QPoint &p);
    // A box menu item was chosen: its folder opens.
    void OnListMenuChoice();

    // As wide as the window's layout puts the strip (50), or wider where
    // the current tab's count needs it (four digits at the faces here):
    // the frame lays the strip out at this width.
    QSize sizeHint() const override;
    // Where the current tab's count stands, beside its icon.
    QRect CountPlace(int tabTop) const;

    int m_bLinkBox = 0;
    int m_bShowCount = 1;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void PaintHeadRows(QPainter &p, const TabStripGeometry &g);
    void PaintTab(QPainter &p, const TabStripGeometry &g, int tab, int captureTarget);
    void PaintArrows(QPainter &p, const TabStripGeometry &g);
    void FrameRow(QPainter &p, const QRect &row, bool sunken);
    void ResetFocus();
    void PressArrow(int state);
    void OnLeftPress(const QPoint &p);
    void PressTab(int tab);
    void PressLinkRow();
    void OnPressedMove(QMouseEvent *event);
    void ShowBoxMenu(int tab);
    // The rest of a hover over tab once its folder's sub-folders are known.
    void OpenListMenu(int tab, int count);
    void RepaintNarrowCurrent();
    // The current box's paper count, "E" where its folder is missing.
    QString CountText() const;

    CTopicBoxFrame *m_frame;
    COLORREF m_crTray = 0xA56E3A;
    COLORREF m_crText = 0xFFFFFF;
    QFont m_font;
    int m_nFirstTab = 0;
    int m_nDropMark = -1;
    int m_nHighlight = -1;
    bool m_bTabPressed = false;
    int m_nPressedTab = -1;
    bool m_bOrderChanged = false;
    int m_nArrowState = 0;
    bool m_bNewBoxArmed = false;
    bool m_bNewBoxSunken = false;
    int m_bFocusTaken = 0;
    QPointer<QWidget> m_hPrevFocus;
    int m_bPopup = 0;
    // The tab whose box menu waits for its folder to be read.
    int m_nPendingMenu = -1;
    CListMenu m_listMenu;
    CTFDropTarget m_dropTarget;
    QBasicTimer m_arrowTimer;     // 1 and 2: an arrow held, 200 ms
    QBasicTimer m_highlightTimer; // 9: the arrival mark, 700 ms
    QBasicTimer m_captureTimer;   // 128: the capture target, 1 s
    QBasicTimer m_hoverTimer;     // the pointer rests
    QBasicTimer m_dragScrollTimer; // a drag rests on an arrow
    QPoint m_dragPoint;
};
