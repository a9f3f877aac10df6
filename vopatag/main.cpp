#include "common/Names.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/ipc/NamedMutex.h"
#include "vopatag/CTagProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    // One tag program shows the tags; a second start leaves it to it.
    NamedMutex instance(VopaNames::kTagProgram);
    if (!instance.tryLock())
        return 0;
    CTagProgram tags;
    if (!tags.Create())
        return 1;
    QObject::connect(&tags, &CTagProgram::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    tags.ShowAllTags();
    return QApplication::exec();
}
