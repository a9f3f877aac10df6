// One user on several displays at once (a second login, one home and one
// runtime folder): the programs of each display find one another's
// windows, blocks and guards only, and a program on no display (run
// offscreen) meets every display.

#include "platform/ipc/DisplayScope.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"

#include "tests/support/TestChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

const QString kClass = QStringLiteral("VOPA_TEST_DISPLAY");
const QString kGuard = QStringLiteral("VOPA_TEST_DISPLAY_GUARD");
const QString kMap = QStringLiteral("VOPA_TEST_DISPLAY_MAP");

// The environment of a program on that display: DISPLAY and WAYLAND_DISPLAY
// as given, each left out where empty.
QProcessEnvironment onDisplay(const QString &x11, const QString &wayland = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!x11.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), x11);
    if (!wayland.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    return environment;
}

} // namespace

// A program of a display: takes the display's guard (ending with 3 where
// another holds it), publishes its window in the display's block and runs
// until it is ended.
VOPA_TEST_CHILD(displayProgram)
{
    NamedMutex guard(kGuard);
    if (!guard.tryLock())
        return 3;
    QObject receiver;
    IpcEndpoint endpoint(kClass, args.value(0), &receiver);
    if (!endpoint.isListening() || !NamedBlock::writeWindowId(kMap, endpoint.id()))
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// What a program of a display finds: the titles of the windows, sorted, and
// the title of the window its display's block names.
VOPA_TEST_CHILD(displayLook)
{
    QStringList titles;
    for (const WindowId window : FindWindows(kClass))
        titles.append(GetWindowTitle(window));
    titles.sort();
    const QString mapped = GetWindowTitle(NamedBlock::readWindowId(kMap));
    std::printf("%s|%s\n", qPrintable(titles.join(QLatin1Char(','))), qPrintable(mapped));
    return 0;
}

TEST(DisplayScopeTest, TheKeyNamesTheXServerElseTheWaylandDesktop)
{
    const struct
    {
        const char *x11;
        const char *wayland;
        const char *key;
    } cases[] = {
        {":0", "", "x11-:0"},
        {":0.1", "", "x11-:0"}, // another screen of the same server
        {"unix:0", "", "x11-:0"},
        {"localhost:10.0", "", "x11-localhost:10"}, // a forwarded display is another server
        {"host::1", "", "x11-host::1"},
        {"/tmp/launch-x/org.xquartz:0", "", "x11-%2Ftmp%2Flaunch-x%2Forg.xquartz:0"},
        {"no display name", "", "x11-no display name"},
        {":1", "wayland-0", "x11-:1"}, // XWayland's programs and the native ones: one desktop
        {"", "wayland-0", "wayland-wayland-0"},
        {"", "/run/user/1000/wayland-1", "wayland-%2Frun%2Fuser%2F1000%2Fwayland-1"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayScope::keyOf(QString::fromUtf8(c.x11), QString::fromUtf8(c.wayland)).toStdString(), c.key)
            << c.x11 << " " << c.wayland;
    }
}

// A Wayland desktop's socket is found in the runtime folder by its name, or
// by its whole path: each way of naming one socket is one key.
TEST(DisplayScopeTest, EachSpellingOfOneWaylandSocketIsOneKey)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString runtime = place.filePath(QStringLiteral("runtime"));
    const QString link = place.filePath(QStringLiteral("run-link")); // the runtime folder by another way
    ASSERT_TRUE(QDir().mkpath(runtime + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(runtime, link));
    for (const char *socket : {"/wayland-0", "/sub/wayland-1"}) {
        QFile file(runtime + QLatin1String(socket));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString elsewhere = place.filePath(QStringLiteral("wayland-0"));

    const struct
    {
        QString x11;
        QString wayland;
        QString runtime;
        QString key;
    } cases[] = {
        {{}, QStringLiteral("wayland-0"), runtime, QStringLiteral("wayland-wayland-0")},
        {{}, runtime + QStringLiteral("/wayland-0"), runtime, QStringLiteral("wayland-wayland-0")},
        {{}, runtime + QStringLiteral("//./wayland-0"), runtime, QStringLiteral("wayland-wayland-0")},
        {{}, runtime + QStringLiteral("/sub/../wayland-0"), runtime, QStringLiteral("wayland-wayland-0")},
        {{}, link + QStringLiteral("/wayland-0"), runtime, QStringLiteral("wayland-wayland-0")},
        {{}, runtime + QStringLiteral("/wayland-0"), link, QStringLiteral("wayland-wayland-0")},
        {{}, QStringLiteral("wayland-0"), link + QLatin1Char('/'), QStringLiteral("wayland-wayland-0")},
        // A socket its desktop has not made yet.
        {{}, QStringLiteral("wayland-7"), runtime, QStringLiteral("wayland-wayland-7")},
        {{}, link + QStringLiteral("/wayland-7"), runtime, QStringLiteral("wayland-wayland-7")},
        {{}, QStringLiteral("sub/wayland-1"), runtime, QStringLiteral("wayland-sub%2Fwayland-1")},
        {{}, runtime + QStringLiteral("/sub/wayland-1"), link, QStringLiteral("wayland-sub%2Fwayland-1")},
        // A socket outside the runtime folder is another desktop's.
        {{}, elsewhere, runtime, QStringLiteral("wayland-") + QString(elsewhere).replace(u'/', QStringLiteral("%2F"))},
        {{}, runtime + QStringLiteral("/../wayland-0"), runtime,
         QStringLiteral("wayland-") + QString(elsewhere).replace(u'/', QStringLiteral("%2F"))},
        // The X display still comes first, in each spelling one key.
        {QStringLiteral(":3"), QStringLiteral("wayland-0"), runtime, QStringLiteral("x11-:3")},
        {QStringLiteral("unix:3.0"), runtime + QStringLiteral("/wayland-0"), runtime, QStringLiteral("x11-:3")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayScope::keyOf(c.x11, c.wayland, c.runtime).toStdString(), c.key.toStdString())
            << c.x11.toStdString() << " " << c.wayland.toStdString() << " in " << c.runtime.toStdString();
    }
}

// A second start on one Wayland desktop named the other way finds the
// first start's guard held, so it hands over rather than making a second
// main window.
TEST(DisplayScopeTest, AStartOnAWaylandDesktopNamedByItsPathMeetsOneNamedByItsSocket)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    std::unique_ptr<QProcess> first(
        TestChild::start(QStringLiteral("displayProgram"), {"first"}, onDisplay({}, QStringLiteral("wayland-5"))));
    ASSERT_TRUE(first->waitForReadyRead(20000));
    ASSERT_EQ(first->readLine(), QByteArray("ready\n"));

    std::unique_ptr<QProcess> again(TestChild::start(QStringLiteral("displayProgram"), {"again"},
                                                     onDisplay({}, runtime + QStringLiteral("/wayland-5"))));
    ASSERT_TRUE(again->waitForFinished(20000));
    EXPECT_EQ(again->exitCode(), 3);
    std::unique_ptr<QProcess> look(
        TestChild::start(QStringLiteral("displayLook"), {}, onDisplay({}, runtime + QStringLiteral("/./wayland-5"))));
    ASSERT_TRUE(look->waitForFinished(20000));
    EXPECT_EQ(look->readAll().trimmed().split('\n').last().toStdString(), "first|first");

    first->kill();
    first->waitForFinished(10000);
}

TEST(DisplayScopeTest, EachDisplayMeetsItsOwnProgramsAndOnesOfNoDisplay)
{
    struct Program
    {
        const char *title;
        QProcessEnvironment environment;
        std::unique_ptr<QProcess> process;
    };
    Program programs[] = {
        {"first", onDisplay(QStringLiteral(":71")), nullptr},
        {"second", onDisplay(QStringLiteral(":72.0")), nullptr},
        {"offscreen", onDisplay({}), nullptr},
    };
    for (Program &program : programs) {
        program.process.reset(TestChild::start(QStringLiteral("displayProgram"), {program.title}, program.environment));
        ASSERT_TRUE(program.process->waitForReadyRead(20000)) << program.title;
        ASSERT_EQ(program.process->readLine(), QByteArray("ready\n")) << program.title;
    }
    // Another start on the first display finds its guard held.
    std::unique_ptr<QProcess> again(
        TestChild::start(QStringLiteral("displayProgram"), {"again"}, onDisplay(QStringLiteral("unix:71.1"))));
    ASSERT_TRUE(again->waitForFinished(20000));
    EXPECT_EQ(again->exitCode(), 3);

    const struct
    {
        const char *what;
        QProcessEnvironment environment;
        QByteArray seen; // the windows found | the window of the display's block
    } looks[] = {
        {"the first display", onDisplay(QStringLiteral(":71.0")), "first,offscreen|first"},
        {"the second display", onDisplay(QStringLiteral(":72")), "offscreen,second|second"},
        {"a Wayland desktop", onDisplay({}, QStringLiteral("wayland-0")), "offscreen|"},
        {"no display", onDisplay({}), "first,offscreen,second|offscreen"},
    };
    for (const auto &look : looks) {
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("displayLook"), {}, look.environment));
        ASSERT_TRUE(child->waitForFinished(20000)) << look.what;
        EXPECT_EQ(child->readAll().trimmed().split('\n').last().toStdString(), look.seen.toStdString()) << look.what;
    }

    for (Program &program : programs) {
        program.process->kill();
        program.process->waitForFinished(10000);
    }
}
