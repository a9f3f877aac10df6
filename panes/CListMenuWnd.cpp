/*
 * Shows one level of the box menu in the shared CascadeLevel window. The window answers the
 * level's count, names, images and deeper arrows from the children of its item, and it leaves
 * opening the next level and choosing to the CListMenu. Cells are inset by the menu's margins, and
 * the arrow is filled in the pen colour. A left click passes the level and the current index to
 * CListMenu::SelectItem. File drops are collected through CDropRoad, and folders among them are
 * refused. The papers are kept in the menu and moved by DropIntoItem once the drag has ended.
 */
#include "panes/CListMenuWnd.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CDropRoad.h"
#include "panes/CListMenu.h"
#include "panes/CTopicBox.h"
#include "panes/CTopicBoxFrame.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

CListMenuWnd::CListMenuWnd(int level, CListMenu *menu, CListMenuItem *item)
    : CascadeLevel(*menu, level)
    , m_menu(menu)
    , m_item(item)
{
}

CListMenuWnd::~CListMenuWnd() = default;

bool CListMenuWnd::Create()
{
    // A level with no children gets no window, so Create fails the same way it does without a menu
    // or an item.
    if (!m_menu || !m_item || m_item->GetChildren().empty())
        return false;
    SetItem(m_item);
    return true;
}

BOOL CListMenuWnd::SetItem(CListMenuItem *item)
{
    if (!item)
        return FALSE;
    // The selection is cleared before the switch because the old index would point into the
    // previous item's children; Measure then sizes the window for the new ones.
    SetCurSel(-1);
    m_item = item;
    Measure();
    return TRUE;
}

CListMenuItem *CListMenuWnd::GetCurItem() const
{
    // The index is range-checked because the selection is -1 when no cell is current. The pointer
    // returned points into the children vector and stays valid only while that vector is not
    // reallocated.
    std::vector<CListMenuItem> &children = m_item->GetChildren();
    const int current = GetCurSel();
    if (current < 0 || current >= int(children.size()))
        return nullptr;
    return &children[size_t(current)];
}

int CListMenuWnd::Count() const
{
    return int(m_item->GetChildren().size());
}

QString CListMenuWnd::NameAt(int index) const
{
    // The index is not checked here, so it must lie below Count().
    return m_item->GetChildren()[size_t(index)].GetName();
}

int CListMenuWnd::ImageAt(int index, bool lit) const
{
    const CListMenuItem &child = m_item->GetChildren()[size_t(index)];
    return lit ? child.GetSelImage() : child.GetImage();
}

bool CListMenuWnd::GoesDeeperAt(int index) const
{
    // A level not read yet may go deeper: it is read when it opens.
    return m_item->GetChildren()[size_t(index)].HasChildren() != CListMenuItem::Children::None;
}

BOOL CListMenuWnd::OpenLevelOf(int index, const QPoint &at)
{
    // The next level is always one deeper than this one. The menu gets the child itself, so it can
    // read that child's folder first when it was not read yet.
    return m_menu->OpenSubMenu(Level() + 1, at, &m_item->GetChildren()[size_t(index)]);
}

// ---------------------------------------------------------------- looks

QRect CListMenuWnd::PaintedCell(const QRect &cell) const
{
    return cell.adjusted(CListMenu::kMarginX, 0, 0, -CListMenu::kMarginY);
}

void CListMenuWnd::PaintArrow(QPainter &p, const QRect &square)
{
    const QPoint c = square.center();
    // The arrow's half-height is a fifth of the square, at least 2. With height 16, d is 3, back
    // is -1 and tip is 2 when rightward, so the triangle runs from one pixel left of centre to two
    // right, three up and down.
    const int d = std::max(2, square.height() / 5);
    const int back = IsRightward() ? -d / 2 : d / 2;
    const int tip = IsRightward() ? d / 2 + 1 : -d / 2 - 1;
    const QPolygon arrow({QPoint(c.x() + back, c.y() - d), QPoint(c.x() + tip, c.y()), QPoint(c.x() + back, c.y() + d)});
    // The triangle is filled in the text colour, and the brush is reset afterwards so that later
    // shapes are not filled.
    p.setBrush(p.pen().color());
    p.drawPolygon(arrow);
    p.setBrush(Qt::NoBrush);
}

// ---------------------------------------------------------------- the pointer

void CListMenuWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the left button chooses, and it chooses whatever cell is current at release time.
    m_menu->SelectItem(Level(), GetCurSel());
    // When the owner had taken the focus, the flag is cleared and the owner is repainted so its
    // look follows.
    if (CTopicBox *owner = m_menu->Owner(); owner && owner->IsFocusTaken()) {
        owner->SetFocusTaken(0);
        owner->update();
    }
}

void CListMenuWnd::leaveEvent(QEvent *event)
{
    // The base handler runs first, and then a focus that the tab strip had taken goes back to it.
    CascadeLevel::leaveEvent(event);
    if (CTopicBox *owner = m_menu->Owner(); owner && owner->IsFocusTaken())
        owner->GiveFocusBack();
}

// ---------------------------------------------------------------- drops

bool CListMenuWnd::TakesDrag(const QMimeData &data) const
{
    return CDropFile::HasFiles(&data);
}

void CListMenuWnd::Welcome(QDropEvent *event)
{
    CDropRoad::Welcome(event);
}

void CListMenuWnd::dropEvent(QDropEvent *event)
{
    CTopicBox *owner = m_menu->Owner();
    // With an owner, the effect is chosen through the frame's drop host; without one, it comes
    // from the event alone.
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
    // Folders are split from papers: one message covers all the folders, and only papers are kept.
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
        // The selection is read when the drag ends, not at the drop, so nothing moves when no cell
        // is current by then.
        if (GetCurSel() >= 0)
            m_menu->DropIntoItem(Level(), GetCurSel());
    });
    return Qt::IgnoreAction;
}
