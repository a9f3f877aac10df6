#include "platform/gui/Prompt.h"

#include "common/StringTable.h"

#include <QDialog>
#include <QMenu>

#include <gtest/gtest.h>

TEST(PromptTest, AScriptAnswersFromItsQueueThenWithEachDefault)
{
    Prompt::Script user;
    user.NextAnswer(Prompt::No);
    user.NextAnswer(Prompt::YesToAll);
    EXPECT_FALSE(Prompt::AskYesNo(nullptr, 61250));
    EXPECT_EQ(Prompt::Question(nullptr, "replace?", Prompt::YesAllNoCancel, Prompt::No), Prompt::YesToAll);
    // The queue is empty: the default button answers.
    EXPECT_TRUE(Prompt::AskYesNo(nullptr, "sure?"));
    EXPECT_EQ(Prompt::Question(nullptr, "again?", Prompt::YesAllNoCancel, Prompt::No), Prompt::No);
    Prompt::Information(nullptr, 61352);
    Prompt::Warning(nullptr, "careful", "title");
    EXPECT_EQ(user.texts,
              (QStringList{LoadString(61250), "replace?", "sure?", "again?", LoadString(61352), "careful"}));
}

TEST(PromptTest, AScriptRunsDialogsByItsHandlersAndRejectsTheRest)
{
    Prompt::Script user;
    QDialog first, second;
    user.NextDialog([](QDialog &dialog) {
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(Prompt::Run(first), QDialog::Accepted);
    EXPECT_EQ(Prompt::Run(second), QDialog::Rejected);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(user.dialogs, (QStringList{"QDialog", "QDialog"}));
}

TEST(PromptTest, AScriptChoosesInPopupMenusAndOkCancelQuestionsDefaultToTheirButton)
{
    Prompt::Script script;
    QMenu menu;
    menu.addAction("one");
    QAction *two = menu.addAction("two");
    script.NextMenu([two](QMenu &) { return two; });
    EXPECT_EQ(Prompt::RunMenu(menu, QPoint(0, 0)), two);
    EXPECT_EQ(Prompt::RunMenu(menu, QPoint(0, 0)), nullptr); // none queued: closed
    EXPECT_EQ(script.menus, (QList<QStringList>{{"one", "two"}, {"one", "two"}}));
    EXPECT_EQ(Prompt::Question(nullptr, "sure?", Prompt::OkCancel, Prompt::Ok), Prompt::Ok);
}
