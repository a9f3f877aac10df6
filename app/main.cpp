#include "app/CIVApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    CIVApp vopa;
    if (!vopa.InitInstance(QApplication::arguments().mid(1)))
        return vopa.ExitInstance();
    const int code = QApplication::exec();
    vopa.ExitInstance();
    return code;
}
