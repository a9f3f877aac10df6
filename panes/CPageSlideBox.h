#pragma once

#include "panes/PaneTimers.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

class CStripFrame;
class QPainter;

// The paper slider: a 17-px column beside the paper view whose thumb shows
// where the open paper lies in the box. Dragged, or paged by a held strip
// button or Alt with the box keys, it expands over the paper view and shows
// the box's papers around the highlighted one (the three nearest as sheets
// with the start of their text); letting go opens the highlighted paper.
class CPageSlideBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 17;
    // Slide kinds.
    enum Kind { Previous = 0, Next = 1, OpenPaper = 2 };
    // Timers: a slide by the keyboard, a slide by a held strip button.
    enum Timer { KeyTimer = 1, ButtonTimer = 2 };

    CPageSlideBox(CStripFrame *frame, QWidget *parent = nullptr);
    ~CPageSlideBox() override;

    void SetTimers(std::unique_ptr<PaneTimers> timers);

    // Moves the highlight (expanding first when collapsed); byButton: a held
    // button of owner pages, and the slide ends when owner lets the mouse go.
    void Slide(int kind, bool byButton, QWidget *owner);
    bool IsSliding() const { return m_bExpanded; }
    // A drag begun elsewhere (the box tabs) continues on the slider.
    void BeginDrag();
    // Draws at once.
    void Draw();

    int HighlightedEntry() const { return m_nPos; }
    // The title of the highlighted entry.
    QString Text() const;
    // The thumb: where it is pressed and drawn.
    QRect ThumbRect() const;
    // The start of paper index's text as its sheet shows it; empty for the
    // new paper, sub-boxes and files that cannot be read.
    QString PreviewText(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int Count() const;
    int Current() const;
    bool InRange(int index) const { return index >= -1 && index < Count(); }
    void Expand();
    // Back to the column (hidden unless it is always shown).
    void Collapse();
    void OnTimer(int id);
    void EndDrag();
    void DrawCollapsed(QPainter &painter);
    void DrawExpanded(QPainter &painter);
    // One entry at y; the y of the next one.
    int DrawEntry(QPainter &painter, int index, int y, bool near);
    // Number, label badge and caption of an entry in rect.
    void DrawCaption(QPainter &painter, int index, QRect rect, bool bold);

    CStripFrame *const m_frame;
    std::unique_ptr<PaneTimers> m_timers;
    QFont m_font;
    QPoint m_ptLast;
    QPointer<QWidget> m_slideOwner;
    bool m_bJustStarted = false;
    int m_nPos = -1;
    bool m_bExpanded = false;
    bool m_bTimerSlide = false;
};
