#include "tests/support/InputMethod.h"

#include "tests/support/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString kAnthyMode = QStringLiteral("org.freedesktop.ibus.engine.anthy.common");
constexpr int kStartMs = 30000;

QString program(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Programs started with the environment type through Qt's module of the
// input method.
void setModule(QProcessEnvironment &environment, const QString &name)
{
    environment.insert(QStringLiteral("QT_IM_MODULE"), name);
    environment.insert(QStringLiteral("GTK_IM_MODULE"), name);
    environment.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=") + name);
}

} // namespace

InputMethod::InputMethod(const XServer &server, Framework framework)
    : m_framework(framework)
{
    m_reason = server.isRunning() ? missingPart(framework) : server.skipReason();
    if (!m_reason.isEmpty())
        return;
    m_environment = server.environment();
    // The Anthy engine of ibus is a script of the system's python3, which has
    // the modules it needs: the system's programs come first.
    m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
    if (!startBus()) {
        m_reason = QStringLiteral("no D-Bus session starts");
        return;
    }
    m_running = framework == Ibus ? startIbus() : startFcitx5(framework);
}

bool InputMethod::startIbus()
{
    // A new home's Anthy starts in latin input; 0 is hiragana.
    QString mode;
    run(program("gsettings"), {QStringLiteral("set"), kAnthyMode, QStringLiteral("input-mode"), QStringLiteral("0")});
    if (!run(program("gsettings"), {QStringLiteral("get"), kAnthyMode, QStringLiteral("input-mode")}, &mode)
        || mode != u"0") {
        m_reason = QStringLiteral("Anthy's input mode cannot be set (no dconf)");
        return false;
    }
    m_daemon.setProcessEnvironment(m_environment);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(program("ibus-daemon"), {QStringLiteral("--replace"), QStringLiteral("--panel=disable")});
    const QDeadlineTimer deadline(kStartMs);
    const QString ibus = program("ibus");
    QString address;
    QString engine;
    // Ready once it answers with its address and runs Anthy.
    while (m_daemon.waitForStarted(kStartMs) && m_daemon.state() == QProcess::Running && !deadline.hasExpired()) {
        // Setting the engine answers failure even where it is set: what
        // counts is the engine it names afterwards.
        if (run(ibus, {QStringLiteral("address")}, &address) && address.startsWith(u"unix:")) {
            run(ibus, {QStringLiteral("engine"), QStringLiteral("anthy")});
            if (run(ibus, {QStringLiteral("engine")}, &engine) && engine == u"anthy")
                break;
        }
        QThread::msleep(100);
    }
    if (engine != u"anthy") {
        m_reason = QStringLiteral("ibus with Anthy does not start");
        return false;
    }
    m_environment.insert(QStringLiteral("IBUS_ADDRESS"), address);
    setModule(m_environment, QStringLiteral("ibus"));
    return true;
}

bool InputMethod::startFcitx5(Framework framework)
{
    // A configuration of its own: the input methods of its one group, and
    // each window with its own input state (fcitx5's default).
    const QString config = m_config.filePath(QStringLiteral("fcitx5"));
    QDir().mkpath(config);
    QByteArray profile = "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n";
    if (framework == Fcitx5Switched)
        profile += "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\nName=anthy\nLayout=\n\n";
    else
        profile += "[Groups/0/Items/0]\nName=anthy\nLayout=\n\n";
    profile += "[GroupOrder]\n0=Default\n";
    if (!writeFile(config + QStringLiteral("/profile"), profile)
        || !writeFile(config + QStringLiteral("/config"), "[Behavior]\nShareInputState=No\n")) {
        m_reason = QStringLiteral("fcitx5's configuration cannot be written");
        return false;
    }
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    m_daemon.setProcessEnvironment(m_environment);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(program("fcitx5"), {QStringLiteral("--disable=wayland,waylandim,notificationitem,kimpanel")});
    const QDeadlineTimer deadline(kStartMs);
    bool answers = false;
    // Ready once it has its name on the bus and its controller answers. A
    // call to the name before fcitx5 has it would make the bus start another
    // fcitx5 from the system's service file, with the home's configuration
    // instead of this one, and whichever took the name first would be the
    // input method of the test.
    while (m_daemon.waitForStarted(kStartMs) && m_daemon.state() == QProcess::Running && !deadline.hasExpired()
           && !(answers = fcitx5HasItsName() && askFcitx5(m_environment, QStringLiteral("CurrentInputMethod"))))
        QThread::msleep(100);
    if (!answers) {
        m_reason = QStringLiteral("fcitx5 with Anthy does not start");
        return false;
    }
    setModule(m_environment, QStringLiteral("fcitx"));
    return true;
}

int InputMethod::fcitxState(const QProcessEnvironment &environment)
{
    QString state;
    if (!askFcitx5(environment, QStringLiteral("State"), &state))
        return 0;
    return state.section(u' ', -1).toInt();
}

bool InputMethod::typesThroughFcitx5()
{
    return qEnvironmentVariable("QT_IM_MODULE") == u"fcitx";
}

int InputMethod::fcitxStateHere()
{
    return fcitxState(QProcessEnvironment::systemEnvironment());
}

InputMethod::~InputMethod()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // ibus's engine and helpers go with it.
        if (m_framework == Ibus)
            run(program("ibus"), {QStringLiteral("exit")});
        end(m_daemon);
    }
    end(m_bus);
}

QString InputMethod::missingPart(Framework framework)
{
    const bool ibus = framework == Ibus;
    const QList<const char *> programs = ibus ? QList<const char *>{"dbus-daemon", "ibus-daemon", "ibus", "gsettings"}
                                              : QList<const char *>{"dbus-daemon", "dbus-send", "fcitx5"};
    for (const char *name : programs) {
        if (program(name).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(name));
    }
    const QString anthy = ibus ? QStringLiteral("/usr/share/ibus/component/anthy.xml")
                               : QStringLiteral("/usr/share/fcitx5/addon/anthy.conf");
    if (!QFileInfo::exists(anthy))
        return ibus ? QStringLiteral("ibus-anthy is not installed") : QStringLiteral("fcitx5-anthy is not installed");
    const QString plugin = ibus ? QStringLiteral("libibusplatforminputcontextplugin.so")
                                : QStringLiteral("libfcitx5platforminputcontextplugin.so");
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts/")
                           + plugin))
        return ibus ? QStringLiteral("Qt's ibus plug-in is not installed")
                    : QStringLiteral("Qt's fcitx5 plug-in is not installed (fcitx5-frontend-qt6)");
    return {};
}

bool InputMethod::startBus()
{
    m_bus.setProcessEnvironment(m_environment);
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start(program("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray address;
    while (!address.contains('\n') && m_bus.waitForReadyRead(kStartMs))
        address += m_bus.readAllStandardOutput();
    if (!address.trimmed().startsWith("unix:"))
        return false;
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address.trimmed()));
    return true;
}

bool InputMethod::run(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                      QString *output)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(kStartMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return true;
}

bool InputMethod::callOnBus(const QProcessEnvironment &environment, const QString &destination, const QString &object,
                            const QString &method, const QStringList &arguments, QString *output)
{
    return run(environment, program("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                           QStringLiteral("--dest=") + destination, object, method}
                   + arguments,
               output);
}

bool InputMethod::askFcitx5(const QProcessEnvironment &environment, const QString &method, QString *output)
{
    return callOnBus(environment, QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                     QStringLiteral("org.fcitx.Fcitx.Controller1.") + method, {}, output);
}

bool InputMethod::fcitx5HasItsName() const
{
    QString output;
    return callOnBus(m_environment, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {QStringLiteral("string:org.fcitx.Fcitx5")},
                     &output)
           && output == u"boolean true";
}

void InputMethod::end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
