/*
 * Draws and drives the ancestor strip. Refresh splits the open folder's path into m_ancestors, one
 * list row each, and asks the frame for a height. The caption row is painted by hand, including
 * the current choices of two combo boxes that stay hidden and only open their popups on a click.
 * Mouse handling covers the up button (press arms it, release opens the parent folder), the popups
 * and leaving a sub-box. Drag events go to m_dropTarget, which uses TrackDropRow to set the hot
 * row painted here.
 */
#include "panes/CRankBox.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/BoxImages.h"
#include "panes/CRankBoxFrame.h"
#include "panes/CRankListBox.h"
#include "panes/CTopicBox.h"
#include "panes/PaneMenus.h"
#include "panes/TrayColors.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kScheduleTerm = QStringLiteral("ScheduleTerm");
// The setting stores one of these values, not the combo index; combo item i stands for kTerms[i].
constexpr int kTerms[] = {30, 61, 91, 182, 365};
constexpr int kMaxRowsShown = 5;

// Takes exclusive right and bottom edges: edges(21, 1, 60, 18) is x 21, y 1, 39 wide and 17 high.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

CRankBox::CRankBox(CRankBoxFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_font(MakeFont(QStringLiteral("MS UI Gothic"), 9))
    , m_dropTarget(this)
{
    setObjectName(QString::number(kControlId));
    setAcceptDrops(true);
    // Set before the children are made, which take it as they are made: a
    // font given to a combo box makes its popup at once, and the popups
    // wait for a click (ShowChoices).
    setFont(m_font);
    m_scheduleTerm = new QComboBox(this);
    m_list = new CRankListBox(this);
    m_labelFilter = new QComboBox(this);
    m_list->setFont(m_font);
    m_scheduleTerm->setObjectName(QString::number(kScheduleTermId));
    m_scheduleTerm->hide();
    // Five strings with consecutive ids, one for each kTerms entry.
    for (int i = 0; i < 5; ++i)
        m_scheduleTerm->addItem(LoadString(IDS_SCHEDULE_TERMS + i));
    const int term = __GetProfileInt(kSetting, kScheduleTerm, 61);
    const auto found = std::find(std::begin(kTerms), std::end(kTerms), term);
    // A stored 91 selects index 2. A stored value that is not in kTerms leaves no choice shown
    // (-1).
    m_scheduleTerm->setCurrentIndex(found == std::end(kTerms) ? -1 : int(found - std::begin(kTerms)));
    m_labelFilter->setObjectName(QString::number(kLabelFilterId));
    m_labelFilter->hide();
    // Item 0 comes before the labels, so label n sits at index n+1 and a combo index can go
    // straight to SetLabelFilter.
    m_labelFilter->addItem(LoadString(IDS_IMPORTANCE));
    CFileSet &files = m_frame->StripFileSet();
    for (int label = 0; label < files.GetLabelCount(); ++label)
        m_labelFilter->addItem(files.GetLabelName(label));
    m_labelFilter->setCurrentIndex(0);
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the combos from
    // code runs neither handler.
    connect(m_scheduleTerm, &QComboBox::activated, this, &CRankBox::OnScheduleTermSelEndOk);
    connect(m_labelFilter, &QComboBox::activated, this, &CRankBox::OnLabelFilterSelEndOk);
}

CRankBox::~CRankBox() = default;

int CRankBox::RequestedHeight(int ancestors)
{
    // Three ancestors give 18+51+1 = 70. Eight are capped at five rows: 18+85+1 = 104.
    return kCaptionHeight + kRowHeight * std::min(ancestors, kMaxRowsShown) + 1;
}

int CRankBox::ExpandedHeight(int ancestors)
{
    // Every row is counted, with no extra pixel: eight ancestors give 136.
    return kRowHeight * ancestors + kCaptionHeight;
}

bool CRankBox::IsSubBoxOpen() const
{
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    return box && box->IsSubBoxOpen();
}

bool CRankBox::IsAtTopFolder() const
{
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    // With no box the strip counts as at the top, so releasing the up button only beeps.
    return !box || CFileSet::IsTopLevelPath(box->GetCurrentPath());
}

void CRankBox::Refresh(BOOL)
{
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    if (!box)
        return;
    m_list->clearSelection();
    m_ancestors.clear();
    QString root = box->GetPath();
    QString current = box->GetCurrentPath();
    CFileSet::StripTrailingBackslash(root);
    CFileSet::StripTrailingBackslash(current);
    // Names compare exactly: "/data/Box" and "/data/box" are two folders.
    if (current != root && current.startsWith(root + QLatin1Char('/'))) {
        // With root "/data/Box" and current "/data/Box/a/b", this prepends "/data/Box/a/b", then
        // "/data/Box/a", and stops at the root. The box folder itself is the caption row, not a
        // list row.
        while (current.contains(QLatin1Char('/')) && current.size() > root.size()) {
            m_ancestors.prepend(current);
            current.truncate(current.lastIndexOf(QLatin1Char('/')));
        }
    }
    m_crListBack = TrayColors::Lightened(m_frame->TrayColor());
    m_crListText = TrayColors::TextOn(m_crListBack);
    m_list->clear();
    // The items carry no text. List row i matches m_ancestors[i], which is how a drop's hot row
    // finds its folder.
    for (qsizetype i = 0; i < m_ancestors.size(); ++i)
        m_list->addItem(QString());
    // The deepest row is the folder now open, kept in view when there are more than five rows.
    if (m_list->count() > 0)
        m_list->scrollToItem(m_list->item(m_list->count() - 1));
    m_frame->SetStripSize(RequestedHeight(int(m_ancestors.size())));
    m_list->clearSelection();
    LayoutCombos();
    update();
    m_list->viewport()->update();
}

QString CRankBox::GetParentFolder() const
{
    // The last row is the open folder, so the row before it is its parent. With a single row the
    // parent is the box folder, and the result is empty.
    return m_ancestors.size() < 2 ? QString() : m_ancestors[m_ancestors.size() - 2];
}

void CRankBox::FillLabelFilter()
{
    // Read before clear(), which leaves the combo with no current item.
    const int choice = m_labelFilter->currentIndex();
    m_labelFilter->clear();
    m_labelFilter->addItem(LoadString(IDS_ALL_LABELS));
    CFileSet &files = m_frame->StripFileSet();
    for (int label = 0; label < files.GetLabelCount(); ++label)
        m_labelFilter->addItem(files.GetLabelName(label));
    // Index 0 is the all-labels entry and labels run from 1 to the label count. Choice 3 with two
    // labels falls back to 0, and the frame's filter is reset to match.
    if (choice >= 0 && choice <= files.GetLabelCount()) {
        m_labelFilter->setCurrentIndex(choice);
        return;
    }
    m_labelFilter->setCurrentIndex(0);
    m_frame->SetLabelFilter(0);
}

void CRankBox::LayoutCombos()
{
    const int cx = width();
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    const bool schedule = box && box->GetSchedule();
    // The caption's drop-downs are as wide as their widest choice, painted
    // (PaintComboChoice) with 2 pixels before the text and the arrow's 14
    // after it.
    const QFontMetrics metrics(m_font);
    const auto width = [&metrics](const QComboBox *combo) {
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        // Two more pixels close the right side: a widest text of 40 gives 58.
        return widest + 2 + 14 + 2;
    };
    const int term = width(m_scheduleTerm);
    const int w = width(m_labelFilter);
    // The 25 pixels at the right belong to the up button, which resizeEvent places from cx-19.
    m_scheduleTerm->setGeometry(cx - 25 - term, 0, term, kCaptionHeight);
    // Outside a schedule box the label filter takes the place at cx-25 that the term drop-down
    // would hold.
    m_labelFilter->setGeometry((schedule ? m_scheduleTerm->x() : cx - 25) - w, 0, w, kCaptionHeight);
}

void CRankBox::resizeEvent(QResizeEvent *)
{
    const int cx = width(), cy = height();
    LayoutCombos();
    m_list->setGeometry(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight));
    // The up button is 18 by 17 pixels, one pixel in from the right edge.
    m_rcUp = edges(cx - 19, 0, cx - 1, 17);
}

// ---------------------------------------------------------------- painting

void CRankBox::PaintComboChoice(QPainter &p, const QComboBox *combo, int bottom)
{
    const QRect g = combo->geometry();
    const int left = g.left(), right = g.left() + g.width();
    // The combos are hidden, so their current text is drawn here, centred between the left pad and
    // the arrow.
    p.drawText(edges(left + 2, 0, right - 14, bottom), Qt::AlignCenter | Qt::TextSingleLine, combo->currentText());
    const int a = right - 12;
    // Four lines, each shorter than the last, form a downward arrow. Two vertical lines then frame
    // the drop-down.
    for (int i = 0; i < 4; ++i)
        p.drawLine(a - 2 + i, 6 + i, a + 4 - i, 6 + i);
    p.drawLine(left, 2, left, 16);
    p.drawLine(right - 1, 2, right - 1, 16);
}

void CRankBox::paintEvent(QPaintEvent *)
{
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    QPainter p(this);
    const COLORREF tray = m_frame->TrayColor();
    const bool subBox = box && box->IsSubBoxOpen();
    // The caption is lightened inside a sub-box, or while a drag hovers over the caption row.
    const COLORREF back = subBox || m_nHotRow == kCaptionRow ? TrayColors::Lightened(tray) : tray;
    p.fillRect(rect().adjusted(1, 1, 0, 0), ColorRefToQColor(back));
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, 0, height());
    p.drawLine(0, 0, width(), 0);
    if (!box)
        return;
    p.setFont(m_font);
    QColor text = ColorRefToQColor(TrayColors::TextOn(subBox ? TrayColors::Lightened(tray) : tray));
    // The name stops short of the drop-downs painted at the caption's right.
    const int nameRight = std::min(width() - 20, m_labelFilter->x() - 2);
    // The name begins at x 23, so it is elided to the width left before nameRight.
    const QString name = p.fontMetrics().elidedText(box->GetName(), Qt::ElideRight, std::max(0, nameRight - 23));
    if (m_nHotRow == kCaptionRow) {
        text = Qt::white;
        // The highlight runs from the icon's edge to the end of the elided name.
        const int right = p.fontMetrics().horizontalAdvance(name) + 25;
        p.fillRect(edges(21, 1, right, 18), palette().color(QPalette::Highlight));
    }
    CTopicBox::DrawTrayIcon(p, *box, 4, 1, false, false, palette().color(QPalette::Highlight));
    p.setPen(text);
    p.drawText(edges(23, 0, nameRight, 18), Qt::AlignVCenter | Qt::TextSingleLine, name);
    const int image = m_bUpPressed ? BoxImages::FolderUpPressed : BoxImages::FolderUp;
    // At the box folder the up button is dimmed: there is nothing above.
    p.drawPixmap(m_rcUp.left(), 1, subBox ? BoxImages::TabImage(image) : BoxImages::Tinted(image, 0x000000));
    PaintComboChoice(p, m_labelFilter, 19);
    if (box->GetSchedule())
        PaintComboChoice(p, m_scheduleTerm, 18);
}

// ---------------------------------------------------------------- the mouse

void CRankBox::ShowChoices(QComboBox *combo)
{
    // The list takes the keyboard: a word being composed goes in first,
    // where it was typed, whenever the input method would send it.
    m_frame->CommitComposition();
    // Given the strip's font only now: its popup is made with it.
    combo->setFont(m_font);
    combo->showPopup();
}

// Each press (left or right) is checked against the up button first, then the schedule drop-down
// (only in a schedule box, since the hidden combo keeps its geometry), then the label filter. On
// the up button the press only arms it; release does the move.
void CRankBox::OnPress(const QPoint &pt)
{
    if (m_rcUp.contains(pt)) {
        if (!IsSubBoxOpen()) {
            QApplication::beep();
            return;
        }
        m_bUpHeld = true;
        m_bUpPressed = true;
        update(m_rcUp);
        return;
    }
    const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
    if (box && box->GetSchedule() && m_scheduleTerm->geometry().contains(pt)) {
        ShowChoices(m_scheduleTerm);
        return;
    }
    if (m_labelFilter->geometry().contains(pt)) {
        ShowChoices(m_labelFilter);
        return;
    }
    if (!IsSubBoxOpen())
        return;
    // The caption row leaves the sub-box for the box folder.
    m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent)->SetSubBoxOpen(FALSE);
    m_list->clearSelection();
    // Reselecting the current box with TRUE reloads it at its box folder now that the sub-box is
    // closed.
    m_frame->SelectBox(m_frame->StripFolderSet().GetCurSel(), TRUE);
}

void CRankBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        OnPress(event->position().toPoint());
}

void CRankBox::mouseMoveEvent(QMouseEvent *event)
{
    // While the press is held, the pressed look follows the pointer on and off the button, like a
    // push button.
    if (!m_bUpHeld)
        return;
    const bool on = m_rcUp.contains(event->position().toPoint());
    if (on != m_bUpPressed) {
        m_bUpPressed = on;
        update(m_rcUp);
    }
}

void CRankBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_bUpHeld)
        return;
    m_bUpHeld = false;
    m_bUpPressed = false;
    update(m_rcUp);
    // Letting go off the button cancels the move.
    if (!m_rcUp.contains(event->position().toPoint()))
        return;
    if (IsAtTopFolder()) {
        QApplication::beep();
        return;
    }
    QString folder = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent)->GetCurrentPath();
    CFileSet::StripTrailingBackslash(folder);
    m_frame->StripFileSet().AddSubDirHistory(folder);
    // "/data/Box/a/b" opens "/data/Box/a". With "/x" the only slash is at 0, and max(1, …) keeps
    // "/".
    m_frame->OpenPath(folder.left(std::max<qsizetype>(1, folder.lastIndexOf(QLatin1Char('/')))));
}

void CRankBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on the up button arrives as a double-click and is handled as another
    // press; anywhere else it opens the newest paper.
    if (m_rcUp.contains(event->position().toPoint())) {
        OnPress(event->position().toPoint());
        return;
    }
    m_frame->Commands().Run(ID_NEWEST_PAPER);
    m_frame->FocusPaperView();
}

// ---------------------------------------------------------------- menus

QList<CommandTable::MenuItem> CRankBox::MenuLayout(Menu menu, int labelCount, const QStringList &labelNames)
{
    const CommandTable::MenuItem recent(LoadString(IDS_MENU_RECENT),
                                        {ID_RECENT_ALL, ID_RECENT_TODAY, ID_RECENT_YESTERDAY, ID_RECENT_TWO_DAYS});
    QList<CommandTable::MenuItem> labels{ID_LABEL_FILTER_FIRST};
    // Label entries are limited by both the count and the names given, with ids following
    // ID_LABEL_FILTER_FIRST.
    for (int label = 0; label < labelCount && label < labelNames.size(); ++label)
        labels.append(UINT(ID_LABEL_FILTER_FIRST + 1 + label));
    QList<CommandTable::MenuItem> items;
    switch (menu) {
    case Menu::Box:
        items = {ID_BOX_FORMAT, ID_REMOVE_BOX, ID_PASTE_FILES, CommandTable::kSeparator, ID_OPEN_FOLDER, recent};
        break;
    case Menu::TrashBox:
        items = {ID_BOX_FORMAT, ID_REMOVE_BOX, ID_PASTE_FILES, CommandTable::kSeparator, ID_EMPTY_TRASH,
                 CommandTable::kSeparator, ID_OPEN_FOLDER, recent};
        break;
    case Menu::SubFolder:
        items = {ID_RENAME_SUBFOLDER, ID_DELETE_SUBFOLDER, ID_PASTE_FILES, CommandTable::kSeparator, ID_OPEN_SUBFOLDER,
                 recent};
        break;
    }
    // Each menu ends with the label filter submenu.
    items.append(CommandTable::MenuItem(LoadString(IDS_IMPORTANCE), labels));
    return items;
}

void CRankBox::ShowMenu(Menu menu, const QPoint &at)
{
    CFileSet &files = m_frame->StripFileSet();
    QStringList names;
    for (int label = 0; label < files.GetLabelCount(); ++label)
        names.append(files.GetLabelName(label));
    QMenu popup(this);
    PaneMenus::Fill(&popup, m_frame->Commands(), MenuLayout(menu, files.GetLabelCount(), names));
    if (!popup.isEmpty())
        Prompt::RunMenu(popup, at);
}

void CRankBox::contextMenuEvent(QContextMenuEvent *event)
{
    CFolderSet &boxes = m_frame->StripFolderSet();
    // A box must be selected, so having no selection is never taken for the trash box.
    const bool trash = boxes.GetCurSel() >= 0 && boxes.GetCurSel() == boxes.FindTrashTopic();
    ShowMenu(trash ? Menu::TrashBox : Menu::Box, event->globalPos());
}

// ---------------------------------------------------------------- choices

void CRankBox::OnScheduleTermSelEndOk(int choice)
{
    // The painted choice is redrawn even when the setting does not change.
    update(m_scheduleTerm->geometry());
    if (choice < 0 || choice >= int(std::size(kTerms)))
        return;
    // Choice 2 writes 91. Choosing the stored term again writes nothing and leaves the paper list
    // as it is.
    if (kTerms[choice] == __GetProfileInt(kSetting, kScheduleTerm, 61))
        return;
    __WriteProfileInt(kSetting, kScheduleTerm, kTerms[choice]);
    m_frame->RefreshPaperList();
}

void CRankBox::OnLabelFilterSelEndOk(int choice)
{
    update(m_labelFilter->geometry());
    // -1 (no item) leaves the filter unchanged.
    if (choice < 0)
        return;
    m_frame->SetLabelFilter(choice);
}

// ---------------------------------------------------------------- drops

BOOL CRankBox::TrackDropRow(BOOL track, const QPoint &p)
{
    const int old = m_nHotRow;
    if (!track) {
        m_nHotRow = -1;
    } else if (p.y() < kCaptionHeight) {
        m_nHotRow = kCaptionRow;
    } else {
        m_nHotRow = m_list->RowNearest(m_list->mapFrom(this, p));
    }
    // Caption and list are repainted only when the hot row changes, so a drag moving within one
    // row causes no repaint.
    if (m_nHotRow != old) {
        update(0, 0, width(), kCaptionHeight);
        m_list->viewport()->update();
    }
    return TRUE;
}

void CRankBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Drag events are handed to m_dropTarget, which reads back Ancestors() and HotRow().
    m_dropTarget.OnDragEnter(event);
}

void CRankBox::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropTarget.OnDragOver(event);
}

void CRankBox::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropTarget.OnDragLeave();
}

void CRankBox::dropEvent(QDropEvent *event)
{
    m_dropTarget.OnDrop(event);
}
