// File and folder icons with and without an icon theme of the desktop's own.

#include "platform/gui/DesktopIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Icons are compared as 16x16 images, since different QIcon objects can draw the same picture.
QImage at16(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Sets an icon theme for one test and puts the desktop's back after it.
class DesktopIconsTest : public ::testing::Test
{
protected:
    // Restores the search paths and theme captured when the fixture was made, so no test leaks its
    // theme into the next.
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }

    // A theme of one red file icon, in a folder of its own.
    void useRedTheme()
    {
        ASSERT_TRUE(m_themes.isValid());
        const QString theme = m_themes.path() + "/red";
        ASSERT_TRUE(QDir().mkpath(theme + "/16x16/mimetypes"));
        QFile index(theme + "/index.theme");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // A minimal icon theme index with one fixed 16-pixel directory; the red image saved under
        // the generic text file name is what memo.txt should resolve to.
        index.write("[Icon Theme]\nName=red\nDirectories=16x16/mimetypes\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(theme + "/16x16/mimetypes/text-x-generic.png"));
        QIcon::setThemeSearchPaths({m_themes.path()});
        QIcon::setThemeName(QStringLiteral("red"));
    }

    QTemporaryDir m_themes;
    QTemporaryDir m_entries;

private:
    // Captured at construction, before any test changes the theme.
    const QStringList m_paths = QIcon::themeSearchPaths();
    const QString m_theme = QIcon::themeName();
};

} // namespace

TEST_F(DesktopIconsTest, WithoutAThemeOfItsOwnTheProgramDrawsFilesAndFolders)
{
    // With the theme name set to Qt's fallback, HasIconTheme must report no desktop theme, so the
    // program's own drawings are used.
    QIcon::setThemeName(QIcon::fallbackThemeName());
    ASSERT_FALSE(DesktopIcons::HasIconTheme());
    ASSERT_TRUE(m_entries.isValid());
    const QString file = m_entries.filePath("memo.txt");
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(m_entries.path()).mkdir("sub"));

    const QImage sheet = at16(DesktopIcons::File());
    EXPECT_FALSE(sheet.isNull());
    EXPECT_FALSE(DesktopIcons::File().pixmap(32, 32).isNull());
    // The file, closed folder and open folder drawings must all differ.
    EXPECT_NE(sheet, at16(DesktopIcons::Folder(false)));
    EXPECT_NE(at16(DesktopIcons::Folder(false)), at16(DesktopIcons::Folder(true)));
    EXPECT_EQ(at16(DesktopIcons::Of(QFileInfo(file))), sheet);
    EXPECT_EQ(at16(DesktopIcons::Of(QFileInfo(m_entries.filePath("sub")))), at16(DesktopIcons::Folder(false)));
    // A link keeps the desktop's mark for one.
    ASSERT_TRUE(QFile::link(file, m_entries.filePath("link.txt")));
    // The link's icon must differ from the plain file drawing.
    EXPECT_NE(at16(DesktopIcons::Of(QFileInfo(m_entries.filePath("link.txt")))), sheet);
}

TEST_F(DesktopIconsTest, WithADesktopThemeItsFileIconsServe)
{
    useRedTheme();
    ASSERT_TRUE(DesktopIcons::HasIconTheme());
    ASSERT_TRUE(m_entries.isValid());
    const QString file = m_entries.filePath("memo.txt");
    QFile(file).open(QIODevice::WriteOnly);

    const QImage icon = at16(DesktopIcons::Of(QFileInfo(file)));
    ASSERT_FALSE(icon.isNull());
    // A red centre pixel proves the icon came from the temporary theme rather than the program's
    // drawings.
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(Qt::red));
}
