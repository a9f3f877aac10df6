#include "panes/CBinderCtrl.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/TextContrast.h"
#include "panes/CBCDropTarget.h"
#include "panes/CBinderDelegate.h"
#include "panes/CBinderFrame.h"
#include "panes/CBinderHeader.h"
#include "panes/CBinderModel.h"
#include "panes/CBinderView.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/DesktopIcons.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kKeyTimerMs = 1000;
constexpr int kFocusTimerMs = 300;
constexpr int kPathLimit = 241;
constexpr COLORREF kCurrentBackground = 0xC8BE96;
constexpr int kUndefinedLabel = 8;
const int kDefaultWidths[CBinderModel::ColumnCount] = {230, 120, 50, 45, 60};
const QString kLayoutSection = QStringLiteral("Window\\Binder");

} // namespace

CBinderCtrl::CBinderCtrl(CBinderFrame *frame, QWidget *parent)
    : QTreeView(parent)
    , m_frame(frame)
    , m_model(new CBinderModel(&frame->BinderFileSet(), &frame->BinderFolderSet(), this))
    , m_dropTarget(std::make_unique<CBCDropTarget>(this))
{
    setModel(m_model);
    setItemDelegate(new CBinderDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setIconSize(QSize(16, 16));
    // Papers are dragged out as files; files dropped on a sub-folder row go
    // into it.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The sub-folder row under a drag is drawn as the target; no line
    // between rows.
    setDropIndicatorShown(false);
    setAutoScroll(false);
    setHeader(new CBinderHeader(this));
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CBinderCtrl::OnHeaderClicked);
    connect(this, &QAbstractItemView::clicked, this, [this] {
        OpenSelected(FALSE, FALSE);
        UpdateSelectionOrder();
    });
    LoadColumnLayout();
    // A note as the desktop's tips look, wrapped in the list's width.
    m_nonUtf8Note = new QLabel(this);
    m_nonUtf8Note->setObjectName(QStringLiteral("nonUtf8Note"));
    m_nonUtf8Note->setWordWrap(true);
    m_nonUtf8Note->setFrameShape(QFrame::Box);
    m_nonUtf8Note->setMargin(3);
    m_nonUtf8Note->setAutoFillBackground(true);
    m_nonUtf8Note->setBackgroundRole(QPalette::ToolTipBase);
    m_nonUtf8Note->setForegroundRole(QPalette::ToolTipText);
    m_nonUtf8Note->hide();
}

CBinderCtrl::~CBinderCtrl()
{
    delete m_nonUtf8Note;
}


// ---------------------------------------------------------------- columns

void CBinderCtrl::LoadColumnLayout()
{
    for (int column = 0; column < CBinderModel::ColumnCount; ++column)
        header()->resizeSection(column, __GetProfileInt(kLayoutSection, QStringLiteral("w%1").arg(column),
                                                        kDefaultWidths[column]));
    // p0..p4: the column shown at each place.
    for (int place = 0; place < CBinderModel::ColumnCount; ++place) {
        const int column = __GetProfileInt(kLayoutSection, QStringLiteral("p%1").arg(place), place);
        if (column >= 0 && column < CBinderModel::ColumnCount)
            header()->moveSection(header()->visualIndex(column), place);
    }
}

void CBinderCtrl::SaveColumnLayout() const
{
    VopaSet::Batch batch;
    for (int column = 0; column < CBinderModel::ColumnCount; ++column)
        __WriteProfileInt(kLayoutSection, QStringLiteral("w%1").arg(column), header()->sectionSize(column));
    for (int place = 0; place < CBinderModel::ColumnCount; ++place)
        __WriteProfileInt(kLayoutSection, QStringLiteral("p%1").arg(place), header()->logicalIndex(place));
}

void CBinderCtrl::RelabelHeadings()
{
    emit m_model->headerDataChanged(Qt::Horizontal, 0, CBinderModel::ColumnCount - 1);
}

void CBinderCtrl::OnHeaderClicked(int column)
{
    // Heading: title order; dates: last-write order; again: manual order.
    int mode = -1;
    if (column == CBinderModel::Heading)
        mode = 2;
    else if (column == CBinderModel::Date)
        mode = 1;
    if (mode < 0)
        return;
    if (mode == m_frame->BinderFileSet().GetSortMode())
        mode = 0;
    m_frame->SetSortMode(mode);
}

// ---------------------------------------------------------------- rows

int CBinderCtrl::CurrentRow() const
{
    return m_model->RowOfPaper(m_frame->BinderFileSet().GetCurSel());
}

QList<int> CBinderCtrl::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> CBinderCtrl::SelectedPapers() const
{
    QList<int> papers;
    for (int row : SelectedRows()) {
        const int paper = m_model->PaperIndexOfRow(row);
        if (paper >= 0)
            papers.append(paper);
    }
    return papers;
}

bool CBinderCtrl::IsGroupRowSelected() const
{
    return m_model->HasGroupRow()
        && selectionModel()->isRowSelected(CBinderModel::kGroupRowsBefore, QModelIndex());
}

void CBinderCtrl::SelectOnly(int row)
{
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CBinderCtrl::RepaintRow(int row)
{
    if (row < 0)
        return;
    viewport()->update(QRect(0, visualRect(m_model->index(row, 0)).top(), viewport()->width(),
                             visualRect(m_model->index(row, 0)).height()));
}

void CBinderCtrl::ScrollToRow(int row)
{
    if (m_keepScroll || row < 0)
        return;
    scrollTo(m_model->index(row, 0));
}

QIcon CBinderCtrl::GetItemIcon(int row, const FILEDATA *record)
{
    if (!record) {
        if (row == -1)
            return m_frame->SmallImage(13);
        const int paper = m_model->PaperIndexOfRow(row);
        if (paper == CBinderModel::kGroupRow)
            return m_frame->SmallImage(m_model->IsGroupOpen() ? 15 : 14);
        record = m_frame->BinderFileSet().GetFileData(paper);
        if (!record)
            return {};
    }
    if (record->placeholder)
        return m_frame->SmallImage(18);
    // One icon per extension; folders and files that carry their own icon
    // are looked up by path.
    static const QStringList ownIcons{QStringLiteral(".lnk"), QStringLiteral(".exe"), QStringLiteral(".ico"),
                                      QStringLiteral(".cur")};
    const QString key = record->isFolder || ownIcons.contains(record->ext) ? record->path : record->ext;
    auto it = m_iconCache.find(key);
    if (it == m_iconCache.end())
        it = m_iconCache.insert(key, DesktopIcons::Of(QFileInfo(record->path)));
    return *it;
}

CBinderCtrl::ROWLOOK CBinderCtrl::RowLook(int row, bool hot) const
{
    ROWLOOK look;
    if (row < 0 || row >= m_model->RowCount())
        return look;
    CFileSet &files = m_frame->BinderFileSet();
    look.valid = true;
    const int paper = m_model->PaperIndexOfRow(row);
    look.groupRow = paper == CBinderModel::kGroupRow;
    look.indent = m_model->Indent(row);
    const QColor listText = palette().color(QPalette::Text);
    const QColor highlight = palette().color(QPalette::Highlight);
    // With the focus the selection shows; without it the open paper does.
    if (m_draggingOut || hasFocus())
        look.selected = selectionModel()->isRowSelected(row, QModelIndex());
    else
        look.current = paper >= 0 && paper == files.GetCurSel();
    look.focused = hasFocus() && row == currentIndex().row();
    look.icon = const_cast<CBinderCtrl *>(this)->GetItemIcon(row);
    look.text = listText;
    FILEDATA *record = paper >= 0 ? files.GetFileData(paper) : nullptr;
    if (!record) {
        if (look.selected) {
            look.background = highlight;
            look.text = Qt::white;
        }
        return look;
    }
    look.cut = record->cut;

    const int label = files.GetPaperLabel(paper);
    const LABELDATA &definition =
        files.GetLabelData(files.GetLabelName(label, TRUE).isEmpty() ? kUndefinedLabel : label);
    COLORREF colour = definition.Color;
    const CTopic *box = m_frame->BinderFolderSet().GetTopic(-100);
    const bool schedule = box && box->GetSchedule();
    bool weekend = false;
    if (schedule && label == 0 && CFileSet::IsDateTitle(record->title, record->ext)) {
        if (record->title.contains(LoadString(IDS_SATURDAY))) {
            colour = 0xC80000;
            weekend = true;
        } else if (record->title.contains(LoadString(IDS_SUNDAY))) {
            colour = 0x0000C8;
            weekend = true;
        }
    }
    const int latest = schedule ? files.GetLatestPaperIndex() : -1;
    look.bold = definition.Bold || (latest >= 0 && paper == latest) || !files.FindSubDirHistory(record->path).isNull();
    look.italic = definition.flag;
    look.hot = hot && QWidget::mouseGrabber() != viewport();

    const QColor labelColour = ColorRefToQColor(colour);
    if (look.selected) {
        look.background = colour ? labelColour : highlight;
        look.text = Qt::white;
    } else {
        look.text = colour ? labelColour : listText;
    }
    if (row == m_dropRow) {
        look.dropTarget = true;
        look.text = colour ? labelColour : highlight;
    }
    if (look.current) {
        look.background = ColorRefToQColor(kCurrentBackground);
        if (QColorToColorRef(look.text) == 0 || (label == 0 && !weekend))
            look.text = Qt::white;
    }
    look.companionDot = record->hasFilesFolder;
    look.attachmentDot = (files.IsTextExt(record->ext) || CFileSet::IsHtmlExt(record->ext, TRUE))
                         && files.GetAttachmentFlag(paper);
    return look;
}

QRect CBinderCtrl::LabelRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, CBinderModel::Heading));
    const QRect icon = CBinderDelegate::IconRect(cell, m_model->Indent(row));
    const int right = header()->length() - header()->offset();
    return QRect(QPoint(icon.right() + 1, cell.top()), QPoint(right - 1, cell.bottom()));
}

void CBinderCtrl::ShowReadProgress(qsizetype read, qsizetype total)
{
    if (!m_readBar) {
        m_readBar = new QProgressBar(viewport());
        m_readBar->setObjectName(QStringLiteral("readProgress"));
        m_readBar->setAlignment(Qt::AlignCenter);
        m_readBar->setTextVisible(true);
    }
    if (total < 0) {
        // An empty bar, not Qt's busy one: that one draws no text.
        m_readBar->setRange(0, 1);
        m_readBar->setValue(0);
        m_readBar->setFormat(LoadString(IDS_READING_PAPERS));
    } else {
        const QLocale numbers(QLocale::Japanese, QLocale::Japan);
        m_readBar->setRange(0, int(qMax<qsizetype>(total, 1)));
        m_readBar->setValue(int(read));
        m_readBar->setFormat(LoadString(IDS_READING_PAPERS_OF).arg(numbers.toString(read), numbers.toString(total)));
    }
    PlaceReadProgress();
    m_readBar->show();
    // The list takes clicks and keys meanwhile.
    viewport()->setCursor(Qt::BusyCursor);
}

void CBinderCtrl::HideReadProgress()
{
    if (!m_readBar || m_readBar->isHidden())
        return;
    m_readBar->hide();
    viewport()->unsetCursor();
}

void CBinderCtrl::PlaceReadProgress()
{
    if (!m_readBar)
        return;
    const int margin = 2;
    const int width = viewport()->width() - 2 * margin;
    // A narrow list breaks the text: the bar grows to hold every line.
    const QRect text = m_readBar->fontMetrics().boundingRect(QRect(0, 0, qMax(width - 2 * margin, 1), 1000),
                                                             Qt::AlignCenter | Qt::TextWordWrap, m_readBar->text());
    const int height = qMax(m_readBar->sizeHint().height(), text.height() + 2 * margin);
    m_readBar->setGeometry(margin, viewport()->height() - height - margin, width, height);
}

void CBinderCtrl::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    PlaceReadProgress();
}

void CBinderCtrl::paintEvent(QPaintEvent *e)
{
    // The pointer is asked for once a paint, not once a row, and only while
    // it is over the list: each asking is a round trip to the display
    // server, which waits for all the server has still to do (at the first
    // frame, the whole new window).
    m_hotRow = -1;
    if (viewport()->underMouse()) {
        const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
        if (viewport()->rect().contains(mouse))
            m_hotRow = indexAt(mouse).row();
    }
    QTreeView::paintEvent(e);
}

void CBinderCtrl::hideEvent(QHideEvent *e)
{
    QTreeView::hideEvent(e);
    // The link list took the list's place: the note goes with the list.
    if (isHidden())
        m_nonUtf8Note->hide();
}

void CBinderCtrl::UpdateNonUtf8Note()
{
    const int count = m_frame->BinderFileSet().GetNonUtf8Entries().Count();
    const QString text = count > 0 ? LoadString(IDS_NON_UTF8_NAMES_NOT_LISTED).arg(count) : QString();
    if (text == m_nonUtf8Note->text())
        return;
    m_nonUtf8Note->setText(text);
    if (text.isEmpty())
        m_nonUtf8Note->hide();
    if (auto *view = qobject_cast<CBinderView *>(parentWidget()))
        view->PlacePanes();
}

void CBinderCtrl::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    const int row = index.row();
    const ROWLOOK look = RowLook(row, row == m_hotRow);
    if (!look.valid)
        return;
    const QRect label = LabelRect(row);
    painter->save();
    if (look.current) {
        painter->setPen(palette().color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(label.adjusted(0, 0, -1, -1));
    }
    if (look.dropTarget) {
        const QString name = m_model->DisplayText(row, CBinderModel::Heading);
        const QFontMetrics fm(font());
        const QRect block(label.left(), label.top(), fm.horizontalAdvance(name) + 3, label.height());
        painter->fillRect(block, look.text);
        painter->setPen(Qt::white);
        painter->drawText(block.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, name);
    }
    if (look.hot && !look.selected && !look.current) {
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(label.left() + 2, label.bottom(), label.right(), label.bottom());
    }
    if (look.focused)
        DrawFocusFrame(painter, row, look.background.isValid() ? look.background : palette().color(QPalette::Base));
    painter->restore();
}

void CBinderCtrl::DrawFocusFrame(QPainter *painter, int row, const QColor &ground) const
{
    // A dotted frame round the whole row, black or white, whichever stands
    // out more on the row's ground: a tint of the ground is not seen on a
    // pale list, nor the theme's highlight on a row of a label's colour.
    const QRect cell = visualRect(m_model->index(row, CBinderModel::Heading));
    // Whole within the view, where the columns are wider than it.
    const QRect frame =
        QRect(-header()->offset(), cell.top(), header()->length(), cell.height()).intersected(viewport()->rect());
    const COLORREF under = QColorToColorRef(ground);
    QPen pen(ContrastRatio(RGB(0, 0, 0), under) >= ContrastRatio(RGB(255, 255, 255), under) ? Qt::black : Qt::white);
    pen.setDashPattern({1, 1});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- operations

void CBinderCtrl::SetListColors(COLORREF &text, COLORREF &background)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorRefToQColor(background));
    pal.setColor(QPalette::Text, ColorRefToQColor(text));
    setPalette(pal);
}

BOOL CBinderCtrl::SelectItem(int index)
{
    const int row = m_model->RowOfPaper(index);
    if (row < 0)
        return TRUE;
    const QModelIndex item = m_model->index(row, 0);
    selectionModel()->select(item, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    return TRUE;
}

BOOL CBinderCtrl::GetSelectedTextPapers(QStringList &names)
{
    CFileSet &files = m_frame->BinderFileSet();
    if (m_selectionOrder.isEmpty() || !selectionModel()->hasSelection()) {
        if (!files.IsNewPaper() && files.IsTextExt())
            names.append(files.GetPaperFileName(CFileSet::kCurrent));
        return TRUE;
    }
    for (int paper : std::as_const(m_selectionOrder)) {
        if (files.GetPaperExt(paper) != QLatin1String(".txt"))
            return FALSE;
        names.append(files.GetPaperFileName(paper));
    }
    return TRUE;
}

void CBinderCtrl::SetGroupOpen(BOOL open)
{
    if (bool(open) == m_model->IsGroupOpen())
        return;
    m_model->SetGroupOpen(open);
    if (!open)
        return;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->pageStep());
    ScrollToRow(CBinderModel::kGroupRowsBefore);
}

void CBinderCtrl::UpdateSelectionOrder()
{
    const QList<int> selected = SelectedPapers();
    m_selectionOrder.removeIf([&](int paper) { return !selected.contains(paper); });
    for (int paper : selected) {
        if (!m_selectionOrder.contains(paper))
            m_selectionOrder.append(paper);
    }
}

void CBinderCtrl::OpenSelected(BOOL asBox, BOOL withShell)
{
    const QList<int> rows = SelectedRows();
    if (rows.size() >= 2 && !withShell)
        return;
    CFileSet &files = m_frame->BinderFileSet();
    if (withShell) {
        for (int paper : SelectedPapers())
            m_frame->OpenWithShell(files.GetPaperPath(paper), files.GetPaperExt(paper));
        return;
    }
    if (rows.isEmpty())
        return;
    const int paper = m_model->PaperIndexOfRow(rows.first());
    if (paper == CBinderModel::kGroupRow) {
        SetGroupOpen(!m_model->IsGroupOpen());
        return;
    }
    if (paper < 0)
        return;
    if (files.IsFolderEntry(paper)) {
        const QString path = files.GetPaperPath(paper);
        if (path.size() >= kPathLimit) {
            m_frame->ShowMessage(LoadString(IDS_PATH_TOO_LONG));
            return;
        }
        m_frame->OpenPath(path, asBox);
        setFocus();
        return;
    }
    if (paper != files.GetCurSel())
        m_frame->OpenPaper(paper, 1);
}

void CBinderCtrl::UpdateList(ListChange kind)
{
    if ((kind == ListChange::Selection || kind == ListChange::CurrentRow || kind == ListChange::CutMarks)
        && m_boxSwitching)
        return;
    CFileSet &files = m_frame->BinderFileSet();
    const int current = files.GetCurSel();
    const bool pastGroup = current >= CBinderModel::kGroupRowsBefore && files.GetSortMode() != 2;
    switch (kind) {
    case ListChange::NewCount:
    case ListChange::NewCountShown: {
        const int scroll = verticalScrollBar()->value();
        m_model->Reload();
        UpdateNonUtf8Note();
        const int row = CurrentRow();
        if (kind == ListChange::NewCount) {
            // The new count, without scrolling and with no row selected.
            verticalScrollBar()->setValue(scroll);
            if (!m_boxSwitching)
                viewport()->update();
            m_lastRow = row;
            break;
        }
        if (pastGroup) {
            SetGroupOpen(TRUE);
            ScrollToRow(CurrentRow());
        }
        ScrollToRow(CurrentRow());
        if (hasFocus())
            SelectOnly(CurrentRow());
        viewport()->update();
        m_lastRow = CurrentRow();
        break;
    }
    case ListChange::Selection: {
        if (current < 0) {
            ScrollToRow(0);
        } else {
            if (pastGroup)
                SetGroupOpen(TRUE);
            ScrollToRow(CurrentRow());
        }
        const int row = CurrentRow();
        RepaintRow(m_lastRow);
        RepaintRow(row);
        selectionModel()->clearSelection();
        SelectOnly(row);
        m_lastRow = row;
        break;
    }
    case ListChange::CurrentRow:
        RepaintRow(CurrentRow());
        break;
    case ListChange::CutMarks:
        files.UpdateCutMarks([this](int paper) { RepaintRow(m_model->RowOfPaper(paper)); });
        break;
    }
}

// ---------------------------------------------------------------- events

void CBinderCtrl::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenSelected(FALSE, FALSE);
        return;
    case Qt::Key_Delete:
        if (selectionModel()->hasSelection())
            DeleteSelected();
        break;
    case Qt::Key_Backspace:
        m_frame->SendCommand(ID_UP_ONE_LEVEL);
        setFocus();
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(e);
    UpdateSelectionOrder();
    m_keyTimer.start(kKeyTimerMs, this);
}

void CBinderCtrl::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_focusTimer.timerId()) {
        // The keyboard the opened paper's view took by opening comes back;
        // where the user clicked or moved it since, it stays.
        m_focusTimer.stop();
        m_userFocus.stop();
        if (!m_userFocus.seen())
            setFocus();
        return;
    }
    if (e->timerId() == m_keyTimer.timerId()) {
        OnKeyTimer();
        return;
    }
    QTreeView::timerEvent(e);
}

void CBinderCtrl::OnKeyTimer()
{
    // A pause on one paper opens it once; the list keeps the focus for the
    // next key. A paper that does not open is not tried again.
    m_keyTimer.stop();
    m_focusTimer.stop();
    m_userFocus.stop();
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    CFileSet &files = m_frame->BinderFileSet();
    const int paper = m_model->PaperIndexOfRow(rows.first().row());
    if (paper < 0 || files.IsFolderEntry(paper) || paper == files.GetCurSel())
        return;
    if (hasFocus()) {
        m_focusTimer.start(kFocusTimerMs, this);
        m_userFocus.watch();
    }
    m_frame->OpenPaper(paper, 0);
}

void CBinderCtrl::ShowRepairMenu(const QPoint &pos)
{
    QMenu menu(this);
    QAction *repair = menu.addAction(LoadString(IDS_REPAIR_BOX_MENU));
    menu.addAction(LoadString(IDS_CANCEL_BUTTON));
    if (menu.exec(viewport()->mapToGlobal(pos)) == repair)
        m_frame->SendCommand(ID_REPAIR_BOX);
}

void CBinderCtrl::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_frame->BinderFileSet().IsFolderMissing()) {
        ShowRepairMenu(e->position().toPoint());
        return;
    }
    if (!hasFocus()) {
        setFocus();
        RepaintRow(CurrentRow());
    }
    // In manual order a press in a reorder zone takes the paper along.
    const QPoint p = e->position().toPoint();
    const QModelIndex index = indexAt(p);
    // A right press on the selection (not on a row's icon) may become a
    // drag; the selection stays as it is.
    if (e->button() == Qt::RightButton && index.isValid() && selectionModel()->isRowSelected(index.row(), {})
        && !IconRectOfRow(index.row()).contains(p) && m_model->PaperIndexOfRow(index.row()) >= 0) {
        m_bPendingRightDrag = true;
        m_pendingPress = p;
        return;
    }
    if (e->button() == Qt::LeftButton && m_frame->BinderFileSet().GetSortMode() == 0 && index.isValid()
        && InReorderZone(p) && IsReorderable(index.row())) {
        StartReorder(index.row());
        return;
    }
    QTreeView::mousePressEvent(e);
}

void CBinderCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        m_bPendingRightDrag = false;
        ShowShellMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton)
        m_frame->FocusPaperView();
    QTreeView::mouseDoubleClickEvent(e);
}

void CBinderCtrl::focusInEvent(QFocusEvent *e)
{
    QTreeView::focusInEvent(e);
    // The look of the selection and of the open paper's row depends on it.
    viewport()->update();
}

void CBinderCtrl::focusOutEvent(QFocusEvent *e)
{
    QTreeView::focusOutEvent(e);
    viewport()->update();
}
