#include "platform/gui/KeyboardState.h"

#include "tests/support/TestChild.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

void fakeSpace(xcb_connection_t *connection, uint8_t type)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_test_fake_input(connection, type, 65, XCB_CURRENT_TIME, screen->root, 0, 0, 0);
    // A round trip, so that the server has taken the key before we ask.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Whether Space is held at this moment.
bool spaceDown()
{
    return KeyboardState::KeyQuery(KeyboardState::kSpace).IsDown();
}

} // namespace

// Runs on an X server of its own: presses Space through XTest and asks.
VOPA_TEST_CHILD(spaceHeld)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 2;
    xcb_connection_t *connection = x11->connection();
    if (spaceDown())
        return 3;
    // A query asked ahead answers for the moment it was asked.
    KeyboardState::KeyQuery beforePress(KeyboardState::kSpace);
    fakeSpace(connection, XCB_KEY_PRESS);
    const bool held = spaceDown();
    KeyboardState::KeyQuery whileHeld(KeyboardState::kSpace);
    fakeSpace(connection, XCB_KEY_RELEASE);
    if (!held)
        return 4;
    if (spaceDown())
        return 5;
    if (beforePress.IsDown())
        return 6;
    return whileHeld.IsDown() ? 0 : 7;
}

TEST(KeyboardStateTest, SpaceHeldOnAnXServer)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--vopa-test-child=spaceHeld")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(KeyboardStateTest, NoKeyIsHeldWithoutX11)
{
    EXPECT_FALSE(spaceDown()); // offscreen here
}
