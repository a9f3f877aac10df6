/*
 * The paper index's popup list: a list view over a string model of paper titles, with every row
 * drawn by a delegate that reads the strip frame's file set by row number, so row i must be paper
 * i. Fill loads the rows, DropDown sizes and shows the popup, and the key filter and clicks lead
 * to Choose. Choose sets m_bDone before hiding, and hideEvent uses that flag to emit cancelled at
 * most once for a drop-down that closed without a choice. closedUp is emitted after every hide.
 */
#include "panes/CIndexBox.h"

#include "panes/CStripFrame.h"
#include "panes/LabelBadge.h"
#include "store/CFileSet.h"

#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// DropDown makes the popup at most this many rows high; any further rows scroll.
constexpr int kVisibleRows = 24;
// Colour of the dot drawn over the icon of a paper that has a files folder.
const QColor kCompanionDot(0xFF, 0x80, 0xFF);

// Draws row i as paper i of the current box: icon, label badge and title.
class IndexRowDelegate final : public QStyledItemDelegate
{
public:
    IndexRowDelegate(CStripFrame *frame, QObject *parent) : QStyledItemDelegate(parent), m_frame(frame) {}

    // The row number is taken as the paper index, so the model must hold the titles in the file
    // set's paper order.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        CFileSet &files = m_frame->StripFileSet();
        const int paper = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        const QRect row = option.rect;
        painter->save();
        // Only the part right of the 18-pixel icon column takes the highlight; the column itself
        // stays white.
        painter->fillRect(QRect(QPoint(row.left() + 18, row.top()), row.bottomRight()),
                          selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::white));
        painter->fillRect(QRect(row.left(), row.top(), 18, row.height()), Qt::white);
        m_frame->PaperIcon(paper).paint(painter, QRect(row.left() + 1, row.top(), 16, 16));
        if (const FILEDATA *entry = files.GetFileData(paper); entry && entry->hasFilesFolder) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(kCompanionDot);
            painter->drawEllipse(QRect(row.left() + 10, row.top() + 2, 5, 5));
        }
        QRect text(row.left() + 20, row.top(), row.width() - 20, row.height());
        // Draw returns the badge's width, and the title moves right past it: a 30-pixel badge
        // starts the text at left + 20 + 36.
        const int badge = LabelBadge::Draw(*painter, QPoint(row.left() + 19, row.top() + 1), files,
                                           files.GetPaperLabel(paper), m_frame->TabFont(), false);
        if (badge > 0)
            text.setLeft(text.left() + badge + 6);
        // A paper whose path has a sub-folder history entry is drawn in the frame's list font
        // rather than the view's font.
        const bool visited = !files.FindSubDirHistory(files.GetPaperPath(paper)).isEmpty();
        painter->setFont(visited ? m_frame->ListFont(true, false) : option.font);
        painter->setPen(selected ? Qt::white : Qt::black);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        if (selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // The dotted frame is pulled in one pixel at the bottom right so it stays inside the
            // row.
            painter->drawRect(QRect(QPoint(row.left() + 18, row.top()), row.bottomRight() - QPoint(1, 1)));
        }
        painter->restore();
    }

private:
    CStripFrame *const m_frame;
};

} // namespace

CIndexBox::CIndexBox(CStripFrame *frame, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_view(new QListView(this))
    , m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("1200"));
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new IndexRowDelegate(frame, m_view));
    // With uniform sizes, DropDown can size the popup from row 0's height alone.
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_view->installEventFilter(this);
    // A single click chooses at once; it does not only select.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { Choose(index.row()); });
}

QStringList CIndexBox::PaperTitles(CFileSet &files)
{
    QStringList titles;
    const int count = files.GetPaperCount(FALSE);
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(files.GetPaperTitle(i, TRUE));
    return titles;
}

void CIndexBox::Fill(const QStringList &titles, int current)
{
    m_model->setStringList(titles);
    // -1 selects row 0; SelectRow ignores a row out of range, so an empty list is left with no
    // selection.
    SelectRow(current < 0 ? 0 : current);
}

int CIndexBox::RowCount() const
{
    return m_model->rowCount();
}

int CIndexBox::SelectedRow() const
{
    // -1 when there is no current row.
    return m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
}

void CIndexBox::SelectRow(int row)
{
    // Rows out of range are ignored, so callers may pass a computed row unchecked.
    if (row < 0 || row >= RowCount())
        return;
    const QModelIndex index = m_model->index(row);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void CIndexBox::DropDown(const QPoint &at, int width, const QRect &keep)
{
    m_keep = keep;
    // Cleared so that a hide with no choice reports cancelled.
    m_bDone = false;
    const int rowHeight = qMax(m_view->sizeHintForRow(0), fontMetrics().height() + 2);
    const int rows = qMin(RowCount(), kVisibleRows);
    // Height is rows times row height, plus 2 for the layout's margins and the frame on both
    // sides: 30 papers at 16 pixels with a 1-pixel frame give 24 × 16 + 2 + 2 = 388.
    setGeometry(at.x(), at.y(), width, rows * rowHeight + 2 + 2 * frameWidth());
    show();
    m_view->setFocus();
    // Selecting again once shown centres the current row in the view at its real size.
    SelectRow(SelectedRow());
}

void CIndexBox::Choose(int row)
{
    // Set before hide so that hideEvent does not also emit cancelled.
    m_bDone = true;
    hide();
    emit chosen(row);
}

bool CIndexBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Space:
        // Space moves to the next row, and to row 0 after the last row or when nothing is selected
        // (-1 + 1 = 0).
        SelectRow(SelectedRow() + 1 < RowCount() ? SelectedRow() + 1 : 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no selection this emits chosen(-1).
        Choose(SelectedRow());
        return true;
    case Qt::Key_Escape:
        // Hiding without Choose makes hideEvent emit cancelled.
        hide();
        return true;
    default:
        // Other keys, such as the arrows, go on to the view.
        return false;
    }
}

void CIndexBox::mousePressEvent(QMouseEvent *event)
{
    // A click outside closes the list and then reaches the window under the
    // pointer, except on the strip's title that opened it.
    setAttribute(Qt::WA_NoMouseReplay, m_keep.contains(event->globalPosition().toPoint()));
    QFrame::mousePressEvent(event);
}

void CIndexBox::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // cancelled is emitted only once per drop-down; closedUp follows every hide.
    if (!m_bDone) {
        m_bDone = true;
        emit cancelled();
    }
    emit closedUp();
}
