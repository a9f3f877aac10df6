#include "linkconv/CAbsToRltApp.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/ProgramStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareDesktopSession();
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("marlisk"));
    QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    CAbsToRltApp marlisk;
    if (!marlisk.InitInstance(QApplication::arguments().mid(1)))
        return 0;
    return marlisk.Run();
}
