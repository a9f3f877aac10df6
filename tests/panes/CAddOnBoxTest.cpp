#include "panes/CAddOnBox.h"

#include "platform/VopaSet.h"
#include "tests/panes/OutsideTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class CAddOnBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        tool = makeProgram(QStringLiteral("tool"));
    }

    QString makeProgram(const QString &name)
    {
        return TestFiles::writeScript(dir.filePath(name), {});
    }

    // Entries of section ADDON: (shown, program, argument kind).
    void addEntries(const QList<std::tuple<int, QString, int>> &entries)
    {
        VopaSet &settings = VopaSet::instance();
        settings.writeInt(QStringLiteral("ADDON"), QStringLiteral("count"), int(entries.size()));
        for (int i = 0; i < entries.size(); ++i) {
            const QString n = QString::number(i);
            settings.writeInt(QStringLiteral("ADDON"), n, std::get<0>(entries[i]));
            settings.writeString(QStringLiteral("ADDON"), n + u'T', QStringLiteral("title %1").arg(i));
            settings.writeString(QStringLiteral("ADDON"), n + u'P', std::get<1>(entries[i]));
            settings.writeInt(QStringLiteral("ADDON"), n + u'S', std::get<2>(entries[i]));
        }
    }

    QString paper(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("paper.txt"));
        TestFiles::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    QString tool;
    FakeAddOnHost host;
};

} // namespace

TEST_F(CAddOnBoxTest, ShownProgramsTakeSlotsInOrderAndAMissingOneIsHiddenOnlyForNow)
{
    addEntries({{1, tool, 0}, {0, tool, 0}, {1, dir.filePath(QStringLiteral("gone")), 0}, {1, tool, 0},
                {1, QStringLiteral("tool"), 0}});
    CAddOnBox bar(&host);
    ASSERT_EQ(bar.Entries().size(), 5u);
    const int expectedSlot[] = {0, -1, -1, 1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar.Entries()[i].nSlot, expectedSlot[i]) << i;
    EXPECT_EQ(bar.ShownCount(), 2);
    // The setting of the missing program is left alone.
    EXPECT_EQ(VopaSet::instance().getInt(QStringLiteral("ADDON"), QStringLiteral("2"), 0), 1);

    // Back again, it shows at the next reading.
    makeProgram(QStringLiteral("gone"));
    bar.LoadAddOns();
    EXPECT_EQ(bar.Entries()[2].nSlot, 1);
    EXPECT_EQ(bar.Entries()[3].nSlot, 2);

    // A count past any fixed table is read in full; a negative one is none.
    QList<std::tuple<int, QString, int>> many;
    for (int i = 0; i < 300; ++i)
        many.append({1, tool, 0});
    addEntries(many);
    bar.LoadAddOns();
    EXPECT_EQ(bar.ShownCount(), 300);
    VopaSet::instance().writeInt(QStringLiteral("ADDON"), QStringLiteral("count"), -5);
    bar.LoadAddOns();
    EXPECT_TRUE(bar.Entries().empty());
}

TEST_F(CAddOnBoxTest, HitTestArrowsAndTheMarginBeforeTheFirstIcon)
{
    QList<std::tuple<int, QString, int>> entries;
    for (int i = 0; i < 10; ++i)
        entries.append({1, tool, 0});
    addEntries(entries);
    CAddOnBox bar(&host);
    bar.resize(200, 36);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.grab(); // paints, which decides the arrows

    const struct
    {
        int x;
        int hit;
    } noScroll[] = {{0, 0}, {11, 0}, {12, 0}, {47, 0}, {48, 1}, {189, 4}, {190, CAddOnBox::kRightArrow},
                    {199, CAddOnBox::kRightArrow}};
    for (const auto &c : noScroll)
        EXPECT_EQ(bar.HitTest(QPoint(c.x, 5)), c.hit) << c.x;

    // The right arrow (below the close box, which covers its top) scrolls
    // by one icon; then the left arrow shows.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(195, 25));
    EXPECT_EQ(bar.FirstSlot(), 1);
    bar.grab();
    EXPECT_EQ(bar.HitTest(QPoint(5, 5)), CAddOnBox::kLeftArrow);
    EXPECT_EQ(bar.HitTest(QPoint(48, 5)), 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(bar.FirstSlot(), 0);

    // Small icons: a pitch of 16.
    VopaSet::instance().writeInt(QStringLiteral("ADDON"), QStringLiteral("IconBig"), 0);
    bar.LoadAddOns();
    EXPECT_EQ(host.layouts, 1);
    EXPECT_EQ(bar.Pitch(), 16);
    EXPECT_EQ(bar.HitTest(QPoint(28, 5)), 1);
    // Widening scrolls back once everything fits with a pitch to spare.
    bar.resize(100, 20);
    bar.grab();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(95, 18));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(95, 18));
    EXPECT_EQ(bar.FirstSlot(), 2);
    bar.resize(170, 20); // 8 icons and the margin still need more than that
    bar.grab();
    EXPECT_EQ(bar.FirstSlot(), 1);
    bar.resize(400, 20);
    bar.grab();
    EXPECT_EQ(bar.FirstSlot(), 0);
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(CAddOnBoxTest, ArgumentsByKindAsOneListElementEach)
{
    const QString odd = dir.filePath(QStringLiteral("a \"quoted\" paper.txt"));
    TestFiles::writeFile(odd, "TITLE: t\n\nDATE: d\nURL: https://example.com/a?b=1&c=2\n");
    host.box = dir.filePath(QStringLiteral("box/sub box"));
    CAddOnBox bar(&host);

    host.paper = odd;
    EXPECT_EQ(bar.GetArgument(CAddOnBox::None), QStringList());
    EXPECT_EQ(bar.GetArgument(CAddOnBox::PaperPath), QStringList{odd});
    EXPECT_EQ(bar.GetArgument(CAddOnBox::SourceUrl), QStringList{QStringLiteral("https://example.com/a?b=1&c=2")});
    EXPECT_EQ(bar.GetArgument(CAddOnBox::BoxFolder), QStringList{host.box});
    EXPECT_EQ(bar.GetArgument(7), QStringList());

    host.paper.clear(); // the new paper
    EXPECT_EQ(bar.GetArgument(CAddOnBox::PaperPath), QStringList());
    EXPECT_EQ(bar.GetArgument(CAddOnBox::SourceUrl), QStringList());
    EXPECT_EQ(bar.GetArgument(CAddOnBox::BoxFolder), QStringList{host.box});
}

TEST_F(CAddOnBoxTest, TheSourceAddressIsAWebAddressFromTheUrlLineOnly)
{
    const struct
    {
        const char *file;
        const char *url; // null: none found
    } cases[] = {
        {"TITLE: t\r\nDATE: d\r\nURL: https://example.com/x\r\n", "https://example.com/x"},
        {"TITLE: t\n\n\nDATE: d\n\nURL:http://example.com/x", "http://example.com/x"},
        {"TITLE: t\nDATE: d\nURL:<A HREF=\"https://example.com/y?a=1\">page</A>", "https://example.com/y?a=1"},
        // The first pair of quotes after "<A ", whatever attribute it is.
        {"TITLE: t\nDATE: d\nURL: see <A TARGET=\"_blank\" HREF=\"https://example.com/\">", ""},
        {"TITLE: t\nDATE: d\nURL:<A HREF=https://example.com/>", ""},
        {"TITLE: t\nDATE: d\nURL:<A HREF=\"javascript:alert(1)\">", ""},
        {"TITLE: t\nDATE: d\nURL: file:///etc/passwd", ""},
        {"TITLE: t\nDATE: d\nURL: https://example.com/a\x01\x7f" "b", "https://example.com/ab"},
        {"TITLE: t\nDATE: d\nURL: https://example.com/a\" --evil", ""},
        {"TITLE: t\nDATE: d\nURL: https://example.com/a b", ""},
        {"TITLE: t\nother\nDATE: d\nURL: https://example.com/", nullptr},
        {"TITLE: t\nDATE: d\nother\nURL: https://example.com/", nullptr},
        {"URL: https://example.com/", nullptr},
        // The failed candidate is not looked at for "TITLE:" again.
        {"TITLE: t\nDATE: d\nTITLE: t\nDATE: d\nURL: https://example.com/2", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<QString> url = CAddOnBox::GetPaperSourceUrl(paper(c.file));
        if (c.url)
            EXPECT_EQ(url.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.url));
        else
            EXPECT_FALSE(url.has_value());
    }
    EXPECT_FALSE(CAddOnBox::GetPaperSourceUrl(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST_F(CAddOnBoxTest, AClickStartsTheProgramAndTheCloseBoxHidesTheStrip)
{
    addEntries({{0, tool, 0}, {1, tool, CAddOnBox::PaperPath}});
    host.paper = dir.filePath(QStringLiteral("my paper.txt"));
    CAddOnBox bar(&host);
    bar.resize(300, 36);
    bar.show();
    QTest::mouseMove(&bar, QPoint(20, 10));
    EXPECT_EQ(host.hints, QStringList{QStringLiteral("title 1")});
    EXPECT_TRUE(bar.IsHovering());
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started[0].first, tool);
    EXPECT_EQ(host.started[0].second, QStringList{host.paper});

    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.CloseBox().center());
    EXPECT_EQ(host.commands, QList<UINT>{CAddOnBox::ID_ADDON_HIDE});
    EXPECT_EQ(host.started.size(), 1);
}

TEST_F(CAddOnBoxTest, PelmoraNeedsAPaperAndGetsItsNameWithoutExtension)
{
    const QString pelmora = makeProgram(QStringLiteral("pelmora"));
    addEntries({{1, pelmora, 0}});
    CAddOnBox bar(&host);
    bar.Launch(0);
    EXPECT_TRUE(host.started.isEmpty());
    ASSERT_EQ(host.messages.size(), 1);

    host.paper = dir.filePath(QStringLiteral("note.v2.txt"));
    bar.Launch(0);
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started[0].second, (QStringList{QStringLiteral(","), QStringLiteral("note.v2")}));
}

// With no program to show (none configured, or all hidden for now) the
// strip says how it is filled instead of standing empty.
TEST_F(CAddOnBoxTest, AnEmptyStripSaysHowItIsFilled)
{
    const auto inkColumns = [](CAddOnBox &bar) {
        const QImage image = bar.grab().toImage();
        const QRgb background = bar.palette().button().color().rgb();
        int columns = 0;
        for (int x = 4; x < image.width() - 4; ++x) {
            for (int y = 2; y < image.height() - 2; ++y) {
                if (image.pixel(x, y) != background) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    };
    EXPECT_TRUE(CAddOnBox::EmptyText().contains(QStringLiteral("ショートカットマネージャー")));
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        addEntries(configured ? QList<std::tuple<int, QString, int>>{{0, tool, 0}} : QList<std::tuple<int, QString, int>>{});
        CAddOnBox bar(&host);
        bar.resize(600, 20);
        ASSERT_EQ(bar.ShownCount(), 0);
        // A line of text across much of the strip.
        EXPECT_GT(inkColumns(bar), 150);
    }
}
