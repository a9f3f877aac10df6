/*
 * Checks the status bar's layout and contents. ComputeEdges is a pure function of the bar width
 * and of whether the editor part is shown. The other tests build a StatusBar over a
 * FakeBinderFrame's file set, either alone or inside a StatusBarDummyParent. They check the part
 * count, which part each logical text lands in, the mark shown for papers that are not text, how
 * widths give way between a long message and a long path, and text contrast in each desktop theme.
 */
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"

#include "tests/panes/PaneTestSupport.h"
#include "tests/support/RenderedContrast.h"

#include <QFontMetrics>
#include <QLabel>

TEST(StatusBarTest, PartEdges)
{
    // The edges are the parts' right ends. At 800 wide with the editor part, the last three parts
    // are 100 each and the first takes the remaining 500; without it, the first part ends at 600.
    EXPECT_EQ(StatusBar::ComputeEdges(800, true), (QList<int>{500, 600, 700, 800}));
    EXPECT_EQ(StatusBar::ComputeEdges(800, false), (QList<int>{600, 700, 800}));
}

TEST(StatusBarTest, FourPartsForTheEditorThreeForTheBrowser)
{
    FakeBinderFrame frame;
    StatusBarDummyParent parent(&frame.files);
    StatusBar &bar = *parent.Bar();
    bar.resize(800, 20);
    // Four parts appear only when both the second and third arguments are non-zero; a zero in
    // either gives three.
    bar.ShowParts(StatusBar::SW_SHOW, 1, 2);
    EXPECT_EQ(bar.PartCount(), 4);
    bar.ShowParts(StatusBar::SW_SHOW, 1, 0);
    EXPECT_EQ(bar.PartCount(), 3);
    bar.ShowParts(StatusBar::SW_SHOW, 0, 2);
    EXPECT_EQ(bar.PartCount(), 3);
    bar.ShowParts(StatusBar::SW_HIDE, 1, 2);
    EXPECT_TRUE(bar.isHidden());
}

TEST(StatusBarTest, LogicalParts)
{
    FakeBinderFrame frame;
    StatusBar bar(&frame.files);
    bar.SetPartText(1, QStringLiteral("12 : 3"), TRUE);
    bar.SetPartText(2, QStringLiteral("first second third"), TRUE);
    bar.SetPartText(3, QStringLiteral("/box/a.txt utf-8"), TRUE);
    EXPECT_EQ(bar.PartText(1), QStringLiteral("12 : 3"));
    // Logical part 2 shows only its first word and keeps the whole text as its tip.
    EXPECT_EQ(bar.PartText(2), QStringLiteral("first"));
    EXPECT_EQ(bar.PartTip(2), QStringLiteral("first second third"));
    EXPECT_EQ(bar.PartText(3), QStringLiteral("/box/a.txt utf-8"));

    bar.SetPartText(1, QStringLiteral("99 : 9"), FALSE); // no such part: nothing
    bar.SetPartText(2, QStringLiteral("word"), FALSE);
    bar.SetPartText(3, QStringLiteral("path"), FALSE);
    // With FALSE, logical 2 lands in part 1 and logical 3 in part 2, so the earlier part 1 text is
    // replaced.
    EXPECT_EQ(bar.PartText(1), QStringLiteral("word"));
    EXPECT_EQ(bar.PartText(2), QStringLiteral("path"));
}

TEST(StatusBarTest, PapersThatAreNotTextCarryAMark)
{
    FakeBinderFrame frame;
    const QDateTime now = QDateTime::currentDateTime();
    frame.AddPaper(QStringLiteral("a.txt"), now, now);
    frame.AddPaper(QStringLiteral("b.html"), now.addSecs(1), now.addSecs(1));
    frame.Scan();
    StatusBar bar(&frame.files);
    bar.SetPartText(0, QStringLiteral("new"), TRUE);
    EXPECT_FALSE(bar.PartHasIcon(0)); // the new paper counts as text
    // Only the current paper changes between these calls. Selecting b.html is what brings the mark
    // to part 0.
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("b.html")));
    bar.SetPartText(0, QStringLiteral("page"), TRUE);
    EXPECT_TRUE(bar.PartHasIcon(0));
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("a.txt")));
    bar.SetPartText(0, QStringLiteral("text"), TRUE);
    EXPECT_FALSE(bar.PartHasIcon(0));
}

// The message keeps its own place against a long path, as far as its text
// needs it; the path keeps at least its own place, its tip holding it whole.
TEST(StatusBarTest, TheMessageKeepsItsPlaceBeforeALongPath)
{
    FakeBinderFrame frame;
    StatusBar bar(&frame.files);
    bar.resize(560, 20);
    bar.ShowParts(StatusBar::SW_SHOW, 1, 2);
    const QString path = QStringLiteral("/home/user/Documents/Vopa Data/とても長い名前の箱/その中のさらに長い名前の紙.txt UTF-8");
    bar.SetPartText(1, QStringLiteral("12 : 3"), TRUE);
    bar.SetPartText(3, path, TRUE);
    // The bar's plain layout for this width is the baseline that each text's width is measured
    // against.
    const QList<int> laidOut = StatusBar::ComputeEdges(560, true);

    struct Case
    {
        QString message;
        bool long_;
    };
    // long_ marks a message too wide for its place. It keeps exactly the laid-out first edge,
    // while a short message gets at least its own text width.
    for (const Case &c : {Case{QStringLiteral("箱のフォルダはネットワーク上にあり、アクセスできないため書き込めません。"), true},
                          Case{QStringLiteral("保存しました"), false}}) {
        SCOPED_TRACE(c.message.toStdString());
        bar.SetPartText(0, c.message, TRUE);
        const QList<int> edges = bar.PartEdges();
        const int need = QFontMetrics(bar.font()).horizontalAdvance(c.message);
        if (c.long_)
            EXPECT_EQ(edges[0], laidOut[0]);
        else
            EXPECT_GE(edges[0], need);
        EXPECT_EQ(bar.PartTip(0), c.message);
        // The path part never drops below its laid-out width, however much the message takes.
        EXPECT_GE(edges[3] - edges[2], laidOut[3] - laidOut[2]);
        EXPECT_EQ(bar.PartTip(3), path);
        // The line and column part still has room for its whole text.
        EXPECT_GE(edges[1] - edges[0], QFontMetrics(bar.font()).horizontalAdvance(QStringLiteral("12 : 3")));
    }

    // A narrow bar: the new paper's code alone stays whole beside the
    // message.
    bar.resize(180, 20);
    bar.SetPartText(0, QStringLiteral("箱のフォルダが見つからず、書き込めません。"), TRUE);
    bar.SetPartText(3, QStringLiteral("UTF-8"), TRUE);
    const QList<int> edges = bar.PartEdges();
    // At 180 wide, the code part still fits "UTF-8" whole.
    EXPECT_GE(edges[3] - edges[2], QFontMetrics(bar.font()).horizontalAdvance(QStringLiteral("UTF-8")));
}

// Each part's text reads on the ground the part shows, light and dark
// themes alike: both come from the bar's own face.
TEST(StatusBarTest, EachPartReadsOnItsOwnGroundInEveryTheme)
{
    FakeBinderFrame frame;
    // The bar and its parent are rebuilt for each palette while that theme is in use.
    for (const ThemePalette &theme : DesktopPalettes()) {
        SCOPED_TRACE(theme.name);
        const ThemeInUse inUse(theme.palette);
        StatusBarDummyParent parent(&frame.files);
        parent.resize(800, 20);
        StatusBar &bar = *parent.Bar();
        bar.resize(800, 20);
        bar.ShowParts(StatusBar::SW_SHOW, 1, 2);
        bar.SetPartText(0, QStringLiteral("保存しました"), TRUE);
        bar.SetPartText(1, QStringLiteral("12行  3桁"), TRUE);
        bar.SetPartText(2, QStringLiteral("2024/05/01 15:30"), TRUE);
        bar.SetPartText(3, QStringLiteral("UTF-8"), TRUE);
        // grab paints parent and bar into one image. Each direct QLabel child's contents rectangle
        // is offset by the label's position before it is measured.
        const QImage picture = parent.grab().toImage();
        for (QLabel *part : bar.findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(part->text().toStdString());
            const PaintedText text = MeasurePaintedText(picture, part->contentsRect().translated(part->pos()));
            // Text pixels must be found before the contrast ratio means anything.
            EXPECT_GT(text.pixels, 0);
            EXPECT_GE(text.ratio, kReadableContrast) << qPrintable(text.text.name()) << " on "
                                                     << qPrintable(text.ground.name());
        }
    }
}
