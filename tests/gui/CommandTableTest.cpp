#include "platform/gui/CommandTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// A table of three commands whose rules and actions the test steers.
class CommandTableTest : public ::testing::Test
{
protected:
    CommandTableTest()
    {
        table.Add(1, {"one", {QKeySequence(Qt::Key_F5)}, [this] { return enabled; }, {}, {}, [this] { ++runs; }});
        table.Add(2, {"two", {}, {}, [this] { return mode == 2; }, {}, [this] { mode = 2; }, true});
        table.Add(3, {"three", {}, {}, [this] { return mode == 3; }, [this] { return QString("mode %1").arg(mode); },
                      [this] { mode = 3; }, true});
        table.SetRefusal([this](UINT id) { refused.append(id); });
    }

    QMainWindow window;
    CommandTable table{&window};
    bool enabled = true;
    int runs = 0;
    int mode = 2;
    QList<UINT> refused;
};

} // namespace

TEST_F(CommandTableTest, EveryRoadAsksTheRuleBeforeItRuns)
{
    EXPECT_TRUE(table.Run(1));
    enabled = false;
    EXPECT_FALSE(table.IsEnabled(1));
    EXPECT_FALSE(table.Run(1));
    // The key's action asks the rule too, whatever its enabled state.
    table.Action(1)->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(refused, (QList<UINT>{1, 1}));
    // A number the table does not hold is neither run nor refused.
    EXPECT_FALSE(table.Run(99));
    EXPECT_FALSE(table.IsEnabled(99));
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(table.CommandOfKey(QKeySequence(Qt::Key_F5)), 1u);
    EXPECT_EQ(table.CommandOfKey(QKeySequence(Qt::Key_F6)), 0u);
    // The key works in the whole window, with no menu showing it.
    EXPECT_TRUE(window.actions().contains(table.Action(1)));
}

// What the owner runs first (its open composition committed) comes before
// every command on every road, and never before a refused one.
TEST_F(CommandTableTest, WhatRunsFirstComesBeforeEveryCommandItsRuleLetsRun)
{
    QStringList order;
    table.SetBeforeRun([&] { order << "first"; });
    table.Add(4, {"four", {}, {}, {}, {}, [&] { order << "four"; }});
    EXPECT_TRUE(table.Run(4));
    table.Action(4)->trigger();
    enabled = false;
    EXPECT_FALSE(table.Run(1));
    EXPECT_EQ(order, QStringList({"first", "four", "first", "four"}));
}

TEST_F(CommandTableTest, AMenuIsLaidOutFromNumbersAndAsksTheRulesAsItOpens)
{
    QMenu bar;
    table.FillMenu(&bar, {{"sub", {2, 3}}, CommandTable::kSeparator, 1});
    const QList<QAction *> items = bar.actions();
    ASSERT_EQ(items.size(), 3);
    QMenu *sub = items[0]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], table.Action(1));
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::Key_F5));

    const QList<QAction *> modes = sub->actions();
    EXPECT_TRUE(modes[0]->isChecked());
    EXPECT_EQ(modes[1]->text(), "mode 2");
    modes[1]->trigger();
    enabled = false;
    emit sub->aboutToShow();
    emit bar.aboutToShow();
    EXPECT_FALSE(modes[0]->isChecked());
    EXPECT_TRUE(modes[1]->isChecked());
    EXPECT_EQ(modes[1]->text(), "mode 3");
    EXPECT_FALSE(items[2]->isEnabled());
    // Closed, the menu leaves the key to the rule.
    emit bar.aboutToHide();
    EXPECT_TRUE(items[2]->isEnabled());
}

TEST_F(CommandTableTest, AKeyStaysLiveThoughItsRuleSaidNoWhenTheMenuWasLaidOut)
{
    // Laid out while the rule says no (as the menus are built before the
    // box list is read): the closed menu leaves the key to the rule.
    enabled = false;
    QMenu menu;
    table.FillMenu(&menu, {1});
    EXPECT_TRUE(table.Action(1)->isEnabled());
    enabled = true;
    table.Action(1)->trigger();
    EXPECT_EQ(runs, 1);
    // Shown, the menu tells the rule's answer.
    enabled = false;
    emit menu.aboutToShow();
    EXPECT_FALSE(table.Action(1)->isEnabled());
}

