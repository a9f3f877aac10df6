/*
 * Test entry point: it isolates the environment and builds the Qt application, adding the
 * offscreen platform and web engine set-up when VOPA_TEST_GUI is defined. A run that
 * TestChild::dispatch takes returns its code; otherwise gtest runs every test.
 */
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

#ifdef VOPA_TEST_GUI
#include "platform/gui/WebEngineSetup.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
#ifdef VOPA_TEST_GUI
    // A platform the caller chose stays, and this is set before the application reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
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
