/*
 * Checks CBinderModel's static formatters for dates, sizes and headings, then the model itself
 * built over a FakeBinderFrame's scanned files and boxes. The row tests trace how papers past the
 * 365th are gathered under one group row that can be opened, and how PaperIndexOfRow, RowOfPaper
 * and Indent map between rows and paper indexes with the group closed, open or absent.
 */
#include "panes/CBinderModel.h"

#include "tests/panes/PaneTestSupport.h"

TEST(CBinderModelTest, DatesShowTheCreationDayAndADifferentLastWrite)
{
    // local turns a local date and hour into the FileTime the formatter takes. In the first case
    // creation and last write fall on the same day, so only the yy/mm/dd creation day shows. In
    // the second the later write adds its mm/dd in full-width brackets.
    const auto local = [](int y, int m, int d, int h) {
        return FileTime::localFromDateTime(QDateTime(QDate(y, m, d), QTime(h, 0)));
    };
    EXPECT_EQ(CBinderModel::FormatDate(local(2008, 3, 15, 9), local(2008, 3, 15, 23)), QStringLiteral("08/03/15"));
    EXPECT_EQ(CBinderModel::FormatDate(local(2008, 3, 15, 9), local(2009, 9, 21, 1)),
              QString::fromUtf8("08/03/15 （09/21）"));
}

TEST(CBinderModelTest, Sizes)
{
    // Below 1024 bytes the text keeps one decimal: 100 gives 0.1 KB, and 1023 gives 1 KB because
    // 0.999 rounds up. Since 1535 also shows as 1 KB rather than 1.5, sizes from 1024 up lose the
    // fraction.
    const std::pair<DWORD, const char *> cases[] = {
        {0, "0 KB"}, {100, "0.1 KB"}, {500, "0.5 KB"}, {1023, "1 KB"},
        {1024, "1 KB"}, {1535, "1 KB"}, {1048576, "1024 KB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(CBinderModel::FormatSize(size), QString::fromLatin1(text)) << size;
}

// The second argument acts as the sort mode. Heading gets " *" with 2 and Date with 1, while Size,
// Kind and Importance get no mark with the values tried.
TEST(CBinderModelTest, HeadingsMarkTheSortColumn)
{
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Heading, 0), QString::fromUtf8("見出し"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Heading, 2), QString::fromUtf8("見出し *"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Date, 1), QString::fromUtf8("作成日(更新日） *"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Date, 2), QString::fromUtf8("作成日(更新日）"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Size, 1), QString::fromUtf8("サイズ"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Kind, 0), QString::fromUtf8("種類"));
    EXPECT_EQ(CBinderModel::HeadingText(CBinderModel::Importance, 0), QString::fromUtf8("重要度"));
}

TEST(CBinderModelTest, ColumnTexts)
{
    // Three papers with different extensions, sizes and write times plus one folder are scanned.
    // Each row is keyed by its first column, so the checks don't depend on row order.
    FakeBinderFrame frame;
    const QDateTime created(QDate(2008, 3, 15), QTime(9, 0));
    frame.AddPaper(QStringLiteral("a.TXT"), created, created, 100);
    frame.AddPaper(QStringLiteral("page.html"), created.addSecs(60), created.addDays(190), 2048);
    frame.AddPaper(QStringLiteral("noext"), created.addSecs(120), created.addSecs(120), 0);
    frame.AddFolder(QStringLiteral("sub"));
    frame.Scan();
    CBinderModel model(&frame.files, &frame.boxes);
    ASSERT_EQ(model.rowCount(), 4);
    QMap<QString, QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < CBinderModel::ColumnCount; ++column)
            texts << model.data(model.index(row, column)).toString();
        rows.insert(texts[0], texts);
    }
    // The name of label 0 is what a paper with no label shows in the last column.
    const QString none = frame.files.GetLabelName(0);
    // "a.TXT" shows as "a" with kind "TXT", while "page.html" keeps its full heading. The page's
    // kind is upper-cased to "HTML", its 2048 bytes read "2 KB", and its write 190 days later adds
    // "（09/21）" to the date.
    EXPECT_EQ(rows.value("a"), (QStringList{"a", "08/03/15", "0.1 KB", "TXT", none}));
    EXPECT_EQ(rows.value("page.html"), (QStringList{"page.html", QString::fromUtf8("08/03/15 （09/21）"), "2 KB", "HTML", none}));
    // A name without an extension gets an empty kind, and a folder row gets an empty size cell.
    EXPECT_EQ(rows.value("noext").mid(2, 2), (QStringList{"0 KB", ""}));
    EXPECT_EQ(rows.value("sub")[2], QString());
    // Size cells carry right alignment in their alignment flags.
    EXPECT_EQ(model.data(model.index(0, CBinderModel::Size), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              int(Qt::AlignRight));
}

// 366 papers are added one minute apart. The first 365 rows are papers and row 365 is the group
// row counting the one remaining paper, with every other column empty.
TEST(CBinderModelTest, TheGroupRowFollowsThe365thPaper)
{
    FakeBinderFrame frame;
    const QDateTime start(QDate(2020, 1, 1), QTime(12, 0));
    for (int i = 0; i < 366; ++i)
        frame.AddPaper(QStringLiteral("p%1.txt").arg(i, 3, 10, QLatin1Char('0')), start.addSecs(i * 60),
                       start.addSecs(i * 60));
    frame.Scan();
    CBinderModel model(&frame.files, &frame.boxes);
    ASSERT_TRUE(model.HasGroupRow());
    EXPECT_EQ(model.rowCount(), 366); // closed: the 366th paper is not shown
    EXPECT_EQ(model.DisplayText(365, CBinderModel::Heading), QString::fromUtf8("過去のファイル (1枚)"));
    for (int column = 1; column < CBinderModel::ColumnCount; ++column)
        EXPECT_TRUE(model.DisplayText(365, column).isEmpty());
    // While the group is closed, row 366 lies past the last row and maps to -1. Opening the group
    // puts paper 365 at row 366 with indent 1, while earlier papers keep their rows at indent 0.
    EXPECT_EQ(model.PaperIndexOfRow(364), 364);
    EXPECT_EQ(model.PaperIndexOfRow(365), CBinderModel::kGroupRow);
    EXPECT_EQ(model.PaperIndexOfRow(366), -1);
    model.SetGroupOpen(true);
    EXPECT_EQ(model.rowCount(), 367);
    EXPECT_EQ(model.PaperIndexOfRow(366), 365);
    EXPECT_EQ(model.RowOfPaper(365), 366);
    EXPECT_EQ(model.RowOfPaper(364), 364);
    EXPECT_EQ(model.Indent(366), 1);
    EXPECT_EQ(model.Indent(364), 0);

    // In title order there is no group row.
    frame.files.SetSortMode(2);
    // After Reload in sort mode 2 there is no group row, and rows and paper indexes coincide.
    model.Reload();
    EXPECT_FALSE(model.HasGroupRow());
    EXPECT_EQ(model.rowCount(), 366);
    EXPECT_EQ(model.PaperIndexOfRow(365), 365);
    EXPECT_EQ(model.RowOfPaper(365), 365);
}

// With exactly 365 papers the limit is not passed, so no group row is added and there is one row
// per paper.
TEST(CBinderModelTest, ExactlyThe365thPaperHasNoGroupRow)
{
    FakeBinderFrame frame;
    const QDateTime start(QDate(2020, 1, 1), QTime(12, 0));
    for (int i = 0; i < 365; ++i)
        frame.AddPaper(QStringLiteral("p%1.txt").arg(i), start.addSecs(i * 60), start.addSecs(i * 60));
    frame.Scan();
    CBinderModel model(&frame.files, &frame.boxes);
    EXPECT_FALSE(model.HasGroupRow());
    EXPECT_EQ(model.rowCount(), 365);
}
