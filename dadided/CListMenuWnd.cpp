#include "dadided/CListMenuWnd.h"

#include "dadided/CListMenu.h"
#include "platform/gui/ColorRef.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>

namespace {

// The rest that opens the next level, where the system names no hover time.
constexpr int kHoverMs = 250;
constexpr int kImageSize = 16;

} // namespace

CListMenuWnd::CListMenuWnd(CListMenu &menu, const CListMenuItem *node, int level, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_menu(menu)
    , m_pNode(node)
    , m_nLevel(level)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops(true);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    Measure();
}

void CListMenuWnd::SetNode(const CListMenuItem *node)
{
    m_pNode = node;
    m_nCurrent = -1;
    Measure();
}

void CListMenuWnd::Measure()
{
    const QFontMetrics metrics(QApplication::font());
    int widest = 0;
    for (const CListMenuItem &item : m_pNode->Children())
        widest = qMax(widest, metrics.horizontalAdvance(item.GetName()));
    const int tallest = metrics.height();
    const QScreen *screen = QApplication::primaryScreen();
    int width = widest + tallest + 2 * CListMenu::kHorizontalMargin;
    if (screen)
        width = qMin(width, screen->geometry().width() / 2);
    int height = tallest;
    if (!m_menu.ImageList().isEmpty()) {
        width += kImageSize + 2;
        height = qMax(height, kImageSize);
    }
    m_itemSize = QSize(width, height);
}

void CListMenuWnd::ShowAt(const QPoint &topLeft)
{
    const QScreen *screen = QApplication::screenAt(topLeft);
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const CListMenu::LevelShape shape = CListMenu::Shape(int(m_pNode->Children().size()), m_itemSize, work.height());
    bool toRight = m_bToRight;
    setGeometry(CListMenu::Place(QRect(topLeft, shape.size), work, toRight));
    m_bToRight = toRight;
    show();
    update();
}

int CListMenuWnd::Rows() const
{
    return qMax(1, height() / qMax(1, m_itemSize.height()));
}

QRect CListMenuWnd::ItemRect(int index) const
{
    const int rows = Rows();
    const int column = index / rows;
    const int row = index % rows;
    return QRect(column * (m_itemSize.width() + CListMenu::kHorizontalMargin),
                 row * m_itemSize.height() + CListMenu::kVerticalMargin, m_itemSize.width(), m_itemSize.height());
}

int CListMenuWnd::ItemFromPoint(const QPoint &point) const
{
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int rows = Rows();
    const int row = point.y() / qMax(1, m_itemSize.height());
    const int index = row + point.x() / qMax(1, m_itemSize.width()) * rows;
    return row < rows && index < m_pNode->Children().size() ? index : -1;
}

void CListMenuWnd::SetCurrentItem(int index)
{
    if (index == m_nCurrent)
        return;
    m_nCurrent = index;
    update();
    m_menu.HideLevelsBelow(m_nLevel);
}

void CListMenuWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorRefToQColor(m_menu.BkColor()));
    painter.setPen(ColorRefToQColor(m_menu.LineColor()));
    const int pitch = m_itemSize.width() + CListMenu::kHorizontalMargin;
    for (int x = pitch; x < width(); x += pitch)
        painter.drawLine(x, 0, x, height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QList<QPixmap> &images = m_menu.ImageList();
    const int room = m_itemSize.height(); // the arrow's place
    for (int i = 0; i < m_pNode->Children().size(); ++i) {
        const CListMenuItem &item = m_pNode->Children().at(i);
        const QRect cell = ItemRect(i);
        const bool highlighted = i == m_nCurrent || cell.contains(cursor);
        if (highlighted)
            painter.fillRect(cell, ColorRefToQColor(m_menu.HighlightColor()));
        QRect text = cell;
        if (m_bToRight)
            text.setRight(cell.right() - room);
        else
            text.setLeft(cell.left() + room);
        const int image = highlighted ? item.GetSelectedImage() : item.GetImage();
        if (image >= 0 && image < images.size()) {
            painter.drawPixmap(text.left(), text.top() + (text.height() - kImageSize) / 2, images.at(image));
            text.setLeft(text.left() + kImageSize + 2);
        }
        painter.setPen(ColorRefToQColor(highlighted ? m_menu.HighlightTextColor() : m_menu.TextColor()));
        painter.drawText(text, Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(item.GetName(), Qt::ElideRight, text.width()));
        if (!item.HasChildren())
            continue;
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = m_bToRight ? QRect(cell.right() - room, cell.top(), room, cell.height())
                                : QRect(cell.left(), cell.top(), room, cell.height());
        style()->drawPrimitive(m_bToRight ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft, &arrow,
                               &painter, this);
    }
}

void CListMenuWnd::mouseMoveEvent(QMouseEvent *event)
{
    const int index = ItemFromPoint(event->position().toPoint());
    if (index >= 0)
        SetCurrentItem(index);
    update();
    m_hover.start(kHoverMs, this);
}

void CListMenuWnd::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hover.timerId())
        return;
    m_hover.stop();
    if (m_nCurrent < 0 || m_nCurrent >= m_pNode->Children().size())
        return;
    const CListMenuItem &item = m_pNode->Children().at(m_nCurrent);
    const QPoint corner = mapToGlobal(ItemRect(m_nCurrent).topLeft()) - QPoint(0, CListMenu::kVerticalMargin + 1);
    m_menu.OpenLevel(m_nLevel + 1, &item, corner);
}

void CListMenuWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_menu.SelectItem(m_nLevel);
}

void CListMenuWnd::leaveEvent(QEvent *)
{
    m_hover.stop();
    update();
}

void CListMenuWnd::TrackItem(const QPoint &point)
{
    const int index = ItemFromPoint(point);
    if (index < 0)
        return;
    SetCurrentItem(index);
    const CListMenuItem &item = m_pNode->Children().at(index);
    if (item.HasChildren())
        m_menu.OpenLevel(m_nLevel + 1, &item, mapToGlobal(ItemRect(index).topLeft()));
}

void CListMenuWnd::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_menu.TakesDrops() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    SetCurrentItem(ItemFromPoint(event->position().toPoint()));
    event->acceptProposedAction();
}

void CListMenuWnd::dragMoveEvent(QDragMoveEvent *event)
{
    TrackItem(event->position().toPoint());
    event->acceptProposedAction();
}

void CListMenuWnd::dropEvent(QDropEvent *event)
{
    // One drop per level window.
    if (!m_bAcceptDrop || m_nCurrent < 0)
        return;
    m_bAcceptDrop = false;
    if (m_menu.DropOnLevel(m_nLevel, *event->mimeData()))
        event->acceptProposedAction();
}
