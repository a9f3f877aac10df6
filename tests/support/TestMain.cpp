#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

#ifdef VOPA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <unistd.h>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
#ifdef VOPA_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox refuses to start as root (CI runs as root),
    // also when a test program is started by hand.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine shares its GL context with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    TestApplication app(argc, argv);
    int exitCode = 0;
    if (TestChild::dispatch(argc, argv, exitCode))
        return exitCode;
    ::testing::InitGoogleMock(&argc, argv);
    exitCode = RUN_ALL_TESTS();
    TestEnvironment::cleanup();
    return exitCode;
}
