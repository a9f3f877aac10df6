// The panes of the main window wired to the frame: the address strip's
// drag onto a box tab, the naming dialog from the box tabs, the paper index
// and its colour list, the slider and its option, the view tabs, the
// browser tool box, the hint, and the frame's signals reaching the panes
// they concern.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CMainChild.h"
#include "app/papers/PaperStrips.h"
#include "common/CommandIds.h"
#include "editors/CBrowserToolBox.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CAddressBox.h"
#include "panes/CBinderCtrl.h"
#include "panes/CColorComboBox.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "panes/CDropRoadHost.h"
#include "panes/CHintDlg.h"
#include "panes/CIndexBox.h"
#include "panes/CIndexDlg.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CRankBox.h"
#include "panes/CTitleChangeDlg.h"
#include "panes/CTopicBox.h"

#include <QDragEnterEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QToolBar>

namespace {

// Two papers are put in the box, and the tests below count on them: the index shows two rows, and
// the drags expect memo.txt to read "hello" and note.txt "text".
class PaneWiringTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/note.txt", "text");
    }

    // A drag of data that enters target and is let go at at, as the window
    // system delivers it: the action the target took.
    static Qt::DropAction dropOn(QWidget *target, const QPoint &at, const QMimeData &data, Qt::DropActions allowed)
    {
        // The enter event goes first, and a target that refuses it gets no move or drop, so the
        // result is IgnoreAction. A real drag that is never accepted ends the same way.
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        // The move comes before the drop so that a target which picks its action while the drag
        // moves has picked it by the drop.
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // The drop takes a QPointF position, so at is converted. Its action counts only if the
        // target accepted the drop.
        QDropEvent drop(QPointF(at), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

// The slider's option is on before the window is made.
class SliderOptionTest : public PaperRoadFixture
{
protected:
    // Option/Tumami is set to 1 in the profile; the slider test then expects m_bShowSlider to be 1
    // and the slider shown at width 17.
    void prepare() override { __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Tumami"), 1); }
};

// What the view tabs showed each time the strip painted them whole: the
// view and whether the third tab read "ソース".
class TabPaints : public QObject
{
public:
    // One full paint of the tabs. The defaulted == lets EXPECT_EQ compare the last record with
    // Now().
    struct Shown
    {
        int mode;
        bool source;
        bool operator==(const Shown &) const = default;
    };

    // Filters the menu strip's events, so every paint of it passes through eventFilter. The frame
    // is held by reference and must outlive this object.
    explicit TabPaints(CMainFrame &frame)
        : m_frame(frame)
    {
        frame.Panes().menuBox->installEventFilter(this);
    }
    Shown Now() const
    {
        // The mode comes from GetViewMode, and source from whether the current paper's extension
        // counts as HTML under IsHtmlExt with TRUE.
        return {m_frame.GetViewMode(), bool(CFileSet::IsHtmlExt(m_frame.GetPaperExt(CFileSet::kCurrent), TRUE))};
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        const CMenuBox *strip = m_frame.Panes().menuBox;
        // Only a paint whose rect covers the tabs rect, clipped to the strip's own rect, counts.
        // Partial repaints of other parts of the strip are ignored, and clipping stops a tabs rect
        // that reaches past the widget from never being covered.
        if (event->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(event)->rect().contains(strip->TabsRect() & strip->rect()))
            shown.append(Now());
        // Returning false lets the paint still reach the strip; the filter only watches.
        return false;
    }

    // Public so that each test can clear it before a step and read it afterwards.
    QList<Shown> shown;

private:
    CMainFrame &m_frame;
};

} // namespace

TEST_F(PaneWiringTest, TheOpenPaperDraggedFromTheAddressStripOntoATabGoesAsTheOpenPaper)
{
    frame->show();
    ASSERT_TRUE(open("memo.txt"));
    // The "!" is typed but not yet saved, so the move must carry the text as it is in the editor:
    // other/memo.txt is expected to read "hello!".
    typeAtEnd("!"); // still pending: it goes with the paper
    CAddressBox *address = frame->Panes().addressBox;
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    // Starting from Outside means the check after the drag shows that the script really saw a
    // different origin.
    CDropRoadHost::DragOrigin origin = CDropRoadHost::DragOrigin::Outside;
    // While the drag runs it is dropped on the tab of "Other".
    CDropFileSource::SetDropScript([&](const QMimeData &data, Qt::DropActions allowed) {
        origin = frame->Drops().CurrentDragOrigin();
        return dropOn(tabs, tabs->GetTrayRect(1, TRUE, FALSE).center(), data, allowed);
    });
    address->DragPaperOut();
    // Cleared so that later drags are not sent through a lambda that captures this test's locals.
    CDropFileSource::SetDropScript({});
    EXPECT_EQ(origin, CDropRoadHost::DragOrigin::AddressStrip);
    // The origin goes back to Outside once the drag is over.
    EXPECT_EQ(frame->Drops().CurrentDragOrigin(), CDropRoadHost::DragOrigin::Outside);
    EXPECT_EQ(read(other + "/memo.txt"), "hello!");
    EXPECT_FALSE(QFile::exists(box + "/memo.txt"));
    // The paper leaves the list later than the file moves, so this polls for up to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("memo.txt") == -1; }, 3000));
    EXPECT_NE(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
}

// With Option MakeBox on, the tab strip has a new-box row; clicking it asks for a name through the
// dialog scripted here.
TEST_F(PaneWiringTest, TheNewBoxRowOfTheTabsNamesABoxThroughTheNamingDialog)
{
    __WriteProfileInt("Option", "MakeBox", 1);
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    QString caption;
    modal.NextDialog([&caption](QDialog &dialog) {
        dialog.show();
        caption = dialog.windowTitle();
        // The name field is found by its object name, the number of IDC_NAME. setText does not
        // emit textEdited, so the script emits it by hand, as typing would.
        auto *field = dialog.findChild<QLineEdit *>(QString::number(CTitleChangeDlg::IDC_NAME));
        field->setText(QStringLiteral("Fresh"));
        emit field->textEdited(field->text());
        dialog.accept();
        return dialog.result();
    });
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Geometry().NewBoxRowRect().center());
    EXPECT_EQ(caption, QStringLiteral("新しい箱を作る"));
    // The box made is added to the count and becomes the current box; its folder exists and it
    // gets a positive ID.
    ASSERT_EQ(frame->GetCount(), 4);
    const CTopic *made = frame->GetTopic(frame->CFolderSet::GetCurSel());
    EXPECT_EQ(made->GetName(), QStringLiteral("Fresh"));
    EXPECT_TRUE(QFileInfo(made->GetPath()).isDir());
    EXPECT_GT(made->GetID(), 0);
    // The box count in the profile is written along with the new box.
    EXPECT_EQ(__GetProfileInt("Tray", "Count", 0), 4);
    // Cancelled: nothing is made.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Geometry().NewBoxRowRect().center());
    EXPECT_EQ(frame->GetCount(), 4);
}

TEST_F(PaneWiringTest, ThePaperIndexIsThereWhenItsKeyIsFirstPressed)
{
    frame->show();
    frame->activateWindow();
    // Alt+D reaches the frame only once its window is active, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_D, Qt::AltModifier);
    CIndexDlg *index = frame->Strips().IndexDialog();
    ASSERT_NE(index, nullptr);
    // The index is a child of the address strip and lists both papers of the box.
    EXPECT_EQ(index->parentWidget(), frame->Panes().addressBox);
    EXPECT_TRUE(index->PaperList()->isVisible());
    EXPECT_EQ(index->PaperList()->RowCount(), 2);
    index->PaperList()->hide();
}

TEST_F(PaneWiringTest, ThePaperIndexOpensBelowTheAddressStripAndAtATabWithItsOwnWidth)
{
    frame->show();
    CIndexDlg *index = frame->Strips().IndexDialog();
    // Run through the command, the index opens below the address strip.
    ASSERT_TRUE(frame->Commands().Run(ID_PAPER_INDEX));
    EXPECT_TRUE(index->PaperList()->isVisible());
    EXPECT_TRUE(index->IsBelow());
    EXPECT_EQ(index->PaperList()->RowCount(), 2);
    index->PaperList()->hide();

    // The tabs' menu gives way to the index with Option TrayRList: at the
    // tab, 200 pixels wide.
    __WriteProfileInt("Option", "TrayRList", 1);
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    const QPoint tab = tabs->GetTrayRect(0, TRUE, FALSE).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, tab, tabs->mapToGlobal(tab));
    // Only a context menu event is sent, with no press first. The index opens beside the tab
    // instead of below the strip, and no menu is recorded.
    QCoreApplication::sendEvent(tabs, &menu);
    EXPECT_TRUE(index->PaperList()->isVisible());
    EXPECT_FALSE(index->IsBelow());
    EXPECT_EQ(index->PaperList()->width(), 200);
    EXPECT_TRUE(modal.menus.isEmpty());
}

TEST_F(PaneWiringTest, TheTabAndStripMenusOfferTheirItemsFromTheFramesCommands)
{
    frame->show();
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    // The right press goes first and selects the box under the tab (GetCurSel is 1 afterwards);
    // the context menu then follows. The menu's item texts are read back from modal.menus, with ""
    // for each separator.
    const auto tabMenu = [&](int box) {
        const QPoint tab = tabs->GetTrayRect(box, TRUE, FALSE).center();
        QMouseEvent press(QEvent::MouseButtonPress, tab, tabs->mapToGlobal(tab), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &press);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, tab, tabs->mapToGlobal(tab));
        QCoreApplication::sendEvent(tabs, &menu);
        return modal.menus.last();
    };
    const QStringList ordinary = tabMenu(1);
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 1);
    EXPECT_EQ(ordinary, (QStringList{"最新の紙を開く", "", "フォルダを開く\tF6", "箱を捨てる", "小箱にする",
                                     "この箱を取込先に指定", "予定表として使う", "", "箱の書式...", "色彩の変更..."}));
    // The third box's menu carries an item that box 1's menu does not.
    EXPECT_TRUE(tabMenu(2).contains("ゴミ箱を空にする"));

    CRankBox *strip = frame->Strip();
    // A point in the strip's top left corner, where the strip's own menu opens; only its first
    // five items and its last item are checked.
    const QPoint caption(5, 5);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, caption, strip->mapToGlobal(caption));
    QCoreApplication::sendEvent(strip, &menu);
    EXPECT_EQ(modal.menus.last().mid(0, 5),
              (QStringList{"箱の書式...", "箱を捨てる", "ここに貼り付け", "", "ゴミ箱を空にする"}));
    EXPECT_EQ(modal.menus.last().last(), "重要度");
}

TEST_F(PaneWiringTest, ATabDraggedOutOfTheStripHandsTheDragToTheSliderWhichOpensThePaperLetGoOn)
{
    frame->show();
    ASSERT_TRUE(frame->OpenPaper(0, TRUE, FALSE));
    CTopicBox *tabs = frame->TabStrip();
    CPageSlideBox *slider = frame->Panes().slider;
    tabs->resize(50, 400);
    const QPoint tab = tabs->GetTrayRect(0, TRUE, FALSE).center();
    QTest::mousePress(tabs, Qt::LeftButton, {}, tab);
    // The move goes past the strip's 50-pixel width, which hands the drag to the slider. The
    // slider then slides and holds the mouse grab.
    QTest::mouseMove(tabs, QPoint(60, tab.y()));
    ASSERT_TRUE(slider->IsSliding());
    EXPECT_EQ(QWidget::mouseGrabber(), slider);
    // 20 pixels down: the next paper is highlighted; letting go opens it.
    const QPoint down = QCursor::pos() + QPoint(0, 20);
    QMouseEvent move(QEvent::MouseMove, slider->mapFromGlobal(down), down, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    EXPECT_EQ(slider->HighlightedEntry(), 1);
    QMouseEvent release(QEvent::MouseButtonRelease, slider->mapFromGlobal(down), down, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
    // Letting go ends the slide, opens the highlighted paper (index 1) and gives up the grab.
    EXPECT_FALSE(slider->IsSliding());
    EXPECT_EQ(frame->CFileSet::GetCurSel(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(PaneWiringTest, TheFramesSignalsReachThePanesTheyConcern)
{
    frame->show();
    CTopicBox *tabs = frame->TabStrip();
    // The interface colours: the tab strip takes its colour at once.
    modal.NextDialog([](QDialog &dialog) {
        dialog.show();
        // The scheme list is found by its object name. setCurrentIndex does not emit activated, so
        // the script emits it. The dialog is then rejected, yet the tab colour has already
        // changed: the colour is taken when a scheme is activated.
        auto *schemes = dialog.findChild<QComboBox *>(QStringLiteral("1078"));
        schemes->setCurrentIndex(2); // チューリップ
        emit schemes->activated(2);
        dialog.reject();
        return dialog.result();
    });
    ASSERT_TRUE(frame->Commands().Run(ID_INTERFACE_COLORS));
    EXPECT_EQ(tabs->GetTrayColor(), COLORREF(0x3F48BE));

    // The ancestor strip reads the open folder again.
    QDir().mkpath(box + "/sub");
    CTopic *current = frame->GetTopic(0);
    // The strip's ancestors stay empty until folderListChanged is emitted, which shows that the
    // strip reads the folder again only on that signal. The path and sub-box state are put back
    // afterwards.
    current->SetCurrentPath(box + "/sub");
    current->SetSubBoxOpen(TRUE);
    EXPECT_TRUE(frame->Strip()->Ancestors().isEmpty());
    emit frame->folderListChanged();
    EXPECT_EQ(frame->Strip()->Ancestors(), QStringList{box + "/sub"});
    current->SetCurrentPath(box);
    current->SetSubBoxOpen(FALSE);

    // The slider slides to the open paper (as after Alt with a box key),
    // and with no key held ends the slide by itself.
    ASSERT_TRUE(frame->OpenPaper(1, TRUE, FALSE));
    emit frame->paperSliderToCurrent();
    EXPECT_TRUE(frame->Panes().slider->IsSliding());
    EXPECT_EQ(frame->Panes().slider->HighlightedEntry(), 1);
    // The slide ends by itself within three seconds, since no key is held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->Panes().slider->IsSliding(); }, 3000));

    // The tabs bring a box into sight: the last box shows after a step
    // back from the first one wraps round.
    for (int i = 0; i < 12; ++i)
        addBox(QStringLiteral("More %1").arg(i), data.filePath(QStringLiteral("More%1").arg(i)), 0, 3000 + i);
    tabs->resize(50, 200);
    ASSERT_EQ(tabs->FirstTab(), 0);
    // A step back from box 0 wraps round to the last box, which scrolls the strip: the first
    // visible tab moves past 0 and the last box is in sight. A step forward wraps back to box 0.
    ASSERT_TRUE(frame->Commands().Run(ID_PREVIOUS_BOX));
    int first = 0, last = 0;
    tabs->GetVisibleTrays(first, last);
    EXPECT_GT(first, 0);
    EXPECT_EQ(last, frame->GetCount() - 1);
    ASSERT_TRUE(frame->Commands().Run(ID_NEXT_BOX));
    EXPECT_EQ(tabs->FirstTab(), 0);
}

TEST_F(PaneWiringTest, TheTabsShowTheirHintsInTheFramesHintPopup)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    __WriteProfileInt("Option", "MakeBox", 1);
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    // Calling OnMouseHover directly over the new-box row puts its text into the frame's hint and
    // starts the hint's rest timer.
    tabs->OnMouseHover(tabs->Geometry().NewBoxRowRect().center());
    CHintDlg *hint = frame->Hint();
    EXPECT_EQ(hint->m_strHint, QStringLiteral("新しい箱を作る"));
    EXPECT_TRUE(hint->IsTimerRunning(CHintDlg::kRestTimer));
}

TEST_F(PaneWiringTest, APaperReorderedInTheListKeepsThePaperNumberOfTheMenuBarTrue)
{
    frame->show();
    // Free sorting lets rows be dragged into a new order. The number is 1-based, so the paper at
    // index 1 shows "No.2 ".
    frame->Commands().Run(ID_SORT_FREE);
    ASSERT_TRUE(frame->OpenPaper(1, TRUE, FALSE));
    EXPECT_EQ(frame->Menus().PaperNumber(), QStringLiteral("No.2 "));
    CBinderCtrl *list = frame->PaperList();
    list->resize(300, 200);
    QWidget *rows = list->viewport();
    // The press is made 5 pixels inside the right edge of the rows, on row 1; the move sent in
    // between carries the held left button.
    const int right = rows->width() - 5;
    const QPoint from(right, list->visualRect(list->model()->index(1, 0)).center().y());
    const QPoint to(right, list->visualRect(list->model()->index(0, 0)).center().y());
    QTest::mousePress(rows, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, rows->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rows, &move);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, to);
    // The open paper is first now, and the number says so.
    EXPECT_EQ(frame->CFileSet::GetCurSel(), 0);
    EXPECT_EQ(frame->Menus().PaperNumber(), QStringLiteral("No.1 "));
}

TEST_F(PaneWiringTest, TheColourListDropsDownUnderTheToolBoxOfAPageEditedInTheBrowser)
{
    write(box + "/page.html", "<html><body><p>one</p></body></html>");
    // The list is refreshed so that the page written just now is in it; view mode 1 opens the page
    // in the browser, and its tool box can take up to ten seconds to appear.
    frame->RefreshPaperList();
    frame->show();
    frame->SetNextViewMode(1);
    ASSERT_TRUE(open("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MainHost()->GetToolBox() != nullptr; }, 10000));
    QWidget *toolBox = frame->MainHost()->GetToolBox();
    QString applied = QStringLiteral("none");
    frame->Strips().ShowColorList(true, [&applied](const QString &text) { applied = text; });
    CIndexDlg *index = frame->Strips().IndexDialog();
    // The index's top left is placed at (206, 25) in the tool box's coordinates.
    EXPECT_EQ(index->mapToGlobal(QPoint(0, 0)), toolBox->mapToGlobal(QPoint(206, 25)));
    EXPECT_TRUE(index->ColorList()->view()->isVisible());
    // Activating item 0 hands "d-" to the callback, and the index's geometry afterwards is
    // QRect(-10, -10, 0, 0).
    emit index->ColorList()->activated(0);
    EXPECT_EQ(applied, QStringLiteral("d-"));
    EXPECT_EQ(index->geometry(), QRect(-10, -10, 0, 0));
}

TEST_F(PaneWiringTest, PapersDraggedWithTheRightButtonAskWhereTheyLandWhetherToMoveOrCopy)
{
    frame->show();
    CBinderCtrl *list = frame->PaperList();
    list->resize(300, 200);
    list->selectionModel()->clearSelection();
    list->SelectItem(frame->FindPaper("memo.txt"));
    list->SelectItem(frame->FindPaper("note.txt"));
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    // Every drag in this test is dropped on box 1's tab.
    CDropFileSource::SetDropScript([&](const QMimeData &data, Qt::DropActions allowed) {
        return dropOn(tabs, tabs->GetTrayRect(1, TRUE, FALSE).center(), data, allowed);
    });
    // A right-button press on row 0, a move 40 pixels down with the right button held, and a
    // release; both selected papers go with the drag.
    const auto rightDrag = [&] {
        QWidget *rows = list->viewport();
        const QPoint on(60, list->visualRect(list->model()->index(0, 0)).center().y());
        QTest::mousePress(rows, Qt::RightButton, {}, on);
        const QPoint away = on + QPoint(0, 40);
        QMouseEvent move(QEvent::MouseMove, away, rows->mapToGlobal(away), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &move);
        QTest::mouseRelease(rows, Qt::RightButton, {}, away);
    };
    const auto choose = [&](int item) {
        // Queues the answer for the next menu: the action at position item. value() gives null
        // when the position is out of range.
        modal.NextMenu([item](QMenu &menu) { return menu.actions().value(item); });
    };

    choose(3); // キャンセル
    rightDrag();
    // The menu has move, copy, a separator and cancel; after cancel nothing reaches the other box.
    EXPECT_EQ(modal.menus.last(), (QStringList{"ここに移動(&M)", "ここにコピー(&C)", "", "キャンセル"}));
    EXPECT_FALSE(QFile::exists(other + "/memo.txt"));

    choose(1); // ここにコピー
    rightDrag();
    CDropFileSource::SetDropScript({});
    // With copy, both papers land in the other box with their text and both stay in this box.
    EXPECT_EQ(read(other + "/memo.txt"), "hello");
    EXPECT_EQ(read(other + "/note.txt"), "text");
    EXPECT_TRUE(QFile::exists(box + "/memo.txt"));
    EXPECT_TRUE(QFile::exists(box + "/note.txt"));
}
TEST_F(PaneWiringTest, TheBoxKeysWorkFromTheStartThoughTheMenusWereBuiltBeforeTheBoxesWereRead)
{
    // A window as the program makes it: its boxes read from the settings
    // after its menus were laid out.
    frame.reset();
    // The fixture's frame is dropped first; this one is built with Create alone and then shown on
    // box 0.
    auto fresh = std::make_unique<CMainFrame>();
    ASSERT_TRUE(fresh->Create());
    fresh->SelectBox(0, 0, 1, 1, 1);
    fresh->show();
    fresh->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fresh.get()));
    fresh->Editor()->setFocus();
    // F2 goes to the next box and Shift+F2 back, in the first key presses after startup.
    QTest::keyClick(fresh->Editor(), Qt::Key_F2);
    EXPECT_EQ(fresh->CFolderSet::GetCurSel(), 1);
    QTest::keyClick(fresh->Editor(), Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(fresh->CFolderSet::GetCurSel(), 0);
}

TEST_F(PaneWiringTest, TheToolBoxButtonsFollowTheirRulesAsThePageIsEdited)
{
    write(box + "/page.html", "<html><body><p id=\"p\">one</p></body></html>");
    frame->RefreshPaperList();
    frame->show();
    frame->SetNextViewMode(1);
    ASSERT_TRUE(open("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MainHost()->GetToolBox() != nullptr; }, 10000));
    const QToolBar *bar = frame->MainHost()->GetToolBox()->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    // Finds a tool box button by the command id in its action's data, skipping separators. It
    // returns null when there is no match, and the static_cast gives both returns the type
    // QAction*.
    const auto button = [bar](UINT id) {
        for (QAction *action : bar->actions()) {
            if (!action->isSeparator() && action->data().toUInt() == id)
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(button(ID_BOLD), nullptr);
    // Rename is enabled from the start; bold follows the caret.
    EXPECT_TRUE(button(ID_RENAME)->isEnabled());
    IWebBrowser *page = frame->MainHost()->GetBrowser();
    // The caret can only be placed once the page is fully loaded and in design mode.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE
                                             && page->IsDesignMode(); }, 10000));
    // The caret put into the page, with no button pressed: the formats
    // become possible as the engine tells.
    page->Evaluate(QStringLiteral(
        "(function () {"
        "  var r = document.createRange(); r.selectNodeContents(document.getElementById('p')); r.collapse(false);"
        "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); })()"));
    // A collapsed range at the end of paragraph p puts a caret in the page without any button
    // pressed; bold and marker then become enabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button(ID_BOLD)->isEnabled(); }, 10000));
    EXPECT_TRUE(button(ID_MARKER)->isEnabled());
    // The caret taken away again: they follow back.
    page->Evaluate(QStringLiteral("window.getSelection().removeAllRanges()"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button(ID_BOLD)->isEnabled(); }, 10000));
    EXPECT_FALSE(button(ID_MARKER)->isEnabled());
}

TEST_F(SliderOptionTest, TheSliderShowsFromTheStartWhenItsOptionIsOn)
{
    frame->show();
    CPageSlideBox *slider = frame->Panes().slider;
    // Option Tumami, set in prepare, shows the slider from the start, 17 pixels wide.
    EXPECT_EQ(frame->MainChild()->m_bShowSlider, 1);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->width(), 17);
    EXPECT_GT(slider->height(), 0);
}

TEST_F(PaneWiringTest, TheViewTabsAreDrawnAgainOnEveryRoadThatChangesThePapersKindOrView)
{
    write(box + "/page.html", "<html><body><p>one</p></body></html>");
    write(other + "/other.txt", "other");
    frame->RefreshPaperList();
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The window is made 1000 by 700 and must be exposed, and the strip wider than 430 pixels,
    // before paints are watched; paints from before the filter was installed are not recorded.
    ASSERT_GT(frame->Panes().menuBox->width(), 430);
    TabPaints tabs(*frame);
    // Each road is a name for SCOPED_TRACE and a step. An ASSERT inside a step returns only from
    // its lambda, but its failure is still recorded.
    const struct
    {
        const char *road;
        std::function<void()> take;
    } roads[] = {
        {"a text paper", [&] { ASSERT_TRUE(open("memo.txt")); }},
        {"an HTML paper's source", [&] { frame->SetNextViewMode(2); ASSERT_TRUE(open("page.html")); }},
        {"the new paper", [&] { frame->NewPaper(TRUE, TRUE); }},
        {"the HTML paper's source again", [&] { frame->SetNextViewMode(2); ASSERT_TRUE(open("page.html")); }},
        {"another box", [&] { frame->SelectBox(1, 0, 1, 1, 1); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        tabs.shown.clear();
        road.take();
        // Each road must repaint the tabs in full at least once, and the last full paint must
        // match what the frame holds after the step.
        ASSERT_FALSE(tabs.shown.isEmpty());
        EXPECT_EQ(tabs.shown.last(), tabs.Now());
    }
}
