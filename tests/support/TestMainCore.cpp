/*
 * Entry of the non-GUI tests: isolated environment, a QCoreApplication, a child run handed to
 * TestChild::dispatch, else every gtest test, then cleanup.
 */
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    if (TestChild::dispatch(argc, argv, exitCode))
        return exitCode;
    ::testing::InitGoogleMock(&argc, argv);
    exitCode = RUN_ALL_TESTS();
    TestEnvironment::cleanup();
    return exitCode;
}
