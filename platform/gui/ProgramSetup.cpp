/*
 * Picks Qt's platform before the application exists, then sets the application's names, the
 * program's string table and the font substitutions once it does.
 */
#include "platform/gui/ProgramSetup.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QCoreApplication>

void ChooseDesktopPlatform()
{
    // A QT_QPA_PLATFORM already set is kept; xcb is chosen only where it is unset and DISPLAY
    // names an X display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void SetUpProgram(const QString &program)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vopa"));
    QCoreApplication::setOrganizationName(QStringLiteral("Qel"));
    StringTable::setProgram(program);
    InstallFontSubstitutions();
}
