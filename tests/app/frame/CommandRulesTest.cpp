// The main window's commands as the menus, keys and buttons see them: the
// update rules (enabled, marked, text) in each state of the window, and every
// item of every menu opened and run, each only as its rule allows.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/FrameMenus.h"
#include "app/frame/FrameSettings.h"
#include "common/CommandIds.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/MessageBeep.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// Before each test the fixture puts three text papers and one picture in the box and one paper in
// the trash; table() is the frame's command table, which the tests read rules from and run
// commands through.
class CommandRulesTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        // Three text papers are needed so that a first, a middle and a last paper can each be
        // opened; in title order a.txt comes first.
        write(box + "/a.txt", "a");
        write(box + "/b.txt", "b");
        write(box + "/c.txt", "c");
        write(box + "/pic.jpg", "\xff\xd8\xff\xe0");
        // This is the only paper in the trash, and the trash box state below opens it.
        write(trash + "/old.txt", "old");
    }

    CommandTable &table() { return frame->Commands(); }
};

// One state of the window and what each command's rule says in it.
struct Expect
{
    UINT id;
    bool enabled;
    // The action's mark is compared only for 0 or 1, because the loop tests checked >= 0; 1 means
    // marked.
    int checked = -1;         // -1: not looked at
    // The text is compared whole, including any tab and the key after it.
    const char *text = nullptr; // nullptr: not looked at
};

// States run in list order with no reset between them, so each begins from what the one before
// left in the window.
struct State
{
    const char *name;
    std::function<void()> enter;
    QList<Expect> rules;
};

} // namespace

TEST_F(CommandRulesTest, EachRuleAnswersForTheStateOfTheWindow)
{
    // Only the commands listed for a state are checked; an unlisted command may answer anything
    // there.
    const QList<State> states = {
        {"the new paper",
         [this] {
             // Title order makes a.txt the first paper, so the new paper has a next paper but no
             // previous one.
             table().Run(ID_SORT_TITLE); // a, b, c, pic.jpg
             frame->NewPaper(TRUE, TRUE);
         },
         {{ID_NEW_PAPER, true},
          {ID_TRASH_PAPER, false},
          {ID_RENAME, false},
          {ID_WRITE_PROTECT, false, 0},
          {ID_ADD_TAG, false},
          {ID_LABEL_MENU, false},
          {ID_OPEN_WITH_SHELL, false},
          {ID_ADD_RECENT, false},
          {ID_OPEN_INTO_BOX, true},
          {ID_NEXT_PAPER, true},
          {ID_PREVIOUS_PAPER, false},
          {ID_NEWEST_PAPER, true, -1, "最新の紙を開く"},
          {ID_SORT_FREE, true, 0},
          {ID_SORT_TITLE, true, 1},
          {ID_LABEL_FILTER_FIRST, true, 1, "すべての重要度"},
          {ID_DATE_VIEW, false},
          {ID_FIND, true},
          {ID_PRINT, false},
          {ID_PRINT_PREVIEW, false},
          {ID_TOGGLE_LIST, true, -1, "一覧を表示\tF4"},
          {ID_STATUS_BAR, true, -1, "ステータスバーの表示"},
          {ID_ATTACH_RIGHT, true, 1},
          {ID_ATTACH_BOTTOM, true, 0},
          {ID_TOPMOST, true, 0},
          {ID_SHOW_MENU_ROW, true, 1},
          {ID_EDIT_SELECT_ALL, true},
          {ID_EDIT_UNDO, false},
          {ID_GO_TO_START, true},
          {ID_MARKER, true, -1, "マーカで塗る\tCtrl+B"},
          {ID_INSERT_DATE, true},
          {ID_CONVERT_UTF8, false},
          {ID_RELOAD_UTF8, false}}},
        {"the first paper",
         [this] { open("a.txt"); },
         {{ID_CONVERT_UTF8, true, 1},
          {ID_CONVERT_SHIFT_JIS, true, 0},
          {ID_CONVERT_AUTODETECT, true, 0},
          {ID_RELOAD_EUC_KR, true},
          {ID_REFORM, true},
          {ID_TRASH_PAPER, true},
          {ID_RENAME, true},
          {ID_WRITE_PROTECT, true, 0},
          {ID_LABEL_MENU, true},
          {ID_LABEL_FIRST, true, 1},
          {ID_LABEL_FIRST + 1, true, 0},
          {ID_NEXT_PAPER, true},
          {ID_PREVIOUS_PAPER, false},
          {ID_PAPER_BEFORE, false},
          {ID_FOCUS_SWITCH, true},
          {ID_PRINT, true},
          {ID_PRINT_PREVIEW, true}}},
        {"the last paper after another",
         [this] {
             // a.txt is opened before pic.jpg so that a paper was shown before it; pic.jpg is also
             // last in title order, so ID_NEXT_PAPER turns off.
             open("a.txt");
             open("pic.jpg");
         },
         {{ID_NEXT_PAPER, false},
          {ID_PREVIOUS_PAPER, true},
          {ID_PAPER_BEFORE, true},
          {ID_ATTACH_RIGHT, false},
          // A picture is printed by the browser and has no preview.
          {ID_PRINT, true},
          {ID_PRINT_PREVIEW, false}}},
        {"a write-protected paper with a label",
         [this] {
             open("b.txt");
             // With label 2 set, ID_LABEL_FIRST + 2 is marked and ID_LABEL_FIRST is not.
             frame->SetPaperLabel(CFileSet::kCurrent, 2);
             table().Run(ID_WRITE_PROTECT);
         },
         {{ID_WRITE_PROTECT, true, 1},
          {ID_LABEL_FIRST + 2, true, 1},
          {ID_LABEL_FIRST, true, 0},
          {ID_CONVERT_EUC_JP, false},
          {ID_RELOAD_EUC_JP, true},
          {ID_INSERT_DATE, false},
          {ID_REFORM, false},
          {ID_EDIT_SELECT_ALL, true}}},
        {"the link list in the paper list's place",
         [this] {
             open("a.txt");
             // The setting is changed directly, without a command; each rule reads it when Update
             // runs.
             frame->Settings().m_bLinkBoxMode = 1;
         },
         {{ID_TRASH_PAPER, false},
          {ID_OPEN_INTO_BOX, false},
          {ID_RENAME, false},
          {ID_SORT_FREE, false},
          {ID_FOCUS_SWITCH, false},
          {ID_LABEL_MENU, false},
          {ID_NEW_PAPER, true},
          {ID_GO_TO_START, false},
          {ID_GO_TO_LINE, false},
          {ID_EDIT_SELECT_ALL, true}}},
        {"the trash box",
         [this] {
             // This undoes the link list mode that the previous state left on, because all states
             // share one window.
             frame->Settings().m_bLinkBoxMode = 0;
             frame->SelectBox(2, 0, 1, 1, 1);
             // A failed ASSERT returns only from this lambda, so the test is marked failed but
             // this state's rules are still checked.
             ASSERT_TRUE(open("old.txt"));
         },
         {{ID_TRASH_PAPER, false}, {ID_RENAME, true}}},
        {"a schedule box",
         [this] {
             frame->SelectBox(0, 0, 1, 1, 1);
             // Making topic 0 a schedule changes the text of ID_NEWEST_PAPER.
             frame->GetTopic(0)->SetSchedule(1);
         },
         {{ID_NEWEST_PAPER, true, -1, "今日の予定を開く"}}},
        {"the status bar shown, in free order",
         [this] {
             // One run toggles the status bar away from its setting in the first state, so its
             // item's text changes.
             table().Run(ID_STATUS_BAR);
             // Free order replaces title order, so the two sort items swap their marks.
             table().Run(ID_SORT_FREE);
         },
         {{ID_STATUS_BAR, true, -1, "ステータスバーを隠す"}, {ID_SORT_TITLE, true, 0}, {ID_SORT_FREE, true, 1}}},
        {"the box folder gone",
         [this] {
             QDir(box).removeRecursively();
             // The folder is removed on disk before the reload, so the rules see a missing box:
             // new paper and pasting files turn off, and ID_NEWEST_PAPER takes another text.
             frame->Reload(box);
         },
         {{ID_NEW_PAPER, false}, {ID_NEWEST_PAPER, true, -1, "箱の修復を行う（推奨）"}, {ID_PASTE_FILES, false}}},
    };
    for (const State &state : states) {
        // SCOPED_TRACE adds the state name, and below it the command id, to any failure message.
        SCOPED_TRACE(state.name);
        state.enter();
        for (const Expect &rule : state.rules) {
            SCOPED_TRACE(rule.id);
            QAction *action = table().Action(rule.id);
            // Update applies the rule to the action before the checks, so no state from earlier is
            // left on it.
            table().Update(action);
            EXPECT_EQ(table().IsEnabled(rule.id), rule.enabled);
            // The table's answer and the action's flag must agree, so keys and menu items see the
            // same rule.
            EXPECT_EQ(action->isEnabled(), rule.enabled);
            if (rule.checked >= 0)
                EXPECT_EQ(action->isChecked(), rule.checked == 1);
            if (rule.text)
                EXPECT_EQ(action->text(), QString::fromUtf8(rule.text));
        }
    }
}

TEST_F(CommandRulesTest, EveryMenuItemRunsItsCommandOnlyAsItsRuleAllows)
{
    // Every question is answered with Cancel or No, and no dialog is
    // accepted: nothing leaves the test's folders.
    for (int i = 0; i < 500; ++i)
        modal.NextAnswer(Prompt::Cancel);
    SetMessageBeepHook([](UINT) {});
    QList<UINT> refused;
    // Every refusal the table reports is recorded, and running only enabled items should produce
    // none.
    table().SetRefusal([&](UINT id) { refused.append(id); });
    frame->show();
    open("b.txt");

    const QList<QMenu *> menus = frame->Menus().Menus();
    // The bar is expected to have at least six menus.
    ASSERT_GE(menus.size(), 6);
    int run = 0;
    int held = 0;
    for (QMenu *menu : menus) {
        SCOPED_TRACE(menu->title().toStdString());
        // A popup fills and updates the menu the way a user's click would.
        menu->popup(QPoint(0, 0));
        const QList<QAction *> items = menu->actions();
        for (QAction *action : items) {
            // Separators and submenu entries have no command of their own, so they are skipped and
            // their items are not run.
            if (action->isSeparator() || action->menu())
                continue;
            // Each item carries its command id in its data.
            const UINT id = action->data().toUInt();
            SCOPED_TRACE(action->text().toStdString());
            // The rules as the menu shows them now, after what ran before.
            emit menu->aboutToShow();
            EXPECT_EQ(action->isEnabled(), table().IsEnabled(id));
            // Disabled items are counted instead of triggered; held > 0 at the end shows that at
            // least one rule really turned an item off.
            if (!action->isEnabled()) {
                ++held;
                continue;
            }
            // If the count grows during the trigger, the item was enabled although the table
            // refused its command.
            const int before = refused.size();
            action->trigger();
            EXPECT_EQ(refused.size(), before);
            ++run;
        }
        menu->hide();
    }
    EXPECT_TRUE(refused.isEmpty());
    // Requiring more than 30 runs stops the walk from passing just because it found nothing to
    // run.
    EXPECT_GT(run, 30);
    EXPECT_GT(held, 0);
    SetMessageBeepHook(nullptr);
}

TEST_F(CommandRulesTest, EveryItemOfTheBarsMenusHasItsTextForATextPaperAndTheNewPaper)
{
    // The items as each menu and submenu opens; the empty texts.
    const std::function<QStringList(QMenu *)> blanks = [&](QMenu *menu) {
        // aboutToShow is emitted first because a menu gets its items when it opens.
        emit menu->aboutToShow();
        QStringList out;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // Submenus are walked recursively, each filled by its own aboutToShow; an item with
            // empty text is reported as its menu's title and command id.
            if (action->menu())
                out += blanks(action->menu());
            else if (action->text().isEmpty())
                out.append(QStringLiteral("%1: %2").arg(menu->title()).arg(action->data().toUInt()));
        }
        return out;
    };
    // The same check runs with a.txt open and then with a new paper, because item texts can depend
    // on the paper.
    const QList<std::function<void()>> papers = {[this] { ASSERT_TRUE(open("a.txt")); },
                                                 [this] { frame->NewPaper(TRUE, TRUE); }};
    for (const auto &paper : papers) {
        paper();
        QStringList found;
        for (QMenu *menu : frame->Menus().Menus())
            found += blanks(menu);
        EXPECT_EQ(found, QStringList());
        EXPECT_EQ(table().Action(ID_SELECT_HEADING)->text(), QStringLiteral("見出しを選択\tCtrl+S"));
    }
}

TEST_F(CommandRulesTest, TheBarsMenusAreFilledWhenTheyFirstOpenAndKeysWorkBefore)
{
    // The first menu on the bar has no items until it first opens.
    QMenu *paperMenu = frame->menuBar()->actions().value(0)->menu();
    ASSERT_NE(paperMenu, nullptr);
    EXPECT_TRUE(paperMenu->actions().isEmpty());
    // A key reaches its command with no menu opened yet.
    const QList<QAction *> windowActions = frame->actions();
    // The window itself holds the keyed actions, found by the command id in their data.
    const auto keyed = std::find_if(windowActions.begin(), windowActions.end(), [](QAction *action) {
        return action->data().toUInt() == ID_NEW_PAPER;
    });
    ASSERT_NE(keyed, windowActions.end());
    // The key exists before any menu has been filled, so keys work from the start.
    EXPECT_FALSE((*keyed)->shortcuts().isEmpty());

    emit paperMenu->aboutToShow();
    const qsizetype items = paperMenu->actions().size();
    EXPECT_GT(items, 10);
    // The menu reuses the window's action object, so the item and the key run through one action.
    EXPECT_TRUE(paperMenu->actions().contains(*keyed));
    // Opened again, it keeps its items once.
    emit paperMenu->aboutToShow();
    // A second opening must not add the items again.
    EXPECT_EQ(paperMenu->actions().size(), items);
}

TEST_F(CommandRulesTest, AMenuShowsTheRulesFromItsFirstOpeningAndEachKeyOnce)
{
    frame->show();
    // The third menu on the bar holds the find items.
    QMenu *findMenu = frame->menuBar()->actions().value(2)->menu();
    ASSERT_NE(findMenu, nullptr);
    findMenu->popup(QPoint(0, 0));
    // Qt's menus show an item's first key after its text unless the text
    // holds a tab, whose rest is shown instead.
    const auto keyColumn = [](const QAction *action) {
        // This matches how Qt's menus show the key column, so the test sees what the user would
        // see.
        return action->text().contains(u'\t') ? action->text().section(u'\t', 1)
                                              : action->shortcut().toString(QKeySequence::NativeText);
    };
    for (const UINT id : {UINT(ID_EDIT_FIND_NEXT), UINT(ID_EDIT_FIND_PREVIOUS)}) {
        QAction *item = table().Action(id);
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_TRUE(findMenu->actions().contains(item));
        // No find text yet: greyed at the very first opening.
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->text().section(u'\t', 0, 0), table().Text(id));
        // An empty key column means neither item shows a key, even though it sits in an open menu.
        EXPECT_EQ(keyColumn(item), QString());
    }
    // ID_FIND, by contrast, shows its key.
    EXPECT_EQ(keyColumn(table().Action(ID_FIND)), QStringLiteral("Ctrl+F"));
    findMenu->hide();
}
