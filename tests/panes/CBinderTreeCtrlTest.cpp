/*
 * Tests CBinderTreeModel's static day-label and week-index helpers, then drives CBinderTreeCtrl
 * over a FakeTreeFrame whose DateIndex holds entries for two boxes. Before each test the fixture
 * points settings at a temporary registry file and registers the two boxes. rows() flattens the
 * model into day lines, each followed by its indented paper lines, so a whole tree can be compared
 * as one list. The fake frame records the paths it is asked to open and answers every label with
 * the same style.
 */
#include "panes/CBinderTreeCtrl.h"
#include "panes/CBinderTreeFrame.h"
#include "panes/CBinderTreeModel.h"

#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/DateIndex.h"
#include "tests/panes/BoxPaneTestSupport.h"

#include <QSignalSpy>

namespace {

// A frame over a date index of two boxes, 日記 (folder "diary") and 仕事.
class FakeTreeFrame : public CBinderTreeFrame
{
public:
    const DateIndex &TreeDateIndex() override { return index; }
    int TreePaperLabel(const QString &path) override { return labels.value(path, 0); }
    // Every label number gets the same data. The low byte of Color is red, so 0x0000FF comes back
    // later as QColor(255, 0, 0), and Bold makes the font bold.
    LABELDATA TreeLabelData(int) override
    {
        LABELDATA data;
        data.Color = 0x0000FF;
        data.Bold = 1;
        return data;
    }
    void OpenDatePaper(const QString &path) override { opened.append(path); }

    CFolderSet boxes;
    // index is built from boxes, so boxes must be declared before it, since members are
    // initialised in declaration order.
    DateIndex index{boxes};
    QMap<QString, int> labels;
    QStringList opened;
};

// Every entry has the same time, and box 1000 is the default; 1001 is the second box.
DateEntry entry(const char *path, int box = 1000)
{
    DateEntry e;
    e.time = QStringLiteral("120000");
    e.boxId = box;
    e.path = QString::fromUtf8(path);
    return e;
}

class CBinderTreeCtrlTest : public ::testing::Test
{
protected:
    CBinderTreeCtrlTest()
    {
        // Settings the tree reads and writes go to a file inside this test's temporary directory.
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        for (const auto &[name, folder, id] : {std::tuple{"日記", "diary", 1000}, {"仕事", "仕事", 1001}}) {
            CTopic box;
            box.SetName(QString::fromUtf8(name));
            box.SetPath(dir.filePath(QString::fromUtf8(folder)));
            box.SetID(id);
            frame.boxes.AddTopic(box);
        }
    }

    QStringList rows() const
    {
        QStringList out;
        const CBinderTreeModel &model = *tree.Model();
        for (int day = 0; day < model.rowCount(); ++day) {
            const QModelIndex dayIndex = model.index(day, 0);
            out.append(dayIndex.data().toString());
            for (int paper = 0; paper < model.rowCount(dayIndex); ++paper)
                out.append(QStringLiteral("  ") + model.index(paper, 0, dayIndex).data().toString());
        }
        return out;
    }

    QTemporaryDir dir;
    FakeTreeFrame frame;
    // tree takes &frame and is declared after frame, so the frame exists by the time the control
    // is built.
    CBinderTreeCtrl tree{&frame};
};

} // namespace

TEST(CBinderTreeModelTest, DayLabelsFollowTheDateFormat)
{
    struct Case
    {
        const char *format, *label;
    };
    // An empty format gives the full default label, and %w gives the weekday character. The second
    // case shows the %H:%M part and the space before it dropped. A format with only time codes
    // yields an empty label.
    const Case cases[] = {
        {"", "2024年05月07日（火）"},
        {"%Y/%!m/%!d %H:%M", "2024/05/07"},
        {"%y-%m-%d(%w) %B", "24-05-07(火) May"},
        {"%H:%M", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CBinderTreeModel::DayLabel("20240507", QString::fromUtf8(c.format)), QString::fromUtf8(c.label)) << c.format;
}

TEST(CBinderTreeModelTest, WeeksCountFromMonday)
{
    // Monday 13 May 2024.
    const QDateTime monday(QDate(2024, 5, 13), QTime(9, 0));
    struct Case
    {
        const char *key;
        int week;
    };
    // Counting from Monday 13 May, the 13th through Sunday the 19th is week 0, 6–12 May is week 1,
    // and the 5th is week 2. 8 April is week 5, and 7 April or anything earlier, even a year back,
    // stops at 6.
    const Case cases[] = {{"20240513", 0}, {"20240519", 0}, {"20240512", 1}, {"20240506", 1}, {"20240505", 2},
                          {"20240408", 5}, {"20240407", 6}, {"20230101", 6}};
    for (const Case &c : cases)
        EXPECT_EQ(CBinderTreeModel::GetWeekIndex(c.key, monday), c.week) << c.key;
    // On a Sunday the week began six days before.
    EXPECT_EQ(CBinderTreeModel::GetWeekIndex("20240513", QDateTime(QDate(2024, 5, 19), QTime(9, 0))), 0);
    // From Sunday 19 May the week still began on Monday the 13th, so the 13th is week 0 and the
    // 12th week 1.
    EXPECT_EQ(CBinderTreeModel::GetWeekIndex("20240512", QDateTime(QDate(2024, 5, 19), QTime(9, 0))), 1);
}

TEST_F(CBinderTreeCtrlTest, DaysShowNewestFirstWithTheirPapersLatestFirst)
{
    // The 7th counts all four of its entries ("- 4"), but README and tool.exe get no row. The file
    // "sub,1/会議,3月.html" shows only its base name, commas and all, with its box name in brackets.
    frame.index.Add("20240507", entry("a.txt"));
    frame.index.Add("20240507", entry("sub,1/会議,3月.html", 1001));
    frame.index.Add("20240507", entry("README"));  // counted, no row
    frame.index.Add("20240507", entry("tool.exe")); // not a paper kind
    frame.index.Add("20240510", entry("b.mht"));
    frame.index.Add("20240320", entry("old.txt")); // older than the term
    frame.index.Add("20240601", entry("later.txt")); // after today: not shown
    // In term 0, 20 March falls outside the term and 1 June lies after the given now, so neither
    // day shows. Days are listed newest first, and within a day the entry added later comes first.
    tree.Model()->Rebuild(0, QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    EXPECT_EQ(rows(), (QStringList{"2024年05月10日（金） - 1", "  b (日記)", "2024年05月07日（火） - 4",
                                   "  会議,3月 (仕事)", "  a (日記)"}));
    // The newest key of the index lies after today: no day opens.
    EXPECT_FALSE(tree.Model()->ExpandedDay().isValid());

    // With a term of two days only the 10th shows, and it is the newest.
    frame.index.Add("20240510", entry("c.txt")); // keeps the index's newest key at June
    // c.txt was added after b.mht, so it leads the 10th's papers, and the day count rises to 2.
    tree.Model()->Rebuild(4, QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    EXPECT_EQ(rows(), (QStringList{"2024年05月10日（金） - 2", "  c (日記)", "  b (日記)"}));
}

TEST_F(CBinderTreeCtrlTest, ARowShowsItsBoxsPresentNameAndLabelAndOpensThePaper)
{
    // The paper is written under box 1000's folder and given label 2, and the box is renamed only
    // after its entry was indexed.
    QDir().mkpath(dir.filePath("diary"));
    TestFiles::writeFile(dir.filePath("diary/a.txt"), "a");
    frame.index.Add(DateIndex::DayKey(QDateTime::currentDateTime()), entry("a.txt"));
    frame.labels[dir.filePath("diary/a.txt")] = 2;
    frame.boxes.GetTopic(0)->SetName(QStringLiteral("Diary"));
    // Rebuilding through the control expands the newest day of the index, which is today here.
    tree.RebuildTree(0);
    const QModelIndex day = tree.Model()->index(0, 0);
    EXPECT_TRUE(tree.isExpanded(day)); // the newest day of the index
    const QModelIndex paper = tree.Model()->index(0, 0, day);
    // The row shows the box's present name, and label 2 brings the fake frame's red bold style.
    EXPECT_EQ(paper.data().toString(), QStringLiteral("a (Diary)"));
    EXPECT_EQ(paper.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(paper.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(day.data(CBinderTreeModel::DayKeyRole).toInt(), DateIndex::DayKey(QDateTime::currentDateTime()).toInt());
    EXPECT_FALSE(day.data(Qt::DecorationRole).value<QIcon>().isNull());

    // Selecting a day row calls nothing on the frame. Selecting a paper row passes its full path
    // under the box folder to OpenDatePaper.
    tree.setCurrentIndex(day); // a day opens nothing
    EXPECT_TRUE(frame.opened.isEmpty());
    tree.setCurrentIndex(paper);
    EXPECT_EQ(frame.opened, QStringList{dir.filePath("diary/a.txt")});
}

TEST_F(CBinderTreeCtrlTest, ChangesOfTheIndexRebuildTheTreeOnce)
{
    // ScheduleRebuild defers the work, so the two Add calls cause no reset until the event loop
    // runs. Then exactly one reset follows, leaving one day and two papers.
    frame.index.SetChangeHandler([this] { tree.ScheduleRebuild(); });
    const QString today = DateIndex::DayKey(QDateTime::currentDateTime());
    QSignalSpy resets(tree.Model(), &QAbstractItemModel::modelReset);
    frame.index.Add(today, entry("a.txt"));
    frame.index.Add(today, entry("b.txt"));
    EXPECT_EQ(resets.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows().size(), 3);
}
