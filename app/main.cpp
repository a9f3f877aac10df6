#include "app/CIVApp.h"
#include "app/CMainFrame.h"
#include "platform/gui/WebEngineSetup.h"
#include "store/BoxScanPrefetch.h"

#include <QApplication>
#include <QEvent>

namespace {

// For the start-up benchmark: ends the program at the main window's first
// paint (VOPA_FIRST_PAINT_EXIT set).
class FirstPaintExit : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // On a desktop the program runs on X11 (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The first box's folder is read on a worker while Qt and the window
    // are set up.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    std::unique_ptr<BoxScanPrefetch> startScan = CIVApp::PrefetchStartBox(arguments);
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vopa"));
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setQuitOnLastWindowClosed(false);
    CIVApp vopa;
    vopa.SetStartScan(std::move(startScan));
    FirstPaintExit firstPaint;
    if (!vopa.InitInstance(QApplication::arguments().mid(1)))
        return vopa.ExitInstance();
    if (qEnvironmentVariableIsSet("VOPA_FIRST_PAINT_EXIT") && vopa.MainFrame())
        vopa.MainFrame()->installEventFilter(&firstPaint);
    const int code = QApplication::exec();
    vopa.ExitInstance();
    return code;
}
