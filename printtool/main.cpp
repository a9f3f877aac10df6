#include "platform/gui/ProgramSetup.h"
#include "printtool/CQorbinApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ChooseDesktopPlatform();
    QApplication app(argc, argv);
    SetUpProgram(QStringLiteral("qorbin"));
    QApplication::setQuitOnLastWindowClosed(false);
    CQorbinApp qorbin;
    if (!qorbin.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return QApplication::exec();
}
