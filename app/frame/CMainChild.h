#pragma once

#include "app/frame/PaneLayout.h"
#include "common/WinTypes.h"

#include <QPointer>
#include <QWidget>

class CMainFrame;

// The client area of the main frame: it holds the panes around the paper
// and places them at every size change.
class CMainChild : public QWidget
{
    Q_OBJECT

public:
    // The panes the child places; a pane that is not built stays empty.
    enum Pane { StatusParent, Editor, AddOnBar, MenuRow, TabStrip, MainBrowserHost, Slider,
                AttachmentStrip, TickerBar, StatusBar, LinkSwitch, PaneCount };

    explicit CMainChild(CMainFrame *frame);

    void SetPane(Pane pane, QWidget *widget);
    QWidget *GetPane(Pane pane) const { return m_panes[pane]; }

    // Lays the panes out again at the current size.
    void RecalcLayout();
    // Places only the paper area (editor, browser host, attachment strip);
    // with all also the slider and the status bar.
    void LayoutPaperArea(BOOL bAttachShown, BOOL bAll);
    // What the layout is computed from at the current size.
    PaneLayoutInput LayoutInput() const;

    int m_bShowMenu = 1;
    int m_bShowSlider = 0;
    int m_nMenuHeight = PaneLayout::kMenuHeight;
    int m_bNoDockAdjust = 0;
    int m_bRelayout = 1;
    int m_bDockAdjust = 1;
    int m_nDockSide = 129;
    int m_nTabWidth = PaneLayout::kTabWidth;
    int m_nLastCx = 0;
    int m_nLastCy = 0;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void OnSize(int cx, int cy);
    void Place(const PaneLayout &layout, bool all);
    static void PlaceWidget(QWidget *widget, const QRect &rect);

    CMainFrame *const m_frame;
    QPointer<QWidget> m_panes[PaneCount];
};
