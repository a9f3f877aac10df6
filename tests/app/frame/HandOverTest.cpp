#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "store/CFolderSet.h"
#include "tests/support/TestChild.h"
#include "tests/support/WaylandDesktop.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");

// env: the environment of a start on another display than the test's.
std::unique_ptr<QProcess> startProgram(const QString &program, const QStringList &args,
                                       const QProcessEnvironment &env)
{
    auto started = std::make_unique<QProcess>();
    started->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!env.isEmpty())
        started->setProcessEnvironment(env);
    started->start(program, args);
    return started;
}

std::unique_ptr<QProcess> startVopa(const QStringList &args, const QProcessEnvironment &env = {})
{
    return startProgram(kVopa, args, env);
}

// The capture station as the autostart of a login starts it.
std::unique_ptr<QProcess> startDadided(const QProcessEnvironment &env)
{
    return startProgram(QStringLiteral(VOPA_BIN_DIR "/dadided"), {}, env);
}

QList<WindowId> waitForFrames(int count)
{
    QList<WindowId> frames;
    (void)QTest::qWaitFor(
        [&] {
            frames = FindWindows(VopaNames::kFrameClass);
            return frames.size() >= count;
        },
        20000);
    return frames;
}

QString setting(const QString &key)
{
    QString value;
    __GetProfileString(QStringLiteral("Setting"), key, value);
    return value;
}

// A paper of the first box (one of a folder that is no box yet would bring
// the message that makes it one to the front instead) holding text.
QString paperOfTheFirstBox(const QString &name, const QByteArray &text)
{
    QString box;
    __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), box);
    if (box.isEmpty())
        return {};
    const QString paper = box + QLatin1Char('/') + name;
    QFile file(paper);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return paper;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The display a process runs on, as its environment names it.
QByteArray displayOf(qint64 pid)
{
    for (const QByteArray &variable : contents(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0')) {
        if (variable.startsWith("DISPLAY="))
            return variable.mid(8);
    }
    return {};
}

// The displays of the processes of the windows found, sorted.
QList<QByteArray> displaysOf(const QList<WindowId> &windows)
{
    QList<QByteArray> displays;
    for (const WindowId window : windows)
        displays.append(displayOf(GetWindowProcessId(window)));
    std::sort(displays.begin(), displays.end());
    return displays;
}

// The window found whose process runs on that display; 0 when none.
WindowId windowOn(const QList<WindowId> &windows, const QString &display)
{
    for (const WindowId window : windows) {
        if (displayOf(GetWindowProcessId(window)) == display.toLocal8Bit())
            return window;
    }
    return 0;
}

// Keys typed on the display into the window, as the user types them.
bool typeInto(const XServer &server, quint32 window, const QString &keys)
{
    return server.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                           QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("type"), keys});
}

} // namespace

// Two real main programs: a second start hands its request to the running
// window and ends; "/ow" opens another window.
TEST(HandOverTest, ASecondStartHandsOverToTheRunningWindow)
{
    // Nothing else of the system is to be started from here.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);

    auto first = startVopa({});
    const QList<WindowId> frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(frames.first()); }, 20000));
    // The caption names the first box, "標準".
    EXPECT_EQ(GetWindowTitle(frames.first()), QStringLiteral("標準 - Vopadesk"));

    QTemporaryDir files;
    const QString paper = files.filePath("paper.txt");
    QFile(paper).open(QIODevice::WriteOnly);
    auto second = startVopa({paper});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    // The running window took the path and cleared the setting before the
    // second start ended.
    EXPECT_TRUE(setting("TempOpenPath").isEmpty());
    EXPECT_EQ(FindWindows(VopaNames::kFrameClass).size(), 1);

    auto other = startVopa({"/ow"});
    const QList<WindowId> both = waitForFrames(2);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(other->state(), QProcess::Running);

    for (WindowId frame : both)
        EXPECT_TRUE(PostMessage(frame, WM_CLOSE));
    EXPECT_TRUE(first->waitForFinished(20000));
    EXPECT_TRUE(other->waitForFinished(20000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Version"), QStringLiteral("Number"), 0), 2970);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 0), 1);
}

// A window the user clicks the moment the main window has come keeps the
// keyboard: the window's own requests for it end once it had it, under
// GNOME's window manager, which grants them.
TEST(HandOverTest, AWindowClickedRightAfterTheMainWindowCameKeepsTheKeyboard)
{
    XServer server;
    WindowManager manager(server, WindowManager::Mutter);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    XWindows windows(server);
    XServer::Window terminal(server, "端末", "XTerm", 4242);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(4242).contains(terminal.id()); }, 10000));

    auto first = startVopa({}, server.environment());
    quint32 frame = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frame = windows.windowsOf(first->processId()).value(0);
            return frame && windows.activeWindow() == frame;
        },
        20000));
    // Given the keyboard as a click gives it: the main window may lie over
    // the point a click would take.
    ASSERT_TRUE(server.xdotool({QStringLiteral("windowactivate"), QString::number(terminal.id())}));
    terminal.tookTyping();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.activeWindow() == terminal.id(); }, 10000))
        << "active " << windows.activeWindow() << ", frame " << frame << ", terminal " << terminal.id();
    // Longer than the window's tries would go on.
    QTest::qWait(2000);
    EXPECT_EQ(windows.activeWindow(), terminal.id()) << "frame " << frame;
    EXPECT_EQ(windows.inputFocus(), terminal.id()) << "frame " << frame;

    for (WindowId running : FindWindows(VopaNames::kFrameClass))
        EXPECT_TRUE(PostMessage(running, WM_CLOSE));
    EXPECT_TRUE(first->waitForFinished(20000));
}

// "vopa PATH" typed in a terminal while the program runs, under GNOME's
// window manager: the running window opens the paper and comes to the
// front with the keyboard, although the terminal has just taken typing
// (mutter's focus-stealing prevention only marks a window that asks for
// itself as one that demands attention), also from another workspace, to
// which the desktop switches (asked for with no server time, mutter only
// marked it there). What the user types next goes into the paper.
TEST(HandOverTest, AHandedOverPaperBringsTheWindowToTheFrontWithTheKeyboard)
{
    const struct
    {
        const char *where;
        WindowManager::Kind manager;
        int workspace; // of the main window; the terminal is on the first
        // The program is held while the terminal takes the keyboard and
        // goes on as the paper is handed over, so it hears both at once.
        bool busy;
    } cases[] = {
        {"behind the terminal", WindowManager::Mutter, 0, false},
        {"on another workspace", WindowManager::Mutter, 1, false},
        // Where the window manager unmaps a window on another workspace, as
        // kwin does, a program's own request for it is only kept for later.
        {"unmapped on another workspace", WindowManager::Openbox, 1, false},
        // Qt takes a window's keyboard as lost only 400 ms after it heard of
        // the loss (a window of its own may take it meanwhile): a hand-over
        // heard sooner must not take the window for the active one.
        {"busy as the terminal took the keyboard", WindowManager::Mutter, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        XServer server;
        WindowManager manager(server, c.manager);
        if (!manager.isRunning())
            GTEST_SKIP() << manager.skipReason().toStdString();
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        XWindows windows(server);

        auto first = startVopa({}, server.environment());
        quint32 frame = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<quint32> shown = windows.windowsOf(first->processId());
                frame = shown.value(0);
                return shown.size() == 1 && windows.activeWindow() == frame;
            },
            20000));
        // The window to its workspace, once the start's own requests for the
        // keyboard (six, 200 ms apart, while it lacks it) are over: one
        // still to come would bring the desktop along.
        if (c.workspace) {
            QTest::qWait(1500);
            ASSERT_TRUE(server.xdotool({QStringLiteral("set_desktop_for_window"), QString::number(frame),
                                        QString::number(c.workspace)}));
        }

        if (c.busy)
            ::kill(pid_t(first->processId()), SIGSTOP);
        XServer::Window terminal(server, "端末", "XTerm", 4242);
        // Clicked once its window manager shows it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(4242).contains(terminal.id()); }, 10000));
        ASSERT_TRUE(server.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                    QString::number(terminal.id()), QStringLiteral("20"), QStringLiteral("20"),
                                    QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"),
                                    QStringLiteral("vopa other.txt")}));
        terminal.tookTyping();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return windows.activeWindow() == terminal.id() && windows.inputFocus() == terminal.id()
                    && windows.currentDesktop() == 0;
            },
            10000))
            << "active " << windows.activeWindow() << ", focus " << windows.inputFocus() << ", terminal "
            << terminal.id() << ", workspace " << windows.currentDesktop();

        // A paper of the first box: one of a folder that is no box yet would
        // bring the message that makes it one to the front instead.
        const QString paper = paperOfTheFirstBox(QStringLiteral("other.txt"), "other\n");
        ASSERT_FALSE(paper.isEmpty());
        auto second = startVopa({paper}, server.environment());
        if (c.busy) {
            QTest::qWait(1000);
            ::kill(pid_t(first->processId()), SIGCONT);
        }
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitCode(), 0);

        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return windows.activeWindow() == frame && windows.inputFocus() == frame
                    && windows.currentDesktop() == c.workspace;
            },
            10000))
            << "active " << windows.activeWindow() << ", focus " << windows.inputFocus() << ", frame " << frame
            << ", workspace " << windows.currentDesktop();
        // Typed on, after the pause.
        ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("type"),
                                    QStringLiteral("typed")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return contents(paper).contains("typed"); }, 10000))
            << contents(paper).data();

        for (WindowId running : FindWindows(VopaNames::kFrameClass))
            EXPECT_TRUE(PostMessage(running, WM_CLOSE));
        EXPECT_TRUE(first->waitForFinished(20000));
        QFile::remove(paper);
    }
}

// A terminal the user types "vopa PAPER" into: a Qt window on xcb, whose
// every key press stamps its _NET_WM_USER_TIME with the key's time, as
// GNOME's terminal does; a window manager's focus-stealing prevention
// refuses a request for another window that is older than that. Its text
// goes to the file args[0] at every change.
VOPA_TEST_CHILD(typingTerminal)
{
    QPlainTextEdit terminal;
    terminal.setWindowTitle(QStringLiteral("端末"));
    terminal.setGeometry(150, 150, 600, 300);
    QObject::connect(&terminal, &QPlainTextEdit::textChanged, [&] {
        QSaveFile log(args.value(0));
        if (log.open(QIODevice::WriteOnly)) {
            log.write(terminal.toPlainText().toUtf8());
            log.commit();
        }
    });
    terminal.show();
    return QApplication::exec();
}

namespace {

// Where the main window is as the user types in the terminal.
enum class Place { Behind, Minimised, OtherWorkspace };

// The user's road under GNOME's window manager: the program started with a
// paper from the terminal ("vopa PAPER": the window is asked for before it
// is first shown), then, with the main window behind the terminal,
// minimised or on another workspace, "vopa PAPER" typed in the terminal and
// started 0.2 s after the last key. The window comes to the front where the
// user is, and what the user types next goes into the handed-over paper.
void handOverFromATypingTerminal(const XDisplay &desktop)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    const QProcessEnvironment environment = desktop.environment();
    auto boxes = startVopa({QStringLiteral("/inithako")}, environment);
    ASSERT_TRUE(boxes->waitForFinished(20000));
    const QString first = paperOfTheFirstBox(QStringLiteral("first.txt"), "first\n");
    ASSERT_FALSE(first.isEmpty());
    XWindows windows(desktop);
    auto running = startVopa({first}, environment);
    quint32 frame = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frame = windows.windowsOf(running->processId()).value(0);
            return frame && windows.activeWindow() == frame;
        },
        30000));

    QTemporaryDir folder;
    const QString typed = folder.filePath(QStringLiteral("terminal.txt"));
    std::unique_ptr<QProcess> terminalProgram(TestChild::start(QStringLiteral("typingTerminal"), {typed}, environment));
    quint32 terminal = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (terminal = windows.windowsOf(terminalProgram->processId()).value(0)) != 0; }, 20000));

    const auto xdotool = [&](const QStringList &arguments) { return desktop.xdotool(arguments); };
    const struct
    {
        const char *where;
        Place place;
        int workspace; // of the main window; the terminal is on the first
    } cases[] = {
        {"behind the terminal", Place::Behind, 0},
        {"minimised", Place::Minimised, 0},
        {"on another workspace", Place::OtherWorkspace, 1},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const QString name = QStringLiteral("handed%1.txt").arg(++count);
        const QString paper = paperOfTheFirstBox(name, "handed\n");
        ASSERT_FALSE(paper.isEmpty());
        const QString window = QString::number(frame);
        ASSERT_TRUE(xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")}));
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        if (c.place == Place::Minimised) {
            ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window}));
        }
        if (c.place == Place::OtherWorkspace) {
            ASSERT_TRUE(xdotool({QStringLiteral("set_desktop_for_window"), window, QStringLiteral("1")}));
        }
        const QString command = QStringLiteral("vopa ") + name;
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(terminal),
                             QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(terminal),
                             QStringLiteral("40"), QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("1"),
                             QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), command}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QString::fromUtf8(contents(typed)).endsWith(command) && windows.activeWindow() == terminal;
            },
            10000))
            << contents(typed).data() << ", active " << windows.activeWindow() << ", terminal " << terminal;
        QTest::qWait(200);

        auto handOver = startVopa({paper}, environment);
        ASSERT_TRUE(handOver->waitForFinished(20000));
        EXPECT_EQ(handOver->exitCode(), 0);
        // In front, where the user is: shown, on the workspace shown (mutter
        // on Wayland names none before the first switch).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const int shown = windows.currentDesktop();
                return windows.activeWindow() == frame && windows.inputFocus() == frame
                    && (shown == c.workspace || shown < 0) && windows.isNormal(frame);
            },
            10000))
            << "active " << windows.activeWindow() << ", focus " << windows.inputFocus() << ", frame " << frame
            << ", terminal " << terminal << ", workspace " << windows.currentDesktop();
        const QString marker = QStringLiteral("typed%1").arg(count);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("type"), marker}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return contents(paper).contains(marker.toUtf8()); }, 10000))
            << contents(paper).data() << " | terminal: " << contents(typed).data();
        EXPECT_FALSE(contents(typed).contains(marker.toUtf8()));
    }

    for (WindowId running : FindWindows(VopaNames::kFrameClass))
        EXPECT_TRUE(PostMessage(running, WM_CLOSE));
    EXPECT_TRUE(running->waitForFinished(20000));
    terminalProgram->kill();
    terminalProgram->waitForFinished(5000);
}

} // namespace

TEST(HandOverTest, APaperTypedInATerminalComesWhereverTheWindowIsUnderMutterOnX11)
{
    XServer server;
    WindowManager manager(server, WindowManager::Mutter);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    handOverFromATypingTerminal(server);
}

// GNOME's own session: mutter on Wayland, the programs on its XWayland.
TEST(HandOverTest, APaperTypedInATerminalComesWhereverTheWindowIsUnderMutterOnWayland)
{
    WaylandDesktop desktop;
    if (!desktop.isRunning())
        GTEST_SKIP() << desktop.skipReason().toStdString();
    handOverFromATypingTerminal(desktop);
}

// One user logged in on two displays at once (a remote desktop beside the
// local one): two X servers of the test's own beside its one home and
// runtime folder.
class TwoLoginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!local.isRunning() || !remote.isRunning())
            GTEST_SKIP() << local.skipReason().toStdString() << remote.skipReason().toStdString();
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    }

    XServer local;
    XServer remote;
};

// A second login's autostart starts the capture station and the main
// program while both run on the first display: the second display gets a
// main window, a capture station and a tag program of its own, and a
// start there hands its paper over to its own display's window.
TEST_F(TwoLoginsTest, TheSecondDisplayGetsProgramsOfItsOwn)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 1);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("KeepTag"), 0);
    // The caption names the open paper.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("TitleBar"), 1);
    QList<QByteArray> sortedBoth{local.display().toLocal8Bit(), remote.display().toLocal8Bit()};
    std::sort(sortedBoth.begin(), sortedBoth.end());
    const auto running = [](const QString &windowClass, const QString &title, int count) {
        return QTest::qWaitFor([&] { return FindWindows(windowClass, title).size() == count; }, 30000);
    };

    // The first login: the station, which starts the main program, which
    // starts the tag program.
    std::vector<std::unique_ptr<QProcess>> autostart;
    autostart.push_back(startDadided(local.environment()));
    ASSERT_TRUE(running(QString(), VopaNames::kDadidedTitle, 1));
    ASSERT_TRUE(running(VopaNames::kFrameClass, QString(), 1));
    ASSERT_TRUE(running(VopaNames::kTagClass, VopaNames::kTagClass, 1));

    // The second login's autostart starts both at once (the station,
    // finding no main window of its display, may start one too).
    autostart.push_back(startDadided(remote.environment()));
    autostart.push_back(startVopa({}, remote.environment()));
    EXPECT_TRUE(running(QString(), VopaNames::kDadidedTitle, 2));
    EXPECT_TRUE(running(VopaNames::kFrameClass, QString(), 2));
    EXPECT_TRUE(running(VopaNames::kTagClass, VopaNames::kTagClass, 2));
    EXPECT_EQ(autostart[1]->state(), QProcess::Running);
    EXPECT_EQ(displaysOf(FindWindows(QString(), VopaNames::kDadidedTitle)), sortedBoth);
    EXPECT_EQ(displaysOf(FindWindows(VopaNames::kFrameClass)), sortedBoth);
    EXPECT_EQ(displaysOf(FindWindows(VopaNames::kTagClass, VopaNames::kTagClass)), sortedBoth);

    // Each main window shows on its own display.
    const WindowId localFrame = windowOn(FindWindows(VopaNames::kFrameClass), local.display());
    const WindowId remoteFrame = windowOn(FindWindows(VopaNames::kFrameClass), remote.display());
    ASSERT_NE(localFrame, 0u);
    ASSERT_NE(remoteFrame, 0u);
    const qint64 localPid = GetWindowProcessId(localFrame);
    const qint64 remotePid = GetWindowProcessId(remoteFrame);
    XWindows localWindows(local);
    XWindows remoteWindows(remote);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !localWindows.windowsOf(localPid).isEmpty() && !remoteWindows.windowsOf(remotePid).isEmpty(); },
        20000));
    EXPECT_TRUE(localWindows.windowsOf(remotePid).isEmpty());
    EXPECT_TRUE(remoteWindows.windowsOf(localPid).isEmpty());

    // A paper opened on the second display opens in its own window there.
    const QString newPaper = LoadString(IDS_NEW_PAPER_TITLE);
    EXPECT_TRUE(GetWindowTitle(localFrame).startsWith(newPaper)) << GetWindowTitle(localFrame).toStdString();
    const QString paper = paperOfTheFirstBox(QStringLiteral("remote.txt"), "remote\n");
    ASSERT_FALSE(paper.isEmpty());
    auto open = startVopa({paper}, remote.environment());
    ASSERT_TRUE(open->waitForFinished(20000));
    EXPECT_EQ(open->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetWindowTitle(remoteFrame).startsWith("remote.txt"); }, 10000))
        << GetWindowTitle(remoteFrame).toStdString();
    EXPECT_TRUE(GetWindowTitle(localFrame).startsWith(newPaper)) << GetWindowTitle(localFrame).toStdString();

    for (const WindowId frame : FindWindows(VopaNames::kFrameClass))
        PostMessage(frame, WM_CLOSE);
    for (const WindowId station : FindWindows(QString(), VopaNames::kDadidedTitle))
        PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
    // The tag programs and hook programs go with them.
    EXPECT_TRUE(running(VopaNames::kTagClass, VopaNames::kTagClass, 0));
    EXPECT_TRUE(running(VopaNames::kHookerClass, VopaNames::kHookerTitle, 0));
    EXPECT_TRUE(running(VopaNames::kFrameClass, QString(), 0));
    for (const auto &process : autostart)
        EXPECT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(20000));
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("TitleBar"), 0);
    QFile::remove(paper);
}

// The main windows of the two logins on one paper: before each writes its
// typing over the other's, it keeps the other's version in a backup and
// says so (a notice over its window), as a second window on one display
// does; nothing is overwritten without a word.
TEST_F(TwoLoginsTest, TheirMainWindowsOnOnePaperKeepEachOthersTyping)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    // The first run's boxes.
    auto boxes = startVopa({QStringLiteral("/inithako")});
    ASSERT_TRUE(boxes->waitForFinished(20000));
    const QString paper = paperOfTheFirstBox(QStringLiteral("shared.txt"), "shared\n");
    ASSERT_FALSE(paper.isEmpty());
    const QString backups = CFolderSet().GetBackupFolder();
    const auto backupHolding = [&](const QByteArray &bytes) {
        for (const QFileInfo &backup : QDir(backups).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
            if (contents(backup.filePath()) == bytes)
                return true;
        }
        return false;
    };

    auto onLocal = startVopa({paper}, local.environment());
    auto onRemote = startVopa({paper}, remote.environment());
    XWindows localWindows(local);
    XWindows remoteWindows(remote);
    quint32 localWindow = 0;
    quint32 remoteWindow = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            localWindow = localWindows.windowsOf(onLocal->processId()).value(0);
            remoteWindow = remoteWindows.windowsOf(onRemote->processId()).value(0);
            return localWindow && remoteWindow;
        },
        30000));

    // The first window's typing is saved as ever.
    ASSERT_TRUE(typeInto(local, localWindow, QStringLiteral("local")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(paper).contains("local"); }, 10000));
    const QByteArray localVersion = contents(paper);

    // The second window read the paper before that: its typing goes in once
    // the first window's version is kept, and it says so.
    ASSERT_TRUE(typeInto(remote, remoteWindow, QStringLiteral("remote")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(paper).contains("remote"); }, 10000));
    const QByteArray remoteVersion = contents(paper);
    EXPECT_FALSE(remoteVersion.contains("local"));
    EXPECT_TRUE(backupHolding(localVersion));
    EXPECT_TRUE(QTest::qWaitFor([&] { return remoteWindows.windowsOf(onRemote->processId()).size() == 2; }, 10000));
    EXPECT_EQ(localWindows.windowsOf(onLocal->processId()).size(), 1);

    // And the other way round.
    ASSERT_TRUE(typeInto(local, localWindow, QStringLiteral("again")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(paper).contains("again"); }, 10000));
    EXPECT_TRUE(contents(paper).contains("local"));
    EXPECT_TRUE(backupHolding(remoteVersion));
    EXPECT_TRUE(QTest::qWaitFor([&] { return localWindows.windowsOf(onLocal->processId()).size() == 2; }, 10000));

    for (const WindowId frame : FindWindows(VopaNames::kFrameClass))
        PostMessage(frame, WM_CLOSE);
    EXPECT_TRUE(onLocal->waitForFinished(20000));
    EXPECT_TRUE(onRemote->waitForFinished(20000));
    QFile::remove(paper);
}

// A paper of 4 GiB a colleague left with truncate, handed to the running
// window: it is refused from its size, unread, and the window goes on.
TEST(HandOverTest, AHandedOverPaperTooLargeForTheEditorIsRefusedUnread)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A read of the whole paper fails at once here instead of taking the
    // machine's memory.
    first.setChildProcessModifier([] {
        const struct rlimit limit = {rlim_t(6) << 30, rlim_t(6) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    first.start(kVopa, {});
    const QList<WindowId> frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1);

    QString huge;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(huge = paperOfTheFirstBox(QStringLiteral("巨大.txt"), {})).isEmpty(); },
                                20000));
    ASSERT_TRUE(QFile::resize(huge, qint64(4) << 30));
    QElapsedTimer took;
    took.start();
    auto second = startVopa({huge});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    // The window answers at once: the paper was taken, and the close comes
    // after it.
    EXPECT_TRUE(PostMessage(frames.first(), WM_CLOSE));
    EXPECT_TRUE(first.waitForFinished(20000));
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // It was the open paper, and no process of the test's ever held even
    // a gigabyte.
    EXPECT_EQ(setting("LatestPath"), huge);
    struct rusage children {};
    ::getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(children.ru_maxrss, 1024 * 1024);
    EXPECT_EQ(QFileInfo(huge).size(), qint64(4) << 30);
}

TEST(HandOverTest, OneShotSwitchesEndWithoutAWindow)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    for (const QStringList &args : {QStringList{"/t"}, QStringList{"/inithako"}, QStringList{"/his"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        auto vopa = startVopa(args);
        ASSERT_TRUE(vopa->waitForFinished(20000));
        EXPECT_EQ(vopa->exitCode(), 0);
    }
    // "/inithako" made the first-run boxes.
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray"), QStringLiteral("Count"), 0), 2);
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
}

// Holds the settings file's write lock, which every start takes early on
// (it records the program folder), so that starts wait there and go on
// together when it is released.
class StartBarrier
{
public:
    StartBarrier()
    {
        const QByteArray path = QFile::encodeName(VopaSet::instance().filePath() + ".lock");
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && ::flock(m_fd, LOCK_EX) == 0)
            m_inode = QByteArray::number(qulonglong(st.st_ino));
    }
    ~StartBarrier() { release(); }
    bool isHeld() const { return !m_inode.isEmpty(); }
    // The processes waiting for the lock, as the kernel lists them.
    int waiting() const
    {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 6 && fields[1] == "->" && fields[2] == "FLOCK" && fields[6].endsWith(":" + m_inode))
                ++count;
        }
        return count;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    QByteArray m_inode;
};

// Several starts at the same moment: one makes the window, every other one
// hands over to it and ends.
TEST(HandOverTest, StartsAtTheSameMomentMakeOneWindow)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    constexpr int kStarts = 4;
    StartBarrier barrier;
    ASSERT_TRUE(barrier.isHeld());
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(startVopa({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barrier.waiting() == kStarts; }, 20000)) << barrier.waiting();
    barrier.release();

    const auto ended = [&] {
        return int(std::count_if(starts.begin(), starts.end(),
                                 [](const auto &p) { return p->state() == QProcess::NotRunning; }));
    };
    // Each start either ends or shows a window of its own.
    (void)QTest::qWaitFor([&] { return ended() + FindWindows(VopaNames::kFrameClass).size() >= kStarts; }, 60000);

    const QList<WindowId> frames = FindWindows(VopaNames::kFrameClass);
    EXPECT_EQ(frames.size(), 1);
    EXPECT_EQ(ended(), kStarts - 1);
    for (const auto &start : starts) {
        if (start->state() == QProcess::NotRunning) {
            EXPECT_EQ(start->exitCode(), 0);
        }
    }
    for (WindowId frame : frames)
        EXPECT_TRUE(PostMessage(frame, WM_CLOSE));
    for (const auto &start : starts)
        EXPECT_TRUE(start->state() == QProcess::NotRunning || start->waitForFinished(20000));
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
}
