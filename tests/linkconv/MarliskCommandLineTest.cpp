/*
 * Tests that MarliskCommandLine::Parse treats "/z", "/i" and the file only as whole arguments, and
 * that Arguments rebuilds an argument list from the parsed switch and a given file.
 */
#include "linkconv/MarliskCommandLine.h"

#include <gtest/gtest.h>

// Switches are whole elements: "/i" and "/z" inside a path ("/home/zoe/...",
// "/srv/i/...") are no switches.
TEST(MarliskCommandLineTest, SwitchesAndTheFileAreWholeElements)
{
    struct Case
    {
        QStringList arguments;
        bool zoneOnly;
        bool relativeOnly;
        QString file;
    };
    // Each case checks that "/z" wins over "/i" (relativeOnly then stays false), that "/iz" is
    // taken as the file because it is no whole switch, and that only the first of two files is
    // kept.
    const Case cases[] = {
        {{}, false, false, QString()},
        {{"/z", "/p/a.htm"}, true, false, "/p/a.htm"},
        {{"/i", "/run/vopa/Marlisk.ini"}, false, true, "/run/vopa/Marlisk.ini"},
        {{"/i", "/z", "/p/a.htm"}, true, false, "/p/a.htm"}, // "/z" is tested first
        {{"/home/zoe/a.html"}, false, false, "/home/zoe/a.html"},
        {{"/srv/i/a.html", "/z"}, true, false, "/srv/i/a.html"},
        {{"/iz", "/p/a.htm"}, false, false, "/iz"},
        {{"/p/a.htm", "/p/b.htm"}, false, false, "/p/a.htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const MarliskCommandLine line = MarliskCommandLine::Parse(c.arguments);
        EXPECT_EQ(line.zoneOnly, c.zoneOnly);
        EXPECT_EQ(line.relativeOnly, c.relativeOnly);
        EXPECT_EQ(line.file, c.file);
    }
}

// Arguments keeps the parsed switch and puts the given file after it; an empty file adds nothing,
// so a lone "/i" comes back as just {"/i"}.
TEST(MarliskCommandLineTest, TheSameStartAgain)
{
    EXPECT_EQ(MarliskCommandLine::Parse({"/z", "/p/a.htm"}).Arguments("/r/Marlisk.ini"),
              (QStringList{"/z", "/r/Marlisk.ini"}));
    EXPECT_EQ(MarliskCommandLine::Parse({"/i"}).Arguments(QString()), QStringList{"/i"});
    EXPECT_EQ(MarliskCommandLine::Parse({"/p/a.htm"}).Arguments("/p/a.htm"), QStringList{"/p/a.htm"});
}
