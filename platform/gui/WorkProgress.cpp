#include "platform/gui/WorkProgress.h"

#include "platform/gui/ProgressWindow.h"

#include <QApplication>

#include <utility>

namespace {

// Work that ends sooner than showAfterMs shows no window; eventsEveryMs:
// how often the window paints and takes the user's input.
WorkProgress::Pace g_pace;

} // namespace

WorkProgress::Pace WorkProgress::SetPace(Pace pace)
{
    return std::exchange(g_pace, pace);
}

WorkProgress::WorkProgress(QWidget *parent, QString title, QString text)
    : m_parent(parent)
    , m_title(std::move(title))
    , m_text(std::move(text))
{
    m_started.start();
    m_sinceEvents.start();
}

WorkProgress::~WorkProgress()
{
    if (m_window)
        m_window->Finish();
}

void WorkProgress::Show()
{
    m_window = new ProgressWindow(m_parent, m_title, m_text);
    // The work runs on the window's thread: no other window of the
    // program may start anything until it ends.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->raise();
}

bool WorkProgress::Step(qsizetype done, qsizetype total)
{
    const bool stopped = (m_window && m_window->IsStopAsked()) || WorkUnderWay::StopAsked();
    if (stopped || m_sinceEvents.elapsed() < g_pace.eventsEveryMs || m_started.elapsed() < g_pace.showAfterMs)
        return !stopped;
    m_sinceEvents.restart();
    if (!m_window)
        Show();
    m_window->SetProgress(int(done), int(total));
    // What else comes meanwhile waits for the work (WorkUnderWay).
    QApplication::processEvents();
    return m_window && !m_window->IsStopAsked() && !WorkUnderWay::StopAsked();
}
