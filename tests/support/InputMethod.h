#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class XServer;

// A real input method on a test's X server, as Japanese users type: a D-Bus
// session of its own and ibus with the Anthy engine in hiragana input.
// Programs started with environment() type through it: romaji keys sent
// with xdotool build a composition, Space converts, Return commits. Started
// by the test and ended with it; where it cannot start (no D-Bus, ibus,
// Anthy or Qt's ibus plug-in), isRunning() is false and the test skips with
// skipReason().
class InputMethod
{
public:
    explicit InputMethod(const XServer &server);
    ~InputMethod();
    InputMethod(const InputMethod &) = delete;
    InputMethod &operator=(const InputMethod &) = delete;

    bool isRunning() const { return m_running; }
    QString skipReason() const { return m_reason; }
    // The server's environment with the session bus and the input method.
    QProcessEnvironment environment() const { return m_environment; }

private:
    // Why it cannot start here; empty when it can.
    static QString missingPart();
    bool startBus();
    // Runs ibus or gsettings in the session; false when it failed. output
    // takes what it printed, trimmed.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr) const;
    static void end(QProcess &process);

    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_daemon;
    QString m_reason;
    bool m_running = false;
};
