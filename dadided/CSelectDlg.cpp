#include "dadided/CSelectDlg.h"

#include "common/StringTable.h"
#include "dadided/CDadidedApp.h"
#include "dadided/CListMenu.h"
#include "dadided/CMainWnd.h"
#include "dadided/CTrayBox.h"
#include "platform/gui/Prompt.h"
#include "dadided/ScreenPlacement.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTimerEvent>

CSelectDlg::CSelectDlg(CMainWnd &station)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_station(station)
{
    setObjectName(QStringLiteral("CSelectDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    m_list = new CTrayBox(*this, station, this);
}

CSelectDlg::~CSelectDlg()
{
    // Gone without an answer (its owner went): the capture is told so.
    if (m_bAnswered)
        return;
    Prompt::Message(nullptr, Prompt::NoIcon, QStringLiteral("終了"), QString());
    PostWindowMessage(&m_station, m_nPendingMessage, 1, -1);
    m_bAnswered = true;
}

void CSelectDlg::Open()
{
    setWindowTitle(LoadString(61290));
    setGeometry(QRect(ScreenPlacement::CenterIn(ScreenPlacement::ForegroundMonitorRect(), kSize), kSize));
    m_list->setGeometry(0, 0, kSize.width(), kSize.height() - kStripHeight);
    m_bCounting = true;
    m_nCountdown = kSeconds;
    m_autoChoice.start(kSeconds * 1000, this);
    m_tick.start(1000, this);
    m_list->Fill();
    show();
    raise();
    activateWindow();
    m_list->setFocus();
}

QRect CSelectDlg::StripRect() const
{
    const QRect list = m_list->geometry();
    return QRect(list.left(), list.bottom() + 1, list.width(), height() - list.bottom() - 1);
}

QString CSelectDlg::StripText() const
{
    if (!m_bCounting)
        return LoadString(61290);
    const QListWidgetItem *selected = m_list->currentItem();
    const QString box = selected && selected->isSelected() ? selected->text() : QString();
    QString text = LoadString(61291);
    text.replace(text.indexOf(QLatin1String("%s")), 2, box);
    text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(m_nCountdown));
    return text;
}

void CSelectDlg::Choose(int box)
{
    // Answered before it hides: hiding takes the activation away.
    if (!m_bAnswered) {
        PostWindowMessage(&m_station, m_nPendingMessage, 1, box);
        m_bAnswered = true;
    }
    hide();
    m_list->SubBoxList().CloseMenu();
    close();
}

void CSelectDlg::StopCountdown()
{
    if (!m_bCounting)
        return;
    CDadidedApp::PlaySoundResource(QStringLiteral("KON"));
    m_autoChoice.stop();
    m_bCounting = false;
    update(StripRect());
}

void CSelectDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_autoChoice.timerId()) {
        m_autoChoice.stop();
        m_bCounting = false;
        Choose(m_list->SelectedBox());
    } else if (event->timerId() == m_tick.timerId()) {
        m_tick.stop();
        if (--m_nCountdown <= 0) {
            m_nCountdown = 0;
            return;
        }
        repaint();
        m_tick.start(1000, this);
    }
}

void CSelectDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        m_bWasActive = true;
        return;
    }
    // Leaving the chooser answers "no box", but not for the sub-box list.
    if (m_bWasActive && !m_bAnswered && !m_list->SubBoxList().IsMenuWindowAt(QCursor::pos()))
        Choose(-1);
}

void CSelectDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_list->SelectedBox() >= 0)
            Choose(m_list->SelectedBox());
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSelectDlg::reject()
{
    Choose(-1);
}

void CSelectDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int width = this->width();
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor face = palette().color(QPalette::Button);
    // From the shadow colour at the left to the face colour at the right.
    const auto channel = [width](int s, int f, int x) { return ((s - (x * (s - f)) / width) % 256 + 256) % 256; };
    for (int x = 0; width > 0 && x <= width; ++x) {
        const QColor column(channel(shadow.red(), face.red(), x), channel(shadow.green(), face.green(), x),
                            channel(shadow.blue(), face.blue(), x));
        painter.fillRect(QRect(x, 0, 1, height() - 1), column);
    }
    painter.setFont(font());
    painter.setPen(Qt::white);
    const QRect list = m_list->geometry();
    painter.drawText(QRect(5, list.bottom() + 1, list.right() - 10, height() - list.bottom() - 1),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, StripText());
}
