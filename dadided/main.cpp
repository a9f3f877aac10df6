#include "common/StringTable.h"
#include "dadided/CDadidedApp.h"
#include "platform/gui/FontSubstitution.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // On a desktop the station runs on X11 (XWayland included): its hot keys
    // and the capture source come from the X server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    StringTable::setProgram(QStringLiteral("dadided"));
    InstallFontSubstitutions();
    CDadidedApp dadided;
    if (!dadided.InitInstance(QApplication::arguments().mid(1)))
        return dadided.ExitInstance();
    const int code = QApplication::exec();
    dadided.ExitInstance();
    return code;
}
