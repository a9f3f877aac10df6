// As the main window shows, it asks the desktop's input method to switch
// input on for it, or off where "起動時に自動でIMEをONしない" is set. fcitx5
// takes such a request over the session bus; here a stand-in of its
// controller answers on a session bus of the test's own, and the window
// runs in a child process on an X server of the test's own, where a window
// manager gives it the keyboard.

#include "app/frame/CMainFrame.h"
#include "app/frame/StartupCommand.h"
#include "platform/VopaSet.h"
#include "tests/app/PaperRoadFixture.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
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

} // namespace

// The main window's start, the option given as args[0]. Ends once the
// window has the keyboard and what it asked has reached the bus.
VOPA_TEST_CHILD(startWithTheInputMethod)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("NoIme"), args.value(0).toInt());
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    CMainFrame frame;
    if (!frame.Create())
        return TestChild::fail(QStringLiteral("no frame"));
    frame.LoadWindow(StartupCommand::NewPaper, 0);
    if (!QTest::qWaitForWindowActive(&frame, kWait))
        return TestChild::fail(QStringLiteral("the window never had the keyboard"));
    // What waits for the next turn of the event loop goes; a call on the
    // same connection answers only after the bus has taken what went before.
    QCoreApplication::processEvents();
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5"));
    return 0;
}

// The option off: input is switched on; on: it is switched off, never on;
// without fcitx5 on the bus nothing is asked of it and it is not started.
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
    };
    for (const Case &c : {Case{"0", true, "Activate"}, Case{"1", true, "Deactivate"}, Case{"0", false, ""}}) {
        SCOPED_TRACE(std::string("NoIme ") + c.noIme + (c.fcitx ? " with fcitx5" : " without fcitx5"));
        PrivateBus bus;
        if (!bus.isRunning())
            GTEST_SKIP() << bus.skipReason().toStdString();
        std::unique_ptr<FakeController> controller;
        if (c.fcitx)
            controller = std::make_unique<FakeController>(bus);
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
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
