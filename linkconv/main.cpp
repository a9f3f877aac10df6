#include "linkconv/CAbsToRltApp.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("marlisk"));
    QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    CAbsToRltApp marlisk;
    if (!marlisk.InitInstance(ProgramArguments()))
        return StartExitCode();
    // The end of its loop ends the dialog, its run stopped, as its close does.
    SessionEnd::Install();
    return marlisk.Run();
}
