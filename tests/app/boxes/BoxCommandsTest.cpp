// The box commands on a real frame over a temporary data folder: the first
// run, the path road, switching and ordering boxes, the trash box, new,
// removed and formatted boxes, sub-boxes and their folders, and the date
// tree fed by the paper road.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxCommands.h"
#include "app/boxes/BoxSwitch.h"
#include "app/find/FindCommands.h"
#include "app/papers/PaperRoad.h"
#include "app/boxes/PathOpener.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringTable.h"
#include "editors/CFindDlg.h"
#include "panes/CBinderTreeCtrl.h"
#include "panes/CBinderTreeModel.h"
#include "panes/CBoxMoveDlg.h"
#include "panes/CTitleChangeDlg.h"
#include "panes/CTopicOptionDlg.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/gui/MessageBeep.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>

namespace {

class BoxCommandsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        QDir().mkpath(box + "/sub/deeper");
        write(box + "/sub/deeper/note.txt", "note");
        write(other + "/other.txt", "other");
        __WriteProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), data.path());
    }

    BoxCommands &commands() const { return frame->BoxCommandsPart(); }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < frame->GetCount(); ++i)
            out.append(frame->GetTopic(i)->GetName());
        return out;
    }
    QStringList savedNames() const
    {
        CFolderSet saved;
        saved.LoadTopics();
        QStringList out;
        for (int i = 0; i < saved.GetCount(); ++i)
            out.append(saved.GetTopic(i)->GetName());
        return out;
    }
    const CTopic *current() const { return frame->GetTopic(CFileSet::kCurrent); }
    // The trash box's papers go off the window's thread: its emptying is
    // over.
    bool emptied() const
    {
        return WaitUntil([this] { return !commands().IsEmptyingTrash(); });
    }
};

} // namespace

TEST_F(BoxCommandsTest, AFirstRunMakesTheStandardBoxAndTheTrashBoxEvenWhereNoFolderCanBeMade)
{
    frame->RemoveAllTopics();
    write(data.filePath("file"), "in the way");
    __WriteProfileString("Option", "NewTray", data.filePath("file/data"));
    frame->CreateDefaultBoxes(FALSE);
    EXPECT_EQ(modal.texts, (QStringList{LoadString(61215), LoadString(61215)}));
    ASSERT_EQ(names(), (QStringList{"標準", "ゴミ箱"}));
    EXPECT_EQ(frame->GetTopic(0)->GetID(), 1000);
    EXPECT_EQ(frame->GetTopic(1)->GetID(), 2000);
    EXPECT_EQ(frame->GetTopic(1)->GetType(), CTopic::Trash);
    EXPECT_EQ(frame->GetTopic(1)->GetFontSize(), 11);
    EXPECT_EQ(frame->GetTopic(1)->GetTrayColor(), 0x808080u);
    EXPECT_EQ(savedNames(), names());

    frame->RemoveAllTopics();
    __WriteProfileString("Option", "NewTray", data.filePath("fresh"));
    modal.texts.clear();
    frame->CreateDefaultBoxes(FALSE);
    EXPECT_TRUE(modal.texts.isEmpty());
    EXPECT_TRUE(QFileInfo(data.filePath("fresh/標準")).isDir());
    EXPECT_TRUE(QFileInfo(data.filePath("fresh/ゴミ箱")).isDir());
}

TEST_F(BoxCommandsTest, ThePathRoadFindsTheBoxByWholeComponents)
{
    // A paper of the current box.
    EXPECT_TRUE(frame->OpenPath(box + "/memo.txt", FALSE));
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 0);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
    // A paper below it: its folder opens as a sub-box.
    EXPECT_TRUE(frame->OpenPath(box + "/sub/deeper/note.txt", FALSE));
    EXPECT_TRUE(current()->IsSubBoxOpen());
    EXPECT_EQ(current()->GetCurrentPath(), box + "/sub/deeper");
    EXPECT_EQ(current()->GetCurrentName(), "deeper");
    // A paper of another box: that box.
    EXPECT_TRUE(frame->OpenPath(other + "/other.txt", FALSE));
    EXPECT_EQ(current()->GetName(), "Other");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), other + "/other.txt");
    EXPECT_TRUE(modal.texts.isEmpty());

    // "Boxes" begins like "Box" but no box holds it: it becomes a box with
    // the format kept for new boxes.
    const QString boxes = data.filePath("Boxes");
    QDir().mkpath(boxes);
    __WriteProfileInt("Tray\\Default", "FontSize", 20);
    EXPECT_TRUE(frame->OpenPath(boxes, FALSE));
    ASSERT_EQ(frame->GetCount(), 4);
    EXPECT_EQ(current()->GetName(), "Boxes");
    EXPECT_EQ(current()->GetPath(), boxes);
    EXPECT_EQ(current()->GetFontSize(), 20);
    EXPECT_TRUE(frame->IsNewPaper());
    EXPECT_EQ(modal.texts, QStringList{QStringLiteral("フォルダ「Boxes」を\n新たに箱として追加しました。")});
    EXPECT_EQ(savedNames().size(), 4);

    // A folder that already is a box becomes one again only when asked.
    EXPECT_TRUE(frame->OpenPath(other, FALSE));
    EXPECT_EQ(frame->GetCount(), 4);
    EXPECT_TRUE(frame->OpenPath(other, TRUE));
    EXPECT_EQ(frame->GetCount(), 5);

    // A missing paper: nothing opens and the user is told.
    modal.texts.clear();
    EXPECT_FALSE(frame->OpenPath(box + "/gone.txt", FALSE));
    EXPECT_EQ(modal.texts, QStringList{LoadString(61227)});
    EXPECT_TRUE(frame->Paths().HasBoxFor(box + "/sub"));
    EXPECT_FALSE(frame->Paths().HasBoxFor(data.filePath("Boxen")));
}

TEST_F(BoxCommandsTest, SwitchingAndOrderingBoxes)
{
    struct Case
    {
        int current, count;
        bool alt;
        int next, previous;
    };
    for (const Case c : {Case{0, 3, false, 1, 2}, Case{2, 3, false, 0, 1}, Case{2, 3, true, -1, 1}, Case{0, 3, true, 1, -1},
                         Case{0, 1, false, 0, 0}}) {
        EXPECT_EQ(BoxCommands::NextBox(c.current, c.count, c.alt), c.next) << c.current << c.alt;
        EXPECT_EQ(BoxCommands::PreviousBox(c.current, c.count, c.alt), c.previous) << c.current << c.alt;
    }
    frame->RouteCommand(ID_NEXT_BOX);
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 1);
    frame->RouteCommand(ID_PREVIOUS_BOX);
    frame->RouteCommand(ID_PREVIOUS_BOX);
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 2); // wrapped to the last

    // The trash box moves up one place; the list is saved.
    frame->RouteCommand(ID_BOX_UP);
    EXPECT_EQ(names(), (QStringList{"Box", "ゴミ箱", "Other"}));
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 1);
    EXPECT_EQ(savedNames(), names());
    frame->SelectBox(2, 0, 1, 1, 1);
    EXPECT_FALSE(frame->Commands().IsEnabled(ID_BOX_DOWN));
}

TEST_F(BoxCommandsTest, TheCaptureTargetAndTheScheduleSwitch)
{
    // Nothing written yet: the standard box, as the capture station takes it.
    EXPECT_TRUE(commands().IsCaptureTarget());
    frame->SelectBox(1, 0, 1, 1, 1);
    EXPECT_FALSE(commands().IsCaptureTarget());
    frame->SelectBox(0, 0, 1, 1, 1);
    frame->RouteCommand(ID_TAKE_INTO_BOX);
    EXPECT_EQ(__GetProfileInt("Setting", "LastFolderID", 0), 1000);
    EXPECT_TRUE(commands().IsCaptureTarget());
    __WriteProfileInt("Setting", "FixTray", 1);
    __WriteProfileInt("Setting", "GetTray", 1001);
    EXPECT_FALSE(commands().IsCaptureTarget()); // GetTray is asked now
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->RouteCommand(ID_TAKE_INTO_BOX);
    EXPECT_EQ(__GetProfileInt("Setting", "GetTray", 0), 1001);

    frame->RouteCommand(ID_SCHEDULE_BOX);
    EXPECT_EQ(current()->GetSchedule(), 1);
    CFolderSet saved;
    saved.LoadTopics();
    EXPECT_EQ(saved.GetTopic(1)->GetSchedule(), 1);
}

TEST_F(BoxCommandsTest, EmptyingTheTrashAsksFirstAndForgetsOnlyTheLabelsOfWhatWent)
{
    write(trash + "/old.txt", "old");
    ASSERT_TRUE(frame->SetLabelByPath(trash + "/old.txt", 2));
    const QString key = CFileSet::FileTimeKey(FileTime::toLocal(FileAttributes::creationTime(trash + "/old.txt")));
    frame->AddRecent(trash + "/old.txt", 2000);

    modal.NextAnswer(Prompt::No);
    frame->RouteCommand(ID_EMPTY_TRASH);
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 2); // the trash box is shown
    EXPECT_TRUE(QFileInfo::exists(trash + "/old.txt"));
    EXPECT_EQ(__GetProfileInt("LabelForOldWin", key, 0), 2); // declined: the label stays

    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);
    ASSERT_TRUE(emptied());
    EXPECT_FALSE(QFileInfo::exists(trash + "/old.txt"));
    EXPECT_EQ(__GetProfileInt("LabelForOldWin", key, 0), 0);
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentFolder(0), QString());
}

// The desktop's trash notes, by the whole original path each names.
QMap<QString, QString> trashNotes()
{
    QMap<QString, QString> byPath;
    const QDir info(DesktopTrash::homeTrash() + "/info");
    for (const QString &note : info.entryList({"*.trashinfo"}, QDir::Files)) {
        for (const QByteArray &line : TestFiles::readFile(info.filePath(note)).split('\n')) {
            if (line.startsWith("Path="))
                byPath.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5))), note.chopped(10));
        }
    }
    return byPath;
}

TEST_F(BoxCommandsTest, TheLongestNamesGoToTheDesktopsTrashFromTheTrashBoxAndAsASubBox)
{
    // A name the program gives a heading of 82 あ, and the longest there is.
    const QStringList names = {QString("あ").repeated(82) + ".txt", QString("あ").repeated(83) + "xy.txt"};
    for (const QString &name : names)
        write(trash + '/' + name, name.toUtf8());
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);
    ASSERT_TRUE(emptied());
    QMap<QString, QString> noted = trashNotes();
    for (const QString &name : names) {
        EXPECT_FALSE(QFileInfo::exists(trash + '/' + name));
        const QString kept = noted.value(QFileInfo(trash).canonicalFilePath() + '/' + name);
        ASSERT_FALSE(kept.isEmpty()) << "no note of " << name.toStdString();
        EXPECT_EQ(read(DesktopTrash::homeTrash() + "/files/" + kept), name.toUtf8());
    }

    // An open sub-box of long names holding long names.
    const QString sub = box + '/' + QString("箱").repeated(83) + 'x';
    const QString inside = QString("い").repeated(83) + ".txt";
    ASSERT_TRUE(QDir().mkpath(sub));
    write(sub + '/' + inside, "inside");
    ASSERT_TRUE(frame->OpenPath(sub + '/' + inside, FALSE));
    ASSERT_TRUE(current()->IsSubBoxOpen());
    modal.texts.clear();
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_DELETE_SUBFOLDER);
    EXPECT_FALSE(QFileInfo::exists(sub));
    EXPECT_FALSE(current()->IsSubBoxOpen());
    EXPECT_EQ(modal.texts.size(), 1); // the question alone
    noted = trashNotes();
    const QString kept = noted.value(QFileInfo(box).canonicalFilePath() + '/' + QFileInfo(sub).fileName());
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(read(DesktopTrash::homeTrash() + "/files/" + kept + '/' + inside), "inside");
}

TEST_F(BoxCommandsTest, ASubBoxTheTrashCannotTakeStaysAndTheUserIsToldWhy)
{
    ASSERT_TRUE(frame->OpenPath(box + "/sub/deeper/note.txt", FALSE));
    // The desktop's trash cannot be made: a file holds its place.
    QDir(DesktopTrash::homeTrash()).removeRecursively();
    write(DesktopTrash::homeTrash(), "in the way");
    modal.texts.clear();
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_DELETE_SUBFOLDER);
    QFile::remove(DesktopTrash::homeTrash());
    EXPECT_EQ(read(box + "/sub/deeper/note.txt"), "note");
    ASSERT_EQ(modal.texts.size(), 2);
    EXPECT_TRUE(modal.texts[1].contains("ゴミ箱に入れられません")) << modal.texts[1].toStdString();
}

TEST_F(BoxCommandsTest, RemovingABoxKeepsItsFolderAndRefusesTheLastAndTheTrash)
{
    __WriteProfileString("Option", "TeikeiFile", box);
    modal.NextAnswer(Prompt::No);
    frame->RouteCommand(ID_REMOVE_BOX);
    EXPECT_EQ(frame->GetCount(), 3);
    // The fixed-phrase file went to a box that stays, though the user said no.
    EXPECT_EQ(VopaSet::instance().getString("Option", "TeikeiFile"), other);

    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_REMOVE_BOX);
    EXPECT_EQ(names(), (QStringList{"Other", "ゴミ箱"}));
    EXPECT_EQ(savedNames(), names());
    EXPECT_TRUE(QFileInfo::exists(box + "/memo.txt"));

    frame->SelectBox(1, 0, 1, 1, 1);
    EXPECT_FALSE(frame->Commands().IsEnabled(ID_REMOVE_BOX)); // the trash box
    modal.texts.clear();
    commands().OnRemoveBox();
    EXPECT_EQ(modal.texts, QStringList{LoadString(61318)});
}

TEST_F(BoxCommandsTest, ANewBoxIsNamedMadeSelectedAndSaved)
{
    answerName(QStringLiteral("旅行"));
    frame->RouteCommand(ID_NEW_BOX);
    ASSERT_EQ(names(), (QStringList{"Box", "旅行", "Other", "ゴミ箱"}));
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 1);
    EXPECT_EQ(current()->GetPath(), data.filePath("旅行"));
    EXPECT_TRUE(QFileInfo(data.filePath("旅行")).isDir());
    EXPECT_EQ(current()->GetEditColor(), 10); // the preset after three boxes
    EXPECT_EQ(savedNames(), names());
}

TEST_F(BoxCommandsTest, ARenamedBoxTakesItsFolderAndTheOpenPaperWithItsTyping)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd(" world"); // not saved yet
    __WriteProfileString("Option", "TeikeiFile", box);
    modal.NextDialog([](QDialog &dialog) {
        dialog.show();
        auto *field = dialog.findChild<QLineEdit *>(QString::number(CTopicOptionDlg::IDC_NAME));
        field->setText("Box2");
        emit field->textEdited("Box2");
        dialog.accept();
        return dialog.result();
    });
    frame->RouteCommand(ID_BOX_FORMAT);
    const QString moved = data.filePath("Box2");
    EXPECT_EQ(current()->GetName(), "Box2");
    EXPECT_EQ(current()->GetPath(), moved);
    EXPECT_EQ(read(moved + "/memo.txt"), "hello world");
    EXPECT_FALSE(QFileInfo::exists(box));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), moved + "/memo.txt");
    EXPECT_EQ(frame->Boxes().WatchThread() ? frame->Boxes().m_watch.szWatchPath : QString(), moved);
    EXPECT_EQ(VopaSet::instance().getString("Option", "TeikeiFile"), moved);
    EXPECT_EQ(savedNames().first(), "Box2");
}

TEST_F(BoxCommandsTest, ABoxBecomesASubBoxOfAnother)
{
    modal.NextDialog([](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QListWidget *>(QString::number(CBoxMoveDlg::IDC_LIST))->setCurrentRow(0); // Other
        dialog.accept();
        return dialog.result();
    });
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_MAKE_SUB_BOX);
    EXPECT_EQ(names(), (QStringList{"Other", "ゴミ箱"}));
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 0);
    EXPECT_EQ(read(other + "/Box/memo.txt"), "hello");
    EXPECT_EQ(savedNames(), names());

    // The trash box cannot become one.
    frame->SelectBox(1, 0, 1, 1, 1);
    modal.texts.clear();
    commands().OnMakeSubBox();
    EXPECT_EQ(modal.texts, QStringList{LoadString(61320)});
}

TEST_F(BoxCommandsTest, NewSubBoxesAreNamedAfterTheDayOrTheNameAndNumbered)
{
    const QDate today(2024, 5, 1);
    EXPECT_EQ(BoxCommands::SubBoxCandidate("/b", "", 1, today), QStringLiteral("/b/フォルダ(05月01日)"));
    EXPECT_EQ(BoxCommands::SubBoxCandidate("/b/", "", 3, today), QStringLiteral("/b/フォルダ(05月01日)その3"));
    EXPECT_EQ(BoxCommands::SubBoxCandidate("/b", "a/b", 1, today), QStringLiteral("/b/a／b"));
    EXPECT_EQ(BoxCommands::SubBoxCandidate("/b", "N", 2, today), QStringLiteral("/b/N（2）"));

    for (int i = 0; i < 2; ++i) {
        answerName(QString());
        frame->RouteCommand(ID_NEW_SUB_BOX);
    }
    EXPECT_TRUE(QFileInfo(box + "/フォルダ(05月01日)").isDir());
    EXPECT_TRUE(QFileInfo(box + "/フォルダ(05月01日)その2").isDir());
    answerName("sub");
    frame->RouteCommand(ID_NEW_SUB_BOX);
    EXPECT_TRUE(QFileInfo(box + "/sub（2）").isDir());
}

TEST_F(BoxCommandsTest, TheOpenSubBoxFolderIsRenamedWithItsPaperAndLeftOneLevelAtATime)
{
    ASSERT_TRUE(frame->OpenPath(box + "/sub/deeper/note.txt", FALSE));
    typeAtEnd(" more"); // the heading changes: the paper is named anew as it is saved
    answerName("deep");
    frame->RouteCommand(ID_RENAME_SUBFOLDER);
    EXPECT_EQ(current()->GetCurrentPath(), box + "/sub/deep");
    EXPECT_EQ(current()->GetCurrentName(), "deep");
    EXPECT_EQ(QDir(box + "/sub/deep").entryList(QDir::Files), QStringList{"note more.txt"});
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/sub/deep/note more.txt");

    // Its own name again: nothing happens.
    answerName("deep");
    frame->RouteCommand(ID_RENAME_SUBFOLDER);
    EXPECT_TRUE(QFileInfo(box + "/sub/deep").isDir());

    frame->RouteCommand(ID_UP_ONE_LEVEL);
    EXPECT_TRUE(current()->IsSubBoxOpen());
    EXPECT_EQ(current()->GetCurrentPath(), box + "/sub");
    frame->RouteCommand(ID_UP_ONE_LEVEL);
    EXPECT_FALSE(current()->IsSubBoxOpen());
    EXPECT_EQ(frame->GetFolder(), box);
    // Without a sub-box there is nothing to rename or delete.
    answerName("x");
    frame->RouteCommand(ID_RENAME_SUBFOLDER);
    EXPECT_EQ(modal.dialogs.size(), 2);
    frame->RouteCommand(ID_DELETE_SUBFOLDER);
    EXPECT_TRUE(QFileInfo(box).isDir());
}

TEST_F(BoxCommandsTest, UpOneLevelFromABoxsOwnFolderSaysThereIsNone)
{
    frame->RouteCommand(ID_STATUS_BAR);
    ASSERT_TRUE(frame->Settings().m_bStatusBar);
    int beeps = 0;
    SetMessageBeepHook([&beeps](UINT) { ++beeps; });
    ASSERT_FALSE(current()->IsSubBoxOpen());
    frame->RouteCommand(ID_UP_ONE_LEVEL);
    SetMessageBeepHook(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frame->StatusParent()->Bar()->PartText(0), QStringLiteral("これより上の階層はありません。"));
    EXPECT_EQ(frame->GetFolder(), box);
}

TEST_F(BoxCommandsTest, DeletingTheOpenSubBoxAsksAndGoesBackToItsParent)
{
    ASSERT_TRUE(frame->OpenPath(box + "/sub/deeper", FALSE));
    modal.NextAnswer(Prompt::No);
    frame->RouteCommand(ID_DELETE_SUBFOLDER);
    EXPECT_TRUE(QFileInfo(box + "/sub/deeper").isDir());
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_DELETE_SUBFOLDER);
    EXPECT_FALSE(QFileInfo::exists(box + "/sub/deeper"));
    EXPECT_TRUE(current()->IsSubBoxOpen());
    EXPECT_EQ(current()->GetCurrentPath(), box + "/sub");
}

TEST_F(BoxCommandsTest, TheDateTreeFollowsTheSavedPapersAndOpensThemFromAnyBox)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    expireSaveTimer();
    frame->SelectBox(1, 0, 1, 1, 1);
    settle();
    CBinderTreeCtrl *tree = frame->DateTree();
    ASSERT_NE(tree, nullptr);
    const QModelIndex day = tree->Model()->index(0, 0);
    ASSERT_TRUE(day.isValid());
    const QModelIndex paper = tree->Model()->index(0, 0, day);
    EXPECT_EQ(paper.data().toString(), QStringLiteral("memo (Box)"));
    tree->setCurrentIndex(paper);
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 0);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}

TEST_F(BoxCommandsTest, ADateTreeMadeBeforeASaveFollowsIt)
{
    CBinderTreeCtrl *tree = frame->DateTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(frame->DateTree(), tree);
    EXPECT_EQ(tree->Model()->rowCount(), 0);
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    expireSaveTimer();
    settle();
    const QModelIndex day = tree->Model()->index(0, 0);
    ASSERT_TRUE(day.isValid());
    EXPECT_EQ(tree->Model()->index(0, 0, day).data().toString(), QStringLiteral("memo (Box)"));
}

TEST_F(BoxCommandsTest, TheFindCommandsDialogIsTheFramesOneFreshAtEveryCallAndGoesWithTheFrame)
{
    frame->show();
    ASSERT_TRUE(frame->Commands().Run(ID_FIND));
    QPointer<CFindDlg> first = frame->Find().Dialog();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(frame->Commands().Run(ID_FIND));
    EXPECT_TRUE(first.isNull());
    QPointer<CFindDlg> second = frame->Find().Dialog();
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    // Closing the window takes the dialog along: no window of the program
    // stays behind.
    frame->close();
    EXPECT_TRUE(second.isNull());
}
