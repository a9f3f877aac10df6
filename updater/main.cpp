#include "common/StringTable.h"
#include "updater/CRennowdateApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    StringTable::setProgram(QStringLiteral("rennow"));
    CRennowdateApp rennow;
    if (!rennow.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return QApplication::exec();
}
