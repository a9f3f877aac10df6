#include "app/frame/CIVApp.h"
#include "app/frame/CMainFrame.h"
#include "platform/HeapWarmUp.h"
#include "platform/gui/FirstFrameExit.h"
#include "platform/gui/FontConfigStart.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/StartWarmUp.h"
#include "platform/gui/WebEngineSetup.h"
#include "store/BoxScanPrefetch.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>

int main(int argc, char *argv[])
{
    // Qt takes the first thread that asks for its thread data as the
    // program's main thread, for as long as that thread lives. The start's
    // workers read settings through Qt before the application object is
    // made, so this thread asks first.
    QThread::currentThread();
    // Before anything allocates much.
    const HeapWarmUp heapWarmUp;
    // The start's arguments, whole, before Qt is given its part of them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The environment is changed before any thread that reads it starts: a
    // getenv on another thread (fontconfig's, a first local time's) is not
    // safe against a setenv.
    PrepareDesktopSession(argc, argv);
    if (!DisplayFoundOrSaysWhy(argc, argv))
        return EXIT_FAILURE;
    PrepareWebEngine();
    // Fontconfig reads its configuration while Qt is set up.
    FontConfigStart fontConfig;
    // The path-conversion program that the start waits for runs while Qt
    // is set up.
    CIVApp::StartHarnwickEarly();
    // The first box's folder is read on a worker while Qt and the window
    // are set up; the scan kept from the last run, far shorter to read, is
    // read once Qt is set up.
    std::unique_ptr<BoxScanPrefetch> startScan = CIVApp::PrefetchStartBox(arguments);
    QApplication app(argc, argv);
    if (startScan)
        startScan->Proceed();
    SetUpDesktopProgram(QStringLiteral("vopa"));
    QApplication::setQuitOnLastWindowClosed(false);
    const StartWarmUp warmUp(&fontConfig);
    CIVApp vopa;
    vopa.SetStartScan(std::move(startScan));
    vopa.SetFontConfigStart(&fontConfig);
    if (!vopa.InitInstance(ProgramArguments())) {
        vopa.ExitInstance();
        return StartExitCode();
    }
    if (vopa.MainFrame())
        FirstFrameExit::Watch(vopa.MainFrame());
    SessionEnd::Install({[&vopa] { return vopa.EndWithSession(); }, [&vopa] { vopa.KeepWithoutDisplay(); }});
    const int code = QApplication::exec();
    vopa.ExitInstance();
    return code;
}
