/*
 * Keeps the frame's pane widgets in an array indexed by Pane and collects their size hints,
 * together with the frame's settings, into a PaneLayoutInput. PaneLayout::compute turns that input
 * into rectangles, and Place applies them. Resizes pass through OnSize, which can first let
 * DockCompensation send the frame a dock message and decide whether the panes are placed. A move
 * without a change of size switches the remembered dock side between 129 and 131. Layout runs only
 * while m_bRelayout is set.
 */
#include "app/frame/CMainChild.h"

#include "app/frame/CMainFrame.h"
#include "app/papers/PaperStatus.h"
#include "platform/VopaSet.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QDockWidget>
#include <QMoveEvent>
#include <QResizeEvent>

#include <algorithm>

CMainChild::CMainChild(CMainFrame *frame)
    : QWidget(frame)
    , m_frame(frame)
{
    // The dock side starts from the profile and defaults to 129.
    m_nDockSide = __GetProfileInt(QStringLiteral("Window\\Binder"), QStringLiteral("Aline"), 129);
}

void CMainChild::SetPane(Pane pane, QWidget *widget)
{
    // Every pane is stored, but the status bar and the link switch keep their current parent.
    m_panes[pane] = widget;
    // The status bar and the heading-link switch live in the status bar's
    // parent.
    if (widget && pane != StatusBar && pane != LinkSwitch)
        widget->setParent(this);
}

PaneLayoutInput CMainChild::LayoutInput() const
{
    PaneLayoutInput in;
    in.width = width();
    in.height = height();
    in.showMenu = m_bShowMenu;
    in.showSlider = m_bShowSlider;
    in.addOnBar = m_frame->Settings().m_bAddCheck;
    // The icon size of the add-on bar is read from the profile on every layout; any value other
    // than 0 means big icons.
    in.addOnBigIcons = __GetProfileInt(QStringLiteral("ADDON"), QStringLiteral("IconBig"), 1) != 0;
    in.statusBar = m_frame->Settings().m_bStatusBar;
    in.tickerBar = m_panes[TickerBar] != nullptr;
    in.attachment = m_frame->Settings().m_bAttachShown;
    in.attachAline = m_frame->Settings().m_nAttachAline;
    if (QWidget *strip = m_panes[AttachmentStrip]) {
        in.stripWidth = strip->sizeHint().width();
        in.stripHeight = strip->sizeHint().height();
    }
    if (QWidget *bar = m_panes[StatusBar])
        in.statusHeight = bar->sizeHint().height();
    if (QWidget *link = m_panes[LinkSwitch]) {
        in.linkSwitchWidth = link->sizeHint().width();
        // The status row is at least as tall as the link switch's minimum height.
        in.statusHeight = std::max(in.statusHeight, link->minimumSizeHint().height());
    }
    if (QWidget *tabs = m_panes[TabStrip])
        in.tabWidth = tabs->sizeHint().width();
    return in;
}

bool CMainChild::event(QEvent *event)
{
    // The box tabs ask for another width as their count grows or shrinks.
    QWidget *tabs = m_panes[TabStrip];
    // A re-layout happens only when the width the tab strip asks for differs from its current
    // width. Once it has the width it asks for, further layout requests do nothing.
    if (event->type() == QEvent::LayoutRequest && m_bRelayout && tabs
        && tabs->sizeHint().width() != tabs->width())
        Place(PaneLayout::compute(LayoutInput()), true);
    return QWidget::event(event);
}

void CMainChild::RecalcLayout()
{
    OnSize(width(), height());
}

void CMainChild::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CMainChild::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moved without a new size: the paper-list bar went to the other side.
    if (width() == m_nLastCx && height() == m_nLastCy && m_nLastCx > 0 && m_nLastCy > 0) {
        if (m_nDockSide == 131)
            m_nDockSide = 129;
        else if (m_nDockSide == 129)
            m_nDockSide = 131;
    }
}

void CMainChild::OnSize(int cx, int cy)
{
    bool placePanes = true;
    // Compensation begins only after a first size is known, because it works from the change in
    // width m_nLastCx - cx.
    if (!m_bNoDockAdjust && m_bDockAdjust && m_nLastCx > 0) {
        const int d = m_frame->DockBarStep();
        // A left edge beyond 6 pixels counts as the child sitting to the right of the dock bar.
        const bool childRight = geometry().left() > 6;
        const DockCompensation c = DockCompensation::decide(m_nLastCx - cx, d, m_nDockSide, childRight,
                                                            cy != m_nLastCy, m_frame->Settings().m_bF4Old);
        if (c.frameMessage)
            SendWindowMessage(m_frame, WM_VOPA_DOCKFRAME, WPARAM(*c.frameMessage), c.relayout);
        placePanes = c.placePanes;
    }
    // The new size is stored only after compensation has used the old width.
    m_nLastCx = cx;
    m_nLastCy = cy;
    // While the dock bar is docked, its side is worked out again from the geometry.
    if (m_frame->IsDockBarDocked())
        m_nDockSide = GetListPaneDockSide(geometry(), m_frame->rect(), true);
    // A maximized frame always places its panes, whatever the compensation decided.
    if (m_frame->isMaximized())
        placePanes = true;
    if (placePanes && m_bRelayout)
        Place(PaneLayout::compute(LayoutInput()), true);
}

void CMainChild::LayoutPaperArea(BOOL bAttachShown, BOOL bAll)
{
    PaneLayoutInput in = LayoutInput();
    // The caller's attachment flag replaces the one taken from the settings.
    in.attachment = bAttachShown;
    Place(PaneLayout::compute(in), bAll);
}

void CMainChild::PlaceWidget(QWidget *widget, const QRect &rect)
{
    if (widget)
        widget->setGeometry(rect);
}

void CMainChild::Place(const PaneLayout &layout, bool all)
{
    m_nMenuHeight = layout.menuHeight;
    m_nTabWidth = layout.tabStrip.width();
    PlaceWidget(m_panes[Editor], layout.paper);
    PlaceWidget(m_panes[MainBrowserHost], layout.paper);
    PlaceWidget(m_panes[AttachmentStrip], layout.attachmentStrip);
    // A partial placement moves only the paper, the browser host and the attachment strip.
    if (!all)
        return;
    if (QWidget *addOn = m_panes[AddOnBar]) {
        // The add-on bar is hidden when the layout has no rectangle for it.
        addOn->setVisible(layout.addOnBar.has_value());
        if (layout.addOnBar)
            addOn->setGeometry(*layout.addOnBar);
    }
    PlaceWidget(m_panes[MenuRow], layout.menuRow);
    PlaceWidget(m_panes[TabStrip], layout.tabStrip);
    if (layout.tickerBar)
        PlaceWidget(m_panes[TickerBar], *layout.tickerBar);
    PlaceWidget(m_panes[Slider], layout.slider);
    if (QWidget *parent = m_panes[StatusParent]) {
        // The status parent is enabled and shown only when the layout gives it a rectangle.
        parent->setEnabled(layout.statusParent.has_value());
        parent->setVisible(layout.statusParent.has_value());
        if (layout.statusParent) {
            parent->setGeometry(*layout.statusParent);
            // Without a ticker bar the slider runs on to the window's foot:
            // the status bar stands above it there.
            parent->raise();
            if (QWidget *bar = m_panes[StatusBar]) {
                bar->setGeometry(layout.statusBar);
                bar->show();
            }
            m_frame->Status().ShowStatusParts(true);
        }
    }
}
