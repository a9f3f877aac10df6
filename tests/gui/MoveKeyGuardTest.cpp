// The keys the user presses while the window manager holds the pointer
// over the screen to move a window, as kwin does with an input-only window
// of its own over the whole screen, reach no window of the program, nor
// does the release of a key pressed then; the next key does. Windows like
// it that hold nothing (mutter's guard window below the windows it shows,
// another program's, the window manager's smaller ones) keep no key. The
// program on an X server of the test's own, its window manager a client of
// the test's that names itself on the root, keys typed with xdotool.

#include "platform/gui/MoveKeyGuard.h"
#include "tests/support/TestChild.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

constexpr int kWait = 20000;

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    return tool.waitForFinished(kWait) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A client of the test's own on the program's display, which lays windows
// on the root; named as the window manager, it is one.
class Client
{
public:
    explicit Client(bool manager)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        if (!manager)
            return;
        const quint32 check = lay(QRect(-1, -1, 1, 1), Top, 0);
        static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof kCheck - 1, kCheck), nullptr);
        for (const xcb_window_t window : {m_root, check})
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_WINDOW, 32, 1, &check);
        std::free(atom);
        sync();
    }
    ~Client() { xcb_disconnect(m_c); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    QRect screen() const { return m_screen; }

    // An input-only window shown on the root, above every window, below
    // every one, or just below one.
    enum Stack { Top, Bottom, Below };
    quint32 lay(const QRect &rect, Stack stack, quint32 sibling)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, 0, window, m_root, qint16(rect.x()), qint16(rect.y()), quint16(rect.width()),
                          quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // mutter stacks its guard before it shows it; kwin raises its
        // window for a move as it shows it.
        if (stack != Top) {
            const quint32 below[] = {sibling, XCB_STACK_MODE_BELOW};
            xcb_configure_window(m_c, window,
                                 stack == Below ? XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE
                                                : XCB_CONFIG_WINDOW_STACK_MODE,
                                 stack == Below ? below : below + 1);
        }
        xcb_map_window(m_c, window);
        if (stack == Top) {
            const quint32 above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        sync();
        return window;
    }
    void take(quint32 window)
    {
        xcb_destroy_window(m_c, window);
        sync();
    }
    // A window of its own shown, which takes the keyboard (as kwin's window
    // menu does).
    bool takesKeyboard()
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 600, 400, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_c, window);
        sync();
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }

private:
    // Once the server has done what was asked.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    QRect m_screen;
};

// Counts the releases of Return the program's widgets hear.
class Releases : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
            && watched->isWidgetType())
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A question with a field, Return answering it, shown and given the
// keyboard.
class Question : public QDialog
{
public:
    Question()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(field);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        layout->addWidget(buttons);
        setGeometry(100, 100, 300, 120);
        show();
    }
    bool hasKeyboard()
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(winId())})
            && QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, kWait);
    }

    QLineEdit *field = new QLineEdit(this);
};

} // namespace

// Each window laid on the root while "b" and Return are typed into the
// question's field, which holds "a" already, or before the question came
// and took the keyboard; a Return pressed then is released after the
// window goes, and "c" typed.
VOPA_TEST_CHILD(keysWhileAWindowIsLaidOverTheScreen)
{
    MoveKeyGuard::Install();
    // The window manager names itself after the program started, as one
    // started anew does.
    Client manager(true);
    Client other(false);
    Releases releases;
    qApp->installEventFilter(&releases);
    const QRect screen = manager.screen();
    const struct
    {
        const char *name;
        Client &by;
        QRect rect;
        Client::Stack stack;
        bool laidFirst;
        bool holds;
    } cases[] = {
        {"the window manager's over the whole screen (kwin's for a move)", manager, screen, Client::Top, false,
         true},
        {"the same, laid before the question took the keyboard (a move chosen in kwin's menu, which had the "
         "keyboard)",
         manager, screen, Client::Top, true, true},
        {"the window manager's below every window (mutter's guard)", manager, screen, Client::Bottom, false, false},
        {"the same, below the question only (mutter's guard over the windows it hides)", manager, screen,
         Client::Below, false, false},
        {"the same, there before the question took the keyboard (as mutter keeps it)", manager, screen,
         Client::Below, true, false},
        {"another program's over the whole screen", other, screen, Client::Top, false, false},
        {"the window manager's around a window (kwin's resize borders)", manager, QRect(86, 86, 328, 148),
         Client::Top, false, false},
    };
    QStringList faults;
    for (const auto &c : cases) {
        Question question;
        if (!question.hasKeyboard())
            return TestChild::fail(QStringLiteral("%1: the question never took the keyboard").arg(c.name));
        quint32 laid = 0;
        if (c.laidFirst) {
            // Laid while another program has the keyboard, which the
            // question takes back.
            if (!other.takesKeyboard()
                || !QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, kWait))
                return TestChild::fail(QStringLiteral("%1: the program kept the keyboard").arg(c.name));
            laid = c.by.lay(c.rect, c.stack, quint32(question.winId()));
            if (!question.hasKeyboard())
                return TestChild::fail(QStringLiteral("%1: the question never took the keyboard back").arg(c.name));
        }
        const QString typed = c.laidFirst ? QString() : QStringLiteral("a");
        if (!c.laidFirst) {
            if (!xdotool({QStringLiteral("key"), QStringLiteral("a")})
                || !QTest::qWaitFor([&] { return question.field->text() == typed; }, kWait))
                return TestChild::fail(QStringLiteral("%1: the keys never reached the question").arg(c.name));
            laid = c.by.lay(c.rect, c.stack, quint32(question.winId()));
        }
        releases.count = 0;
        if (!xdotool({QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("keydown"), QStringLiteral("Return")}))
            return TestChild::fail(QStringLiteral("xdotool failed"));
        c.by.take(laid);
        if (!xdotool({QStringLiteral("keyup"), QStringLiteral("Return"), QStringLiteral("key"), QStringLiteral("c")}))
            return TestChild::fail(QStringLiteral("xdotool failed"));
        if (c.holds) {
            // "c" is heard after everything typed before it.
            if (!QTest::qWaitFor([&] { return question.field->text() == typed + QLatin1Char('c'); }, kWait)
                || question.result() != QDialog::Rejected || !question.isVisible() || releases.count != 0)
                faults.append(QStringLiteral("%1: the field holds \"%2\", the question %3, %4 release(s) of Return "
                                             "heard")
                                  .arg(c.name, question.field->text(),
                                       question.isVisible() ? QStringLiteral("open") : QStringLiteral("answered"))
                                  .arg(releases.count));
        } else if (!QTest::qWaitFor([&] { return question.result() == QDialog::Accepted; }, kWait)
                   || !question.field->text().startsWith(typed + QLatin1Char('b'))) {
            faults.append(QStringLiteral("%1: the keys were kept (the field holds \"%2\", the question %3)")
                              .arg(c.name, question.field->text(),
                                   question.isVisible() ? QStringLiteral("open") : QStringLiteral("answered")));
        }
    }
    if (!faults.isEmpty())
        return TestChild::fail(faults.join(QLatin1Char('\n')));
    return 0;
}

TEST(MoveKeyGuardTest, KeysPressedWhileTheWindowManagerHoldsTheScreenReachNoWindow)
{
    XServer server(QSize(800, 600));
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("keysWhileAWindowIsLaidOverTheScreen"), {},
                                                     server.environment()));
    ASSERT_TRUE(child->waitForFinished(120000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
}
