// As the main window shows, it asks the desktop's input method to switch
// input on for it, or off where "起動時に自動でIMEをONしない" is set. fcitx5
// takes such a request over the session bus; here a stand-in of its
// controller answers on a session bus of the test's own, or the real fcitx5
// runs there while another program had the keyboard first, and the window
// runs in a child process on an X server of the test's own, where a window
// manager gives it the keyboard.

#include "app/frame/CMainFrame.h"
#include "app/frame/StartupCommand.h"
#include "platform/VopaSet.h"
#include "tests/app/PaperRoadFixture.h"
#include "tests/support/InputMethod.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWait = 20000;

// A session bus of the test's own (dbus-daemon), on which a request that
// would start fcitx5 runs a stand-in that only leaves a mark.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_reason = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString services = m_folder.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        writeFile(services + QStringLiteral("/org.fcitx.Fcitx5.service"),
                  "[D-BUS Service]\nName=org.fcitx.Fcitx5\nExec=/usr/bin/touch " + startedMark().toUtf8() + "\n");
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        writeFile(config, "<busconfig><type>session</type><listen>unix:path=" + m_folder.filePath("bus").toUtf8()
                              + "</listen><servicedir>" + services.toUtf8()
                              + "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
                                "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>");
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(kWait) || !m_daemon.waitForReadyRead(kWait)) {
            m_reason = QStringLiteral("dbus-daemon did not start");
            return;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("controller"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    QString skipReason() const { return m_reason; }
    QString address() const { return m_address; }
    // Left where fcitx5 would have been started for a request.
    QString startedMark() const { return m_folder.filePath(QStringLiteral("fcitx5-started")); }

private:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_reason;
};

// fcitx5's controller as the program sees it: the methods asked, in order.
class FakeController : public QDBusVirtualObject
{
public:
    explicit FakeController(const PrivateBus &bus)
        : m_bus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("controller")))
    {
        m_bus.registerVirtualObject(QStringLiteral("/controller"), this);
        m_bus.registerService(QStringLiteral("org.fcitx.Fcitx5"));
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.fcitx.Fcitx.Controller1"))
            return false;
        asked.append(message.member());
        connection.send(message.createReply());
        return true;
    }

    QStringList asked;

private:
    QDBusConnection m_bus;
};

// The main window's start with the option NoIme; empty once it has the
// keyboard, else what went wrong.
QString showMainWindow(CMainFrame &frame, int noIme)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("NoIme"), noIme);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    if (!frame.Create())
        return QStringLiteral("no frame");
    frame.LoadWindow(StartupCommand::NewPaper, 0);
    if (!QTest::qWaitForWindowActive(&frame, kWait))
        return QStringLiteral("the window never had the keyboard");
    return {};
}

} // namespace

// The main window's start, the option given as args[0]. Ends once the
// window has the keyboard and what it asked has reached the bus.
VOPA_TEST_CHILD(startWithTheInputMethod)
{
    CMainFrame frame;
    const QString wrong = showMainWindow(frame, args.value(0).toInt());
    if (!wrong.isEmpty())
        return TestChild::fail(wrong);
    // What waits for the next turn of the event loop goes; a call on the
    // same connection answers only after the bus has taken what went before.
    QCoreApplication::processEvents();
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5"));
    return 0;
}

// The option off: input is switched on; on: it is switched off, never on;
// without fcitx5 on the bus nothing is asked of it and it is not started,
// whichever module of Qt the program types through.
TEST(InputMethodStartTest, TheWindowSwitchesTheInputMethodAsTheOptionSays)
{
    XServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    struct Case
    {
        const char *noIme;
        bool fcitx;
        const char *asked;
        const char *module = ""; // QT_IM_MODULE
    };
    for (const Case &c : {Case{"0", true, "Activate"}, Case{"1", true, "Deactivate"}, Case{"0", false, ""},
                          Case{"0", false, "", "fcitx"}}) {
        SCOPED_TRACE(std::string("NoIme ") + c.noIme + (c.fcitx ? " with fcitx5" : " without fcitx5") + " module "
                     + c.module);
        PrivateBus bus;
        if (!bus.isRunning())
            GTEST_SKIP() << bus.skipReason().toStdString();
        std::unique_ptr<FakeController> controller;
        if (c.fcitx)
            controller = std::make_unique<FakeController>(bus);
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        if (*c.module)
            environment.insert(QStringLiteral("QT_IM_MODULE"), QString::fromLatin1(c.module));
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("startWithTheInputMethod"), {c.noIme}, environment));
        ASSERT_TRUE(QTest::qWaitFor([&] { return child->state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
        if (controller) {
            // The request went before the child's last call, and is read here.
            (void)QTest::qWaitFor([&] { return !controller->asked.isEmpty(); }, kWait);
            EXPECT_EQ(controller->asked.join(u' ').toStdString(), c.asked);
        }
        EXPECT_FALSE(QFileInfo::exists(bus.startedMark()));
        forgetFrameSettings();
    }
}

// Another program that has the keyboard as the main window starts: a field
// whose input fcitx5 has switched on (args[0] "on") or left off. Prints
// "ready" once fcitx5 has it so, then waits to be ended.
VOPA_TEST_CHILD(holdTheKeyboard)
{
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("another program"));
    field.show();
    field.activateWindow();
    if (!QTest::qWaitForWindowActive(&field, kWait))
        return TestChild::fail(QStringLiteral("the field never had the keyboard"));
    const int wanted = args.value(0) == u"on" ? 2 : 1;
    // fcitx5 knows the field's input a moment after it has the keyboard.
    if (!QTest::qWaitFor([&] {
            if (wanted == 2)
                InputMethod::askFcitx5(QProcessEnvironment::systemEnvironment(), QStringLiteral("Activate"));
            return InputMethod::fcitxStateHere() == wanted;
        }, kWait))
        return TestChild::fail(QStringLiteral("fcitx5 never had the field's input as asked"));
    std::printf("ready\n");
    std::fflush(stdout);
    QTest::qWait(120000);
    return 0;
}

// The main window's start as a user starts it, the option given as args[0];
// prints "asked" once nothing waits to be asked any more, then waits to be
// ended.
VOPA_TEST_CHILD(startAfterAnotherProgram)
{
    CMainFrame frame;
    const QString wrong = showMainWindow(frame, args.value(0).toInt());
    if (!wrong.isEmpty())
        return TestChild::fail(wrong);
    if (!QTest::qWaitFor([&] { return !frame.findChild<QObject *>(QStringLiteral("InputMethodSwitch")); }, kWait))
        return TestChild::fail(QStringLiteral("the switch was never asked"));
    std::printf("asked\n");
    std::fflush(stdout);
    QTest::qWait(120000);
    return 0;
}

// A user starts the program from another one that has the keyboard (a
// terminal, a launcher): the main window's own input is switched on, or off
// where the option says so, and the other program's stays as it was.
TEST(InputMethodStartTest, TheSwitchActsOnTheWindowsOwnInputAtAFirstStart)
{
    XServer server;
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    InputMethod method(server, InputMethod::Fcitx5Switched);
    if (!method.isRunning())
        GTEST_SKIP() << method.skipReason().toStdString();
    struct Case
    {
        const char *noIme;
        const char *other; // the other program's input, left as it is
        int window;        // the window's own state afterwards
    };
    for (const Case &c : {Case{"0", "off", 2}, Case{"1", "on", 1}}) {
        SCOPED_TRACE(std::string("NoIme ") + c.noIme);
        std::unique_ptr<QProcess> other(TestChild::start(QStringLiteral("holdTheKeyboard"), {c.other}, method.environment()));
        ASSERT_TRUE(other->waitForStarted(kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->readAll().contains("ready") || other->state() != QProcess::Running; }, 60000));
        ASSERT_EQ(other->state(), QProcess::Running) << other->readAll().toStdString();
        std::unique_ptr<QProcess> child(
            TestChild::start(QStringLiteral("startAfterAnotherProgram"), {c.noIme}, method.environment()));
        ASSERT_TRUE(child->waitForStarted(kWait));
        QByteArray output;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            output += child->readAll();
            return output.contains("asked") || child->state() != QProcess::Running;
        }, 60000));
        ASSERT_TRUE(output.contains("asked")) << output.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return method.fcitxState() == c.window; }, kWait)) << method.fcitxState();
        // The other program has the keyboard again, its input as it was.
        ASSERT_TRUE(server.xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("another program"),
                                    QStringLiteral("windowactivate")}));
        const int otherState = QString::fromLatin1(c.other) == u"on" ? 2 : 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return method.fcitxState() == otherState; }, kWait)) << method.fcitxState();
        for (QProcess *process : {child.get(), other.get()}) {
            process->kill();
            process->waitForFinished();
        }
        forgetFrameSettings();
    }
}
