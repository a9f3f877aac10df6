#pragma once

#include "panes/PaneTimers.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

class CStripFrame;
class QPainter;

// The one-line strip that names the open paper, as a browser's address
// field does: its icon (a handle that drags the file out), its title in the
// colour of its importance label, and a drop-down arrow. A click on the title
// opens the paper index; the right button opens the label menu.
class CAddressBox : public QWidget
{
    Q_OBJECT

public:
    enum Timer { HoverTimer = 1 };

    CAddressBox(CStripFrame *frame, QWidget *parent = nullptr);
    ~CAddressBox() override;

    void SetTimers(std::unique_ptr<PaneTimers> timers);

    // The label menu at a screen point, or at the arrow's top-right corner.
    void ShowLabelMenu(const QPoint *screenPoint = nullptr);
    // Where the paper index drops down: the title (left, top, width, height).
    QRect GetTitleRect() const;
    void Refresh();
    // Drags the open paper's file out; a move makes the box be read again.
    void DragPaperOut();
    // The title as the strip shows it.
    QString TitleText() const;
    // The whole title where the strip shows it shortened (its width was set
    // for a narrower face, and a box's error text is long), else empty: the
    // pointer resting on the title shows it.
    QString TitleTip() const;

    QRect IconRect() const { return m_rcIcon; }
    QRect TitleArea() const { return m_rcTitle; }
    QRect DropRect() const { return m_rcDrop; }
    bool IsDragging() const { return m_bDragging; }
    bool IsDropHover() const { return m_bDropHover; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool PaperOpen() const;
    // The open paper's bold label takes the list's bold font.
    QFont TitleFont() const;
    // Where the title is drawn, left of the arrow.
    QRect TitleBox() const;
    void ShowRepairMenu(const QPoint &screenPoint);
    void OnTimer(int id);
    void UpdateCursor(const QPoint &point);

    CStripFrame *const m_frame;
    std::unique_ptr<PaneTimers> m_timers;
    bool m_bDragging = false;
    bool m_bMenuOpen = false;
    bool m_bDropHover = false;
    QRect m_rcDrop;
    QRect m_rcIcon{0, 1, 13, 15};
    QRect m_rcTitle{20, 0, 280, 19};
    QFont m_font;
};
