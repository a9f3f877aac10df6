// The desktop entries the options make: every path is one quoted argument
// of the Exec line whatever it holds, and a path that cannot be written
// safely makes no entry at all.

#include "app/options/DesktopEntry.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DesktopEntryTest, EachArgumentIsQuotedAndItsSpecialCharactersEscaped)
{
    const struct
    {
        const char *argument;
        const char *exec;
    } rows[] = {
        {"/opt/Vopa/dadided", "\"/opt/Vopa/dadided\""},
        {"/home/a b/vopa", "\"/home/a b/vopa\""},
        {"/x/$HOME`id`\"q\"", "\"/x/\\$HOME\\`id\\`\\\"q\\\"\""},
        {"/x/100%/f", "\"/x/100%%/f\""},
        {"/x/back\\slash", "\"/x/back\\\\slash\""},
        {"/x/日本語", "\"/x/日本語\""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DesktopEntry::ExecArgument(QString::fromUtf8(row.argument)), QString::fromUtf8(row.exec))
            << row.argument;
    EXPECT_TRUE(DesktopEntry::ExecArgument(QStringLiteral("/x/line\nExec=evil")).isEmpty());
}

TEST(DesktopEntryTest, TheFileTextAndItsRefusals)
{
    DesktopEntry startup;
    startup.name = QStringLiteral("Vopa 常駐");
    startup.program = QStringLiteral("/opt/a\\b/dadided");
    startup.arguments = {QStringLiteral("/startup")};
    startup.workingFolder = QStringLiteral("/opt/a\\b");
    // The Exec line is a string value too: its backslashes are doubled again.
    EXPECT_EQ(QString::fromUtf8(startup.Text()),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Vopa 常駐\n"
                             "Exec=\"/opt/a\\\\\\\\b/dadided\" \"/startup\"\nPath=/opt/a\\\\b\n"));

    DesktopEntry openWith;
    openWith.name = QStringLiteral("Vopadesk");
    openWith.program = QStringLiteral("/opt/vopa");
    openWith.opensFiles = true;
    const QString text = QString::fromUtf8(openWith.Text());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/vopa\" %f\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=text/plain;text/html;")));
    EXPECT_TRUE(text.contains(QStringLiteral("NoDisplay=true\n")));

    QTemporaryDir dir;
    EXPECT_TRUE(openWith.WriteTo(dir.filePath("deep/apps/Vopadesk.desktop")));
    EXPECT_EQ(TestFiles::readFile(dir.filePath("deep/apps/Vopadesk.desktop")), openWith.Text());
    openWith.workingFolder = QStringLiteral("/opt\n[Desktop Entry]");
    EXPECT_TRUE(openWith.Text().isEmpty());
    EXPECT_FALSE(openWith.WriteTo(dir.filePath("bad.desktop")));
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.desktop")));
}
