#include "platform/gui/ProgramStart.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QCoreApplication>

void UseX11WhereThereIsADisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void SetUpDesktopProgram(const QString &program)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vopa"));
    QCoreApplication::setOrganizationName(QStringLiteral("Qel"));
    StringTable::setProgram(program);
    InstallFontSubstitutions();
    UseUiFaceWhereTheDesktopNamesNone();
}
