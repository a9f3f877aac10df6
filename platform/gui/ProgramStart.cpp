#include "platform/gui/ProgramStart.h"

#include "platform/gui/FontSubstitution.h"

#include <QApplication>

void UseX11WhereThereIsADisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void SetUpDesktopProgram()
{
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
}
