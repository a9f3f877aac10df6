#include "platform/gui/ProgramStart.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/SessionEnd.h"
#include "printtool/CQorbinApp.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    SetUpDesktopProgram(QStringLiteral("qorbin"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Its messages have no window of the tool to sit on, and its preview
    // stays on top: they would open under it.
    Prompt::SetTopmost(true);
    CQorbinApp qorbin;
    if (!qorbin.InitInstance(ProgramArguments()))
        return StartExitCode();
    SessionEnd::Install();
    return QApplication::exec();
}
