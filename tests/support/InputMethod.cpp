#include "tests/support/InputMethod.h"

#include "tests/support/XServer.h"

#include <QDeadlineTimer>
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

} // namespace

InputMethod::InputMethod(const XServer &server)
{
    m_reason = server.isRunning() ? missingPart() : server.skipReason();
    if (!m_reason.isEmpty())
        return;
    m_environment = server.environment();
    // The Anthy engine is a script of the system's python3, which has the
    // modules it needs: the system's programs come first.
    m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
    if (!startBus()) {
        m_reason = QStringLiteral("no D-Bus session starts");
        return;
    }
    // A new home's Anthy starts in latin input; 0 is hiragana.
    QString mode;
    run(program("gsettings"), {QStringLiteral("set"), kAnthyMode, QStringLiteral("input-mode"), QStringLiteral("0")});
    if (!run(program("gsettings"), {QStringLiteral("get"), kAnthyMode, QStringLiteral("input-mode")}, &mode)
        || mode != u"0") {
        m_reason = QStringLiteral("Anthy's input mode cannot be set (no dconf)");
        return;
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
        return;
    }
    m_environment.insert(QStringLiteral("IBUS_ADDRESS"), address);
    m_environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
    m_environment.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("ibus"));
    m_environment.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=ibus"));
    m_running = true;
}

InputMethod::~InputMethod()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // Its engine and helpers go with it.
        run(program("ibus"), {QStringLiteral("exit")});
        end(m_daemon);
    }
    end(m_bus);
}

QString InputMethod::missingPart()
{
    for (const char *name : {"dbus-daemon", "ibus-daemon", "ibus", "gsettings"}) {
        if (program(name).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(name));
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/share/ibus/component/anthy.xml")))
        return QStringLiteral("ibus-anthy is not installed");
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                           + QStringLiteral("/platforminputcontexts/libibusplatforminputcontextplugin.so")))
        return QStringLiteral("Qt's ibus plug-in is not installed");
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

bool InputMethod::run(const QString &program, const QStringList &arguments, QString *output) const
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(kStartMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return true;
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
