#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"
#include "printtool/CQorbinApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // On a desktop the program runs on X11 (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    StringTable::setProgram(QStringLiteral("qorbin"));
    InstallFontSubstitutions();
    CQorbinApp qorbin;
    if (!qorbin.InitInstance(QApplication::arguments().mid(1)))
        return qorbin.ExitInstance();
    const int code = QApplication::exec();
    qorbin.ExitInstance();
    return code;
}
