#include "platform/gui/WorkProgress.h"

#include "platform/gui/ProgressWindow.h"

#include <QApplication>

namespace {

// Work that ends sooner shows no window.
constexpr qint64 kShowAfterMs = 500;
// How often the window paints and takes the user's input.
constexpr qint64 kEventsEveryMs = 50;

} // namespace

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
    const bool stopped = m_window && m_window->IsStopAsked();
    if (stopped || m_sinceEvents.elapsed() < kEventsEveryMs || m_started.elapsed() < kShowAfterMs)
        return !stopped;
    m_sinceEvents.restart();
    if (!m_window)
        Show();
    m_window->SetProgress(int(done), int(total));
    QApplication::processEvents();
    return m_window && !m_window->IsStopAsked();
}
