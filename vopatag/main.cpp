#include "common/Names.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"
#include "platform/ipc/NamedMutex.h"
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
    // One tag program shows the tags; a second start leaves it to it.
    NamedMutex instance(VopaNames::kTagProgram);
    if (!instance.tryLock())
        return 0;
    CTagProgram tags;
    if (!tags.Create())
        return 1;
    QObject::connect(&tags, &CTagProgram::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    tags.ShowAllTags();
    SessionEnd::Install();
    return QApplication::exec();
}
