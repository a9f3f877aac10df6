/*
 * Starts the updater: checks for a display, sets up the application and runs the event loop only
 * when CRennowdateApp's start succeeds.
 */
#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"
#include "updater/CRennowdateApp.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("rennow"));
    // Closing the last dialog does not end the program; it must quit itself.
    QApplication::setQuitOnLastWindowClosed(false);
    CRennowdateApp rennow;
    if (!rennow.InitInstance(ProgramArguments()))
        return StartExitCode();
    SessionEnd::Install({[&rennow] { return rennow.EndWithSession(); }, {}});
    return QApplication::exec();
}
