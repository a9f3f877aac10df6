// The list's order and importance filter, the histories the user deletes,
// and the capture station's newest paper filed in the date index.

#include "tests/app/PaperRoadFixture.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/ListCommands.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CMyDockBar.h"
#include "panes/CRankBox.h"
#include "platform/FileAttributes.h"
#include "store/DateIndex.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>

#include <functional>


namespace {

class ListCommandsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        // Labels fall back to settings keyed by the creation time: papers
        // made a minute apart keep labels of their own.
        int minute = 0;
        for (const char *name : {"c.txt", "a.txt", "b.txt"}) {
            write(box + "/" + name, name);
            ASSERT_TRUE(FileAttributes::setCreationTime(box + "/" + name,
                                                        FileTime::fromDateTime(now.addSecs(-600 + 60 * minute++))));
        }
    }

    ListCommands &lists() { return frame->ListActions(); }

    QStringList boxFiles() const { return QDir(box).entryList(QDir::Files, QDir::Name); }

    // Chooses entry filter of the strip's importance list by its popup, as
    // the user does with the keyboard: arrows, then Enter.
    void chooseFilterByKeys(int filter)
    {
        QComboBox *combo = frame->Strip()->LabelFilter();
        combo->showPopup();
        QAbstractItemView *choices = combo->view();
        for (int at = combo->currentIndex(); at != filter; at += at < filter ? 1 : -1)
            QTest::keyClick(choices, at < filter ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(choices, Qt::Key_Return);
    }

    // Chooses entry filter of the strip's importance list with the mouse.
    void chooseFilterByMouse(int filter)
    {
        QComboBox *combo = frame->Strip()->LabelFilter();
        combo->showPopup();
        QAbstractItemView *choices = combo->view();
        const QRect item = choices->visualRect(choices->model()->index(filter, 0));
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, item.center());
    }

    // Presses the list dock's order tab of mode.
    void pressOrderTab(int mode)
    {
        CMyDockBar *dock = frame->ListDock();
        const QRect caption = dock->CaptionRect();
        for (int x = caption.left(); x < caption.right(); ++x) {
            if (dock->TabAt(x) == mode) {
                ASSERT_TRUE(dock->OnCaptionPress(QPoint(x, caption.center().y())));
                return;
            }
        }
        FAIL() << "no tab for order " << mode;
    }

    // Every road that reads the list again under another order or filter;
    // each keeps the unlabelled papers listed (filter 1 shows label 0).
    QList<std::pair<const char *, std::function<void()>>> relistRoads()
    {
        const auto otherFilter = [this] { return frame->GetLabelFilter() == 1 ? 0 : 1; };
        const auto nextOrder = [this] { return (frame->GetSortMode() + 1) % 3; };
        return {
            {"the folder rows' filter menu", [=, this] { frame->Commands().Run(ID_LABEL_FILTER_FIRST + otherFilter()); }},
            {"the strip's importance list by keys", [=, this] { chooseFilterByKeys(otherFilter()); }},
            {"the 紙 menu's order items",
             [=, this] {
                 const UINT items[] = {ID_SORT_FREE, ID_SORT_DATE, ID_SORT_TITLE};
                 frame->Commands().Run(items[nextOrder()]);
             }},
            {"the list headings", [this] { emit frame->PaperList()->header()->sectionClicked(CBinderModel::Heading); }},
            {"the dock's order tabs", [=, this] { pressOrderTab(nextOrder()); }},
        };
    }
};

} // namespace

TEST_F(ListCommandsTest, ANewOrderKeepsTheOpenPaperOrTakesTheNewPaperWhenItWent)
{
    EXPECT_FALSE(lists().SetSortMode(frame->GetSortMode()));
    ASSERT_TRUE(open("b.txt"));
    const int rescans = frame->Boxes().RescanCount();
    ASSERT_TRUE(lists().SetSortMode(2));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
    EXPECT_EQ(frame->CFileSet::GetCurSel(), 1);
    EXPECT_EQ(frame->GetTopic(CFileSet::kCurrent)->GetSort(), 2);
    // The same order again reads nothing.
    EXPECT_FALSE(lists().SetSortMode(2));
    EXPECT_EQ(frame->Boxes().RescanCount(), rescans);

    QFile::remove(box + "/b.txt");
    ASSERT_TRUE(lists().SetSortMode(0));
    EXPECT_TRUE(frame->IsNewPaper());
}

TEST_F(ListCommandsTest, TheLabelFilterShowsOneLabelsPapersOrAll)
{
    ASSERT_TRUE(open("a.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 1));
    frame->Commands().Run(ID_LABEL_FILTER_FIRST + 2); // label 1
    EXPECT_EQ(frame->GetPaperCount(TRUE), 1);
    QAction *filter = frame->Commands().Action(ID_LABEL_FILTER_FIRST + 2);
    frame->Commands().Update(filter);
    EXPECT_TRUE(filter->isChecked());
    EXPECT_EQ(filter->text(), frame->GetLabelName(1));
    frame->Commands().Run(ID_LABEL_FILTER_FIRST);
    EXPECT_EQ(frame->GetPaperCount(TRUE), 3);
}

TEST_F(ListCommandsTest, HistoriesGoOnlyWhenTheUserSaysOk)
{
    __WriteProfileString("Recent", "0", "a.txt");
    __WriteProfileString("Recent", "0P", box);
    __WriteProfileInt("Recent", "0D", 1000);
    __WriteProfileString("History\\Find", "0", "needle");
    __WriteProfileString("History\\Replace", "0", "thread");
    const auto value = [](const char *section, const char *key) {
        QString text;
        __GetProfileString(QString::fromLatin1(section), QString::fromLatin1(key), text);
        return text;
    };

    modal.NextAnswer(Prompt::Cancel);
    lists().DeleteRecentHistory();
    EXPECT_EQ(value("Recent", "0"), "a.txt");
    modal.NextAnswer(Prompt::Ok);
    lists().DeleteRecentHistory();
    EXPECT_TRUE(value("Recent", "0").isEmpty());
    EXPECT_TRUE(value("Recent", "0P").isEmpty());
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_RECENT_DELETED));
    // The menu's nine entries show only their numbers now.
    EXPECT_EQ(frame->RecentMenuItemText(ID_RECENT_FIRST), "&1 ");

    modal.NextAnswer(Prompt::Ok);
    frame->Commands().Run(ID_DELETE_REPLACE_HISTORY);
    EXPECT_EQ(value("History\\Find", "0"), "needle");
    EXPECT_TRUE(value("History\\Replace", "0").isEmpty());
    modal.NextAnswer(Prompt::Ok);
    frame->Commands().Run(ID_DELETE_FIND_HISTORY);
    EXPECT_TRUE(value("History\\Find", "0").isEmpty());
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_FIND_HISTORY_DELETED));
}

TEST_F(ListCommandsTest, TheStationsNewestPaperIsFiledUnderTodayUnlessItIsInTheTrash)
{
    // A box whose folder name begins like another's: folders match whole.
    const QString boxes = data.filePath("Boxes");
    QDir().mkpath(boxes);
    write(boxes + "/captured.txt", "captured");
    __WriteProfileString("Recent", "0", "captured.txt");
    __WriteProfileString("Recent", "0P", boxes);
    EXPECT_EQ(ListCommands::TrayHolding(boxes), 0);
    lists().AddRecentToDateIndex();
    EXPECT_TRUE(frame->Papers().GetDateIndex().map().empty());

    __WriteProfileString("Recent", "0P", box);
    __WriteProfileString("Recent", "0", "a.txt");
    int type = -1;
    EXPECT_EQ(ListCommands::TrayHolding(box, &type), 1);
    EXPECT_EQ(type, 0);
    lists().AddRecentToDateIndex();
    const auto &days = frame->Papers().GetDateIndex().map();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.begin()->first, DateIndex::DayKey(now));
    EXPECT_EQ(days.begin()->second.front().path, "a.txt");

    write(trash + "/thrown.txt", "thrown");
    __WriteProfileString("Recent", "0P", trash);
    __WriteProfileString("Recent", "0", "thrown.txt");
    lists().AddRecentToDateIndex();
    EXPECT_EQ(days.begin()->second.size(), 1u);
}

TEST_F(ListCommandsTest, TheStatusBarCommandTurnsTheOptionAndItsText)
{
    frame->Commands().Run(ID_STATUS_BAR);
    EXPECT_EQ(__GetProfileInt("Option", "StatusBar", 0), 1);
    EXPECT_EQ(frame->Commands().Text(ID_STATUS_BAR), LoadString(IDS_HIDE_STATUS_BAR));
    frame->Commands().Run(ID_STATUS_BAR);
    EXPECT_EQ(frame->Commands().Text(ID_STATUS_BAR), LoadString(IDS_SHOW_STATUS_BAR));
    frame->Commands().Run(ID_ATTACH_BOTTOM);
    EXPECT_EQ(frame->Settings().m_nAttachAline, 3);
}

TEST_F(ListCommandsTest, TheLabelFilterKeepsTheOpenPaperAndWritesItsTypingFirst)
{
    ASSERT_TRUE(open("a.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 1));
    // Both roads to the filter: the list command and the strip's combo.
    const QList<std::pair<const char *, std::function<void(int)>>> roads = {
        {"command", [this](int filter) { frame->Commands().Run(ID_LABEL_FILTER_FIRST + filter); }},
        {"strip", [this](int filter) {
             QComboBox *combo = frame->Strip()->LabelFilter();
             combo->setCurrentIndex(filter);
             emit combo->activated(filter);
         }},
    };
    const QStringList papers = {"a.txt", "b.txt", "c.txt"};
    for (const auto &[road, filterBy] : roads) {
        SCOPED_TRACE(road);
        // The open paper stays listed: it stays open, and the typing goes on
        // into its own file.
        ASSERT_TRUE(open("a.txt"));
        typeAtEnd("!");
        filterBy(2); // label 1
        ASSERT_EQ(frame->GetPaperCount(TRUE), 1);
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/a.txt");
        typeAtEnd("?");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/a.txt"), "a.txt!?");
        filterBy(0);
        ASSERT_EQ(frame->GetPaperCount(TRUE), 3);
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/a.txt");

        // The filter would hide it: what was typed is written first, and
        // it stays the window's paper, listed until it is left.
        ASSERT_TRUE(open("b.txt"));
        typeAtEnd("!");
        filterBy(2);
        EXPECT_EQ(read(box + "/b.txt"), "b.txt!");
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
        EXPECT_EQ(frame->GetPaperCount(TRUE), 2);
        EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        filterBy(0);
        settle(400);
        EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), papers);
        write(box + "/a.txt", "a.txt");
        write(box + "/b.txt", "b.txt");
    }
}

TEST_F(ListCommandsTest, AfterEveryReadingOfTheListTheTypingGoesOnIntoTheOpenPaper)
{
    struct Paper
    {
        const char *what;
        std::function<void()> start;
        QString typed, file;
        std::string written;
    };
    // A paper of the box, still listed afterwards; and a new paper, which
    // the write that gives it its file makes the open paper.
    const Paper papers[] = {
        {"a listed paper", [this] { ASSERT_TRUE(open("a.txt")); }, "!", "a.txt", "a.txt!"},
        {"a new paper", [this] { frame->NewPaper(TRUE, TRUE); }, "fresh\r\nnew body", "fresh.txt", "new body"},
    };
    ASSERT_TRUE(open("a.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 0));
    for (const auto &[road, relist] : relistRoads()) {
        for (const Paper &paper : papers) {
            SCOPED_TRACE(std::string(road) + ", " + paper.what);
            paper.start();
            typeAtEnd(paper.typed);
            relist();
            EXPECT_EQ(read(box + "/" + paper.file).toStdString(), paper.written);
            EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/" + paper.file).toStdString());
            typeAtEnd("?");
            expireSaveTimer();
            EXPECT_EQ(read(box + "/" + paper.file).toStdString(), paper.written + "?");
        }
        settle(400);
        EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt fresh.txt");

        ASSERT_TRUE(open("a.txt"));
        ASSERT_TRUE(QFile::remove(box + "/fresh.txt"));
        write(box + "/a.txt", "a.txt");
        settle(400);
    }
}

TEST_F(ListCommandsTest, APaperTheFilterWouldHideStaysInTheWindowAndTakesTheTyping)
{
    ASSERT_TRUE(open("b.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 1));
    ASSERT_TRUE(open("a.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 0));
    typeAtEnd("!");
    frame->Commands().Run(ID_LABEL_FILTER_FIRST + 2); // label 1: b.txt alone
    EXPECT_EQ(read(box + "/a.txt").toStdString(), "a.txt!");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/a.txt").toStdString());

    // A new paper typed under the filter is unlabelled as well: its first
    // write names it once, and it stays in the window.
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("more-after-filter\r\nbody");
    expireSaveTimer();
    settle(400);
    EXPECT_EQ(read(box + "/more-after-filter.txt").toStdString(), "body");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/more-after-filter.txt").toStdString());
    EXPECT_TRUE(editor()->isEnabled());
    // The keys after it reach the same paper, never a copy.
    typeAtEnd("W");
    expireSaveTimer();
    settle(400);
    EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt more-after-filter.txt");
    EXPECT_EQ(read(box + "/more-after-filter.txt").toStdString(), "bodyW");
}

TEST_F(ListCommandsTest, TypingGoesOnIntoThePaperAFilterWouldHideUntilItIsLeft)
{
    ASSERT_TRUE(open("b.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 1));
    const auto listed = [this](const char *name) { return frame->FindPaper(QString::fromLatin1(name)) >= 0; };
    const auto current = [this] { return frame->GetPaperPath(CFileSet::kCurrent).toStdString(); };
    // a.txt, unlabelled, is open with typing still to be written when the
    // filter for label 1 is chosen.
    const auto typeIntoAUnderTheFilter = [&](const std::function<void()> &filter) {
        frame->Commands().Run(ID_LABEL_FILTER_FIRST);
        ASSERT_TRUE(open("a.txt"));
        write(box + "/a.txt", "a.txt");
        ASSERT_TRUE(open("a.txt"));
        typeAtEnd("!");
        filter();
        ASSERT_EQ(frame->GetLabelFilter(), 2);
    };

    const QList<std::pair<const char *, std::function<void()>>> filters = {
        {"the 紙 menu's filter", [this] { frame->Commands().Run(ID_LABEL_FILTER_FIRST + 2); }},
        {"the strip's importance list by keys", [this] { chooseFilterByKeys(2); }},
        {"the strip's importance list by the mouse", [this] { chooseFilterByMouse(2); }},
    };
    for (const auto &[road, filter] : filters) {
        SCOPED_TRACE(road);
        typeIntoAUnderTheFilter(filter);
        // Written first, and still the window's paper: the list shows it
        // beside the papers of label 1 until it is left.
        EXPECT_EQ(read(box + "/a.txt").toStdString(), "a.txt!");
        EXPECT_EQ(current(), (box + "/a.txt").toStdString());
        EXPECT_TRUE(listed("a.txt") && listed("b.txt") && !listed("c.txt"));
        EXPECT_FALSE(editor()->GetWindowText().isEmpty());
        typeAtEnd(" more");
        expireSaveTimer();
        // Another program's paper comes: the folder watch reads the list
        // again, which keeps it too.
        const int rescans = frame->Boxes().RescanCount();
        write(box + "/d.txt", "d.txt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().RescanCount() > rescans; }, 3000));
        settle(400);
        EXPECT_EQ(current(), (box + "/a.txt").toStdString());
        EXPECT_TRUE(listed("a.txt") && !listed("d.txt"));
        typeAtEnd("?");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/a.txt").toStdString(), "a.txt! more?");
        EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt d.txt");
        // Left, it is filtered as any other paper at the next reading.
        ASSERT_TRUE(open("b.txt"));
        frame->Boxes().ReloadKeepingOpenPaper();
        EXPECT_FALSE(listed("a.txt"));
        EXPECT_EQ(current(), (box + "/b.txt").toStdString());
        ASSERT_TRUE(QFile::remove(box + "/d.txt"));
        settle(400);
    }

    // Leaving it writes what is still to be written into it, as ever.
    const QList<std::pair<const char *, std::function<void()>>> leaves = {
        {"another paper", [this] { ASSERT_TRUE(open("b.txt")); }},
        {"a new paper", [this] { frame->NewPaper(TRUE, TRUE); }},
        {"another box", [this] { frame->SelectBox(1, 0, 1, 1, 1); }},
        {"closing", [this] { frame->close(); }},
    };
    for (const auto &[leave, go] : leaves) {
        SCOPED_TRACE(leave);
        frame->SelectBox(0, 0, 1, 1, 1);
        typeIntoAUnderTheFilter(filters.first().second);
        typeAtEnd("+");
        go();
        EXPECT_EQ(read(box + "/a.txt").toStdString(), "a.txt!+");
        EXPECT_NE(current(), (box + "/a.txt").toStdString());
        settle(400);
        EXPECT_EQ(boxFiles().join(" ").toStdString(), "a.txt b.txt c.txt");
    }
}
