#include "common/Names.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/RuntimeFolder.h"
#include "vopatag/CTagProgram.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    // Its texts are the main program's.
    SetUpDesktopProgram(QStringLiteral("vopa"));
    QApplication::setQuitOnLastWindowClosed(false);
    // One tag program shows the tags; a second start leaves it to it. Where
    // no guard or window can be made (the runtime folder full), it says why.
    NamedMutex instance(VopaNames::kTagProgram);
    if (!instance.tryLock()) {
        if (!instance.isUsable())
            SayCannotStart(CannotStartText(instance.whyUnusable()));
        return StartExitCode();
    }
    CTagProgram tags;
    if (!tags.Create()) {
        SayCannotStart(CannotStartText(RuntimeFolder::whyUnusable(RuntimeFolder::path())));
        return StartExitCode();
    }
    QObject::connect(&tags, &CTagProgram::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    tags.ShowAllTags();
    SessionEnd::Install();
    return QApplication::exec();
}
