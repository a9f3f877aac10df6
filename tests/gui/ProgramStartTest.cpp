#include "platform/gui/ProgramStart.h"
#include "tests/support/TestFiles.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char *, QString>> values)
{
    QProcessEnvironment env;
    for (const auto &[name, value] : values)
        env.insert(QString::fromLatin1(name), value);
    return env;
}

} // namespace

TEST(ProgramStartTest, TheStandardBusStandsInOnlyWhereAutolaunchCannotWork)
{
    QTemporaryDir launcherFolder;
    TestFiles::writeScript(launcherFolder.filePath("dbus-launch"), "exit 1\n");
    const QString noLauncher = QStringLiteral("/nonexistent:/also/not/here");
    const QString display = QStringLiteral(":99");
    const QString runtime = QStringLiteral("/run/user/1000");

    struct Case
    {
        const char *what;
        QProcessEnvironment env;
        QString address;
    };
    const Case cases[] = {
        {"no address, no dbus-launch",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher}}),
         QStringLiteral("unix:path=/run/user/1000/bus")},
        {"a folder name escaped as an address value",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", QStringLiteral("/tmp/run time,1")}, {"PATH", noLauncher}}),
         QStringLiteral("unix:path=/tmp/run%20time%2c1/bus")},
        {"the desktop's address kept",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher},
                      {"DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/run/user/1000/bus")}}),
         QString()},
        {"dbus-launch installed: autolaunch can work",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime},
                      {"PATH", noLauncher + QLatin1Char(':') + launcherFolder.path()}}),
         QString()},
        {"no display: libdbus does not autolaunch",
         environment({{"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher}}), QString()},
        {"no runtime folder: no standard socket to name",
         environment({{"DISPLAY", display}, {"PATH", noLauncher}}), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionBusInsteadOfAutolaunch(c.env).toStdString(), c.address.toStdString()) << c.what;
}
