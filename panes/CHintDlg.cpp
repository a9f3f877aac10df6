#include "panes/CHintDlg.h"

#include "panes/HintHost.h"
#include "platform/gui/ScreenFit.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

CHintDlg::CHintDlg(HintHost *host, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_host(host)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (const int id : {kRestTimer, kMoveTimer, kKeepTimer}) {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_timers[id] = timer;
    }
}

void CHintDlg::CreateHint()
{
    QWidget *focus = QApplication::focusWidget();
    ensurePolished();
    if (focus)
        focus->setFocus();
}

void CHintDlg::SetTimer(int id, int ms)
{
    m_timers.at(id)->start(ms);
}

void CHintDlg::KillTimer(int id)
{
    m_timers.at(id)->stop();
}

bool CHintDlg::IsTimerRunning(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CHintDlg::ShowHint(const QString &text)
{
    if (!m_host->IsMainWindowActive())
        return;
    if (text == m_strHint && isVisible()) {
        m_bKeep = 1;
        SetTimer(kKeepTimer, 100);
        return;
    }
    if (isVisible()) {
        KillTimer(kMoveTimer);
        KillTimer(kKeepTimer);
        m_bKeep = 0;
        hide();
    }
    m_strHint = text;
    const QSize extent = fontMetrics().size(Qt::TextSingleLine, text);
    resize(extent.width() + 4, extent.height() + 4);
    m_ptRest = m_host->CursorPos();
    SetTimer(kRestTimer, 850);
}

void CHintDlg::OnTimer(int id)
{
    switch (id) {
    case kRestTimer: {
        KillTimer(kRestTimer);
        if (!m_host->IsMainWindowActive())
            return;
        const QPoint cursor = m_host->CursorPos();
        if (cursor != m_ptRest)
            return;
        // Below the pointer, whole on the screen at its edges.
        ScreenFit::Place(this, cursor + QPoint(5, 20), size());
        show();
        SetTimer(kMoveTimer, 500);
        return;
    }
    case kMoveTimer:
        if (!m_bKeep && m_host->CursorPos() != m_ptRest) {
            KillTimer(kMoveTimer);
            hide();
        }
        return;
    case kKeepTimer:
        KillTimer(kKeepTimer);
        m_bKeep = 0;
        return;
    default:
        return;
    }
}

void CHintDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(QRect(2, 2, width() - 4, height() - 4), Qt::AlignLeft | Qt::AlignTop, m_strHint);
}
