#include "panes/CListMenuWnd.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CDropRoad.h"
#include "panes/CListMenu.h"
#include "panes/CTopicBox.h"
#include "panes/CTopicBoxFrame.h"
#include "panes/TrayColors.h"
#include "platform/gui/ColorRef.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kH = CListMenu::kMarginX;
constexpr int kV = CListMenu::kMarginY;
constexpr int kDefaultShowDelay = 250;

// The screen nearest to a point.
QScreen *nearestScreen(const QPoint &p)
{
    QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestDistance = -1;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
        const qint64 dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

CListMenuWnd::CListMenuWnd(int level, CListMenu *menu, CListMenuItem *item)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::X11BypassWindowManagerHint)
    , m_level(level)
    , m_menu(menu)
    , m_item(item)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setAcceptDrops(true);
}

CListMenuWnd::~CListMenuWnd() = default;

bool CListMenuWnd::Create()
{
    if (!m_menu || !m_item || m_item->GetChildren().empty())
        return false;
    setFont(QApplication::font());
    SetItem(m_item);
    return true;
}

BOOL CListMenuWnd::SetItem(CListMenuItem *item)
{
    if (!item)
        return FALSE;
    SetCurSel(-1);
    m_item = item;
    RecalcSize();
    return TRUE;
}

void CListMenuWnd::RecalcSize()
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (const CListMenuItem &child : m_item->GetChildren())
        widest = std::max(widest, fm.horizontalAdvance(child.GetName()));
    const int tallest = fm.height();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int halfScreen = screen ? screen->geometry().width() / 2 : 512;
    int width = std::min(widest + tallest + 2 * kH, halfScreen);
    int height = tallest;
    if (!m_menu->Images().isEmpty()) {
        const QSize image = m_menu->Images().first().size();
        width += image.width() + 2;
        height = std::max(height, image.height());
    }
    m_cell = QSize(width, height);
}

CListMenuItem *CListMenuWnd::GetCurItem() const
{
    std::vector<CListMenuItem> &children = m_item->GetChildren();
    if (m_nCurrent < 0 || m_nCurrent >= int(children.size()))
        return nullptr;
    return &children[size_t(m_nCurrent)];
}

// ---------------------------------------------------------------- geometry

CListMenuWnd::Fit CListMenuWnd::FitOnScreen(const FitInput &in)
{
    Fit fit;
    fit.rightward = in.rightward;
    const int limitY = in.workArea.height();
    const int limitX = in.workArea.width() + in.extraWidth + std::max(0, in.workArea.left());
    const int cellW = std::max(1, in.cell.width());
    const int cellH = std::max(1, in.cell.height());
    const int perColumn = std::max(1, limitY / cellH);
    fit.columns = in.count / perColumn + (in.count % perColumn ? 1 : 0);
    int width, height;
    if (perColumn < in.count) {
        width = cellW * fit.columns + (fit.columns - 1) * kH;
        height = cellH * perColumn;
        fit.rows = perColumn;
    } else {
        width = cellW;
        height = in.count * cellH;
        fit.rows = in.count;
    }
    int left = in.topLeft.x(), top = in.topLeft.y();
    if (top + height > limitY)
        top = limitY - height;
    if (left + width > limitX) {
        left = limitX - width;
        fit.rightward = false;
    } else if (left < 0) {
        fit.rightward = true;
    }
    top = std::max(top, in.workArea.top());
    left = std::max(left, in.workArea.left());
    fit.rect = QRect(left, top, width + 2 * kH, height + 2 * kV);
    return fit;
}

void CListMenuWnd::FitToScreen()
{
    QScreen *screen = nearestScreen(pos());
    if (!screen)
        return;
    FitInput in;
    in.topLeft = pos();
    in.workArea = screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (QScreen *beside = primary ? nearestScreen(primary->geometry().bottomRight() + QPoint(50, 50)) : nullptr;
        beside && beside != screen)
        in.extraWidth = beside->availableGeometry().width();
    in.cell = m_cell;
    in.count = int(m_item->GetChildren().size());
    in.rightward = m_bRightward;
    const Fit fit = FitOnScreen(in);
    m_bRightward = fit.rightward;
    setGeometry(fit.rect);
}

BOOL CListMenuWnd::GetItemRect(int index, QRect &rect) const
{
    const int rows = m_cell.height() > 0 ? height() / m_cell.height() : 0;
    if (index < 0 || rows == 0)
        return FALSE;
    const int column = index / rows, row = index % rows;
    rect = QRect(column * (m_cell.width() + kH), row * m_cell.height() + kV, m_cell.width(), m_cell.height());
    return TRUE;
}

int CListMenuWnd::ItemFromPoint(const QPoint &p) const
{
    if (m_cell.width() <= 0 || m_cell.height() <= 0 || p.x() < 0 || p.y() < 0)
        return -1;
    const int rows = height() / m_cell.height();
    const int index = rows * (p.x() / m_cell.width()) + p.y() / m_cell.height();
    return index < int(m_item->GetChildren().size()) ? index : -1;
}

void CListMenuWnd::SetCurSel(int index)
{
    if (index == m_nCurrent)
        return;
    bool changed = false;
    QRect cell;
    if (m_nCurrent >= 0 && GetItemRect(m_nCurrent, cell)) {
        update(cell);
        changed = true;
    }
    if (index >= 0 && GetItemRect(index, cell)) {
        update(cell);
        changed = true;
    }
    m_nCurrent = index;
    if (changed)
        m_menu->HideSubMenusFrom(m_level + 1);
}

BOOL CListMenuWnd::OpenCurrentSubMenu()
{
    CListMenuItem *child = GetCurItem();
    QRect cell;
    if (!child || child->HasChildren() == CListMenuItem::Children::None || !GetItemRect(m_nCurrent, cell))
        return FALSE;
    return m_menu->OpenSubMenu(m_level + 1, mapToGlobal(QPoint(cell.left(), cell.top() - kV)), child);
}

// ---------------------------------------------------------------- painting

void CListMenuWnd::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect update = event->rect();
    p.fillRect(update, ColorRefToQColor(m_menu->BkColor()));
    const CTopicBox *owner = m_menu->Owner();
    p.setPen(ColorRefToQColor(TrayColors::MenuDarker(owner ? owner->GetTrayColor() : m_menu->FrameColor())));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(ColorRefToQColor(m_menu->FrameColor()));
    for (int x = m_cell.width() + kH; m_cell.width() > 0 && x < update.right(); x += m_cell.width() + kH)
        p.drawLine(x, update.top(), x, update.bottom());
    const int count = int(m_item->GetChildren().size());
    for (int k = 0; k < count; ++k) {
        QRect cell;
        if (!GetItemRect(k, cell))
            break;
        cell.adjust(kH, 0, 0, -kV);
        if (cell.intersects(update))
            PaintItem(p, k, cell);
    }
}

void CListMenuWnd::PaintItem(QPainter &p, int index, const QRect &cell)
{
    const CListMenuItem &child = m_item->GetChildren()[size_t(index)];
    const bool lit = index == m_nCurrent || cell.contains(mapFromGlobal(QCursor::pos()));
    if (lit)
        p.fillRect(cell, ColorRefToQColor(m_menu->SelBkColor()));
    p.setPen(ColorRefToQColor(lit ? m_menu->SelTextColor() : m_menu->TextColor()));
    const int image = lit ? child.GetSelImage() : child.GetImage();
    const int arrowSize = cell.height();
    QRect text = cell;
    if (image >= 0 && image < m_menu->Images().size()) {
        const QPixmap &pixmap = m_menu->Images()[image];
        const int x = m_bRightward ? cell.left() : cell.left() + arrowSize;
        p.drawPixmap(x, cell.top() + (cell.height() - pixmap.height()) / 2, pixmap);
        text.setLeft(x + pixmap.width() + 2);
    }
    if (m_bRightward)
        text.setRight(cell.right() - arrowSize);
    else
        text.setRight(cell.right());
    const QString name = p.fontMetrics().elidedText(child.GetName(), Qt::ElideRight, std::max(0, text.width()));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (child.HasChildren() == CListMenuItem::Children::None)
        return;
    // The sub-menu arrow, on the side the next level opens to.
    const QRect square = m_bRightward ? QRect(cell.right() - arrowSize + 1, cell.top(), arrowSize, arrowSize)
                                      : QRect(cell.left(), cell.top(), arrowSize, arrowSize);
    const QPoint c = square.center();
    const int d = std::max(2, arrowSize / 5);
    const int back = m_bRightward ? -d / 2 : d / 2;
    const int tip = m_bRightward ? d / 2 + 1 : -d / 2 - 1;
    const QPolygon arrow({QPoint(c.x() + back, c.y() - d), QPoint(c.x() + tip, c.y()), QPoint(c.x() + back, c.y() + d)});
    p.setBrush(p.pen().color());
    p.drawPolygon(arrow);
    p.setBrush(Qt::NoBrush);
}

// ---------------------------------------------------------------- the pointer

void CListMenuWnd::mouseMoveEvent(QMouseEvent *event)
{
    SetCurSel(ItemFromPoint(event->position().toPoint()));
    const int delay = style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, this);
    m_hoverTimer.start(delay > 0 ? delay : kDefaultShowDelay, this);
}

void CListMenuWnd::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hoverTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_hoverTimer.stop();
    OpenCurrentSubMenu();
}

void CListMenuWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_menu->SelectItem(m_level, m_nCurrent);
    if (CTopicBox *owner = m_menu->Owner(); owner && owner->IsFocusTaken()) {
        owner->SetFocusTaken(0);
        owner->update();
    }
}

void CListMenuWnd::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (CTopicBox *owner = m_menu->Owner(); owner && owner->IsFocusTaken())
        owner->GiveFocusBack();
}

void CListMenuWnd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitToScreen();
}

// ---------------------------------------------------------------- drops

void CListMenuWnd::dragEnterEvent(QDragEnterEvent *event)
{
    if (!CDropFile::HasFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    SetCurSel(ItemFromPoint(event->position().toPoint()));
    CDropRoad::Welcome(event);
}

void CListMenuWnd::dragMoveEvent(QDragMoveEvent *event)
{
    const int index = ItemFromPoint(event->position().toPoint());
    if (index >= 0) {
        SetCurSel(index);
        OpenCurrentSubMenu();
    }
    CDropRoad::Welcome(event);
}

void CListMenuWnd::dropEvent(QDropEvent *event)
{
    CTopicBox *owner = m_menu->Owner();
    const Qt::DropAction effect =
        owner ? CDropRoad::ChosenEffect(event, owner->Frame()->Drops()) : CDropRoad::EffectOf(event);
    if (effect == Qt::IgnoreAction) {
        owner->MarkDropTray(FALSE);
        event->ignore();
        return;
    }
    CDropRoad::Report(event, OnDropData(event->mimeData(), effect == Qt::CopyAction));
}

Qt::DropAction CListMenuWnd::OnDropData(const QMimeData *data, bool copy)
{
    CTopicBox *owner = m_menu->Owner();
    if (!owner)
        return Qt::IgnoreAction;
    owner->MarkDropTray(FALSE);
    CDropRoadHost &host = owner->Frame()->Drops();
    CDropRoad road(host, owner);
    CDropFile list(&owner->Frame()->TabFileSet());
    road.Collect(list, data, host.CurrentDragOrigin());
    for (const QString &path : list.TooLong())
        road.TellLater(LoadString(IDS_PATH_TOO_LONG_TO_MOVE).replace(QLatin1String("%s"), QFileInfo(path).fileName()));
    QStringList papers;
    bool folderLeft = false;
    for (const QString &path : list.GetFiles()) {
        if (QFileInfo(path).isDir())
            folderLeft = true;
        else
            papers.append(path);
    }
    if (folderLeft)
        road.TellLater(LoadString(IDS_FOLDER_NOT_MOVED));
    if (papers.isEmpty())
        return Qt::IgnoreAction;
    m_menu->SetDropFiles(papers, copy);
    // The move runs once the drag is over. Until then nothing has moved,
    // so the source is told so and removes nothing.
    CDropFileSource::AfterDrop(this, [this] {
        if (m_nCurrent >= 0)
            m_menu->DropIntoItem(m_level, m_nCurrent);
    });
    return Qt::IgnoreAction;
}
