#include "platform/gui/ProgramStart.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// A D-Bus address value: bytes outside the optionally-escaped set as %XX.
QByteArray addressValue(const QString &path)
{
    QByteArray value;
    for (const char c : path.toUtf8()) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        value += plain ? QByteArray(1, c) : '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return value;
}

} // namespace

QString SessionBusInsteadOfAutolaunch(const QProcessEnvironment &env)
{
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() || !env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return {};
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return {};
    const QStringList path = env.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), path).isEmpty())
        return {};
    return QStringLiteral("unix:path=") + QString::fromLatin1(addressValue(runtime + QStringLiteral("/bus")));
}

void PrepareDesktopSession()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const QString bus = SessionBusInsteadOfAutolaunch(QProcessEnvironment::systemEnvironment());
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toLatin1());
}

void SetUpDesktopProgram(const QString &program)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vopa"));
    QCoreApplication::setOrganizationName(QStringLiteral("Qel"));
    StringTable::setProgram(program);
    InstallFontSubstitutions();
    UseUiFaceWhereTheDesktopNamesNone();
}
