#include "platform/ipc/RuntimeFolder.h"
#include "printtool/QorbinCommandLine.h"

#include <gtest/gtest.h>

// The path is always one whole element; the code is the element after it.
// Only a "QORBIN" file directly in the runtime folder drives the tool.
TEST(QorbinCommandLineTest, ArgumentsAreWholeElements)
{
    const QString runtime = RuntimeFolder::path();
    ASSERT_FALSE(runtime.isEmpty());
    struct Case
    {
        QStringList arguments;
        QString path;
        QString charset;
        bool driven;
    };
    const Case cases[] = {
        {{}, QString(), QString(), false},
        {{runtime + "/QORBINpaper.txt", "CHARSET:utf-8"}, runtime + "/QORBINpaper.txt", "utf-8", true},
        {{runtime + "/QORBIN"}, runtime + "/QORBIN", QString(), true},
        {{runtime + "/qorbinpaper.txt"}, runtime + "/qorbinpaper.txt", QString(), false},
        {{runtime + "/sub/QORBINpaper.txt"}, runtime + "/sub/QORBINpaper.txt", QString(), false},
        {{"/home/zoe/QORBIN/a.txt"}, "/home/zoe/QORBIN/a.txt", QString(), false},
        {{"/home/zoe/QORBINnotes.txt"}, "/home/zoe/QORBINnotes.txt", QString(), false},
        // A joined element is a path, never split.
        {{"/tmp/a b CHARSET:utf-8"}, "/tmp/a b CHARSET:utf-8", QString(), false},
        {{"/x/CHARSET:y/z.txt"}, "/x/CHARSET:y/z.txt", QString(), false},
        {{"/tmp/a.txt", "CHARSET:EUC-JP"}, "/tmp/a.txt", "EUC-JP", false},
        {{"/tmp/a.txt", "CHARSET:"}, "/tmp/a.txt", QString(), false},
        {{"/tmp/a.txt", "extra"}, "/tmp/a.txt", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        const QorbinCommandLine line = QorbinCommandLine::Parse(c.arguments);
        EXPECT_EQ(line.path, c.path);
        EXPECT_EQ(line.charset, c.charset);
        EXPECT_EQ(line.driven, c.driven);
    }
}

// The paper's title comes whole as the element after the code. It names the
// PDF file a print may go to: only what a file name can hold is taken.
TEST(QorbinCommandLineTest, TheTitleIsTheElementAfterTheCode)
{
    const QString file = RuntimeFolder::path() + "/QORBIN" + QString(81, u'漢') + ".txt";
    struct Case
    {
        QStringList arguments;
        QString title;
    };
    const Case cases[] = {
        {{file, "CHARSET:utf-8", "TITLE:" + QString(82, u'漢')}, QString(82, u'漢')},
        {{file, "CHARSET:utf-8", "TITLE:a.b c"}, "a.b c"},
        {{file, "CHARSET:utf-8"}, QString()},
        {{file, "TITLE:memo"}, QString()},
        {{file, "CHARSET:utf-8", "TITLE:"}, QString()},
        {{file, "CHARSET:utf-8", "TITLE:../../elsewhere/memo"}, QString()},
        {{file, "CHARSET:utf-8", "TITLE:.."}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        const QorbinCommandLine line = QorbinCommandLine::Parse(c.arguments);
        EXPECT_EQ(line.title, c.title);
        EXPECT_EQ(line.path, file);
        EXPECT_TRUE(line.driven);
    }
}
