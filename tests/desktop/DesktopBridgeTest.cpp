#include "platform/desktop/DesktopBridge.h"

#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>


namespace {

constexpr int kWaitMs = 10000;

class DesktopBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_x.isRunning())
            GTEST_SKIP() << m_x.skipReason().toStdString();
    }

    XServer m_x;
};

const DesktopBridge::HotKey kCtrlShiftK{DesktopBridge::keysymOfVirtualKey('K'),
                                        DesktopBridge::Control | DesktopBridge::Shift};

// A program on the X server: a window the user sees and a hidden one, which
// takes the selections as toolkits take them.
class SelectionProgram
{
public:
    explicit SelectionProgram(const XServer &x) : m_c(x.connect())
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        for (xcb_window_t *window : {&shown, &hidden}) {
            *window = xcb_generate_id(m_c);
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, *window, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        }
        xcb_map_window(m_c, shown);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~SelectionProgram() { xcb_disconnect(m_c); }

    void take(const char *selection)
    {
        xcb_intern_atom_reply_t *name =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(qstrlen(selection)), selection), nullptr);
        xcb_set_selection_owner(m_c, hidden, name->atom, XCB_CURRENT_TIME);
        std::free(name);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    xcb_window_t shown = 0;
    xcb_window_t hidden = 0;

private:
    xcb_connection_t *m_c;
};

// Switches the keyboard layout of the test's X server, as the user's switch
// does.
bool setLayout(const XServer &x, const char *layout)
{
    QProcess setxkbmap;
    setxkbmap.setProcessEnvironment(x.environment());
    setxkbmap.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(layout)});
    return setxkbmap.waitForFinished(kWaitMs) && setxkbmap.exitStatus() == QProcess::NormalExit
        && setxkbmap.exitCode() == 0;
}

} // namespace

TEST(DesktopBridgeWithoutX11, AnswersUnsupported)
{
    DesktopBridge bridge(QStringLiteral(":9731")); // no server there
    EXPECT_FALSE(bridge.isSupported());
    EXPECT_FALSE(bridge.grabHotKey(1, kCtrlShiftK));
    EXPECT_FALSE(bridge.sendKeyStroke(kCtrlShiftK));
    EXPECT_FALSE(bridge.activeWindow().has_value());
    EXPECT_FALSE(bridge.pointer().has_value());
}

TEST(DesktopBridgeKeys, VirtualKeysBecomeKeysyms)
{
    const struct
    {
        int virtualKey;
        quint32 keysym;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'0', '0'}, {'9', '9'}, {0x70, 0xFFBE}, {0x7B, 0xFFC9}, {-1, 0}, {47, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DesktopBridge::keysymOfVirtualKey(c.virtualKey), c.keysym) << c.virtualKey;
}

TEST_F(DesktopBridgeTest, AGrabbedKeyArrivesWhicheverWindowHasTheFocus)
{
    DesktopBridge bridge(m_x.display());
    ASSERT_TRUE(bridge.isSupported());
    ASSERT_TRUE(bridge.grabHotKey(7, kCtrlShiftK));
    XServer::Window other(m_x, "other", QByteArray("other\0Other\0", 12), 1);

    QSignalSpy pressed(&bridge, &DesktopBridge::hotKeyPressed);
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+k"}));
    ASSERT_TRUE(pressed.wait(kWaitMs));
    EXPECT_EQ(pressed.takeFirst().value(0).toInt(), 7);

    // Caps Lock on does not hide the key.
    ASSERT_TRUE(m_x.xdotool({"key", "Caps_Lock", "ctrl+shift+k", "Caps_Lock"}));
    ASSERT_TRUE(pressed.wait(kWaitMs));
    EXPECT_EQ(pressed.takeFirst().value(0).toInt(), 7);
}

TEST_F(DesktopBridgeTest, AKeyAnotherProgramHoldsCannotBeGrabbed)
{
    DesktopBridge first(m_x.display());
    DesktopBridge second(m_x.display());
    ASSERT_TRUE(first.grabHotKey(1, kCtrlShiftK));
    EXPECT_FALSE(second.grabHotKey(1, kCtrlShiftK));
    first.releaseHotKeys();
    EXPECT_TRUE(second.grabHotKey(1, kCtrlShiftK));
}

TEST_F(DesktopBridgeTest, KeyStrokesReachTheServer)
{
    DesktopBridge listener(m_x.display());
    DesktopBridge typist(m_x.display());
    const DesktopBridge::HotKey ctrlAlt7{DesktopBridge::keysymOfVirtualKey('7'),
                                         DesktopBridge::Control | DesktopBridge::Alt};
    ASSERT_TRUE(listener.grabHotKey(3, ctrlAlt7));
    QSignalSpy pressed(&listener, &DesktopBridge::hotKeyPressed);
    ASSERT_TRUE(typist.sendKeyStroke(ctrlAlt7));
    ASSERT_TRUE(pressed.wait(kWaitMs));
    EXPECT_EQ(pressed.takeFirst().value(0).toInt(), 3);
}

TEST_F(DesktopBridgeTest, TheActiveWindowWithItsTitleClassAndProcess)
{
    DesktopBridge bridge(m_x.display());
    XServer::Window window(m_x, "取り込み元 - Editor", QByteArray("editor\0Editor\0", 14), 4242);

    // Without a window manager: the input focus.
    std::optional<DesktopBridge::WindowInfo> active = bridge.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->window, window.id());
    EXPECT_EQ(active->title, QStringLiteral("取り込み元 - Editor"));
    EXPECT_EQ(active->windowClass, QStringLiteral("Editor"));
    EXPECT_EQ(active->pid, 4242);
    EXPECT_EQ(active->frame, QRect(40, 50, 300, 200));

    // With one: the window it names, whatever has the focus.
    XServer::Window other(m_x, "other", QByteArray("o\0O\0", 4), 1);
    window.announceActive(window.id());
    active = bridge.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->window, window.id());
}

TEST_F(DesktopBridgeTest, ThePointer)
{
    DesktopBridge bridge(m_x.display());
    ASSERT_TRUE(m_x.xdotool({"mousemove", "123", "456"}));
    EXPECT_EQ(bridge.pointer().value_or(QPoint()), QPoint(123, 456));
}

// A pager's request carries the server's time: mutter then switches to the
// workspace of a window on another one and activates it, although another
// window has just taken typing (with no time, it only marked the window as
// demanding attention).
TEST_F(DesktopBridgeTest, AWindowOnAnotherWorkspaceComesWithItsWorkspace)
{
    WindowManager mutter(m_x, WindowManager::Mutter);
    if (!mutter.isRunning())
        GTEST_SKIP() << mutter.skipReason().toStdString();
    XWindows windows(m_x);
    XServer::Window far(m_x, "far", QByteArray("far\0Far\0", 8), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(1).contains(far.id()); }, kWaitMs));
    ASSERT_TRUE(m_x.xdotool({"set_desktop_for_window", QString::number(far.id()), "1"}));
    XServer::Window typedInto(m_x, "端末", QByteArray("xterm\0XTerm\0", 12), 2);
    ASSERT_TRUE(m_x.xdotool({"mousemove", "--window", QString::number(typedInto.id()), "20", "20", "click", "1"}));
    typedInto.tookTyping();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.currentDesktop() == 0 && windows.activeWindow() == typedInto.id(); }, kWaitMs));

    DesktopBridge bridge(m_x.display());
    EXPECT_TRUE(bridge.activateWindow(far.id()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return windows.currentDesktop() == 1 && windows.activeWindow() == far.id(); }, kWaitMs))
        << "workspace " << windows.currentDesktop() << ", active " << windows.activeWindow();
}

// The keys the bridge types follow every change of the layout, also two
// changes in a row with no key typed between them (jp,us and then Dvorak,
// which moves C; us and then AZERTY, which moves A) while the bridge asks
// the server other things meanwhile, as the station asks whether the
// new-paper key is still held.
TEST_F(DesktopBridgeTest, KeyStrokesFollowEveryChangeOfTheKeyboardLayout)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        GTEST_SKIP() << "setxkbmap is not installed";
    const struct
    {
        const char *first;
        const char *then;
        char letter;
        const char *typed; // the key as xdotool types it on the layout
    } changes[] = {{"jp,us", "dvorak", 'C', "ctrl+c"}, {"us", "fr", 'A', "ctrl+a"}};

    // The listener's grab follows the layout (the hook program's part),
    // and tells where the typist's key lands.
    DesktopBridge listener(m_x.display());
    DesktopBridge typist(m_x.display());
    QSignalSpy pressed(&listener, &DesktopBridge::hotKeyPressed);
    for (const auto &change : changes) {
        SCOPED_TRACE(change.then);
        const DesktopBridge::HotKey key{DesktopBridge::keysymOfVirtualKey(change.letter), DesktopBridge::Control};
        ASSERT_TRUE(listener.grabHotKey(1, key));
        // The typist's table in use on the layout before.
        pressed.clear();
        ASSERT_TRUE(typist.sendKeyStroke(key));
        ASSERT_TRUE(pressed.wait(kWaitMs));
        for (const char *layout : {change.first, change.then}) {
            ASSERT_TRUE(setLayout(m_x, layout)) << layout;
            // Both bridges have the change once the key typed on the new
            // layout reaches the listener.
            pressed.clear();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return m_x.xdotool({"key", change.typed}) && pressed.wait(1000); }, kWaitMs))
                << layout;
            QCoreApplication::processEvents();
            (void)typist.keyHeld();
        }
        pressed.clear();
        ASSERT_TRUE(typist.sendKeyStroke(key));
        EXPECT_TRUE(pressed.wait(kWaitMs));
    }
}

// A selection is the program's whose hidden window holds it, and no other
// program's: a clipboard manager that takes the clipboard over is not the
// browser. What is selected is new until the program copies it: Chromium
// takes its primary selection again with each copy, Firefox does not. A
// copy a capture took leaves it the captured one.
TEST_F(DesktopBridgeTest, ASelectionIsTheProgramsThatHoldsItAndNewUntilItIsCopied)
{
    DesktopBridge bridge(m_x.display());
    // A selection made before the watch began is new until it is copied.
    SelectionProgram earlier(m_x);
    earlier.take("PRIMARY");
    ASSERT_TRUE(bridge.watchSelections());
    SelectionProgram browser(m_x);
    SelectionProgram manager(m_x);
    // The bridge has read what the server told it until now.
    const auto seen = [&] {
        (void)bridge.pointer();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(bridge.holdsNewSelection(earlier.shown));
    earlier.take("CLIPBOARD");
    seen();
    EXPECT_FALSE(bridge.holdsNewSelection(earlier.shown));
    EXPECT_FALSE(bridge.selectionHeldByClientOf("CLIPBOARD", browser.shown)); // nobody else's
    EXPECT_FALSE(bridge.holdsNewSelection(browser.shown));

    browser.take("PRIMARY"); // the user selects
    seen();
    EXPECT_TRUE(bridge.selectionHeldByClientOf("PRIMARY", browser.shown));
    EXPECT_FALSE(bridge.selectionHeldByClientOf("PRIMARY", manager.shown));
    EXPECT_TRUE(bridge.holdsNewSelection(browser.shown));
    EXPECT_FALSE(bridge.holdsNewSelection(manager.shown));

    browser.take("CLIPBOARD"); // its copy, as Firefox makes it
    seen();
    EXPECT_TRUE(bridge.selectionHeldByClientOf("CLIPBOARD", browser.shown));
    EXPECT_FALSE(bridge.holdsNewSelection(browser.shown));

    QTest::qWait(1500);
    browser.take("PRIMARY"); // a new selection, a moment later
    manager.take("CLIPBOARD"); // which the manager's copy does not copy
    seen();
    EXPECT_FALSE(bridge.selectionHeldByClientOf("CLIPBOARD", browser.shown));
    EXPECT_TRUE(bridge.selectionHeldByClientOf("CLIPBOARD", manager.shown));
    EXPECT_TRUE(bridge.holdsNewSelection(browser.shown));

    browser.take("CLIPBOARD"); // its copy, as Chromium makes it
    browser.take("PRIMARY");
    seen();
    EXPECT_FALSE(bridge.holdsNewSelection(browser.shown));
    EXPECT_FALSE(bridge.selectionHeldByClientOf("PRIMARY", 0));

    // A copy a capture took leaves the selection the captured one, in both
    // browsers' ways, until the user copies or selects anew.
    for (const bool chromium : {true, false}) {
        SCOPED_TRACE(chromium ? "chromium" : "firefox");
        QTest::qWait(50);
        browser.take("CLIPBOARD");
        if (chromium)
            browser.take("PRIMARY");
        seen();
        EXPECT_FALSE(bridge.holdsCapturedSelection(browser.shown));
        bridge.noteCopyCaptured(browser.shown);
        seen();
        EXPECT_TRUE(bridge.holdsCapturedSelection(browser.shown));
        EXPECT_FALSE(bridge.holdsNewSelection(browser.shown));
        EXPECT_FALSE(bridge.holdsCapturedSelection(manager.shown));
        QTest::qWait(50);
        browser.take("CLIPBOARD");
        seen();
        EXPECT_FALSE(bridge.holdsCapturedSelection(browser.shown));
    }
    QTest::qWait(50);
    browser.take("CLIPBOARD");
    seen();
    bridge.noteCopyCaptured(browser.shown);
    QTest::qWait(1500);
    browser.take("PRIMARY");
    seen();
    EXPECT_TRUE(bridge.holdsNewSelection(browser.shown));
    EXPECT_FALSE(bridge.holdsCapturedSelection(browser.shown));
}

TEST_F(DesktopBridgeTest, AProgramGivenTheIdsOfOneThatClosedHoldsANewSelection)
{
    DesktopBridge bridge(m_x.display());
    ASSERT_TRUE(bridge.watchSelections());
    const auto seen = [&] {
        (void)bridge.pointer();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    xcb_connection_t *c = m_x.connect();
    const quint32 mask = xcb_get_setup(c)->resource_id_mask;
    xcb_disconnect(c);
    // A browser whose selection a capture copied, closed at once.
    auto browser = std::make_unique<SelectionProgram>(m_x);
    const xcb_window_t closedShown = browser->shown;
    browser->take("PRIMARY");
    browser->take("CLIPBOARD");
    browser->take("PRIMARY");
    seen();
    bridge.noteCopyCaptured(closedShown);
    browser.reset();
    seen();

    // The server hands its ids to a program that comes next; the first
    // free ones go first, so one of a few does.
    std::vector<std::unique_ptr<SelectionProgram>> others;
    SelectionProgram *next = nullptr;
    for (int i = 0; i < 8 && !next; ++i) {
        others.push_back(std::make_unique<SelectionProgram>(m_x));
        if ((others.back()->shown & ~mask) == (closedShown & ~mask))
            next = others.back().get();
    }
    ASSERT_NE(next, nullptr) << "no program was given the closed one's ids";
    next->take("PRIMARY"); // the user selects in it, a moment after
    seen();
    EXPECT_TRUE(bridge.holdsNewSelection(next->shown));
    EXPECT_FALSE(bridge.holdsCapturedSelection(next->shown));
}
