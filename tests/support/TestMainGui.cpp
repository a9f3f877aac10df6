/*
 * Entry of the GUI tests: the same order as the core one, with a QApplication that gets an
 * offscreen platform when none is asked for.
 */
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    // Set before QApplication exists, since it reads the platform when it is built; a platform the
    // caller chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int exitCode = 0;
    if (TestChild::dispatch(argc, argv, exitCode))
        return exitCode;
    ::testing::InitGoogleMock(&argc, argv);
    exitCode = RUN_ALL_TESTS();
    TestEnvironment::cleanup();
    return exitCode;
}
