#include "platform/desktop/DesktopBridge.h"

#include "tests/support/XServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kWaitMs = 10000;

// A plain top-level window made by a client of the test's own, with the
// properties the bridge reads.
class TestWindow
{
public:
    TestWindow(const QString &display, const QByteArray &title, const QByteArray &wmClass, quint32 pid)
    {
        const QByteArray name = display.toLocal8Bit();
        m_c = xcb_connect(name.constData(), nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 40, 50, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        setProperty(m_window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, title.size(), title.constData());
        setProperty(m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.constData());
        setProperty(m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(m_c, m_window);
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~TestWindow() { xcb_disconnect(m_c); }

    quint32 id() const { return m_window; }

    // What a window manager does: names the active window on the root.
    void announceActive(quint32 window)
    {
        setProperty(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint8 format, quint32 length,
                     const void *data)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, type, format, length, data);
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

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
    TestWindow other(m_x.display(), "other", QByteArray("other\0Other\0", 12), 1);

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
    TestWindow window(m_x.display(), "取り込み元 - Editor", QByteArray("editor\0Editor\0", 14), 4242);

    // Without a window manager: the input focus.
    std::optional<DesktopBridge::WindowInfo> active = bridge.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->window, window.id());
    EXPECT_EQ(active->title, QStringLiteral("取り込み元 - Editor"));
    EXPECT_EQ(active->windowClass, QStringLiteral("Editor"));
    EXPECT_EQ(active->pid, 4242);
    EXPECT_EQ(active->frame, QRect(40, 50, 300, 200));

    // With one: the window it names, whatever has the focus.
    TestWindow other(m_x.display(), "other", QByteArray("o\0O\0", 4), 1);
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
