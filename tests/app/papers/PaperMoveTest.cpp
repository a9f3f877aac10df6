// Moving the open paper into another box or the trash box: the file, its
// label, recent entry, tags and date entry go together, and only when the
// file really moved.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "tests/support/HeldAccess.h"
#include "tests/support/TestMount.h"

#include <QFileInfo>

namespace {

class PaperMoveTest : public PaperRoadFixture
{
protected:
    void prepare() override { write(box + "/memo.txt", "hello"); }

    void TearDown() override
    {
        for (const CTagSet::TAGDATA &tag : frame->GetTags())
            VopaSet::instance().removeSection(CTagSet::TagSection(tag.Date));
        PaperRoadFixture::TearDown();
    }

    int label(const QString &path) const
    {
        const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
        return frame->ReadLabel(path, &created);
    }

    // The memo with a label, a recent entry, a tag and a date entry.
    void openMemoWithRecords()
    {
        ASSERT_TRUE(frame->SetLabelByPath(box + "/memo.txt", 3));
        ASSERT_TRUE(open("memo.txt"));
        typeAtEnd("!");
        expireSaveTimer(); // saved: the recent list and the date index know it
        ASSERT_TRUE(frame->AddTag(box + "/memo.txt", 1000, 0));
        ASSERT_TRUE(frame->Papers().GetDateIndex().FindDateKey(box + "/memo.txt", day));
    }

    // The entries under day, by their box path.
    QStringList dateEntries() const
    {
        QStringList paths;
        const auto it = frame->Papers().GetDateIndex().map().find(day);
        if (it != frame->Papers().GetDateIndex().map().end()) {
            for (const DateEntry &entry : it->second)
                paths.append(frame->Papers().GetDateIndex().EntryText(entry).section(QLatin1Char(','), 3));
        }
        return paths;
    }

    QString day;
};

} // namespace

TEST_F(PaperMoveTest, ThePaperMovesWithItsLabelRecentEntryTagsAndDateEntry)
{
    openMemoWithRecords();
    typeAtEnd(" more"); // still pending: it goes with the paper
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    EXPECT_FALSE(QFileInfo::exists(box + "/memo.txt"));
    EXPECT_EQ(read(other + "/memo.txt"), "hello! more");
    EXPECT_EQ(label(other + "/memo.txt"), 3);

    frame->LoadRecent();
    EXPECT_EQ(frame->RecentName(0), "memo.txt");
    EXPECT_EQ(frame->RecentFolder(0), other);
    EXPECT_EQ(frame->RecentBoxID(0), 1001);
    ASSERT_EQ(frame->GetTags().size(), 1);
    EXPECT_EQ(frame->GetTags().first().Dir, other);
    EXPECT_EQ(frame->GetTags().first().FolderID, 1001);
    EXPECT_EQ(dateEntries(), QStringList{"Other/memo.txt"});

    // The list is read again: the paper is gone from the box.
    settle(500);
    EXPECT_EQ(frame->FindPaper("memo.txt"), -1);
    EXPECT_TRUE(frame->IsNewPaper());
}

TEST_F(PaperMoveTest, IntoTheTrashBoxTheDateEntryGoesAndATakenNameIsNumbered)
{
    write(trash + "/memo.txt", "thrown away before");
    openMemoWithRecords();
    ASSERT_EQ(frame->MovePaperToBox(2, FALSE, TRUE), 1);
    EXPECT_EQ(read(trash + "/memo.txt"), "thrown away before");
    EXPECT_EQ(read(trash + "/memo (2).txt"), "hello!");
    EXPECT_EQ(label(trash + "/memo (2).txt"), 3);
    EXPECT_TRUE(dateEntries().isEmpty());
    // The tag follows the file to its new name.
    ASSERT_EQ(frame->GetTags().size(), 1);
    EXPECT_EQ(frame->GetTags().first().Name, "memo (2).txt");
    EXPECT_EQ(frame->GetTags().first().Dir, trash);
}

TEST_F(PaperMoveTest, ACopyLeavesTheSourceAndItsRecordsAlone)
{
    openMemoWithRecords();
    ASSERT_EQ(frame->MovePaperToBox(1, TRUE, FALSE), 1);
    EXPECT_EQ(read(box + "/memo.txt"), "hello!");
    EXPECT_EQ(read(other + "/memo.txt"), "hello!");
    EXPECT_EQ(label(other + "/memo.txt"), 3);
    EXPECT_EQ(frame->GetTags().first().Dir, box);
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentFolder(0), box);
    EXPECT_EQ(dateEntries(), (QStringList{"Box/memo.txt", "Other/memo.txt"}));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}

TEST_F(PaperMoveTest, AFailedMoveChangesNoRecord)
{
    openMemoWithRecords();
    ASSERT_TRUE(QDir(other).removeRecursively());
    const auto indexBefore = frame->Papers().GetDateIndex().map();
    const int before = frame->Boxes().RescanCount();
    EXPECT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 0);
    EXPECT_EQ(modal.texts, QStringList{LoadString(61327)});
    EXPECT_EQ(read(box + "/memo.txt"), "hello!");
    EXPECT_EQ(label(box + "/memo.txt"), 3);
    EXPECT_EQ(frame->Papers().GetDateIndex().map(), indexBefore);
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentFolder(0), box);
    EXPECT_EQ(frame->GetTags().first().Dir, box);
    settle(100);
    EXPECT_EQ(frame->Boxes().RescanCount(), before);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}

TEST_F(PaperMoveTest, APaperNotYetInTheDateIndexIsFiledForTheTargetBox)
{
    ASSERT_TRUE(open("memo.txt"));
    day = QFileInfo(box + "/memo.txt").lastModified().toString("yyyyMMdd");
    EXPECT_TRUE(dateEntries().isEmpty());
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    EXPECT_EQ(dateEntries(), QStringList{"Other/memo.txt"});
}

TEST_F(PaperMoveTest, ATakenNameInTheTargetBoxIsAskedAboutAndKept)
{
    write(other + "/memo.txt", "already there");
    openMemoWithRecords();
    modal.NextAnswer(Prompt::No);
    EXPECT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 0);
    const QString asked = modal.texts.value(modal.texts.size() - 1);
    EXPECT_EQ(asked, QStringLiteral("「memo.txt」は既にあります。\n置き換えますか？"));
    EXPECT_EQ(read(other + "/memo.txt"), "already there");
    EXPECT_EQ(read(box + "/memo.txt"), "hello!");
    EXPECT_EQ(dateEntries(), QStringList{"Box/memo.txt"});
    EXPECT_EQ(frame->GetTags().first().Dir, box);
}

TEST_F(PaperMoveTest, AHeadingRetypedJustBeforeTheMoveGoesWithThePaperAndTheListIsReadAgain)
{
    ASSERT_TRUE(open("memo.txt"));
    retypeHeading("notes"); // the keystroke timer has not saved it yet
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    // The move took the file the flushed save had just renamed.
    EXPECT_EQ(read(other + "/notes.txt"), "hello");
    for (const QString &left : {box + "/memo.txt", box + "/notes.txt", other + "/memo.txt"})
        EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentFolder(0), other);
    EXPECT_EQ(frame->RecentName(0), "notes.txt");

    // The list of the first box is read again: the paper has left it.
    const int before = frame->Boxes().RescanCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().RescanCount() > before; }, 3000));
    settle(500);
    EXPECT_EQ(frame->GetPaperCount(), 0);
    EXPECT_TRUE(frame->IsNewPaper());

    // What is typed next is a new paper of the first box.
    typeAtEnd("later\r\ntext");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/later.txt"), "text");
    EXPECT_EQ(read(other + "/notes.txt"), "hello");
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
}

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A captured page links its pictures percent-encoded.
QByteArray capturedPage(const char *folder)
{
    return QByteArray("<html><head><meta charset=utf-8></head><body><img src=\"") + folder + "/a.png\"></body></html>";
}

} // namespace

TEST_F(PaperMoveTest, ACapturedPageTakesItsPicturesToAnotherBoxIntoTheTrashBoxAndBack)
{
    QDir().mkpath(box + "/頁.files");
    write(box + "/頁.html", capturedPage("%E9%A0%81.files"));
    write(box + "/頁.files/a.png", "png");
    write(trash + "/頁.html", "thrown away before");
    const auto openPage = [this](int boxIndex, const QString &name) {
        frame->SelectBox(boxIndex, 0, 1, 1, 1);
        // Its source, so that no web engine starts.
        frame->SetHtmlView(2, frame->FindPaper(name));
        return open(name);
    };

    // 他へ移す.
    ASSERT_TRUE(openPage(0, "頁.html"));
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    EXPECT_EQ(entries(other), QStringList({"頁.files", "頁.html"}));
    EXPECT_EQ(read(other + "/頁.files/a.png"), "png");
    EXPECT_EQ(entries(box), QStringList{"memo.txt"});

    // ゴミ箱へ捨てる, where the trash box holds a page of its name: both are
    // numbered, and the page links its folder's new name.
    settle(300);
    ASSERT_TRUE(openPage(1, "頁.html"));
    modal.NextAnswer(Prompt::Ok);
    frame->RouteCommand(ID_TRASH_PAPER);
    EXPECT_EQ(entries(trash), QStringList({"頁 (2).files", "頁 (2).html", "頁.html"}));
    EXPECT_EQ(read(trash + "/頁 (2).html"), capturedPage("%E9%A0%81%20%282%29.files"));
    EXPECT_EQ(read(trash + "/頁 (2).files/a.png"), "png");
    EXPECT_EQ(read(trash + "/頁.html"), "thrown away before");
    EXPECT_TRUE(entries(other).isEmpty());

    // Taken out of the trash box again.
    settle(300);
    ASSERT_TRUE(openPage(2, "頁 (2).html"));
    ASSERT_EQ(frame->MovePaperToBox(0, FALSE, FALSE), 1);
    EXPECT_EQ(entries(box), QStringList({"memo.txt", "頁 (2).files", "頁 (2).html"}));
    EXPECT_EQ(read(box + "/頁 (2).files/a.png"), "png");
    EXPECT_EQ(entries(trash), QStringList{"頁.html"});
}

namespace {

// A box on the home disk, the other on an exFAT stick of the test's own,
// which compares names without regard to case.
class PaperMoveToStickTest : public PaperMoveTest
{
protected:
    void prepare() override
    {
        QString why;
        stick = TestMount::exfat(&why);
        if (!stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
        other = stick->path() + "/Other";
        QDir().mkpath(other);
        write(box + "/Memo.txt", "Memo's text");
        write(box + "/memo.txt", "memo's text");
    }

    std::unique_ptr<TestMount> stick;
};

} // namespace

TEST_F(PaperMoveToStickTest, TwoPapersNamedInAnotherCaseBothArriveOnTheStick)
{
    for (const QString name : {"Memo.txt", "memo.txt"}) {
        SCOPED_TRACE(name.toStdString());
        settle(300);
        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_TRUE(open(name));
        // Were the replace question asked, this yes (Alt+Y) would answer it.
        modal.NextAnswer(Prompt::Yes);
        ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    }
    EXPECT_EQ(entries(other), QStringList({"Memo.txt", "memo (2).txt"}));
    EXPECT_EQ(read(other + "/Memo.txt"), "Memo's text");
    EXPECT_EQ(read(other + "/memo (2).txt"), "memo's text");
    EXPECT_TRUE(entries(box).isEmpty());
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
}

namespace {

// The trash box on a disk of its own: ゴミ箱へ捨てる copies a paper there
// and then removes it from its box.
class TrashOnAnotherDiskTest : public PaperMoveTest
{
protected:
    void prepare() override
    {
        QString why;
        disk = TestMount::smallDisk(&why, 8 << 20);
        if (!disk)
            GTEST_SKIP() << "no second disk: " << why.toStdString();
        trash = disk->path() + "/Trash";
        QDir().mkpath(trash);
    }

    std::unique_ptr<TestMount> disk;
};

} // namespace

// A colleague of a shared box puts a link to the user's folder in the
// place of a folder of a page's pictures the moment ゴミ箱へ捨てる removes
// it from the box: the user's papers all stay, and the user reads that
// the page went to the trash box while what was left of it could not go,
// and why.
TEST_F(TrashOnAnotherDiskTest, AFolderSwappedForALinkAsThePageIsThrownAwayLeavesTheUsersPapers)
{
    const QString mine = data.filePath("mine");
    QDir().mkpath(mine);
    QStringList papers;
    for (int i = 0; i < 30; ++i) {
        papers.append(QStringLiteral("paper %1.txt").arg(i));
        write(mine + "/" + papers.last(), "mine");
    }
    const QString planted = box + "/頁.files/sub";
    QDir().mkpath(planted);
    write(box + "/頁.html", capturedPage("%E9%A0%81.files"));
    write(box + "/頁.files/a.png", "png");
    for (const QString &name : papers)
        write(planted + "/" + name, "");
    HeldAccess colleague(planted, HeldAccess::On::Opening, [&] {
        if (QFileInfo::exists(box + "/頁.html"))
            return false;
        return QFile::rename(planted, data.filePath("aside")) && QFile::link(mine, planted);
    });
    if (!colleague.watching())
        GTEST_SKIP() << "no permission events of openings here (root only)";
    frame->SelectBox(0, 0, 1, 1, 1);
    frame->SetHtmlView(2, frame->FindPaper("頁.html")); // its source: no web engine starts
    ASSERT_TRUE(open("頁.html"));
    modal.NextAnswer(Prompt::Ok);
    frame->RouteCommand(ID_TRASH_PAPER);
    ASSERT_TRUE(colleague.acted());
    EXPECT_EQ(entries(mine).size(), papers.size());
    for (const QString &name : papers)
        EXPECT_EQ(read(mine + "/" + name), "mine") << name.toStdString();
    EXPECT_EQ(read(trash + "/頁.files/a.png"), "png");
    EXPECT_TRUE(modal.texts.contains(LoadString(IDS_MOVED_SOURCE_LEFT) + QString::fromUtf8("\n・頁.html：")
                                     + LoadString(IDS_CAUSE_CHANGED_MEANWHILE)))
        << modal.texts.join('|').toStdString();
}
