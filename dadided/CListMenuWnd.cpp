/*
 * Each level window shows the children of one node, held by pointer into the menu's tree, and
 * answers the base level's per-index queries from that child list. Deeper levels open through the
 * menu, which reuses one window per depth.
 */
#include "dadided/CListMenuWnd.h"

#include "dadided/CListMenu.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CListMenuWnd::CListMenuWnd(CListMenu &menu, const CListMenuItem *node, int level)
    : CascadeLevel(menu, level)
    , m_menu(menu)
    , m_pNode(node)
{
    Measure();
}

void CListMenuWnd::SetNode(const CListMenuItem *node)
{
    // Cleared first, as the old current index may lie past the new node's children.
    SetCurSel(-1);
    m_pNode = node;
    Measure();
}

int CListMenuWnd::Count() const
{
    return int(m_pNode->Children().size());
}

QString CListMenuWnd::NameAt(int index) const
{
    return m_pNode->Children().at(index).GetName();
}

int CListMenuWnd::ImageAt(int index, bool lit) const
{
    const CListMenuItem &item = m_pNode->Children().at(index);
    return lit ? item.GetSelectedImage() : item.GetImage();
}

bool CListMenuWnd::GoesDeeperAt(int index) const
{
    return m_pNode->Children().at(index).HasChildren();
}

BOOL CListMenuWnd::OpenLevelOf(int index, const QPoint &at)
{
    m_menu.OpenLevel(Level() + 1, &m_pNode->Children().at(index), at);
    return TRUE;
}

void CListMenuWnd::PaintArrow(QPainter &p, const QRect &square)
{
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = square;
    style()->drawPrimitive(IsRightward() ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft, &arrow,
                           &p, this);
}

void CListMenuWnd::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release chooses; other buttons do nothing here.
    if (event->button() == Qt::LeftButton)
        m_menu.SelectItem(Level());
}

bool CListMenuWnd::TakesDrag(const QMimeData &data) const
{
    // Only URL drags, and only in a list that has a drop handler.
    return m_menu.TakesDrops() && data.hasUrls();
}

void CListMenuWnd::Welcome(QDropEvent *event)
{
    event->acceptProposedAction();
}

void CListMenuWnd::dropEvent(QDropEvent *event)
{
    // One drop per level window.
    if (!m_bAcceptDrop || GetCurSel() < 0)
        return;
    // Cleared before the handler runs, so a refused drop also uses up the window's one drop.
    m_bAcceptDrop = false;
    if (m_menu.DropOnLevel(Level(), *event->mimeData()))
        event->acceptProposedAction();
}
