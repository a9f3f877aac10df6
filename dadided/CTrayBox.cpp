#include "dadided/CTrayBox.h"

#include "common/CaptureTarget.h"
#include "dadided/BoxIcon.h"
#include "dadided/CDadidedApp.h"
#include "dadided/CFolderSet.h"
#include "dadided/CSelectDlg.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimerEvent>

namespace {

constexpr int kPollMs = 50;
// Windows' default hover time.
constexpr int kHoverMs = 400;
constexpr COLORREF kSelectedFill = 0xFFB955;
// A position the pointer never has: the next poll looks again.
constexpr QPoint kLookAgain(-1000000, -1000000);
constexpr COLORREF kSelectedFrame = 0xC56A31;

// Draws a box cell as the chooser shows it.
class TrayBoxDelegate : public QStyledItemDelegate
{
public:
    explicit TrayBoxDelegate(CTrayBox &list) : QStyledItemDelegate(&list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return CTrayBox::kCell; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int box = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        const int offset = selected && (QApplication::mouseButtons() & Qt::LeftButton) ? 1 : 0;
        const QRect cell(option.rect.topLeft(), CTrayBox::kCell);
        painter->save();
        if (selected) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(ColorRefToQColor(kSelectedFill));
            painter->setPen(QPen(ColorRefToQColor(kSelectedFrame), 3));
            painter->drawRoundedRect(QRectF(cell.adjusted(1, 1, -1, -1)), 4.5, 4.5);
        } else {
            painter->fillRect(cell, Qt::white);
        }
        const Dadided::TRAYDATA *tray = m_list.Boxes().GetTopic(box);
        const COLORREF color = tray && tray->Type == 1 ? COLORREF(-1) : tray ? tray->TrayColor : 0;
        DrawBoxIcon(*painter, color, cell.left() + offset + 20, cell.top() + offset);
        QFont font = option.font;
        font.setBold(box == m_list.CurrentBox());
        painter->setFont(font);
        painter->setPen(selected ? Qt::white : Qt::black);
        const QRect text(cell.left() + offset + 2, cell.top() + offset + 32, cell.width() - 4,
                         cell.height() - 32 - offset);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    CTrayBox &m_list;
};

} // namespace

CTrayBox::CTrayBox(CSelectDlg &chooser, Dadided::CFolderSet &boxes, QWidget *parent)
    : QListWidget(parent)
    , m_chooser(chooser)
    , m_boxes(boxes)
    , m_bPopup(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("Popup"), 1) != 0)
{
    setObjectName(QStringLiteral("CTrayBox"));
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize(kCell);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true);
    setItemDelegate(new TrayBoxDelegate(*this));
    connect(this, &QListWidget::itemSelectionChanged, this, &CTrayBox::OnSelectionChanged);
    m_subBoxes.SetOnSelect([this](int tray) { m_chooser.Choose(tray); });
}

void CTrayBox::Fill()
{
    m_boxes.LoadTrayList();
    m_nLastSelected = -100;
    m_lastCursor = QCursor::pos();
    clear();
    for (int i = 0; i < m_boxes.GetCount(); ++i)
        addItem(m_boxes.GetTopic(i)->Name);
    m_nCurrentBox = m_boxes.FindTopicByID(
        __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LastFolderID"), kDefaultCaptureBoxId));
    SelectBox(m_nCurrentBox >= 0 ? m_nCurrentBox : 0);
    m_nLastSelected = SelectedBox();
    m_poll.start(kPollMs, this);
}

int CTrayBox::SelectedBox() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void CTrayBox::SelectBox(int box)
{
    if (box < 0 || box >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(box, QItemSelectionModel::ClearAndSelect);
}

int CTrayBox::ItemAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CTrayBox::OnSelectionChanged()
{
    const int selected = SelectedBox();
    // The selection Fill makes is silent; every later one stops the
    // countdown and clicks.
    if (selected >= 0 && selected != m_nLastSelected && m_nLastSelected != -100) {
        m_chooser.StopCountdown();
        CDadidedApp::PlaySoundResource(QStringLiteral("KASHA"));
    }
    if (selected >= 0 || m_nLastSelected != -100)
        m_nLastSelected = selected;
    m_chooser.update();
}

void CTrayBox::mousePressEvent(QMouseEvent *event)
{
    const int item = ItemAt(event->position().toPoint());
    if (item < 0 || event->button() != Qt::LeftButton)
        return;
    m_nPressedItem = item;
    SelectBox(item);
}

void CTrayBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_nPressedItem >= 0 && (event->buttons() & Qt::LeftButton)) {
        const int item = ItemAt(event->position().toPoint());
        if (item != m_nPressedItem && SelectedBox() >= 0)
            clearSelection();
        else if (item == m_nPressedItem && SelectedBox() != item)
            SelectBox(item);
    }
    m_hover.start(kHoverMs, this);
    QListWidget::mouseMoveEvent(event);
}

void CTrayBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int pressed = m_nPressedItem;
    m_nPressedItem = -1;
    if (pressed >= 0 && ItemAt(event->position().toPoint()) == pressed) {
        m_chooser.Choose(pressed);
        return;
    }
    clearSelection();
}

void CTrayBox::wheelEvent(QWheelEvent *event)
{
    m_lastCursor = kLookAgain;
    QListWidget::wheelEvent(event);
}

void CTrayBox::leaveEvent(QEvent *event)
{
    m_hover.stop();
    if (!m_subBoxes.IsMenuWindowAt(QCursor::pos()))
        m_subBoxes.CloseMenu();
    QListWidget::leaveEvent(event);
}

void CTrayBox::PollCursor()
{
    // On the screen: the pointer moved, not the chooser.
    const QPoint cursor = QCursor::pos();
    if (cursor == m_lastCursor)
        return;
    if (m_nPressedItem < 0 && hasFocus()) {
        if (m_subBoxes.IsMenuWindowAt(cursor))
            return;
        const int item = ItemAt(viewport()->mapFromGlobal(cursor));
        if (item != SelectedBox())
            SelectBox(item);
        m_chooser.StopCountdown();
    }
    m_lastCursor = cursor;
}

void CTrayBox::OnMouseHover(const QPoint &point)
{
    if (!m_bPopup)
        return;
    QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        if (m_subBoxes.IsOpen())
            m_subBoxes.CloseMenu();
        return;
    }
    const int box = index.row();
    if (m_subBoxes.IsOpen() && m_subBoxes.GetTrayIndex() == box)
        return;
    m_subBoxes.SetTrayIndex(box);
    m_subBoxes.SetImageList(CListMenu::StandardImages());
    const QString folder =
        VopaSet::instance().getString(Dadided::CFolderSet::TraySection(box), QStringLiteral("Path"));
    if (m_subBoxes.SetRootFolder(folder) <= 0)
        return;
    const QRect cell = visualRect(index);
    m_subBoxes.SetBkColor(0xFFFFFF);
    m_subBoxes.SetTextColor(0);
    m_subBoxes.SetHighlightColor(kSelectedFill);
    m_subBoxes.SetHighlightTextColor(0xFFFFFF);
    m_subBoxes.SetLineColor(kSelectedFill);
    m_subBoxes.ShowMenu(viewport()->mapToGlobal(QPoint(cell.right(), cell.top())), this, 1);
}

void CTrayBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_poll.timerId()) {
        PollCursor();
    } else if (event->timerId() == m_hover.timerId()) {
        m_hover.stop();
        OnMouseHover(viewport()->mapFromGlobal(QCursor::pos()));
    } else {
        QListWidget::timerEvent(event);
    }
}
