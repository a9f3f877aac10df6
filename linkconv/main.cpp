#include "linkconv/CAbsToRltApp.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/ProgramStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("marlisk"));
    QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    CAbsToRltApp marlisk;
    if (!marlisk.InitInstance(ProgramArguments()))
        return 0;
    return marlisk.Run();
}
