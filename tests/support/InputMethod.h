#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class XServer;

// A real input method on a test's X server, as Japanese users type: a D-Bus
// session of its own and ibus or fcitx5 with the Anthy or Mozc engine in
// hiragana input. Programs started with environment() type through it with
// Qt's module of that input method: romaji keys sent with xdotool build a
// composition, Space converts, Return commits. Started by the test and ended
// with it; where it cannot start (no D-Bus, input method, engine or Qt's
// module), isRunning() is false and the test skips with skipReason().
// Mozc runs with a home of its own, and where the tests run as root, it and
// the programs started with environment() through TestChild run as an
// unprivileged user (TestUser).
class InputMethod
{
public:
    enum Framework {
        // ibus with the engine.
        Ibus,
        // fcitx5 with the engine as its only input method: every input
        // composes.
        Fcitx5,
        // fcitx5 as it sets up a new user: the keyboard layout first, the
        // engine where the input is switched on (the controller's Activate).
        Fcitx5Switched,
    };

    // The engine that composes: Anthy, or Mozc (the one most Japanese users
    // type with).
    enum Engine { Anthy, Mozc };

    explicit InputMethod(const XServer &server, Framework framework = Ibus, Engine engine = Anthy);
    ~InputMethod();
    InputMethod(const InputMethod &) = delete;
    InputMethod &operator=(const InputMethod &) = delete;

    bool isRunning() const { return m_running; }
    QString skipReason() const { return m_reason; }
    // The server's environment with the session bus and the input method.
    QProcessEnvironment environment() const { return m_environment; }
    // fcitx5's state of the input that has the keyboard, as its controller
    // says: 1 off, 2 on (the engine); 0 where it does not answer or knows no
    // input with the keyboard. The second asks in the session of
    // environment, a program started with environment() its own.
    int fcitxState() const { return m_framework == Ibus ? 0 : fcitxState(m_environment); }
    static int fcitxState(const QProcessEnvironment &environment);

    // For a program started with environment(): whether it types through
    // fcitx5, fcitx5's state of the input that has the keyboard in its
    // session, and a call of fcitx5's controller there (false when it did
    // not answer).
    static bool typesThroughFcitx5();
    // Whether its engine is Mozc.
    static bool typesThroughMozc();
    static int fcitxStateHere();
    static bool askFcitx5(const QProcessEnvironment &environment, const QString &method, QString *output = nullptr);

private:
    // Why it cannot start here; empty when it can.
    static QString missingPart(Framework framework, Engine engine);
    bool startBus();
    bool startIbus();
    // Writes the input method's and the engine's settings that go in files;
    // false where it cannot.
    bool writeConfiguration();
    // Where the settings go.
    QString configHome() const;
    bool startFcitx5();
    // Runs ibus, gsettings or dbus-send in the session; false when it failed.
    // output takes what it printed, trimmed.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr) const
    {
        return run(m_environment, program, arguments, output);
    }
    static bool run(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                    QString *output);
    // Whether fcitx5 has its name on the session bus: asked of the bus
    // itself, which starts nothing.
    bool fcitx5HasItsName() const;
    // Calls method of an object on the session bus with dbus-send; false
    // when it did not answer. output takes the reply, trimmed.
    static bool callOnBus(const QProcessEnvironment &environment, const QString &destination, const QString &object,
                          const QString &method, const QStringList &arguments = {}, QString *output = nullptr);
    static void end(QProcess &process);
    void endMozcServer() const;
    // The engine's name in the input method's own words.
    QString engineName() const;

    QProcessEnvironment m_environment;
    QTemporaryDir m_config;
    QProcess m_bus;
    QProcess m_daemon;
    Framework m_framework;
    Engine m_engine;
    QString m_reason;
    bool m_running = false;
};
