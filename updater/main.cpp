#include "platform/gui/ProgramStart.h"
#include "updater/CRennowdateApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareDesktopSession();
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("rennow"));
    QApplication::setQuitOnLastWindowClosed(false);
    CRennowdateApp rennow;
    if (!rennow.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return QApplication::exec();
}
