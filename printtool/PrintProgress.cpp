/*
 * Nested pieces of work share one window: each Work saves the label's text and calls Begin, and
 * its destructor restores that text through End. A depth count lets only the outermost Begin start
 * the timers, and only the outermost End hide the window, clear the stop and cancel flags and emit
 * idle().
 */
#include "printtool/PrintProgress.h"

#include "common/StringTable.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAppTitleId = 57344; // "Vopa"
// Work that ends sooner shows no window.
constexpr qint64 kShowAfterMs = 500;
// How often the work lets the events through.
constexpr qint64 kEventsEveryMs = 50;
// Step maps done/total onto this range: 250 of 1000 characters gives 250.
constexpr int kBarSteps = 1000;

} // namespace

PrintProgress::PrintProgress(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(LoadString(kAppTitleId));
    setModal(false);
    m_text = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kBarSteps);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("中止"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Only Wait shows it; the outermost End hides it again.
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_text);
    column->addWidget(m_bar);
    column->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 48);
}

PrintProgress::Work::Work(PrintProgress &progress, const QString &text)
    : m_progress(progress), m_outerText(progress.m_text->text())
{
    m_progress.Begin(text);
}

PrintProgress::Work::~Work()
{
    m_progress.End(m_outerText);
}

void PrintProgress::Begin(const QString &text)
{
    if (m_depth++ == 0) {
        m_started.start();
        m_sinceEvents.start();
    }
    m_text->setText(text);
    m_bar->setValue(0);
}

void PrintProgress::End(const QString &outerText)
{
    m_text->setText(outerText);
    if (--m_depth > 0)
        return;
    hide();
    m_cancel->hide();
    // Cleared here, so a stop or cancel during one piece of work never stops the next.
    m_stopRequested = false;
    m_cancelled = false;
    emit idle();
}

bool PrintProgress::Step(qint64 done, qint64 total)
{
    // Between event passes Step returns at once, so calling it for every character costs little.
    if (m_sinceEvents.elapsed() < kEventsEveryMs)
        return !m_stopRequested;
    m_sinceEvents.restart();
    // A total of zero or less gives 0, and a done past the total stays at the full bar.
    m_bar->setValue(total > 0 ? int(std::clamp<qint64>(done * kBarSteps / total, 0, kBarSteps)) : 0);
    if (!isVisible() && m_started.elapsed() >= kShowAfterMs) {
        show();
        raise();
    }
    // User input stays queued here; only Wait lets it through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !m_stopRequested;
}

bool PrintProgress::Wait()
{
    m_cancel->show();
    if (!isVisible() && m_started.elapsed() >= kShowAfterMs) {
        show();
        raise();
    }
    QCoreApplication::processEvents();
    return !m_cancelled;
}
