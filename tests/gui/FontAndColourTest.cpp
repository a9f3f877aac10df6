/*
 * Checks that Windows Japanese face names resolve to IPA families, both by name and in a built
 * font; that the UI face replaces a generic "Sans Serif" application font but keeps a named one,
 * holding its point size; and that colour values pack their channels blue, green, red from the
 * high byte down.
 */
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(FontSubstitutionTest, WindowsNamesFindTheJapaneseFonts)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"MS Pゴシック", "IPAPGothic"},
        {"MS UI Gothic", "IPAPGothic"},
        {"IPAGothic", "IPAGothic"},
    };
    for (const auto &[face, family] : cases) {
        EXPECT_EQ(SubstituteFontFamily(QString::fromUtf8(face)), QString::fromUtf8(family)) << face;
        const QFont font = MakeFont(QString::fromUtf8(face), 14);
        // QFontInfo reports the family actually matched, so this also proves the substitute is
        // installed, not just named.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(family)) << face;
        EXPECT_EQ(font.pointSize(), 14);
    }
}

TEST(FontSubstitutionTest, TheUiFaceStandsInOnlyWhereTheDesktopNamesNone)
{
    const QFont before = QGuiApplication::font();
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    UseUiFaceWhereTheDesktopNamesNone();
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(QGuiApplication::font().pointSize(), 11);

    QGuiApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    UseUiFaceWhereTheDesktopNamesNone();
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QGuiApplication::font().pointSize(), 9);
    // Restores the application font so later tests see the desktop's own.
    QGuiApplication::setFont(before);
}

TEST(ColorRefTest, ChannelsAreBlueGreenRed)
{
    EXPECT_EQ(ColorRefToQColor(0x0000FF), QColor(255, 0, 0));
    // The low byte is red: 0xC8BE96 gives red 0x96, green 0xBE, blue 0xC8.
    EXPECT_EQ(ColorRefToQColor(0xC8BE96), QColor(0x96, 0xBE, 0xC8));
    EXPECT_EQ(QColorToColorRef(QColor(0x12, 0x34, 0x56)), 0x563412u);
}
