#include "dadided/CDropDlg.h"

#include "common/CaptureTarget.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "dadided/BoxIcon.h"
#include "dadided/ScreenPlacement.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/KeyboardState.h"
#include "platform/gui/ScreenFit.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <qdrawutil.h>
#include <QTimerEvent>

namespace {

const QString kSetting = QStringLiteral("Setting");
constexpr COLORREF kHighlight = 0xC56A31;
constexpr int kExtraHeight = 34;
constexpr int kHoverMs = 400;
constexpr int kRegisterWaitMs = 2000;

} // namespace

// A window of the desktop's own, as the drop window was a child of the
// desktop, never one the window manager frames: a browser that drags
// (Chromium) keeps the windows it knows from their parents' events, and a
// window framed while its drag runs is shown inside a frame it does not
// watch yet; the drop would be lost.
CDropDlg::CDropDlg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint)
    , m_target(*this)
    , m_nPopup(__GetProfileInt(kSetting, QStringLiteral("Popup"), 1))
    , m_nRowLimit(qMax(1, __GetProfileInt(kSetting, QStringLiteral("TrayNum"), 6)))
{
    setObjectName(QStringLiteral("CDropDlg"));
    setWindowTitle(VopaNames::kDadidedDropTitle);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops(true);
    setMouseTracking(true);
    m_font = MakeFont(QStringLiteral("MS UI Gothic"), 9);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
}

CDropDlg::~CDropDlg()
{
    m_hoverList.CloseMenu();
}

WindowId CDropDlg::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

bool CDropDlg::Create()
{
    m_endpoint = new IpcEndpoint(QString(), VopaNames::kDadidedDropTitle, this, this);
    m_endpoint->setAcceptedMessages({WM_VOPA_DROPWINDOW});
    m_boxes.LoadTrayList();
    if (const WindowId station = NamedBlock::readWindowId(VopaNames::kDadidedMap))
        SendMessageTimeout(station, WM_VOPA_DROPWINDOW, 3, LPARAM(windowId()), kRegisterWaitMs);
    m_nCurrentBox =
        m_boxes.FindTopicByID(__GetProfileInt(kSetting, QStringLiteral("LastFolderID"), kDefaultCaptureBoxId));
    UpdateLayout();
    return true;
}

void CDropDlg::UpdateLayout()
{
    if (m_nFirstShown == m_nPreviousFirst && m_nLastShown == m_nPreviousLast && m_nHoveredRow == m_nPreviousHovered
        && m_nFirstShown != -1 && m_nLastShown != -1 && m_nHoveredRow != -1)
        return;
    m_nRows = qMin(m_boxes.GetCount(), m_nRowLimit);
    const int height = m_nRows * kRowHeight + kExtraHeight;
    const QRect work = ScreenPlacement::ForegroundMonitorRect();
    const QPoint cursor = QCursor::pos();
    QPoint at;
    if (m_bRejected) {
        at = pos();
    } else if (m_bMoveMode || KeyboardState::IsTabKeyDown()) {
        if (!m_bPlacedAtCursor) {
            m_remembered = cursor - QPoint(5, 5);
            m_bPlacedAtCursor = true;
        }
        at = m_remembered;
        m_bMoveMode = true;
    } else if (m_nFirstShown == -1) {
        m_remembered = QPoint(work.x() + work.width() - kWidth, cursor.y() - 32);
        at = m_remembered;
    } else {
        at = m_remembered;
    }
    // Whole on the monitor of the window in front: its top is that
    // monitor's top, not the top of the desktop (another monitor's where
    // the laptop sits below one).
    at = ScreenFit::FitFrame(QRect(at, QSize(kWidth, height)), {work}).topLeft();
    setGeometry(at.x(), at.y(), kWidth, height);
    m_lastPosition = at;
    // The rows shown from the first layout on.
    if (m_nFirstShown == -1) {
        m_nFirstShown = 0;
        m_nLastShown = m_nRows;
    }
    update();
}

void CDropDlg::SelectRow(int code)
{
    if (code == -100) {
        if (m_nFirstShown > 0) {
            --m_nFirstShown;
            --m_nLastShown;
            m_nHoveredRow = -1;
        }
    } else if (code == -200) {
        if (m_nLastShown + 1 <= m_boxes.GetCount()) {
            ++m_nFirstShown;
            ++m_nLastShown;
            m_nHoveredRow = -1;
        }
    } else if (code >= 0 && code <= m_nRows) {
        m_nHoveredRow = code;
    }
    UpdateLayout();
}

int CDropDlg::RowFromPoint(const QPoint &point) const
{
    return (point.y() - kTopZone) / kRowHeight + qMax(m_nFirstShown, 0);
}

int CDropDlg::HitTest(const QPoint &point) const
{
    if (!rect().contains(point))
        return -1;
    if (point.y() < kTopZone)
        return 0;
    return point.y() < kTopZone + m_nRows * kRowHeight ? 1 : 2;
}

QRect CDropDlg::RowRect(int box) const
{
    const int top = 22 + kRowHeight * (box - qMax(m_nFirstShown, 0));
    return QRect(mapToGlobal(QPoint(0, top)), mapToGlobal(QPoint(width(), top + kRowHeight)));
}

bool CDropDlg::OpenSubBoxes(CListMenu &list, int box)
{
    if (list.IsOpen() && list.GetTrayIndex() == box)
        return true;
    list.SetTrayIndex(box);
    list.SetImageList(CListMenu::StandardImages());
    const QString folder = VopaSet::instance().getString(Dadided::CFolderSet::TraySection(box), QStringLiteral("Path"));
    if (list.SetRootFolder(folder) <= 0) {
        list.CloseMenu();
        return false;
    }
    return list.ShowMenu(RowRect(box).topLeft(), this, 0);
}

void CDropDlg::CloseLater(int ms)
{
    // An earlier, sooner close stands.
    if (m_close.isActive() && m_closeAt.remainingTime() <= ms)
        return;
    m_closeAt.setRemainingTime(ms);
    m_close.start(ms, this);
}

void CDropDlg::OnDropWindow(WPARAM code, LPARAM value)
{
    switch (code) {
    case 2:
        if (m_bMoveMode)
            return;
        m_bMoveMode = true;
        m_nPreviousFirst = -1; // laid out again at the cursor
        UpdateLayout();
        return;
    case 9:
        if (!m_target.IsEntered())
            CloseLater(kCloseMs);
        return;
    case 10:
        if (value == 1) {
            m_bRejected = true;
            m_nPreviousFirst = -1;
            UpdateLayout();
            CloseLater(kRejectedMs);
        }
        return;
    default:
        return;
    }
}

bool CDropDlg::event(QEvent *event)
{
    if (event->type() == WindowMessageEvent::eventType()) {
        auto *message = static_cast<WindowMessageEvent *>(event);
        if (message->message() == WM_VOPA_DROPWINDOW)
            OnDropWindow(message->wParam(), message->lParam());
        return true;
    }
    if (event->type() == QEvent::Close) {
        m_hoverList.CloseMenu();
        m_target.DragList().CloseMenu();
        emit dropClosed();
    }
    return QWidget::event(event);
}

void CDropDlg::PaintScrollButton(QPainter &painter, bool top)
{
    const int w = width();
    const int y0 = top ? 5 : height() - 17;
    painter.fillRect(5, y0, w - 10, 12, Qt::black);
    painter.fillRect(5, y0, w - 11, 11, palette().color(QPalette::Light));
    painter.fillRect(6, y0 + 1, w - 12, 10, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    const int t = (w - 7) / 2;
    for (int k = 0; k <= 3; ++k) {
        const int y = top ? 13 - k : height() - 13 + k;
        painter.drawLine(t + k, y, t + 7 - k, y);
    }
}

void CDropDlg::PaintRows(QPainter &painter)
{
    const int w = width();
    for (int box = m_nFirstShown, i = 0; box < m_nLastShown; ++box, ++i) {
        const Dadided::TRAYDATA *tray = m_boxes.GetTopic(box);
        if (!tray)
            break;
        const int top = kTopZone + kRowHeight * i;
        const bool hovered = m_nHoveredRow == i;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? ColorRefToQColor(kHighlight) : QColor(Qt::white));
        painter.drawRect(5, top, 61, 51);
        DrawBoxIcon(painter, tray->Type == 1 ? COLORREF(-1) : tray->TrayColor, (w - 32) / 2, top);
        painter.setFont(box == m_nCurrentBox ? m_boldFont : m_font);
        painter.setPen(hovered ? Qt::white : Qt::black);
        const QRect text(5, top + 31, w - 10, 18);
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(tray->Name, Qt::ElideRight, text.width()));
    }
}

void CDropDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Raised, with a sunken edge inside.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&painter, rect(), palette(), false, 2);
    qDrawShadePanel(&painter, rect().adjusted(3, 3, -3, -3), palette(), true, 1);
    m_nPreviousFirst = m_nFirstShown;
    m_nPreviousLast = m_nLastShown;
    m_nPreviousHovered = m_nHoveredRow;
    PaintRows(painter);
    if (m_nFirstShown > 0)
        PaintScrollButton(painter, true);
    else
        painter.fillRect(5, 5, width() - 10, 12, Qt::white);
    if (m_nLastShown < m_boxes.GetCount())
        PaintScrollButton(painter, false);
    else
        painter.fillRect(5, height() - 17, width() - 10, 12, Qt::white);
    if (!m_bRejected)
        return;
    painter.fillRect(QRect(QPoint(5, 5), QPoint(width() - 5, height() - 5)), Qt::white);
    painter.setPen(QColor(Qt::red));
    painter.setFont(m_font);
    painter.drawText(QRect(QPoint(5, 15), QPoint(width() - 5, height() - 5)),
                     Qt::AlignCenter | Qt::TextWordWrap, LoadString(61308));
}

void CDropDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (HitTest(event->position().toPoint()) == -1) {
        leaveEvent(event);
        return;
    }
    m_hover.start(kHoverMs, this);
}

void CDropDlg::mousePressEvent(QMouseEvent *)
{
    close();
}

void CDropDlg::leaveEvent(QEvent *)
{
    m_hover.stop();
    if (!m_hoverList.IsMenuWindowAt(QCursor::pos()))
        m_hoverList.CloseMenu();
}

void CDropDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_close.timerId()) {
        m_close.stop();
        close();
        return;
    }
    if (event->timerId() == m_hover.timerId()) {
        m_hover.stop();
        if (m_nPopup != 0)
            OpenSubBoxes(m_hoverList, RowFromPoint(mapFromGlobal(QCursor::pos())));
    }
}

void CDropDlg::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_target.OnDragEnter(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropDlg::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_target.OnDragOver(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropDlg::dragLeaveEvent(QDragLeaveEvent *)
{
    m_target.OnDragLeave();
}

void CDropDlg::dropEvent(QDropEvent *event)
{
    if (m_target.OnDrop(*event->mimeData()))
        event->acceptProposedAction();
}
