#include "platform/gui/Prompt.h"

#include "common/StringTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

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

TEST(PromptTest, ANoticeLeavesTheKeysToTheWindowItStandsOver)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    Prompt::Notice(&window, Prompt::InformationIcon, QStringLiteral("入力は続けられます。"));
    QPointer<QDialog> notice = window.findChild<QDialog *>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Neither Space nor Enter nor a letter closes it: they are typed where
    // the user was typing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A})
        QTest::keyClick(notice, key);
    QTest::keyClicks(field, "b");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral(" ab"));
    // Its button closes it.
    const QList<QPushButton *> buttons = notice->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_FALSE(buttons.first()->isDefault());
    buttons.first()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 2000));

    Prompt::Script user;
    Prompt::Notice(&window, Prompt::InformationIcon, QStringLiteral("recorded"));
    EXPECT_EQ(user.texts, QStringList{QStringLiteral("recorded")});
    EXPECT_FALSE(window.findChild<QDialog *>());
}

TEST(PromptTest, ALongPathInAMessageBreaksWithinTheBoxAndIsCopiedAsGiven)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString path = QStringLiteral("/home/user/.local/share/Vopa/Backup/2024-05-01-15-30-12 - ") + QString(300, u'x')
        + QStringLiteral(".bak");
    const QString text = QStringLiteral("保存できなかった紙の内容は、バックアップ「%1」に保存しました。").arg(path);
    QDialog *notice = Prompt::Notice(&window, Prompt::InformationIcon, text);
    ASSERT_TRUE(notice);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    auto *label = notice->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(label);

    // Every line of the text, laid out as the label lays it out, ends
    // within the label, which ends within the box and the screen.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        EXPECT_LE(line.naturalTextWidth(), label->contentsRect().width()) << lines;
        ++lines;
    }
    layout.endLayout();
    EXPECT_GT(lines, 3);
    EXPECT_LE(label->geometry().right(), notice->contentsRect().right());
    EXPECT_LE(notice->frameGeometry().width(), notice->screen()->availableGeometry().width());

    // Nothing but where it may break was added; what is copied from it is
    // the text as given.
    EXPECT_EQ(label->text().remove(QChar(0x200B)), text);
    const qsizetype start = label->text().indexOf(u'/');
    label->setSelection(int(start), int(label->text().indexOf(u'」') - start));
    label->setFocus();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), path);
    notice->close();
}

TEST(PromptTest, AMessagesDetailStandsUnderItsText)
{
    const QString text = QStringLiteral("ホットキーの設定に失敗しました。");
    const QString detail = QStringLiteral("ホットキーは X11 のディスプレイでだけ使えます。");
    QString shownText, shownDetail;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shownText = label->text();
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            shownDetail = label->text();
        box->accept();
    });
    answer.start(10);
    Prompt::Message(nullptr, Prompt::WarningIcon, text, QString(), detail);
    EXPECT_EQ(shownText, text);
    EXPECT_EQ(shownDetail, detail);

    // A script records the detail beside the text.
    Prompt::Script script;
    Prompt::Message(nullptr, Prompt::WarningIcon, text, QString(), detail);
    Prompt::Message(nullptr, Prompt::WarningIcon, text);
    EXPECT_EQ(script.texts, QStringList({text, text}));
    EXPECT_EQ(script.details, QStringList{detail});
}
