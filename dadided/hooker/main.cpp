#include "dadided/LowLevelHooker.h"
#include "platform/desktop/DesktopBridge.h"

#include <QCoreApplication>

// The hook program: started by the station with the station's window as its
// argument.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vopa"));
    QCoreApplication::setOrganizationName(QStringLiteral("Qel"));
    const WindowId station = QCoreApplication::arguments().value(1).toULongLong();
    LowLevelHooker hooker(station, DesktopBridge::instance());
    if (!hooker.Start())
        return 0;
    QObject::connect(&hooker, &LowLevelHooker::stopped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
