/*
 * Builds one in-memory web profile on first use and shares its settings and request interceptor
 * with every page. It runs the program's scripts on pages in the application world. evaluate()
 * turns an asynchronous script call into a blocking one through wait(), which spins a local event
 * loop until a done callback fires or a timer ends it. A file-wide flag makes wait() refuse to
 * start while another wait is running, so waits never nest.
 */
#include "editors/web/WebBridge.h"

#include "editors/web/OfflineInterceptor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <memory>

namespace {

// Set for the span of one wait(). isWaiting() reads it, and wait() checks it on entry so that a
// second wait returns false at once.
bool g_waiting = false;

void applySettings(QWebEngineSettings *settings)
{
    // Captured pages are shown, never run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    // A paper's pictures and style sheets lie in its own folder.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    // PDF papers show in the engine's own viewer, which is a plugin.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // Drops are papers' business, not navigations.
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Shared between wait() and the done callback it hands out. A done called after wait() returned
// finds loop null and only sets finished on a state nobody reads.
struct WaitState
{
    bool finished = false;
    QPointer<QEventLoop> loop;
};

} // namespace

QWebEngineProfile *WebBridge::profile()
{
    // Created on the first call and parented to the application, so it is deleted with it. The
    // QPointer then goes null, and a later call would build a new profile.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: the profile keeps nothing on disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setUrlRequestInterceptor(new OfflineInterceptor(profile));
        applySettings(profile->settings());
    }
    return profile;
}

OfflineInterceptor *WebBridge::interceptor()
{
    // Looks only among the profile's direct children, so this relies on the interceptor made in
    // profile() taking the profile as its parent.
    return profile()->findChild<OfflineInterceptor *>(QString(), Qt::FindDirectChildrenOnly);
}

void WebBridge::run(QWebEnginePage *page, const QString &script, const std::function<void(const QVariant &)> &callback)
{
    if (callback)
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld, callback);
    else
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

std::optional<QVariant> WebBridge::evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    if (!page)
        return std::nullopt;
    // The result lives in a shared pointer that the callback holds. A reply arriving after a
    // time-out therefore writes into memory still owned, not into this finished call.
    auto result = std::make_shared<std::optional<QVariant>>();
    // Shows whether the page was destroyed during the nested event loop; if it was, the result is
    // dropped.
    QPointer<QWebEnginePage> guard(page);
    const bool answered = wait(
        [&](const std::function<void()> &done) {
            run(page, script, [result, done](const QVariant &value) {
                *result = value;
                done();
            });
        },
        timeoutMs);
    // Nothing on time-out, on a refused nested wait, or when the page died. A script that answered
    // gives its value, which may be an invalid QVariant.
    if (!answered || !guard)
        return std::nullopt;
    return *result;
}

bool WebBridge::isWaiting()
{
    return g_waiting;
}

bool WebBridge::wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (g_waiting)
        return false;
    g_waiting = true;

    QEventLoop loop;
    auto state = std::make_shared<WaitState>();
    state->loop = &loop;
    start([state] {
        state->finished = true;
        if (state->loop)
            state->loop->quit();
    });
    // done may already have run synchronously inside start; then no loop is entered.
    if (!state->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        // User input stays queued so no user handler runs mid-wait, while timers and engine
        // replies still get through.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared before the QEventLoop leaves scope, so a late done cannot quit a dead loop.
    state->loop = nullptr;
    g_waiting = false;
    return state->finished;
}
