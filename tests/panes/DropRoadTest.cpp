// Every road of dropped papers against a real temporary data folder: from
// the paper list onto another box's tab, from the list onto a row of the
// ancestor-box strip, from outside onto a sub-folder row of the list, and
// from a drag over a tab into an item of the box menu that opened for it.
// The files move, and their labels, recent entries, tags and date entries
// follow; a copy leaves the source's records alone; a move that fails part
// way leaves the records of what stayed as they were.

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "panes/CListMenuWnd.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"

#include "tests/panes/PaneTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// Sends a drag over p of widget and drops it there; the action the
// widget reported to the drag's source.
Qt::DropAction dropOn(QWidget *widget, const QPoint &p, const QMimeData *data, bool ctrl = false)
{
    // Ctrl turns the drop into a copy, as the Ctrl cases expect CopyAction.
    const Qt::KeyboardModifiers keys = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(p, actions, data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &enter);
    // As in a real drag, a refused enter ends the drag with no move or drop events.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    // The move event is sent before the drop because the widget picks its target, such as a tab,
    // while the drag moves.
    QDragMoveEvent move(p, actions, data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(p), actions, data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &drop);
    // An unaccepted drop counts as IgnoreAction, which tells a moving source to remove nothing.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

class DropRoadTest : public ::testing::Test
{
protected:
    // Sets up three boxes: index 0 renamed "Box" and pointed at its folder, "Other" with id 1001,
    // and "Trash" of type Trash with id 2000. "Box" is current.
    void SetUp() override
    {
        box = frame.PathOf("Box");
        frame.AddFolder("Box");
        CTopic *topic = frame.boxes.GetTopic(0);
        topic->SetName("Box");
        topic->SetPath(box);
        otherIndex = frame.AddBox("Other", CTopic::Ordinary, 1001);
        trashIndex = frame.AddBox("Trash", CTopic::Trash, 2000);
        other = frame.PathOf("Other");
        frame.boxes.SetCurSel(0);
        // Each tag gets the next second after 1700000000, so tag times are distinct and
        // repeatable.
        frame.tags.SetTagClock([this] { return QDateTime::fromSecsSinceEpoch(1700000000 + ++tick); });
    }

    // A paper with label 3, a recent entry, a tag and a date entry.
    void paper(const QString &folder, const QString &name, int boxId = 1000)
    {
        // Writes "text" into the file, then gives it label 3, a recent entry and a tag under
        // boxId; the moved-record checks then look for these records at the destination.
        const QString path = folder + "/" + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        file.close();
        // An ASSERT in this void helper ends only the helper, not the calling test.
        ASSERT_TRUE(frame.files.SetLabelByPath(path, 3));
        frame.recent.AddRecent(path, boxId);
        frame.tags.AddTag(path, boxId, 0);
        // A paper outside every box has no date entry.
        if (const std::optional<DateEntry> entry = frame.dates.MakeDateEntry(path, -1))
            frame.dates.Add(DateIndex::DayKeyOfFile(path), *entry);
    }
    // Makes a file with no label, recent entry, tag or date entry, holding "other" so that it
    // differs from a paper's "text".
    static void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("other");
    }
    // index() searches the list this loads, so papers must be made before read() and looked up
    // after it.
    void read(const QString &folder = QString()) { frame.files.Reload(folder.isEmpty() ? box : folder); }
    int index(const QString &name) const { return frame.files.FindPaper(name); }

    // A moved paper still reads label 3 only if its label went with it.
    int label(const QString &path) const
    {
        const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
        return frame.files.ReadLabel(path, &created);
    }
    QString recentFolder(const QString &name)
    {
        frame.recent.LoadRecent();
        for (int i = 0; i < CRecentSet::kEntries; ++i) {
            if (frame.recent.RecentName(i) == name)
                return frame.recent.RecentFolder(i);
        }
        return QStringLiteral("<none>");
    }
    QString tagFolder(const QString &name) const
    {
        for (const CTagSet::TAGDATA &tag : frame.tags.GetTags()) {
            if (tag.Name == name)
                return tag.Dir;
        }
        return QStringLiteral("<none>");
    }
    // The box paths of the date index, sorted.
    QStringList dated() const
    {
        // Each entry is written as the box folder's name, a slash and the entry's path, for
        // example "Box/keep.txt" or "Box/sub/a.txt". The list is sorted so the order of the date
        // map does not matter.
        QStringList paths;
        for (const auto &[day, entries] : frame.dates.map()) {
            for (const DateEntry &entry : entries) {
                const CTopic *box = frame.dates.BoxOf(entry);
                paths.append(QFileInfo(box ? box->GetPath() : QString()).fileName() + '/' + entry.path);
            }
        }
        paths.sort();
        return paths;
    }
    // Builds drag data from paths. Several paper-list tests pass an empty list, because the papers
    // that move are taken from frame.listPapers.
    std::unique_ptr<QMimeData> files(const QStringList &paths) const
    {
        CDropFile list;
        for (const QString &path : paths)
            list.AddFile(path);
        return std::unique_ptr<QMimeData>(list.MakeMimeData());
    }
    std::unique_ptr<CTopicBox> tabs()
    {
        // 50 by 400 is tall enough to lay out all three tabs, whose centres the tests take from
        // GetTrayRect.
        auto strip = std::make_unique<CTopicBox>(&frame);
        strip->resize(50, 400);
        return strip;
    }

    FakeBinderFrame frame;
    QString box, other;
    int otherIndex = -1, trashIndex = -1;
    int tick = 0;
};

} // namespace

// Two of three papers are dragged onto Other's tab. The moved ones take their label, recent entry,
// tag and date entry with them, keep.txt keeps its own, and Other is highlighted once with one
// drop sound.
TEST_F(DropRoadTest, ListToAnotherBoxsTab)
{
    paper(box, "a.txt");
    paper(box, "b.txt");
    paper(box, "keep.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    frame.listPapers = {index("a.txt"), index("b.txt")};
    const auto data = files({box + "/a.txt", box + "/b.txt"});
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();

    EXPECT_EQ(dropOn(strip.get(), onOther, data.get()), Qt::MoveAction);

    for (const QString name : {"a.txt", "b.txt"}) {
        EXPECT_FALSE(QFileInfo::exists(box + "/" + name));
        EXPECT_TRUE(QFileInfo::exists(other + "/" + name));
        EXPECT_EQ(label(other + "/" + name), 3);
        EXPECT_EQ(recentFolder(name), other);
        EXPECT_EQ(tagFolder(name), other);
    }
    EXPECT_EQ(recentFolder("keep.txt"), box);
    // The two moved date entries now name Other, while keep.txt stays under Box.
    EXPECT_EQ(dated(), (QStringList{"Box/keep.txt", "Other/a.txt", "Other/b.txt"}));
    EXPECT_EQ(frame.highlighted, QList<int>{otherIndex});
    EXPECT_EQ(frame.dropSounds, 1);
    EXPECT_GE(frame.ownChanges, 1); // papers left the folder in view
    EXPECT_EQ(frame.openPaperSaves, 0);
}

// Only a paper whose name matches the open paper's exactly is handed to the frame. A.txt moves as
// an ordinary file while a.txt is open, and then a.txt itself is recorded in openPaperMoves.
TEST_F(DropRoadTest, TheListsOneOpenPaperGoesTheFramesOwnRoadComparedExactly)
{
    paper(box, "a.txt");
    paper(box, "A.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();

    // "A.txt" dragged while "a.txt" is open: not the open paper.
    frame.files.SetCurSel(index("a.txt"));
    frame.listPapers = {index("A.txt")};
    EXPECT_EQ(dropOn(strip.get(), onOther, files({box + "/A.txt"}).get()), Qt::MoveAction);
    EXPECT_TRUE(frame.openPaperMoves.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(box + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(other + "/A.txt"));

    // The open paper itself: the frame moves it with its editor state.
    read();
    frame.files.SetCurSel(index("a.txt"));
    frame.listPapers = {index("a.txt")};
    EXPECT_EQ(dropOn(strip.get(), onOther, files({box + "/a.txt"}).get(), true), Qt::CopyAction);
    EXPECT_EQ(frame.openPaperMoves, (QList<std::pair<int, int>>{{otherIndex, 1}}));
}

// Dragging from the address strip saves and moves the open paper, a.txt, even though the data
// names b.txt.
TEST_F(DropRoadTest, TheAddressStripDragsTheOpenPaperSavedFirst)
{
    paper(box, "a.txt");
    paper(box, "b.txt");
    read();
    frame.files.SetCurSel(index("a.txt"));
    frame.origin = CDropRoadHost::DragOrigin::AddressStrip;
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();
    // Whatever the data says, the strip drags the open paper.
    EXPECT_EQ(dropOn(strip.get(), onOther, files({box + "/b.txt"}).get()), Qt::MoveAction);
    EXPECT_EQ(frame.openPaperSaves, 1);
    EXPECT_TRUE(QFileInfo::exists(other + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(box + "/b.txt"));
    EXPECT_EQ(recentFolder("a.txt"), other);
    EXPECT_EQ(tagFolder("a.txt"), other);
    EXPECT_GE(frame.ownChanges, 1);
}

// A copy from outside, made with Ctrl, leaves recent entries and tags pointing at the source; the
// copy gets label 3 and its own date entry.
TEST_F(DropRoadTest, ACopyLeavesTheSourcesRecordsAlone)
{
    paper(box, "a.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::Outside;
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();

    EXPECT_EQ(dropOn(strip.get(), onOther, files({box + "/a.txt"}).get(), true), Qt::CopyAction);

    EXPECT_TRUE(QFileInfo::exists(box + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(other + "/a.txt"));
    EXPECT_EQ(label(other + "/a.txt"), 3);
    EXPECT_EQ(recentFolder("a.txt"), box);
    EXPECT_EQ(tagFolder("a.txt"), box);
    // The source keeps its date entry and the copy has its own.
    EXPECT_EQ(dated(), (QStringList{"Box/a.txt", "Other/a.txt"}));
}

// a.txt and c.txt move and b.txt stays because its name is taken in Other. The records follow only
// the papers that moved, and with nothing fully done there is no highlight and no sound.
TEST_F(DropRoadTest, AMoveThatFailsPartWayKeepsTheRecordsTrue)
{
    paper(box, "a.txt");
    paper(box, "b.txt");
    paper(box, "c.txt");
    // "b.txt" is taken in the other box; nobody agrees to replace it.
    touch(other + "/b.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    frame.listPapers = {index("a.txt"), index("b.txt"), index("c.txt")};
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();

    // Not everything went: the source is told nothing moved, so that it
    // removes nothing of its own.
    EXPECT_EQ(dropOn(strip.get(), onOther, files({}).get()), Qt::IgnoreAction);

    EXPECT_TRUE(QFileInfo::exists(other + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(other + "/c.txt"));
    EXPECT_TRUE(QFileInfo::exists(box + "/b.txt"));
    EXPECT_EQ(recentFolder("a.txt"), other);
    EXPECT_EQ(recentFolder("c.txt"), other);
    EXPECT_EQ(recentFolder("b.txt"), box);
    EXPECT_EQ(tagFolder("b.txt"), box);
    EXPECT_EQ(label(box + "/b.txt"), 3);
    EXPECT_EQ(dated(), (QStringList{"Box/b.txt", "Other/a.txt", "Other/c.txt"}));
    EXPECT_TRUE(frame.highlighted.isEmpty());
    EXPECT_EQ(frame.dropSounds, 0);
    EXPECT_GE(frame.ownChanges, 1);
}

TEST_F(DropRoadTest, ADropOntoABoxWhoseFolderRefusesWritesSaysWhichPapersStayedAndWhy)
{
    QString why;
    // The test is skipped where a read-only view of Other's folder cannot be mounted.
    const std::unique_ptr<TestMount> view = TestMount::readOnlyView(other, &why);
    if (!view)
        GTEST_SKIP() << "no read-only mount: " << why.toStdString();
    // Other is pointed at the read-only view, so every write into it fails.
    frame.boxes.GetTopic(otherIndex)->SetPath(view->path());
    paper(box, "a.txt");
    paper(box, "b.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();
    // Both a move and a copy are refused. The message is delivered only after qWait lets queued
    // work run. It holds a header line, then one bullet per paper with the cause, joined by
    // newlines.
    for (const bool copy : {false, true}) {
        frame.messages.clear();
        frame.listPapers = {index("a.txt"), index("b.txt")};
        EXPECT_EQ(dropOn(strip.get(), onOther, files({}).get(), copy), Qt::IgnoreAction);
        // Told once the drop has returned.
        EXPECT_TRUE(frame.messages.isEmpty());
        QTest::qWait(50);
        const QString cause = LoadString(IDS_CAUSE_READ_ONLY);
        EXPECT_EQ(frame.messages, QStringList{QStringList({LoadString(copy ? IDS_NOT_COPIED : IDS_NOT_MOVED),
                                                           QString::fromUtf8("・a.txt：") + cause,
                                                           QString::fromUtf8("・b.txt：") + cause})
                                                  .join('\n')});
        EXPECT_EQ(TestFiles::readFile(box + "/a.txt"), "text");
        EXPECT_EQ(TestFiles::readFile(box + "/b.txt"), "text");
        EXPECT_EQ(recentFolder("a.txt"), box);
        EXPECT_EQ(label(box + "/a.txt"), 3);
        EXPECT_EQ(dated(), (QStringList{"Box/a.txt", "Box/b.txt"}));
        // Hidden entries count as well, so no temporary file may be left in the view.
        EXPECT_TRUE(QDir(view->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    EXPECT_TRUE(frame.highlighted.isEmpty());
}

// Drops on the ancestor strip: the first row takes a.txt up into "sub", and a Ctrl drop on the
// caption copies b.txt into the box folder. The source keeps its recent entry, and each drop
// highlights box 0.
TEST_F(DropRoadTest, ListToARowOfTheAncestorStrip)
{
    frame.AddFolder("Box/sub/deeper");
    CTopic *topic = frame.boxes.GetTopic(0);
    topic->SetCurrentPath(box + "/sub/deeper");
    topic->SetCurrentName("deeper");
    topic->SetSubBoxOpen(TRUE);
    paper(box + "/sub/deeper", "a.txt", 0);
    paper(box + "/sub/deeper", "b.txt", 0);
    read(box + "/sub/deeper");
    CRankBox strip(&frame);
    strip.resize(200, 120);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Refresh runs after the strip is exposed, so that Ancestors lists "sub" and "sub/deeper".
    strip.Refresh();
    ASSERT_EQ(strip.Ancestors(), (QStringList{box + "/sub", box + "/sub/deeper"}));
    frame.origin = CDropRoadHost::DragOrigin::PaperList;

    // The first ancestor row: "sub".
    const QPoint onSub(60, CRankBox::kCaptionHeight + CRankBox::kRowHeight / 2);
    EXPECT_EQ(dropOn(&strip, onSub, files({box + "/sub/deeper/a.txt"}).get()), Qt::MoveAction);
    EXPECT_TRUE(QFileInfo::exists(box + "/sub/a.txt"));
    EXPECT_EQ(recentFolder("a.txt"), box + "/sub");
    EXPECT_EQ(tagFolder("a.txt"), box + "/sub");
    EXPECT_TRUE(dated().contains("Box/sub/a.txt"));

    // The caption row: the box folder, with Ctrl a copy.
    EXPECT_EQ(dropOn(&strip, QPoint(60, 5), files({box + "/sub/deeper/b.txt"}).get(), true), Qt::CopyAction);
    EXPECT_TRUE(QFileInfo::exists(box + "/b.txt"));
    EXPECT_TRUE(QFileInfo::exists(box + "/sub/deeper/b.txt"));
    EXPECT_EQ(recentFolder("b.txt"), box + "/sub/deeper");
    EXPECT_EQ(frame.highlighted, (QList<int>{0, 0}));
}

// Files from outside dropped on the "sub" row move into it, whether or not they had records. The
// 300-character path is refused with a message delivered later, and a drop away from any
// sub-folder row is ignored.
TEST_F(DropRoadTest, OutsideToASubFolderRowOfTheList)
{
    frame.AddFolder("Box/sub");
    frame.AddFolder("elsewhere");
    paper(frame.PathOf("elsewhere"), "x.txt", -1);
    touch(frame.PathOf("elsewhere/y.txt"));
    read();
    CBinderCtrl list(&frame);
    list.resize(500, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.UpdateList(ListChange::NewCount);
    // Folder rows are looked up by their full path, not by their bare name.
    const int row = list.Model()->RowOfPaper(index(box + "/sub"));
    const QPoint onSub = list.visualRect(list.Model()->index(row, 0)).center();
    // This path is never created; its 300 'z' characters make the refusal message easy to pick
    // out.
    const QString longName = frame.PathOf("elsewhere/") + QString(300, QLatin1Char('z'));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(frame.PathOf("elsewhere/x.txt")),
                  QUrl::fromLocalFile(frame.PathOf("elsewhere/y.txt")), QUrl::fromLocalFile(longName)});
    EXPECT_EQ(dropOn(list.viewport(), onSub, &data), Qt::MoveAction);

    EXPECT_TRUE(QFileInfo::exists(box + "/sub/x.txt"));
    EXPECT_TRUE(QFileInfo::exists(box + "/sub/y.txt"));
    EXPECT_EQ(recentFolder("x.txt"), box + "/sub");
    EXPECT_EQ(tagFolder("x.txt"), box + "/sub");
    EXPECT_EQ(frame.focusedView, 1);
    EXPECT_EQ(frame.highlighted, QList<int>{0});
    // The over-long path is refused and said so once the drop is over.
    EXPECT_TRUE(frame.messages.isEmpty());
    QTest::qWait(50);
    ASSERT_EQ(frame.messages.size(), 1);
    EXPECT_TRUE(frame.messages.first().contains("zzz"));

    // Elsewhere than a sub-folder row nothing happens.
    touch(frame.PathOf("elsewhere/w.txt"));
    EXPECT_EQ(dropOn(list.viewport(), QPoint(5, 280), files({frame.PathOf("elsewhere/w.txt")}).get()),
              Qt::IgnoreAction);
    EXPECT_TRUE(QFileInfo::exists(frame.PathOf("elsewhere/w.txt")));
}

TEST_F(DropRoadTest, ADragOverATabIntoAnItemOfItsBoxMenu)
{
    // The option is written before the strip is built.
    __WriteProfileInt("Option", "Popup", 1);
    frame.AddFolder("Other/first/second");
    frame.AddFolder("Other/more");
    frame.AddFolder("Box/folder");
    paper(box, "a.txt");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    frame.listPapers = {index("a.txt"), index(box + "/folder")};
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();

    // The drag rests over the tab: the box menu opens for it.
    const auto dragged = files({});
    QDragEnterEvent enter(onOther, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &enter);
    QDragMoveEvent move(onOther, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &move);
    CListMenu &menu = strip->ListMenu();
    ASSERT_TRUE(menu.IsOpen());
    CListMenuWnd *level0 = menu.Window(0);
    // Level 0 lists Other's two sub-folders, with "first" first; "second" sits a level deeper.
    ASSERT_EQ(level0->Item()->GetChildren().size(), 2u);
    EXPECT_EQ(level0->Item()->GetChildren()[0].GetName(), "first");

    // Dropped on "first": nothing moves until the drag is over, and the
    // source is told nothing moved.
    level0->SetCurSel(0);
    // The menu reports IgnoreAction, so the source deletes nothing while the move runs afterwards;
    // qWaitFor allows up to 2000 ms.
    EXPECT_EQ(level0->OnDropData(dragged.get(), false), Qt::IgnoreAction);
    EXPECT_TRUE(QFileInfo::exists(box + "/a.txt"));
    EXPECT_TRUE(frame.messages.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(other + "/first/a.txt"); }, 2000));

    EXPECT_EQ(recentFolder("a.txt"), other + "/first");
    EXPECT_EQ(tagFolder("a.txt"), other + "/first");
    EXPECT_EQ(label(other + "/first/a.txt"), 3);
    // "Box/folder" is not a paper and has no date entry, so only the moved a.txt is listed.
    EXPECT_EQ(dated(), QStringList{"Other/first/a.txt"});
    EXPECT_EQ(frame.highlighted, QList<int>{otherIndex});
    // The folder stays in its box and the user is told, after the drop.
    EXPECT_TRUE(QFileInfo::exists(box + "/folder"));
    ASSERT_EQ(frame.messages.size(), 1);
    EXPECT_EQ(frame.messages.first(), QString::fromUtf8("フォルダは箱の中に移動されませんでした。"));
    // The menu is closed so that no open popup outlives the test.
    menu.Close();
}

// A folder cannot be dropped into its own descendant. The drop returns IgnoreAction and makes
// nothing, and one message follows after qWait.
TEST_F(DropRoadTest, AFolderNeverGoesIntoItsOwnDescendant)
{
    frame.AddFolder("Box/sub/inner");
    read();
    CDropFile list(&frame.files);
    list.AddFile(box + "/sub");
    CDropRoad::Target target;
    target.folder = box + "/sub/inner";
    target.box = 0;
    // This QObject lives for the whole test and is handed to CDropRoad as its context.
    QObject context;
    EXPECT_EQ(CDropRoad(frame, &context).Drop(list, target, false), Qt::IgnoreAction);
    EXPECT_TRUE(QFileInfo(box + "/sub/inner").isDir());
    EXPECT_FALSE(QFileInfo::exists(box + "/sub/inner/sub"));
    EXPECT_TRUE(frame.messages.isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(frame.messages.size(), 1);
}

TEST_F(DropRoadTest, CapturedPagesTakeTheirPicturesToATabAndIntoTheTrashBox)
{
    // A captured page is an .html file plus a ".files" folder that its img src points into.
    const auto page = [](const QString &folder, const QString &title) {
        QDir().mkpath(folder + "/" + title + ".files");
        TestFiles::writeFile(folder + "/" + title + ".html", "<img src=\"" + title.toUtf8() + ".files/a.png\">");
        TestFiles::writeFile(folder + "/" + title + ".files/a.png", title.toUtf8() + " png");
    };
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    page(box, "p1");
    paper(box, "a.txt");
    page(box, "p2");
    read();
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    frame.listPapers = {index("p1.html"), index("a.txt"), index("p2.html")};
    auto strip = tabs();
    const QPoint onOther = strip->GetTrayRect(otherIndex, TRUE, FALSE).center();
    // Each page moves with its ".files" folder, and the box folder is left empty.
    EXPECT_EQ(dropOn(strip.get(), onOther, files({}).get()), Qt::MoveAction);
    EXPECT_EQ(entries(other), QStringList({"a.txt", "p1.files", "p1.html", "p2.files", "p2.html"}));
    EXPECT_EQ(TestFiles::readFile(other + "/p2.files/a.png"), "p2 png");
    EXPECT_TRUE(entries(box).isEmpty());

    // Onto the trash box's tab, which holds a page of one's name already.
    const QString trash = frame.PathOf("Trash");
    page(trash, "p1");
    // Other becomes current and its list is loaded, so the indices now refer to the papers in
    // Other.
    frame.boxes.SetCurSel(otherIndex);
    read(other);
    frame.listPapers = {index("p1.html"), index("p2.html")};
    const QPoint onTrash = strip->GetTrayRect(trashIndex, TRUE, FALSE).center();
    EXPECT_EQ(dropOn(strip.get(), onTrash, files({}).get()), Qt::MoveAction);
    // The incoming p1 meets an existing p1 and becomes "p1 (2)", while p2 keeps its name.
    EXPECT_EQ(entries(trash), QStringList({"p1 (2).files", "p1 (2).html", "p1.files", "p1.html", "p2.files", "p2.html"}));
    // The renamed page's src is rewritten to the new folder, percent-encoded, with the space as
    // %20 and the brackets as %28 and %29.
    EXPECT_EQ(TestFiles::readFile(trash + "/p1 (2).html"), "<img src=\"p1%20%282%29.files/a.png\">");
    EXPECT_EQ(TestFiles::readFile(trash + "/p1 (2).files/a.png"), "p1 png");
    EXPECT_EQ(TestFiles::readFile(trash + "/p1.files/a.png"), "p1 png");
    EXPECT_EQ(entries(other), QStringList{"a.txt"});
}
