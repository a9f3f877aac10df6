#include "printtool/PageLayout.h"

#include "common/StringTable.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// n short lines "l000", "l001", ...: five positions each with the break.
PrintText shortLines(int n)
{
    PrintText text;
    for (int i = 0; i < n; ++i)
        text.text += QStringLiteral("l%1\r\n").arg(i, 3, 10, QLatin1Char('0'));
    text.text.chop(2);
    return text;
}

QTextCharFormat formatAt(const PageLayout &layout, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&layout.Document()));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Where the preview note's ink lies on page 1 as the preview draws it at
// dpi: the page on a sheet with room around it, which the page's edges
// would cut. Pixels from the page's top left corner; only the top margin,
// above the text, is looked at.
QRect previewNoteInk(const PageLayout &layout, qreal dpi)
{
    constexpr int around = 20;
    const qreal scale = dpi / 1440;
    const QSize paper = layout.Settings().PageTwips();
    QImage sheet(qCeil(paper.width() * scale) + 2 * around, qCeil(paper.height() * scale) + 2 * around,
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(around, around);
    painter.scale(scale, scale);
    layout.DrawPage(painter, 1, true);
    painter.end();
    QRect ink;
    const int margin = around + int(layout.Settings().MarginTwips().top() * scale);
    for (int y = 0; y < margin; ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            if (sheet.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x - around, y - around, 1, 1);
        }
    }
    return ink;
}

} // namespace

// Pages hold as many lines as the room between the margins takes at the
// exact line spacing: (paper height - top - bottom) / line, in twips.
TEST(PageLayoutTest, PageBreaksFollowTheTwips)
{
    struct Case
    {
        int paper, offset, fontPoint, margin;
        int linesPerPage;
    };
    const Case cases[] = {
        {0, 50, 105, 20, 46}, // (16837 - 2 * 1133) / 315 = 46.3
        {0, 0, 105, 20, 69},  // 14571 / 210 = 69.4
        {1, 50, 105, 20, 39}, // (14570 - 2266) / 315 = 39.1
        {1, 50, 105, 10, 42}, // (14570 - 1132) / 315 = 42.7
        {2, 50, 105, 20, 43}, // (15840 - 2266) / 315 = 43.1
        {0, 50, 120, 30, 37}, // (16837 - 3400) / 360 = 37.3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.offset << " " << c.fontPoint << " " << c.margin);
        PRINTSETTINGS s;
        s.SetPaper(c.paper);
        s.Offset = c.offset;
        s.FontPoint = c.fontPoint;
        s.Lmargin = s.Rmargin = s.Tmargin = s.Bmargin = c.margin;
        const PageLayout layout(s, shortLines(200));
        ASSERT_EQ(layout.LineCount(), 200);
        const int pages = (200 + c.linesPerPage - 1) / c.linesPerPage;
        ASSERT_EQ(layout.PageCount(), pages);
        const std::vector<int> starts = layout.PageStarts();
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(starts[size_t(p)], p * c.linesPerPage * 5) << "page " << p + 1;
    }
}

TEST(PageLayoutTest, TextThatFitsIsOnePageAndNoTextIsOneEmptyPage)
{
    const PageLayout some(PRINTSETTINGS{}, shortLines(46));
    EXPECT_EQ(some.PageCount(), 1);
    const PageLayout none(PRINTSETTINGS{}, PrintText{});
    EXPECT_EQ(none.PageCount(), 1);
    EXPECT_EQ(none.PageStarts(), std::vector<int>{0});

    // A long text is laid out to its end, every line of it.
    PrintText longer;
    for (int i = 0; i < 1000; ++i)
        longer.text += QStringLiteral("本文の行 %1\tタブの後 text text text\r\n").arg(i);
    EXPECT_EQ(PageLayout(PRINTSETTINGS{}, longer).LineCount(), 1001);
}

// Wrapped lines count as lines: full-width characters are one body height
// wide, so 9639 twips between the margins take 45 of them.
TEST(PageLayoutTest, WrappedLinesCountAndTheTitleIsTheFirstLaidOutLine)
{
    PrintText text;
    text.text = QString(100, QChar(0x6f22)) + QStringLiteral("\r\n") + QString(10, QChar(0x5b57));
    PRINTSETTINGS s;
    const PageLayout layout(s, text);
    EXPECT_EQ(layout.LineCount(), 4); // 45 + 45 + 10, then the second paragraph
    EXPECT_EQ(layout.TitleEnd(), 45);
    EXPECT_EQ(formatAt(layout, 0).property(QTextFormat::FontPixelSize).toInt(), 262);
    EXPECT_EQ(formatAt(layout, 44).property(QTextFormat::FontPixelSize).toInt(), 262);
    EXPECT_EQ(formatAt(layout, 45).property(QTextFormat::FontPixelSize).toInt(), 0); // the body default
    EXPECT_EQ(layout.Document().defaultFont().pixelSize(), 210);
    EXPECT_EQ(layout.Document().defaultFont().family(), QStringLiteral("IPAMincho"));

    // Without a second line the whole text is the title.
    PrintText one;
    one.text = QStringLiteral("short");
    EXPECT_EQ(PageLayout(s, one).TitleEnd(), 5);
    // TitleBig off: the first line keeps the body size.
    s.TitleBig = 0;
    EXPECT_EQ(formatAt(PageLayout(s, text), 0).property(QTextFormat::FontPixelSize).toInt(), 210);
}

TEST(PageLayoutTest, HighlightedSpansTakeTheMarkerFace)
{
    PrintText text;
    text.text = QStringLiteral("title\r\nplain marked plain");
    text.spans = {{12, 18}};
    PRINTSETTINGS s;
    const QTextCharFormat marked = formatAt(PageLayout(s, text), 12);
    EXPECT_EQ(marked.fontFamilies().toStringList(), QStringList{QStringLiteral("IPAGothic")});
    EXPECT_TRUE(marked.fontUnderline());
    EXPECT_EQ(marked.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(marked.property(QTextFormat::FontPixelSize).toInt(), 210);
    EXPECT_FALSE(formatAt(PageLayout(s, text), 18).fontUnderline());

    s.KeikoUnder = 0;
    s.KeikoRed = 0;
    const QTextCharFormat plain = formatAt(PageLayout(s, text), 12);
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_EQ(plain.foreground().color(), QColor(0, 0, 0));
}

TEST(PageLayoutTest, TabStopsLieAtTheHalfWidthSteps)
{
    PRINTSETTINGS s;
    PageLayout layout(s, shortLines(1));
    const QList<QTextOption::Tab> tabs = layout.Document().defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 32);
    EXPECT_EQ(tabs[0].position, 416);
    EXPECT_EQ(tabs[1].position, 832);
    EXPECT_EQ(tabs[31].position, 32 * 416);
    s.WideTab = 1;
    EXPECT_EQ(PageLayout(s, shortLines(1)).Document().defaultTextOption().tabs()[0].position, 832);
}

// The pages printed to PDF hold the text, split where the layout split it,
// with their page numbers.
TEST(PageLayoutTest, PrintsToPdf)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    PrintText text = shortLines(60);
    text.text.prepend(QStringLiteral("見出しの行\r\n"));
    const PageLayout layout(PRINTSETTINGS{}, text);
    ASSERT_EQ(layout.PageCount(), 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(layout.Print(printer, false));

    const QString out = TestFiles::pdfText(pdf);
    const QStringList pages = out.split(QChar(0x0c), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << out.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("見出しの行")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("l044")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("l045")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("- 1 -")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("l045")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("l059")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("- 2 -")));
    EXPECT_FALSE(out.contains(QStringLiteral("印刷プレビュー")));

    // The preview's pages carry the note on top.
    StringTable::setProgram(QStringLiteral("qorbin"));
    ASSERT_TRUE(layout.Print(printer, true));
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("印刷プレビューは多少誤差があります")));
}

// The preview's grey note keeps clear of the page's edges, which cut what
// passes them: a line drawn on the edge is pulled up by up to half a pixel
// where the preview rounds it to whole pixels, and glyphs reaching the
// font's ascent (プ) then lose their top row. On B5 the note is wider than
// the page and is cut short with an ellipsis.
TEST(PageLayoutTest, ThePreviewNoteKeepsClearOfThePageEdges)
{
    StringTable::setProgram(QStringLiteral("qorbin"));
    PRINTSETTINGS b5;
    b5.SetPaper(PRINTSETTINGS::B5);
    for (const PRINTSETTINGS &settings : {PRINTSETTINGS{}, b5}) {
        const PageLayout layout(settings, shortLines(3));
        for (const qreal dpi : {40.0, 60.0, 96.0, 150.0}) {
            const std::string name = settings.PaperName().toStdString() + " at " + std::to_string(int(dpi)) + " dpi";
            const QRect ink = previewNoteInk(layout, dpi);
            const int width = qCeil(settings.PageTwips().width() * dpi / 1440);
            ASSERT_FALSE(ink.isNull()) << name;
            // A blank row and column at least between the note and the edges.
            EXPECT_GE(ink.top(), 1) << name;
            EXPECT_GE(ink.left(), 1) << name;
            EXPECT_LE(ink.right(), width - 2) << name;
        }
    }
}

// The marks go in as one walk over the text: spans given out of order,
// overlapping, touching or past the end mark what marking each in turn
// would.
TEST(PageLayoutTest, SpansInAnyOrderMarkTheirUnion)
{
    PrintText text;
    text.text = QStringLiteral("title\r\n0123456789abcdef");
    text.spans = {{14, 16}, {7, 9}, {8, 11}, {11, 12}, {20, 99}};
    const PageLayout layout(PRINTSETTINGS{}, text);
    QString marked;
    for (int position = 6; position < 22; ++position)
        marked += formatAt(layout, position).fontUnderline() ? u'x' : u'.';
    EXPECT_EQ(marked, QStringLiteral(".xxxxx..xx....xx"));
}

// A long paper is laid out to its last line: line places are counted, not
// summed in the text layout's fixed point, which ends near 33.5 million
// twips (106,000 lines of 315 twips).
TEST(PageLayoutTest, APaperOfThousandsOfPagesIsLaidOutWhole)
{
    PrintText text;
    text.text = QStringLiteral("x\r\n").repeated(120000) + QStringLiteral("end");
    const PageLayout layout(PRINTSETTINGS{}, text);
    ASSERT_EQ(layout.LineCount(), 120001);
    EXPECT_EQ(layout.PageCount(), (120001 + 45) / 46);
    EXPECT_EQ(layout.PageStarts().back(), (layout.PageCount() - 1) * 46 * 2);
}
