#include "platform/gui/SessionEnd.h"

#include "platform/WorkUnderWay.h"
#include "platform/gui/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A close waits for a loop running inside the event loop (a page's answer
// awaited) at most this long, and looks again this often.
constexpr int kInnerLoopWaitMs = 3000;
constexpr int kLookAgainMs = 10;
// A close the program refused is asked again this often, as what it held
// (typing it could keep nowhere) may be kept by then.
constexpr int kCloseAgainMs = 3000;

// The signals that end a program as its close does: the session's end
// (SIGTERM), the terminal or connection that started it going away
// (SIGHUP), Ctrl+C in that terminal (SIGINT).
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What Qt says as it finds the X connection broken, before it calls exit().
const QString kDisplayGone = QStringLiteral("The X11 connection broke");

// The signal handler's end of the pipe and the event loop's.
int g_signalled = -1;
int g_heard = -1;
SessionEnd::Roads g_roads;
bool g_installed = false;
bool g_ending = false;
bool g_displayGone = false;
QTimer *g_closeAgain = nullptr;
QtMessageHandler g_nextHandler = nullptr;

// Only what a signal handler may do: the event loop hears the rest.
void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalled, &byte, 1);
    errno = saved;
}

void catchSignal(int signal)
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The program's close; refused, the program runs on, its user answering
// again, and it is asked again later.
void runClose()
{
    if (!g_roads.close) {
        QCoreApplication::quit();
        return;
    }
    if (g_roads.close())
        return;
    g_ending = false;
    Prompt::AnswerForTheUser(false);
    g_closeAgain->start();
}

// The close runs once the program can close, its event loop runs, nothing
// waits for an answer and no work is under way (it was asked to stop
// between two of its steps).
void closeWhenNothingWaits(const QElapsedTimer &asked)
{
    const int loops = QThread::currentThread()->loopLevel();
    const bool loopRuns = loops == 1 || (loops > 1 && asked.elapsed() >= kInnerLoopWaitMs);
    if (!g_installed || Prompt::IsAsking() || !loopRuns || WorkUnderWay::Runs()) {
        QTimer::singleShot(kLookAgainMs, qApp, [asked] { closeWhenNothingWaits(asked); });
        return;
    }
    runClose();
}

// A refused close asked again, as the signal asked for it, once the user
// is in the middle of nothing: what the user asks meanwhile stays theirs
// to answer.
void closeAgain()
{
    if (g_ending)
        return;
    if (Prompt::IsAsking() || QThread::currentThread()->loopLevel() != 1 || WorkUnderWay::Runs()) {
        g_closeAgain->start();
        return;
    }
    g_ending = true;
    Prompt::AnswerForTheUser(true, false);
    runClose();
}

void onSignalHeard()
{
    char bytes[16];
    while (::read(g_heard, bytes, sizeof bytes) > 0) {
    }
    if (g_ending)
        return;
    g_ending = true;
    Prompt::AnswerForTheUser(true);
    WorkUnderWay::Stop();
    QElapsedTimer asked;
    asked.start();
    QTimer::singleShot(0, qApp, [asked] { closeWhenNothingWaits(asked); });
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    // Qt ends the process right after this: what can be written without
    // the display is written now, on the thread the program runs on.
    if (type != QtWarningMsg || !message.startsWith(kDisplayGone) || g_displayGone || !qApp
        || QThread::currentThread() != qApp->thread())
        return;
    g_displayGone = true;
    g_ending = true;
    Prompt::AnswerForTheUser(true, false);
    if (g_roads.keepWithoutDisplay)
        g_roads.keepWithoutDisplay();
}

} // namespace

void SessionEnd::Catch()
{
    if (g_heard >= 0 || !qApp)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_heard = ends[0];
    g_signalled = ends[1];
    g_closeAgain = new QTimer(qApp);
    g_closeAgain->setSingleShot(true);
    g_closeAgain->setInterval(kCloseAgainMs);
    QObject::connect(g_closeAgain, &QTimer::timeout, qApp, [] { closeAgain(); });
    auto *notifier = new QSocketNotifier(g_heard, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { onSignalHeard(); });
    for (const int signal : kEndingSignals)
        catchSignal(signal);
    g_nextHandler = qInstallMessageHandler(onMessage);
}

void SessionEnd::Install(Roads roads)
{
    g_roads = std::move(roads);
    g_installed = true;
}

bool SessionEnd::IsEnding()
{
    return g_ending;
}
