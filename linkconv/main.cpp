#include "common/StringTable.h"
#include "linkconv/CAbsToRltApp.h"
#include "platform/gui/FontSubstitution.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // On a desktop the program runs on X11 (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    StringTable::setProgram(QStringLiteral("marlisk"));
    InstallFontSubstitutions();
    QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    CAbsToRltApp marlisk;
    if (!marlisk.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return marlisk.Run();
}
