#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"
#include "printtool/CQorbinApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("qorbin"));
    QApplication::setQuitOnLastWindowClosed(false);
    CQorbinApp qorbin;
    if (!qorbin.InitInstance(ProgramArguments()))
        return 0;
    SessionEnd::Install();
    return QApplication::exec();
}
