#include "dadided/CDadidedApp.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/SessionEnd.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    // The hot keys and the capture source come from the X server.
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("dadided"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Its messages have no window of the station to sit on.
    Prompt::SetTopmost(true);
    CDadidedApp dadided;
    if (!dadided.InitInstance(ProgramArguments())) {
        dadided.ExitInstance();
        return StartExitCode();
    }
    // Its close is the end of the loop: ExitInstance does the rest.
    SessionEnd::Install();
    const int code = QApplication::exec();
    dadided.ExitInstance();
    return code;
}
