/*
 * Starts a private D-Bus session and an ibus or fcitx5 daemon running Anthy or Mozc, and ends them
 * again. The constructor keeps a fixed order: it checks what is installed, builds on the X
 * server's environment, writes the configuration, hands the home over for Mozc, starts the bus and
 * then starts the framework. The first failure puts its text in m_reason and stops there. The
 * environment gathered along the way is what programs under test are started with.
 */
#include "tests/support/InputMethod.h"

#include "tests/support/TestUser.h"
#include "tests/support/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {

// The gsettings schema that holds Anthy's input mode, which startIbus() sets and then reads back.
const QString kAnthyMode = QStringLiteral("org.freedesktop.ibus.engine.anthy.common");
// Tells a program started with the environment which engine it types through.
const QString kEngineVariable = QStringLiteral("VOPA_TEST_IM_ENGINE");
// The limit for each wait on a start, on the bus address and on each helper program.
constexpr int kStartMs = 30000;

// Searches the PATH of this test process, not m_environment; an empty answer means the program was
// not found, which missingPart() reports.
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

InputMethod::InputMethod(const XServer &server, Framework framework, Engine engine)
    : m_framework(framework)
    , m_engine(engine)
{
    // A stopped X server gives its own skip reason; otherwise the reason is the first missing
    // program, engine file or Qt plug-in.
    m_reason = server.isRunning() ? missingPart(framework, engine) : server.skipReason();
    if (!m_reason.isEmpty())
        return;
    m_environment = server.environment();
    // The Anthy engine of ibus is a script of the system's python3, which has
    // the modules it needs: the system's programs come first.
    m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
    // Mozc keeps its settings and its server's socket in the home: it gets
    // one of its own, the unprivileged user's where the tests run as root.
    if (engine == Mozc) {
        // configHome() later takes Mozc's configuration folder from XDG_CONFIG_HOME of this
        // environment, so this must come before writeConfiguration().
        TestUser::makeHome(m_environment, m_config.path());
        m_environment.insert(kEngineVariable, QStringLiteral("mozc"));
    }
    if (!writeConfiguration())
        return;
    // The handover comes after the configuration is written, and a non-empty answer from it
    // becomes the skip reason.
    if (engine == Mozc && !(m_reason = TestUser::handOver(m_environment, m_config.path())).isEmpty())
        return;
    // The bus comes before the framework because startBus() adds DBUS_SESSION_BUS_ADDRESS to
    // m_environment, and the daemon and every later dbus-send are given that environment.
    if (!startBus()) {
        m_reason = QStringLiteral("no D-Bus session starts");
        return;
    }
    // m_running stays false when the framework does not start, and the start function has then set
    // m_reason.
    m_running = framework == Ibus ? startIbus() : startFcitx5();
}

QString InputMethod::configHome() const
{
    // For Mozc the folder is under the home that TestUser made; for Anthy it is m_config's folder,
    // which startFcitx5() exports as XDG_CONFIG_HOME.
    return m_engine == Mozc ? m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) : m_config.path();
}

bool InputMethod::writeConfiguration()
{
    // ibus with Anthy needs no file, because its input mode goes through gsettings in startIbus().
    if (m_framework == Ibus && m_engine == Anthy)
        return true;
    bool written = false;
    if (m_framework == Ibus) {
        // Mozc starts in direct input under ibus unless told to start on.
        const QString folder = configHome() + QStringLiteral("/mozc");
        written = QDir().mkpath(folder)
                  && writeFile(folder + QStringLiteral("/ibus_config.textproto"),
                               "engines {\n  name : \"mozc-jp\"\n  longname : \"Mozc\"\n  layout : \"default\"\n"
                               "  layout_variant : \"\"\n  layout_option : \"\"\n  rank : 80\n}\n"
                               "active_on_launch: True\n");
    } else {
        // fcitx5's: the input methods of its one group, and each window with
        // its own input state (fcitx5's default).
        const QString folder = configHome() + QStringLiteral("/fcitx5");
        const QByteArray name = engineName().toLatin1();
        QByteArray profile = "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=" + name + "\n\n";
        // Fcitx5Switched lists keyboard-us as item 0 and the engine as item 1; otherwise the
        // engine is the group's only item.
        if (m_framework == Fcitx5Switched)
            profile += "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\nName=" + name
                       + "\nLayout=\n\n";
        else
            profile += "[Groups/0/Items/0]\nName=" + name + "\nLayout=\n\n";
        profile += "[GroupOrder]\n0=Default\n";
        written = QDir().mkpath(folder) && writeFile(folder + QStringLiteral("/profile"), profile)
                  && writeFile(folder + QStringLiteral("/config"), "[Behavior]\nShareInputState=No\n");
    }
    if (!written)
        m_reason = QStringLiteral("the input method's configuration cannot be written");
    return written;
}

bool InputMethod::startIbus()
{
    // A new home's Anthy starts in latin input; 0 is hiragana.
    if (m_engine == Anthy) {
        QString mode;
        // The result of the set is not checked. The get that follows decides, and it fails as well
        // where the setting is not stored.
        run(program("gsettings"),
            {QStringLiteral("set"), kAnthyMode, QStringLiteral("input-mode"), QStringLiteral("0")});
        if (!run(program("gsettings"), {QStringLiteral("get"), kAnthyMode, QStringLiteral("input-mode")}, &mode)
            || mode != u"0") {
            m_reason = QStringLiteral("Anthy's input mode cannot be set (no dconf)");
            return false;
        }
    }
    m_daemon.setProcessEnvironment(m_environment);
    TestUser::startAs(m_daemon, m_environment);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // --replace takes over from any ibus-daemon already on this bus.
    m_daemon.start(program("ibus-daemon"), {QStringLiteral("--replace"), QStringLiteral("--panel=disable")});
    const QDeadlineTimer deadline(kStartMs);
    const QString ibus = program("ibus");
    QString address;
    QString engine;
    // Ready once it answers with its address and runs the engine.
    while (m_daemon.waitForStarted(kStartMs) && m_daemon.state() == QProcess::Running && !deadline.hasExpired()) {
        // Setting the engine answers failure even where it is set: what
        // counts is the engine it names afterwards.
        if (run(ibus, {QStringLiteral("address")}, &address) && address.startsWith(u"unix:")) {
            run(ibus, {QStringLiteral("engine"), engineName()});
            if (run(ibus, {QStringLiteral("engine")}, &engine) && engine == engineName())
                break;
        }
        QThread::msleep(100);
    }
    // This is reached either by the break, with the engine named, or by a timeout or an exited
    // daemon, in which case engine holds whatever was read last, which may be empty.
    if (engine != engineName()) {
        m_reason = QStringLiteral("ibus with %1 does not start").arg(m_engine == Mozc ? u"Mozc" : u"Anthy");
        return false;
    }
    m_environment.insert(QStringLiteral("IBUS_ADDRESS"), address);
    setModule(m_environment, QStringLiteral("ibus"));
    return true;
}

bool InputMethod::startFcitx5()
{
    // fcitx5 reads its configuration from XDG_CONFIG_HOME. For Mozc that variable already points
    // to where writeConfiguration() wrote.
    if (m_engine == Anthy)
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    m_daemon.setProcessEnvironment(m_environment);
    TestUser::startAs(m_daemon, m_environment);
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
    // answers is false after a timeout, after the daemon exits, or when the daemon never took its
    // name or its controller never answered.
    if (!answers) {
        m_reason = QStringLiteral("fcitx5 with %1 does not start").arg(m_engine == Mozc ? u"Mozc" : u"Anthy");
        return false;
    }
    setModule(m_environment, QStringLiteral("fcitx"));
    return true;
}

int InputMethod::fcitxState(const QProcessEnvironment &environment)
{
    QString state;
    // No answer counts as state 0.
    if (!askFcitx5(environment, QStringLiteral("State"), &state))
        return 0;
    // The literal reply from dbus-send ends in the number, so the last space-separated word is
    // read; a word that is not a number also gives 0.
    return state.section(u' ', -1).toInt();
}

bool InputMethod::typesThroughFcitx5()
{
    // Reads this process's own environment, which in a program started by InputMethod holds what
    // setModule() put there.
    return qEnvironmentVariable("QT_IM_MODULE") == u"fcitx";
}

bool InputMethod::typesThroughMozc()
{
    return qEnvironmentVariable(qPrintable(kEngineVariable)) == u"mozc";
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
    if (m_engine == Mozc)
        endMozcServer();
}

void InputMethod::endMozcServer() const
{
    // Mozc's server leaves its engine's process group and outlives the
    // input method: it is known by the home it was given, this session's.
    const QByteArray home = "\0HOME=" + QFile::encodeName(m_environment.value(QStringLiteral("HOME"))) + '\0';
    // Scans every numeric /proc entry. A process whose comm or environ cannot be read is passed
    // over.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        // environ is a run of NUL-terminated entries. The NUL put in front lets the first entry
        // match too, and the NULs around the pattern keep HOME=/a from matching HOME=/ab or
        // OLDHOME=/a.
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "mozc_server"
            && environment.open(QIODevice::ReadOnly) && ('\0' + environment.readAll()).contains(home))
            ::kill(pid.toInt(), SIGTERM);
    }
}

QString InputMethod::engineName() const
{
    if (m_engine == Anthy)
        return QStringLiteral("anthy");
    // ibus names Mozc's engine mozc-jp, the name written into ibus_config.textproto; fcitx5 names
    // it mozc.
    return m_framework == Ibus ? QStringLiteral("mozc-jp") : QStringLiteral("mozc");
}

QString InputMethod::missingPart(Framework framework, Engine engine)
{
    const bool ibus = framework == Ibus;
    // The programs this class runs for each framework. Only fcitx5's readiness checks go through
    // dbus-send.
    const QList<const char *> programs = ibus ? QList<const char *>{"dbus-daemon", "ibus-daemon", "ibus", "gsettings"}
                                              : QList<const char *>{"dbus-daemon", "dbus-send", "fcitx5"};
    for (const char *name : programs) {
        if (program(name).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(name));
    }
    const QString name = engine == Mozc ? QStringLiteral("mozc") : QStringLiteral("anthy");
    // The engine counts as installed when the framework's component or add-on file exists, for
    // example /usr/share/fcitx5/addon/mozc.conf for fcitx5 with Mozc.
    const QString part = ibus ? QStringLiteral("/usr/share/ibus/component/%1.xml").arg(name)
                              : QStringLiteral("/usr/share/fcitx5/addon/%1.conf").arg(name);
    if (!QFileInfo::exists(part))
        return QStringLiteral("%1-%2 is not installed").arg(ibus ? u"ibus" : u"fcitx5", name);
    const QString plugin = ibus ? QStringLiteral("libibusplatforminputcontextplugin.so")
                                : QStringLiteral("libfcitx5platforminputcontextplugin.so");
    // Without Qt's platform input context plug-in for the framework, a Qt program could not type
    // through the framework even with everything running.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts/")
                           + plugin))
        return ibus ? QStringLiteral("Qt's ibus plug-in is not installed")
                    : QStringLiteral("Qt's fcitx5 plug-in is not installed (fcitx5-frontend-qt6)");
    return {};
}

bool InputMethod::startBus()
{
    m_bus.setProcessEnvironment(m_environment);
    TestUser::startAs(m_bus, m_environment);
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    // --print-address=1 writes the bus address to standard output, where it is read below.
    // --nofork keeps the daemon as this QProcess, so end() stops the bus itself.
    m_bus.start(program("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray address;
    // Reads until a whole line has come, or until no output arrives within kStartMs.
    while (!address.contains('\n') && m_bus.waitForReadyRead(kStartMs))
        address += m_bus.readAllStandardOutput();
    if (!address.trimmed().startsWith("unix:"))
        return false;
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address.trimmed()));
    return true;
}

// Runs a helper with the given environment and as the test user. The run counts only if the helper
// finishes normally within kStartMs with exit code 0, and only then is output set, trimmed.
bool InputMethod::run(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                      QString *output)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    TestUser::startAs(tool, environment);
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
    // --print-reply=literal prints the reply's values bare, such as the "boolean true" that
    // fcitx5HasItsName() compares against.
    return run(environment, program("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                           QStringLiteral("--dest=") + destination, object, method}
                   + arguments,
               output);
}

bool InputMethod::askFcitx5(const QProcessEnvironment &environment, const QString &method, QString *output)
{
    // Calls a method of fcitx5's controller with no arguments, for example State or
    // CurrentInputMethod.
    return callOnBus(environment, QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                     QStringLiteral("org.fcitx.Fcitx.Controller1.") + method, {}, output);
}

bool InputMethod::fcitx5HasItsName() const
{
    QString output;
    // Asks the bus itself whether the name has an owner yet. This query starts no service, unlike
    // a call to the name; see the wait in startFcitx5().
    return callOnBus(m_environment, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {QStringLiteral("string:org.fcitx.Fcitx5")},
                     &output)
           && output == u"boolean true";
}

void InputMethod::end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first and kills the process only if it has not exited after five seconds.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
