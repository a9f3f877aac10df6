#include "app/CIVApp.h"
#include "app/CMainFrame.h"
#include "platform/gui/AfterFirstPaint.h"
#include "platform/gui/WebEngineSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // On a desktop the program runs on X11 (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    CIVApp vopa;
    if (!vopa.InitInstance(QApplication::arguments().mid(1)))
        return vopa.ExitInstance();
    // For the start-up benchmark: the program ends at the main window's
    // first paint.
    if (qEnvironmentVariableIsSet("VOPA_FIRST_PAINT_EXIT") && vopa.MainFrame())
        AfterFirstPaint::Run(vopa.MainFrame(), [] { QCoreApplication::exit(0); });
    const int code = QApplication::exec();
    vopa.ExitInstance();
    return code;
}
