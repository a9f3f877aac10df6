#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class OfflineInterceptor;
class QWebEnginePage;
class QWebEngineProfile;

// The one place where the program meets the asynchronous web engine.
//
// Every page of the program lives in one private profile: page scripts off,
// a paper's own local pictures and style sheets allowed, unknown address
// schemes refused, nothing kept on disk, and every request passing the
// offline switch. The program's own scripts (design mode, reading the page)
// run in the application world, apart from the page's.
//
// Callers normally continue in callbacks. Where an operation must answer at
// once, wait() is the only way to block on the engine: it runs a local event
// loop that takes no user input, gives up after a time-out, and refuses to
// nest, so that no handler can start a second wait inside the first.
class WebBridge
{
public:
    // Time-outs of the waits, in milliseconds.
    static constexpr int kScriptTimeout = 5000;
    static constexpr int kPrintTimeout = 60000;

    static QWebEngineProfile *profile();
    static OfflineInterceptor *interceptor();

    // Runs script in the application world; callback gets its result.
    static void run(QWebEnginePage *page, const QString &script,
                    const std::function<void(const QVariant &)> &callback = {});
    // Runs script and waits for its result; nothing on time-out, when the
    // page went away or when another wait is running.
    static std::optional<QVariant> evaluate(QWebEnginePage *page, const QString &script,
                                            int timeoutMs = kScriptTimeout);

    // Calls start with a function that ends the wait, then waits until that
    // function is called. False on time-out or when a wait is already
    // running (start is then not called). Calls of done after the wait ended
    // do nothing. User-interface thread only.
    static bool wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs);
    // Whether a wait is running now.
    static bool isWaiting();
};
