#include "panes/CAddressBox.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CStripFrame.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kHoverMs = 30;
constexpr int kTitleLeft = 20;
constexpr int kFrameLeft = 17;
const QColor kCompanionDot(0xFF, 0x80, 0xFF);
const QString kNewPaperTitle = QStringLiteral("(新しい紙)");

} // namespace

CAddressBox::CAddressBox(CStripFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_font(MakeFont(QStringLiteral("MS UI Gothic"), 9))
{
    setObjectName(QStringLiteral("8014"));
    setFont(m_font);
    setMouseTracking(true);
    SetTimers(PaneTimers::Create(this));
}

CAddressBox::~CAddressBox() = default;

void CAddressBox::SetTimers(std::unique_ptr<PaneTimers> timers)
{
    m_timers = std::move(timers);
    m_timers->SetHandler([this](int id) { OnTimer(id); });
}

bool CAddressBox::PaperOpen() const
{
    return !m_frame->IsLinkBoxMode() && !m_frame->StripFileSet().IsNewPaper();
}

void CAddressBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    m_rcIcon = QRect(0, 1, 16, 15);
    m_rcTitle = QRect(QPoint(kTitleLeft, 0), QPoint(cx - 1, cy - 1));
    m_rcDrop = QRect(QPoint(cx - 17, 2), QPoint(cx - 5, 14));
}

QRect CAddressBox::GetTitleRect() const
{
    return QRect(kTitleLeft, 0, m_rcTitle.width() - 2, m_rcTitle.height() - 1);
}

void CAddressBox::Refresh()
{
    repaint();
}

QString CAddressBox::TitleText() const
{
    CFileSet &files = m_frame->StripFileSet();
    if (files.IsFolderMissing()) {
        const CTopic *box = m_frame->StripFolderSet().GetTopic(CFileSet::kCurrent);
        const int text = FileFailure::ReachText(box ? box->GetCurrentPath() : QString(), IDS_FOLDER_MISSING_TITLE,
                                                IDS_FOLDER_UNREACHABLE_TITLE, IDS_FOLDER_SHARE_UNREACHABLE_TITLE);
        return LoadString(text).replace(QStringLiteral("%s"), box ? box->GetCurrentName() : QString());
    }
    if (!PaperOpen())
        return kNewPaperTitle;
    return files.GetPaperTitle(CFileSet::kCurrent, TRUE);
}

QFont CAddressBox::TitleFont() const
{
    CFileSet &files = m_frame->StripFileSet();
    if (!PaperOpen() || files.IsFolderMissing() || !files.GetFileData(CFileSet::kCurrent))
        return m_font;
    const LABELDATA &label = files.GetLabelData(files.GetPaperLabel(CFileSet::kCurrent));
    return label.Bold ? m_frame->ListFont(true, false) : m_font;
}

QRect CAddressBox::TitleBox() const
{
    return QRect(QPoint(kTitleLeft, 1), QPoint(m_rcDrop.left() + 2, height() - 2));
}

QString CAddressBox::TitleTip() const
{
    const QString title = TitleText();
    return QFontMetrics(TitleFont()).horizontalAdvance(title) > TitleBox().width() ? title : QString();
}

bool CAddressBox::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = TitleBox().contains(help->pos()) ? TitleTip() : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this, TitleBox());
    return true;
}

// ---- painting ---------------------------------------------------------------------------

void CAddressBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRoundedRect(QRect(kFrameLeft, 0, width() - kFrameLeft - 1, height() - 1), 3, 3);

    CFileSet &files = m_frame->StripFileSet();
    const bool open = PaperOpen();
    painter.fillRect(m_rcIcon, Qt::white);
    const int index = open ? files.GetCurSel() : -1;
    m_frame->PaperIcon(index).paint(&painter, QRect(m_rcIcon.topLeft(), QSize(16, 16)));
    const FILEDATA *paper = open ? files.GetFileData(CFileSet::kCurrent) : nullptr;
    if (paper && paper->hasFilesFolder) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCompanionDot);
        painter.drawEllipse(QRect(m_rcIcon.left() + 9, m_rcIcon.top() + 2, 5, 5));
    }

    painter.setFont(TitleFont());
    painter.setPen(paper && !files.IsFolderMissing()
                       ? ColorRefToQColor(files.GetLabelData(files.GetPaperLabel(CFileSet::kCurrent)).Color)
                       : QColor(Qt::black));
    const QRect title = TitleBox();
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(TitleText(), Qt::ElideRight, title.width()));

    // The arrow, blue while the pointer is over the title.
    painter.setPen(m_bDropHover ? QColor(Qt::blue) : QColor(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(m_rcDrop, 2, 2);
    const int cx = width();
    for (int i = 0; i < 4; ++i)
        painter.drawLine(cx - 14 + i, 6 + i, cx - 7 - i, 6 + i);
}

// ---- the mouse -----------------------------------------------------------------------------

void CAddressBox::mousePressEvent(QMouseEvent *event)
{
    if (m_frame->IsLinkBoxMode())
        return;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_frame->StripFileSet().IsFolderMissing()) {
            ShowRepairMenu(event->globalPosition().toPoint());
            return;
        }
        if (m_rcIcon.contains(point))
            DragPaperOut();
        else
            m_frame->ShowPaperIndex();
        return;
    }
    if (event->button() == Qt::RightButton && m_rcIcon.contains(point))
        DragPaperOut();
}

void CAddressBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_frame->IsLinkBoxMode() || event->button() != Qt::LeftButton)
        return;
    if (!m_rcIcon.contains(event->position().toPoint()))
        m_frame->ShowPaperIndex();
}

void CAddressBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_frame->IsLinkBoxMode() || event->button() != Qt::RightButton)
        return;
    const QPoint point = event->globalPosition().toPoint();
    ShowLabelMenu(&point);
}

void CAddressBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    UpdateCursor(point);
    if (point.x() > kFrameLeft && !m_bDropHover) {
        m_bDropHover = true;
        update(m_rcDrop);
        m_timers->Start(HoverTimer, kHoverMs);
    }
}

void CAddressBox::UpdateCursor(const QPoint &point)
{
    if (PaperOpen() && m_rcIcon.contains(point))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void CAddressBox::OnTimer(int id)
{
    if (id != HoverTimer || !m_bDropHover)
        return;
    const QPoint point = mapFromGlobal(QCursor::pos());
    if (point.x() >= kFrameLeft + 1 && rect().contains(point))
        return;
    m_bDropHover = false;
    update(m_rcDrop);
    m_timers->Stop(HoverTimer);
}

void CAddressBox::ShowRepairMenu(const QPoint &screenPoint)
{
    QMenu menu(this);
    QAction *repair = menu.addAction(QStringLiteral("箱の修復を行う（推奨）..."));
    menu.addSeparator();
    menu.addAction(QStringLiteral("キャンセル"));
    if (Prompt::RunMenu(menu, screenPoint) == repair)
        m_frame->RunCommand(ID_REPAIR_BOX);
}

// ---- dragging the paper out -------------------------------------------------------------

void CAddressBox::DragPaperOut()
{
    if (!PaperOpen())
        return;
    CFileSet &files = m_frame->StripFileSet();
    CDropFile list(&files);
    list.AddFile(files.GetPaperPath(CFileSet::kCurrent));
    m_frame->SaveCurrentPaper();
    // The same drag as the paper list's: the box tabs and the box menu know
    // it by the flag.
    CDropFileSource source;
    m_bDragging = true;
    const Qt::DropAction done = source.DragFiles(list, Qt::CopyAction | Qt::MoveAction, this);
    m_bDragging = false;
    if (done == Qt::MoveAction)
        m_frame->OwnFolderChange();
}

// ---- the label menu ---------------------------------------------------------------------

void CAddressBox::ShowLabelMenu(const QPoint *screenPoint)
{
    const QPoint at = screenPoint ? *screenPoint : mapToGlobal(m_rcDrop.topRight());
    CFileSet &files = m_frame->StripFileSet();
    const bool newPaper = files.IsNewPaper();
    const FILEDATA *paper = newPaper ? nullptr : files.GetFileData(CFileSet::kCurrent);
    const bool usable = !newPaper && !(paper && paper->placeholder);
    const int current = newPaper ? -1 : files.GetPaperLabel(CFileSet::kCurrent);

    QMenu menu(this);
    if (screenPoint && m_rcTitle.contains(mapFromGlobal(*screenPoint))) {
        QAction *rename = menu.addAction(LoadString(IDS_RENAME_ITEM));
        rename->setData(ID_RENAME);
        rename->setEnabled(usable);
        menu.addSeparator();
    }
    for (int label = 0; label < files.GetLabelCount(); ++label) {
        QAction *item = menu.addAction(QStringLiteral("&%1 %2").arg(label).arg(files.GetLabelName(label)));
        item->setData(UINT(ID_LABEL_FIRST + label));
        item->setEnabled(usable);
        item->setCheckable(true);
        item->setChecked(label == current);
        if (label == current)
            menu.setDefaultAction(item);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("重要度の項目..."))->setData(ID_LABEL_DIALOG);

    m_bMenuOpen = true;
    const QAction *chosen = Prompt::RunMenu(menu, at);
    m_bMenuOpen = false;
    if (!chosen)
        return;
    const UINT command = chosen->data().toUInt();
    if (command == ID_LABEL_DIALOG) {
        m_frame->ShowLabelDialog();
        return;
    }
    if (command == ID_RENAME) {
        m_frame->RunCommand(ID_RENAME);
        return;
    }
    const int label = int(command - ID_LABEL_FIRST);
    if (!usable || label == current)
        return;
    // The typing, and its write still running, land before the label
    // changes: a write landing after would put the label back.
    m_frame->SaveCurrentPaper();
    QString error;
    files.SetPaperLabel(CFileSet::kCurrent, label, &error);
    if (!error.isEmpty())
        Prompt::Information(window(), error);
    Refresh();
    m_frame->LabelChanged(files.GetPaperPath(CFileSet::kCurrent));
}
