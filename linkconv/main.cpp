#include "linkconv/CAbsToRltApp.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/ProgramSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ChooseDesktopPlatform();
    QApplication app(argc, argv);
    SetUpProgram(QStringLiteral("marlisk"));
    QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    CAbsToRltApp marlisk;
    if (!marlisk.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return marlisk.Run();
}
