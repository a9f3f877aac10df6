/*
 * Checks how the start reads its arguments: StartupCommand::parse turns a list of arguments into a
 * start mode, a file path and a set of one-shot flags, and CIVApp::ResolveShellPath turns a file
 * argument into an absolute path. Each row and each call is parsed on its own, so nothing carries
 * between checks. Where two switches meet, their order decides the result, as the rows with "/c",
 * "/first" and "/w" show.
 */
#include "app/frame/CIVApp.h"
#include "app/frame/StartupCommand.h"

#include "common/Switches.h"

#include <QDir>

#include <gtest/gtest.h>

// Each row ties one argument list to the mode and file it must give. An empty list gives mode 0
// and no file. A file argument gives mode 11 with the path kept as typed, so a relative name stays
// relative here.
TEST(StartupCommandTest, StartModesFromCommandLines)
{
    struct Case
    {
        QStringList args;
        int mode;
        QString file;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{"/home/u/Vopa Data/箱/a.txt"}, 11, "/home/u/Vopa Data/箱/a.txt"},
        {{"/w", "relative.txt"}, 11, "relative.txt"},
        {{"/r"}, 1, {}}, // "/r" at the very end: the first recent paper
        {{VopaSwitches::RecentSwitch(1)}, 1, {}},
        {{VopaSwitches::RecentSwitch(2)}, 2, {}},
        {{VopaSwitches::RecentSwitch(9)}, 9, {}},
        {{"/r0"}, 49, {}}, // beyond 12: treated like a recent paper by the frame
        {{"/c"}, 10, {}},
        {{"/c", "/his"}, 10, {}}, // "/c" matched first
        {{"/r", "/c"}, 1, {}},
        {{"/o_teikei"}, 12, {}},
        {{"/o_teikei", "/w"}, 0, {}}, // not exactly "/o_teikei": hands over in mode 0
        {{"/root/notes.txt"}, 11, "/root/notes.txt"}, // a path is never taken for "/r"
        {{"/c", "/tmp/x.txt"}, 11, "/tmp/x.txt"},
    };
    for (const Case &c : cases) {
        // Names the failing row by its arguments joined with spaces, since every row reports from
        // the same EXPECT lines.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const StartupCommand command = StartupCommand::parse(c.args);
        EXPECT_EQ(command.startMode, c.mode);
        EXPECT_EQ(command.filePath, c.file);
    }
}

// Each flag is checked alone and next to a switch that changes it: "/w" after "/t" or "/his"
// clears them, and "/c" before "/his" takes the place of it.
TEST(StartupCommandTest, OneShotSwitchesAndTheirChain)
{
    EXPECT_TRUE(StartupCommand::parse({"/t"}).harnwickOnly);
    EXPECT_FALSE(StartupCommand::parse({"/t", "/w"}).harnwickOnly);
    EXPECT_TRUE(StartupCommand::parse({"/inithako"}).initBoxes);
    EXPECT_TRUE(StartupCommand::parse({"/his"}).history);
    EXPECT_FALSE(StartupCommand::parse({"/his", "/w"}).history);
    EXPECT_FALSE(StartupCommand::parse({"/c", "/his"}).history);
    EXPECT_TRUE(StartupCommand::parse({"/w", "/first"}).firstRun);
    EXPECT_FALSE(StartupCommand::parse({"/r", "/first"}).firstRun);
    EXPECT_TRUE(StartupCommand::parse({"/tagoption"}).tagOption);
    EXPECT_FALSE(StartupCommand::parse({"/first", "/tagoption"}).tagOption); // "/first" won
    EXPECT_TRUE(StartupCommand::parse({"/c", "/ow"}).otherWindow);
    EXPECT_TRUE(StartupCommand::parse({"/c", "/option"}).option);
    EXPECT_TRUE(StartupCommand::parse({"/w"}).wait);
    EXPECT_TRUE(StartupCommand::parse({"/o_teikei"}).fixedPhrase);
    EXPECT_FALSE(StartupCommand::parse({"/tagoption"}).option);
}

// Percent escapes in a file URL are decoded, a bare name is made absolute against the current
// folder, ".." is folded, and a file URL that names a host gives an empty string.
TEST(StartupCommandTest, TheFileArgumentBecomesAnAbsolutePath)
{
    EXPECT_EQ(CIVApp::ResolveShellPath("file:///home/u/%E7%AE%B1/a.txt"), QString::fromUtf8("/home/u/箱/a.txt"));
    EXPECT_EQ(CIVApp::ResolveShellPath("notes.txt"), QDir::current().absoluteFilePath("notes.txt"));
    EXPECT_EQ(CIVApp::ResolveShellPath("/a/b/../c.txt"), "/a/c.txt");
    EXPECT_TRUE(CIVApp::ResolveShellPath("file://host/share/x.txt").isEmpty());
}
