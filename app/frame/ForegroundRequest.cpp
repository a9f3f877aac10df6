#include "app/frame/ForegroundRequest.h"

#include "platform/desktop/DesktopBridge.h"
#include "platform/gui/StaysOnTop.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kTries = 6;
// How long the window manager is given to hand the window the keyboard
// before it is asked again.
constexpr int kTryWaitMs = 200;

// Whether Qt holds the keyboard in the window, in a window it owns, or in a
// modal window of the program, which the window is blocked by: asked for,
// the window would take the keyboard from it.
bool activeForQt(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal == QApplication::activeWindow())
        return true;
    for (const QWidget *active = QApplication::activeWindow(); active; active = active->parentWidget()) {
        if (active == window)
            return true;
    }
    return false;
}

bool isOwnWindow(quint32 window)
{
    const QWidgetList own = QApplication::topLevelWidgets();
    return std::any_of(own.begin(), own.end(),
                       [window](const QWidget *widget) { return widget->internalWinId() == window; });
}

} // namespace

ForegroundRequest::ForegroundRequest(QWidget *window, std::function<bool()> stayOnTop)
    : m_window(window)
    , m_stayOnTop(std::move(stayOnTop))
{
    m_check.setSingleShot(true);
    m_check.setInterval(kTryWaitMs);
    QObject::connect(&m_check, &QTimer::timeout, window, [this] { Try(); });
    window->installEventFilter(this);
    WatchNativeWindow();
}

void ForegroundRequest::WatchNativeWindow()
{
    QWindow *native = m_window->windowHandle();
    if (!native || m_shownBefore)
        return;
    m_shownBefore = native->isExposed();
    native->installEventFilter(this);
}

bool ForegroundRequest::eventFilter(QObject *watched, QEvent *event)
{
    // The window took the keyboard: the tries are over. A window the user
    // clicks a moment later keeps it; a try still to come would take it
    // back.
    if (watched == m_window && event->type() == QEvent::WindowActivate) {
        m_check.stop();
        return false;
    }
    // Asked for before it was first shown (a start with a paper opens it
    // first), the window had no native window yet: its exposure is seen on
    // the one it gets.
    if (watched == m_window && event->type() == QEvent::WinIdChange) {
        WatchNativeWindow();
        return false;
    }
    // Exposed, the window is on the screen: its manager manages it from
    // then on.
    auto *native = qobject_cast<QWindow *>(watched);
    if (native && event->type() == QEvent::Expose && native->isExposed()) {
        m_shownBefore = true;
        native->removeEventFilter(this);
    }
    return false;
}

void ForegroundRequest::Start()
{
    m_triesLeft = kTries;
    m_lifted = false;
    if (m_window->isMinimized())
        m_window->showNormal();
    Try();
}

bool ForegroundRequest::AsksThroughBridge() const
{
    const QWindow *native = m_window->windowHandle();
    return QGuiApplication::platformName() == QLatin1String("xcb") && native && m_shownBefore;
}

bool ForegroundRequest::HasKeyboard() const
{
    if (!activeForQt(m_window))
        return false;
    // Qt takes the keyboard as lost only a while after the window lost it
    // (400 ms, in case a window of its own takes it): a hand-over heard
    // meanwhile would find the window still active. The X server knows.
    if (!AsksThroughBridge())
        return true;
    const std::optional<DesktopBridge::WindowInfo> active = DesktopBridge::instance().activeWindow();
    return active && isOwnWindow(active->window);
}

void ForegroundRequest::Try()
{
    if (HasKeyboard()) {
        m_window->raise();
        m_check.stop();
        return;
    }
    if (m_triesLeft > 0) {
        --m_triesLeft;
        Ask();
        m_check.start();
        return;
    }
    if (!m_lifted) {
        m_lifted = true;
        SetStaysOnTop(m_window, true);
        SetStaysOnTop(m_window, m_stayOnTop());
        m_check.start();
        return;
    }
    // Changing the layer wrote the window's hints anew, which takes a
    // desktop's mark of the request away (sway's): asked once more now that
    // the change has gone out, the window stays marked.
    Ask();
}

void ForegroundRequest::Ask()
{
    m_window->raise();
    // A window the window manager has shown is asked for through the
    // bridge, also where it keeps it unmapped now: on another workspace
    // (kwin unmaps it there) Qt's own request would only mark it. One not
    // shown yet, which the window manager gives the keyboard as it maps it
    // (the start's own window: the bridge's connection is not made for
    // it), one the window manager does not manage (hidden, then shown
    // anew: the bridge declines it) and one of another platform
    // (offscreen, native Wayland) ask through Qt.
    if (AsksThroughBridge() && DesktopBridge::instance().activateWindow(quint32(m_window->windowHandle()->winId())))
        return;
    m_window->activateWindow();
}
