#pragma once

#include <QWidget>

class CBinderView;
class CDateView;
class CMyDockBar;
class QSplitter;

// The holder inside the list dock: two splitters of which one shows, the
// stacked one (date view above the paper view) for a dock at the left or
// right or a floating one, the side-by-side one (date view left of the
// paper view) for a dock at the top or bottom. The date view shows only
// while the frame's date-view flag is set; the panes move into whichever
// paper view is in use.
class CBinderHolder : public QWidget
{
    Q_OBJECT

public:
    explicit CBinderHolder(CMyDockBar *dock);

    void RecalcLayout(bool sideBySide, bool dateView);
    bool IsSideBySideShown() const;
    CBinderView *PaperView() const;
    CDateView *DateView() const;
    // The dock's own sizes: its width at the left or right, its height at
    // the top or bottom.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CMyDockBar *m_dock;
    QSplitter *m_stacked;
    QSplitter *m_sideBySide;
    CDateView *m_stackedDate;
    CBinderView *m_stackedPaper;
    CDateView *m_sideDate;
    CBinderView *m_sidePaper;
};
