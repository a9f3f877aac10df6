// The paper list's menus, delete, rename, the right button on the selection
// and the manual order changed by dragging a paper in its reorder zone.

#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFileSource.h"
#include "platform/gui/Prompt.h"

#include "store/StoreHost.h"
#include "tests/panes/PaneTestSupport.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QTest>

namespace {

// Answers the file operations' questions as the user would.
class Answers : public StoreHost
{
public:
    void SetSavingFlag(bool) override {}
    void PostFolderChanged() override {}
    void LabelWritten(const QString &) override {}
    void PaperLabelSet(const QString &) override {}
    bool GetCutFiles(QStringList &) override { return false; }
    void Tell(const QString &) override {}
    FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &question) override
    {
        asked.append(question.question);
        return answer;
    }

    FileOps::Answer answer = FileOps::Answer::No;
    QList<FileOps::Question> asked;
};

class CBinderCtrlMenusTest : public ::testing::Test
{
protected:
    void AddPapers(const QStringList &names)
    {
        const QDateTime start(QDate(2020, 1, 1), QTime(12, 0));
        for (qsizetype i = 0; i < names.size(); ++i)
            frame.AddPaper(names[i], start.addSecs(-i * 60), start.addSecs(-i * 60));
    }
    void Show()
    {
        frame.files.SetStoreHost(&answers);
        list = ShowPaperList(frame);
    }
    int Paper(const QString &name) const { return frame.files.FindPaper(frame.PathOf(name)); }
    void Select(const QStringList &names)
    {
        list->selectionModel()->clearSelection();
        for (const QString &name : names)
            list->SelectItem(Paper(name));
    }
    QStringList Texts(const QList<CBinderCtrl::MENUITEM> &items) const
    {
        QStringList texts;
        for (const CBinderCtrl::MENUITEM &item : items)
            texts.append(item.text);
        return texts;
    }
    const CBinderCtrl::MENUITEM *Item(const QList<CBinderCtrl::MENUITEM> &items, UINT id) const
    {
        for (const CBinderCtrl::MENUITEM &item : items) {
            if (item.id == id)
                return &item;
        }
        return nullptr;
    }
    QStringList Order()
    {
        frame.files.Reload(frame.Folder());
        QStringList names;
        for (int i = 0; i < frame.files.GetPaperCount(); ++i)
            names.append(frame.files.GetPaperFileName(i));
        return names;
    }
    QPoint InZone(int row) const
    {
        const QRect rect = list->visualRect(list->Model()->index(row, 0));
        return QPoint(list->viewport()->width() - 5, rect.center().y());
    }

    FakeBinderFrame frame;
    Answers answers;
    std::unique_ptr<CBinderCtrl> list;
};

} // namespace

TEST_F(CBinderCtrlMenusTest, TheLabelMenuMarksTheLabelAllSelectedPapersShare)
{
    AddPapers({"a.txt", "b.txt", "c.txt"});
    Show();
    frame.files.SetPaperLabel(Paper("a.txt"), 2);
    frame.files.SetPaperLabel(Paper("b.txt"), 2);
    Select({"a.txt", "b.txt"});
    QList<CBinderCtrl::MENUITEM> menu = list->LabelMenu();
    ASSERT_EQ(menu.size(), frame.files.GetLabelCount() + 2);
    EXPECT_TRUE(Item(menu, 33271 + 2)->checked);
    EXPECT_TRUE(Item(menu, 33271 + 2)->isDefault);
    EXPECT_EQ(Item(menu, 33271 + 1)->text, "&1 " + frame.files.GetLabelName(1));
    // The shared label again changes nothing.
    list->RunMenuItem(33271 + 2);
    EXPECT_TRUE(frame.labelsChanged.isEmpty());
    list->RunMenuItem(33271 + 4);
    EXPECT_EQ(frame.files.GetPaperLabel(Paper("a.txt")), 4);
    EXPECT_EQ(frame.files.GetPaperLabel(Paper("b.txt")), 4);
    EXPECT_EQ(frame.labelsChanged.size(), 1);
    // Different labels: none marked.
    Select({"a.txt", "c.txt"});
    menu = list->LabelMenu();
    EXPECT_FALSE(Item(menu, 33271 + 4)->checked);
    EXPECT_FALSE(Item(menu, 33271)->checked);
    list->RunMenuItem(33280);
    EXPECT_EQ(frame.labelDialogs, 1);
}

TEST_F(CBinderCtrlMenusTest, TheFileMenuOfTheSelection)
{
    frame.AddFolder("page.files");
    frame.AddFolder("sub");
    AddPapers({"a.txt", "b.txt", "page.html"});
    Show();
    Select({"a.txt", "b.txt"});
    QList<CBinderCtrl::MENUITEM> menu = list->ShellMenu();
    EXPECT_EQ(menu.first().id, UINT(33258));
    EXPECT_TRUE(menu.first().isDefault);
    EXPECT_TRUE(Texts(menu).contains(QString::fromUtf8("選択した紙をゴミ箱へ捨てる")));
    EXPECT_EQ(Item(menu, 33340), nullptr);
    EXPECT_FALSE(Item(menu, CBinderCtrl::kShellPrint)->enabled);

    Select({"page.html"});
    menu = list->ShellMenu();
    EXPECT_NE(Item(menu, 30000), nullptr);
    EXPECT_NE(Item(menu, 33340), nullptr);
    EXPECT_EQ(Item(menu, CBinderCtrl::kShellDelete)->text, QString::fromUtf8("ゴミ箱へ捨てる(&D)"));
    EXPECT_TRUE(Item(menu, CBinderCtrl::kShellPrint)->enabled);
    list->RunMenuItem(30000);
    EXPECT_EQ(frame.shellOpened, QStringList{frame.PathOf("page.files")});

    Select({"sub"});
    EXPECT_NE(Item(list->ShellMenu(), 33342), nullptr);
    frame.boxes.GetTopic(0)->SetType(CTopic::Trash);
    Select({"a.txt"});
    EXPECT_EQ(Item(list->ShellMenu(), CBinderCtrl::kShellDelete)->text, QString::fromUtf8("削除"));
}

TEST_F(CBinderCtrlMenusTest, InTheTrashBoxPapersGoForGoodOnlyWhenTheUserAgrees)
{
    frame.boxes.GetTopic(0)->SetType(CTopic::Trash);
    AddPapers({"a.txt", "b.txt"});
    Show();
    frame.recent.AddRecent(frame.PathOf("a.txt"), 1000);
    Select({"a.txt"});
    list->DeleteSelected();
    ASSERT_EQ(answers.asked, QList<FileOps::Question>{FileOps::Question::DeletePermanently});
    EXPECT_TRUE(QFileInfo::exists(frame.PathOf("a.txt")));
    frame.recent.LoadRecent();
    EXPECT_EQ(frame.recent.RecentName(0), "a.txt");
    EXPECT_EQ(frame.dropSounds, 0);

    answers.answer = FileOps::Answer::Yes;
    list->DeleteSelected();
    EXPECT_FALSE(QFileInfo::exists(frame.PathOf("a.txt")));
    frame.recent.LoadRecent();
    EXPECT_TRUE(frame.recent.RecentName(0).isEmpty());
    EXPECT_EQ(frame.dropSounds, 1);
    EXPECT_EQ(frame.ownChanges, 1);
}

TEST_F(CBinderCtrlMenusTest, RenameSendsTheFramesCommand)
{
    frame.AddFolder("sub");
    AddPapers({"a.txt", "b.txt"});
    Show();
    frame.files.SetCurSel(Paper("a.txt"));
    Select({"a.txt"});
    EXPECT_TRUE(list->RenameSelected());
    EXPECT_EQ(frame.commands, QList<UINT>{33340});
    EXPECT_TRUE(frame.browserLeaves.isEmpty());
    // Another paper is opened first, the browser letting go of it.
    Select({"b.txt"});
    EXPECT_TRUE(list->RenameSelected());
    EXPECT_EQ(frame.browserLeaves, QList<int>{9});
    EXPECT_EQ(frame.opened.last().first, Paper("b.txt"));
    Select({"sub"});
    EXPECT_TRUE(list->RenameSelected());
    EXPECT_EQ(frame.openedPaths.last().first, frame.PathOf("sub"));
    EXPECT_EQ(frame.commands, (QList<UINT>{33340, 33340, 33312}));
}

TEST_F(CBinderCtrlMenusTest, DraggingInTheReorderZoneChangesTheManualOrder)
{
    AddPapers({"a.txt", "b.txt", "c.txt", "d.txt"});
    Show();
    ASSERT_EQ(Order(), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    list->UpdateList(ListChange::NewCount);
    frame.files.SetCurSel(Paper("b.txt"));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, InZone(3));
    QTest::mouseMove(list->viewport(), InZone(2));
    QTest::mouseMove(list->viewport(), InZone(0));
    // The open paper stays the open paper where it went.
    EXPECT_EQ(frame.files.GetPaperFileName(CFileSet::kCurrent), "b.txt");
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, InZone(0));
    EXPECT_EQ(frame.sounds, QStringList{"MOVE"});
    EXPECT_TRUE(frame.opened.isEmpty());
    EXPECT_EQ(Order(), (QStringList{"d.txt", "a.txt", "b.txt", "c.txt"}));

    // Released where it was pressed: a click that opens the paper.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, InZone(2));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, InZone(2));
    ASSERT_EQ(frame.opened.size(), 1);
    EXPECT_EQ(frame.opened.first().first, 2);
    EXPECT_EQ(frame.sounds.size(), 1);
}

TEST_F(CBinderCtrlMenusTest, TheRightButtonOnTheSelectionShowsItsMenuAtTheReleaseOrDragsIt)
{
    AddPapers({"a.txt", "b.txt", "c.txt"});
    Show();
    Select({"a.txt", "b.txt"});
    Prompt::Script modal;
    QWidget *rows = list->viewport();
    const QRect rowB = list->visualRect(list->Model()->index(frame.files.FindPaper(frame.PathOf("b.txt")), 0));
    const QPoint onB(rowB.left() + 60, rowB.center().y());
    const auto contextMenuAt = [&](const QPoint &p) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, rows->mapToGlobal(p));
        QCoreApplication::sendEvent(rows, &menu);
    };

    // A click: no menu at the press (the press may yet become a drag), the
    // file menu at the release, the selection as it was.
    QTest::mousePress(rows, Qt::RightButton, {}, onB);
    contextMenuAt(onB);
    EXPECT_TRUE(modal.menus.isEmpty());
    QTest::mouseRelease(rows, Qt::RightButton, {}, onB);
    ASSERT_EQ(modal.menus.size(), 1);
    EXPECT_TRUE(modal.menus.last().contains(QString::fromUtf8("選択した紙をゴミ箱へ捨てる")));
    EXPECT_EQ(list->SelectedPapers().size(), 2);

    // Moved with the button held: the selection goes out as a right-button
    // drag, and no menu follows.
    bool rightDrag = false;
    int dragged = 0;
    CDropFileSource::SetDropScript([&](const QMimeData &data, Qt::DropActions) {
        rightDrag = list->m_bRightDrag && list->m_draggingOut;
        dragged = int(data.urls().size());
        return Qt::IgnoreAction;
    });
    QTest::mousePress(rows, Qt::RightButton, {}, onB);
    const QPoint below = onB + QPoint(0, 30);
    QMouseEvent move(QEvent::MouseMove, below, rows->mapToGlobal(below), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(rows, &move);
    QTest::mouseRelease(rows, Qt::RightButton, {}, below);
    CDropFileSource::SetDropScript({});
    EXPECT_TRUE(rightDrag);
    EXPECT_EQ(dragged, 2);
    EXPECT_FALSE(list->m_bRightDrag);
    EXPECT_EQ(modal.menus.size(), 1);

    // A right double click shows the file menu.
    QTest::mouseDClick(rows, Qt::RightButton, {}, onB);
    EXPECT_EQ(modal.menus.size(), 2);
}

TEST_F(CBinderCtrlMenusTest, APaperPressedAndMovedIsDraggedOutThoughItWasNotSelected)
{
    AddPapers({"a.txt", "b.txt", "c.txt"});
    Show();
    list->selectionModel()->clearSelection();
    QStringList dragged;
    CDropFileSource::SetDropScript([&](const QMimeData &data, Qt::DropActions) {
        for (const QUrl &url : data.urls())
            dragged.append(QFileInfo(url.toLocalFile()).fileName());
        return Qt::IgnoreAction;
    });
    QWidget *rows = list->viewport();
    const QRect rowB = list->visualRect(list->Model()->index(frame.files.FindPaper(frame.PathOf("b.txt")), 0));
    const QPoint onB(rowB.left() + 60, rowB.center().y());
    QTest::mousePress(rows, Qt::LeftButton, {}, onB);
    for (const int dy : {5, 15, 30}) {
        const QPoint p = onB + QPoint(0, dy);
        QMouseEvent move(QEvent::MouseMove, p, rows->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &move);
    }
    QTest::mouseRelease(rows, Qt::LeftButton, {}, onB + QPoint(0, 30));
    CDropFileSource::SetDropScript({});
    EXPECT_EQ(dragged, QStringList{"b.txt"});
}
