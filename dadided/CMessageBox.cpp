#include "dadided/CMessageBox.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/TextContrast.h"
#include "dadided/CDadidedApp.h"
#include "platform/gui/Prompt.h"
#include "dadided/ScreenPlacement.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MessageBeep.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimerEvent>
#include <QtEndian>
#include <qdrawutil.h>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kMessage = QStringLiteral("Message");
constexpr LRESULT kTaken = 100;

void putField(QByteArray &block, qsizetype offset, const QString &text)
{
    const QString field = text.left(NOTICEDATA::kFieldUnits - 1);
    for (qsizetype i = 0; i < field.size(); ++i)
        qToLittleEndian<quint16>(field.at(i).unicode(), block.data() + offset + 2 * i);
}

QString getField(const QByteArray &block, qsizetype offset)
{
    QString text;
    for (qsizetype i = 0; i < NOTICEDATA::kFieldUnits && offset + 2 * i + 1 < block.size(); ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(block.constData() + offset + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QRect winRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The notice's named colours on its face; where the theme writes light text
// on a dark face, the shade of each that reads there.
QColor onFace(const QColor &named, const QPalette &colors)
{
    const COLORREF face = QColorToColorRef(colors.color(QPalette::Button));
    const bool darkFace = RelativeLuminance(QColorToColorRef(colors.color(QPalette::ButtonText)))
        > RelativeLuminance(face);
    return darkFace ? ColorRefToQColor(ReadableOn(QColorToColorRef(named), face)) : named;
}

QIcon noticeIcon(const NOTICEDATA &data)
{
    QStyle *style = QApplication::style();
    if (data.IsWaiting())
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    if (!data.success)
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    const QString suffix = data.path.mid(data.path.lastIndexOf(QLatin1Char('.')) + 1);
    if (suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
        return QIcon::fromTheme(QStringLiteral("text-html"), style->standardIcon(QStyle::SP_FileIcon));
    return QFileIconProvider().icon(QFileInfo(data.path));
}

} // namespace

QByteArray NOTICEDATA::Encode() const
{
    QByteArray block(kSize, '\0');
    putField(block, 0, text);
    putField(block, 2 * kFieldUnits, detail);
    putField(block, 4 * kFieldUnits, path);
    qToLittleEndian<qint32>(success, block.data() + 6 * kFieldUnits);
    return block;
}

NOTICEDATA NOTICEDATA::Decode(const QByteArray &block)
{
    NOTICEDATA data;
    data.text = getField(block, 0);
    data.detail = getField(block, 2 * kFieldUnits);
    data.path = getField(block, 4 * kFieldUnits);
    if (block.size() >= kSize)
        data.success = qFromLittleEndian<qint32>(block.constData() + 6 * kFieldUnits);
    return data;
}

CMessageBox::CMessageBox(bool hide, bool wait)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_hide(hide)
    , m_wait(wait)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize);
    setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
}

CMessageBox::~CMessageBox()
{
    Destroy();
}

WindowId CMessageBox::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

WindowId CMessageBox::OpenNotice()
{
    QString text;
    __GetProfileString(kSetting, kMessage, text, QStringLiteral("0"));
    const WindowId notice = text.toULongLong();
    // Only a notice's own endpoint: a stale value names nothing else.
    return notice && FindWindows(VopaNames::kNoticeClass).contains(notice) ? notice : 0;
}

bool CMessageBox::Create()
{
    m_endpoint = new IpcEndpoint(VopaNames::kNoticeClass, QString(), this, this);
    m_endpoint->setAcceptedMessages({WM_VOPA_NOTICEUPDATE});
    __WriteProfileString(kSetting, kMessage, QString::number(windowId()));
    return true;
}

bool CMessageBox::ShowNotice()
{
    m_data = NOTICEDATA();
    if (const std::optional<QByteArray> block = NamedBlock::read(VopaNames::kDadidedMessage)) {
        // Taken: the block is this notice's now.
        NamedBlock::remove(VopaNames::kDadidedMessage);
        m_data = NOTICEDATA::Decode(*block);
    } else if (m_wait) {
        m_data.text = LoadString(NOTICEDATA::kWaitingTextId);
        m_data.path = NOTICEDATA::kWaitingPath;
    } else if (m_hide) {
        Destroy();
        Prompt::Message(nullptr, Prompt::NoIcon, QStringLiteral("終了！"), QString());
        return false;
    } else {
        m_data.text = LoadString(61314);
    }

    // The window is named by its text, as a screen reader or a window list
    // reads it.
    setWindowTitle(QString(m_data.text).remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    move(ScreenPlacement::CenterIn(ScreenPlacement::ForegroundMonitorRect(), kSize));
    show();
    raise();
    repaint();
    if (!m_data.IsWaiting()) {
        if (m_data.success)
            CDadidedApp::PlaySoundResource(QStringLiteral("PIRO"));
        else
            MessageBeep();
    }
    m_timer.start(m_data.IsWaiting() ? kWaitingShowMs : kShowMs, this);
    return true;
}

void CMessageBox::Destroy()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timer.stop();
    if (m_endpoint) {
        // Setting/Message is cleared only while it still names this notice.
        QString text;
        __GetProfileString(kSetting, kMessage, text);
        if (text == QString::number(windowId()))
            __WriteProfileString(kSetting, kMessage, QStringLiteral("0"));
        m_endpoint->unregister();
    }
    hide();
    emit noticeClosed();
}

bool CMessageBox::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QWidget::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    if (message->message() != WM_VOPA_NOTICEUPDATE || m_closed)
        return true;
    // A later notice whose block is gone was overtaken: its process started
    // while this one started, and this one took the newer block already.
    if (message->wParam() == 1)
        Destroy();
    else if (NamedBlock::exists(VopaNames::kDadidedMessage))
        ShowNotice();
    message->setResult(kTaken);
    return true;
}

void CMessageBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        Destroy();
}

void CMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    qDrawWinPanel(&painter, rect(), colors, false, &colors.brush(QPalette::Button));
    noticeIcon(m_data).paint(&painter, QRect(7, 12, 32, 32));
    painter.setFont(font());

    const bool success = m_data.success && !m_data.IsWaiting();
    QColor textColor = Qt::black;
    if (m_data.IsWaiting())
        textColor = QColor(0, 0, 255);
    else if (!m_data.success)
        textColor = QColor(255, 0, 0);
    painter.setPen(onFace(textColor, colors));
    painter.drawText(success ? winRect(45, 13, 220, 40) : winRect(45, 13, 220, 56), Qt::TextWordWrap, m_data.text);
    if (!success)
        return;
    const QRect detailRect = winRect(45, 44, 220, 56);
    painter.setPen(onFace(Qt::black, colors));
    painter.drawText(detailRect, Qt::AlignRight | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_data.detail, Qt::ElideRight, detailRect.width()));
    painter.fillRect(winRect(45, 41, 220, 43), colors.color(QPalette::Dark));
}

// The whole notice is its caption: it can be dragged away.
void CMessageBox::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}
