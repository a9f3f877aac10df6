/*
 * A list of the strip's ancestor folders whose rows are drawn by a delegate that reads the paths
 * straight from the strip, not from the list items. A press selects a row and opens its folder as
 * the box's current folder through the frame, a double click runs the newest-paper command, and
 * the context menu is the strip's sub-folder menu. Selection moved by the keyboard opens nothing
 * and only beeps.
 */
#include "panes/CRankListBox.h"

#include "common/CommandIds.h"
#include "panes/BoxImages.h"
#include "panes/CRankBox.h"
#include "panes/CRankBoxFrame.h"
#include "panes/TrayColors.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/CommandTable.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Row i of n: its folder's name indented 16 pixels per level behind the
// dotted elbow and a folder icon; the open folder last, on the tab colour.
class RowDelegate : public QStyledItemDelegate
{
public:
    // Parented to the list, so the delegate is destroyed with it; m_list gives it the strip and
    // the palette at paint time.
    explicit RowDelegate(CRankListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every row is kRowHeight high and the width is left to the view, which is what makes
        // setUniformItemSizes valid.
        return QSize(0, CRankBox::kRowHeight);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CRankBox *strip = m_list->Strip();
        const int i = index.row();
        const QStringList &ancestors = strip->Ancestors();
        // The list may hold more items than the strip has ancestors; those extra rows draw
        // nothing.
        if (i >= ancestors.size())
            return;
        // The last ancestor is the open folder.
        const bool open = i == ancestors.size() - 1;
        const bool hot = i == strip->HotRow();
        const COLORREF tray = strip->Frame()->TrayColor();
        const QRect row = option.rect;
        p->save();
        p->setFont(strip->StripFont());
        // The open row sits on the tab colour unless the pointer is on it; a hot row keeps the
        // list background and gets a highlight behind its name instead.
        const QColor back = ColorRefToQColor(open && !hot ? tray : strip->ListBackColor());
        // The fill starts one level in, so the elbow column stays the list colour: for row 2 the
        // fill starts at x 48, the elbow is drawn at 32, the folder icon at 48 and the name at 66.
        p->fillRect(QRect(QPoint(16 * i + 16, row.top()), row.bottomRight()), back);
        QColor text = ColorRefToQColor(open ? TrayColors::TextOn(tray) : strip->ListTextColor());
        const QString name = CFileSet::GetFileNamePart(ancestors[i]);
        const QRect nameRect(QPoint(16 * i + 34, row.top()), row.bottomRight());
        if (hot) {
            // The highlight covers the name's advance plus 4, starting 2 pixels left of the name.
            const int w = p->fontMetrics().horizontalAdvance(name) + 4;
            p->fillRect(QRect(nameRect.left() - 2, row.top(), w, row.height()),
                        m_list->palette().color(QPalette::Highlight));
            text = Qt::white;
        }
        p->setPen(text);
        p->drawText(nameRect, Qt::AlignVCenter | Qt::TextSingleLine, name);
        // Icon and elbow are drawn after the fill and the text, so they stay on top of the
        // background.
        p->drawPixmap(16 * (i + 1), row.top(), BoxImages::TabImage(open ? BoxImages::FolderOpen : BoxImages::Folder));
        p->drawPixmap(16 * i, row.top(), BoxImages::TabImage(BoxImages::Elbow));
        // Restores font and pen, so nothing set here leaks into the next row's painting.
        p->restore();
    }

private:
    CRankListBox *m_list;
};

} // namespace

CRankListBox::CRankListBox(CRankBox *strip)
    : QListWidget(strip)
    , m_strip(strip)
{
    setObjectName(QString::number(kControlId));
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A selection moved with the keys opens nothing; it only beeps.
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        // A mouse press also moves the current row, but with a button held; the check keeps that
        // from beeping, so only key moves beep.
        if (hasFocus() && QApplication::mouseButtons() == Qt::NoButton)
            QApplication::beep();
    });
}

// Returns -1 on an empty list. A point on no row maps to row 0 when it is above the list (y below
// 0), and to the last row otherwise.
int CRankListBox::RowNearest(const QPoint &p) const
{
    if (count() == 0)
        return -1;
    const QModelIndex index = indexAt(p);
    if (index.isValid())
        return index.row();
    return p.y() < 0 ? 0 : count() - 1;
}

void CRankListBox::OpenSelectedFolder()
{
    const int row = currentRow();
    const QStringList &ancestors = m_strip->Ancestors();
    // The row must be both current and selected, and within the ancestors, before anything opens.
    if (row < 0 || row >= ancestors.size() || !selectionModel()->isRowSelected(row, QModelIndex()))
        return;
    CRankBoxFrame *frame = m_strip->Frame();
    CFolderSet &boxes = frame->StripFolderSet();
    CTopic *box = boxes.GetTopic(CFileSet::kCurrent);
    const QString &path = ancestors[row];
    // Nothing happens without a current box, or when the row is already its current folder, so a
    // click on the open row does not read the folder again.
    if (!box || path == box->GetCurrentPath())
        return;
    // The box record is changed before SelectBox, because with leaveSubBox FALSE the frame reads
    // the folder the record names now.
    box->SetCurrentPath(path);
    box->SetCurrentName(CFileSet::GetFileNamePart(path));
    box->SetSubBoxOpen(TRUE);
    frame->SelectBox(boxes.GetCurSel(), FALSE);
}

void CRankListBox::mousePressEvent(QMouseEvent *event)
{
    // The base press handler is not called, so Qt's own selection handling never runs here; only
    // left and right presses act, others are dropped.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (index.isValid()) {
        // ClearAndSelect makes the row selected, which OpenSelectedFolder requires.
        setCurrentRow(index.row(), QItemSelectionModel::ClearAndSelect);
        OpenSelectedFolder();
    }
    // Only a left press takes the keyboard; a right press opens the folder but leaves focus where
    // it was.
    if (event->button() == Qt::LeftButton)
        setFocus();
}

// The press before the double click has already opened the row's folder; this then runs the
// newest-paper command and hands focus to the paper view, whichever row was clicked.
void CRankListBox::mouseDoubleClickEvent(QMouseEvent *)
{
    CRankBoxFrame *frame = m_strip->Frame();
    frame->Commands().Run(ID_NEWEST_PAPER);
    unsetCursor();
    frame->FocusPaperView();
}

void CRankListBox::contextMenuEvent(QContextMenuEvent *event)
{
    m_strip->ShowMenu(CRankBox::Menu::SubFolder, event->globalPos());
}
