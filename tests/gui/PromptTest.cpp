/*
 * These tests drive Prompt in two ways. With a Prompt::Script alive, prompts take answers from its
 * queues and handlers and record what they were asked. With no Script, real boxes open and a
 * QTimer acts as the user by polling QApplication::activeModalWidget. For questions before losing,
 * askBeforeLosing separates keys that reach the box as soon as it is active from keys pressed
 * after 2 * DeliberateAnswer::kTypedAheadMs of reading.
 */
#include "platform/gui/Prompt.h"

#include "common/StringTable.h"
#include "platform/gui/DeliberateAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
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
    // While user exists, prompts show no box. Queued answers are used in order, so the first
    // AskYesNo gets No and the first Question gets YesToAll.
    Prompt::Script user;
    user.NextAnswer(Prompt::No);
    user.NextAnswer(Prompt::YesToAll);
    // A numeric text is recorded as the string LoadString returns for it.
    EXPECT_FALSE(Prompt::AskYesNo(nullptr, 61250));
    EXPECT_EQ(Prompt::Question(nullptr, "replace?", Prompt::YesAllNoCancel, Prompt::No), Prompt::YesToAll);
    // The queue is empty: the default button answers.
    EXPECT_TRUE(Prompt::AskYesNo(nullptr, "sure?"));
    // With nothing queued, the default passed in is returned, here No rather than the last queued
    // answer.
    EXPECT_EQ(Prompt::Question(nullptr, "again?", Prompt::YesAllNoCancel, Prompt::No), Prompt::No);
    Prompt::Information(nullptr, 61352);
    Prompt::Warning(nullptr, "careful", "title");
    // Information and Warning take no answer but are still recorded; Warning records its text and
    // not its title.
    EXPECT_EQ(user.texts,
              (QStringList{LoadString(61250), "replace?", "sure?", "again?", LoadString(61352), "careful"}));
}

TEST(PromptTest, AScriptRunsDialogsByItsHandlersAndRejectsTheRest)
{
    Prompt::Script user;
    QDialog first, second;
    // The handler runs instead of the dialog's own loop, and its return value is what Run returns.
    user.NextDialog([](QDialog &dialog) {
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(Prompt::Run(first), QDialog::Accepted);
    // With no handler left, the dialog is rejected without ever being shown.
    EXPECT_EQ(Prompt::Run(second), QDialog::Rejected);
    EXPECT_FALSE(second.isVisible());
    // Both runs are recorded, each as "QDialog", whether or not a handler ran it.
    EXPECT_EQ(user.dialogs, (QStringList{"QDialog", "QDialog"}));
}

TEST(PromptTest, AScriptChoosesInPopupMenusAndOkCancelQuestionsDefaultToTheirButton)
{
    Prompt::Script script;
    QMenu menu;
    menu.addAction("one");
    QAction *two = menu.addAction("two");
    // The menu handler picks the action that RunMenu returns.
    script.NextMenu([two](QMenu &) { return two; });
    EXPECT_EQ(Prompt::RunMenu(menu, QPoint(0, 0)), two);
    EXPECT_EQ(Prompt::RunMenu(menu, QPoint(0, 0)), nullptr); // none queued: closed
    // Each run records the texts of the menu's actions, including the run that had no handler.
    EXPECT_EQ(script.menus, (QList<QStringList>{{"one", "two"}, {"one", "two"}}));
    // An OkCancel question with nothing queued answers with its default, Ok.
    EXPECT_EQ(Prompt::Question(nullptr, "sure?", Prompt::OkCancel, Prompt::Ok), Prompt::Ok);
}

TEST(PromptTest, ANoticeLeavesTheKeysToTheWindowItStandsOver)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    window.activateWindow();
    // The window must be active so that keys typed later go to the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    Prompt::Notice(&window, Prompt::InformationIcon, QStringLiteral("入力は続けられます。"));
    QPointer<QDialog> notice = window.findChild<QDialog *>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    // No modal widget is active, so the notice does not block its window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Neither Space nor Enter nor a letter closes it: they are typed where
    // the user was typing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A})
        QTest::keyClick(notice, key);
    QTest::keyClicks(field, "b");
    EXPECT_TRUE(notice->isVisible());
    // Space, Return and A sent to the notice reached the field, followed by the typed b. Return
    // adds nothing to a single-line QLineEdit, which gives " ab".
    EXPECT_EQ(field->text(), QStringLiteral(" ab"));
    // Its button closes it.
    const QList<QPushButton *> buttons = notice->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    // The button is not the default, so Return cannot press it.
    EXPECT_FALSE(buttons.first()->isDefault());
    buttons.first()->click();
    // The click deletes the notice later, so the test waits until the QPointer clears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 2000));

    Prompt::Script user;
    Prompt::Notice(&window, Prompt::InformationIcon, QStringLiteral("recorded"));
    EXPECT_EQ(user.texts, QStringList{QStringLiteral("recorded")});
    // Under a Script the notice is only recorded, and no QDialog is created.
    EXPECT_FALSE(window.findChild<QDialog *>());
}

TEST(PromptTest, ALongPathInAMessageBreaksWithinTheBoxAndIsCopiedAsGiven)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The 300 x characters have no space, so the path is longer than any line and can only wrap at
    // break points added to it.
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
    // Each line gets the label's content width; any line whose natural width exceeds that width
    // would run past the label.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        EXPECT_LE(line.naturalTextWidth(), label->contentsRect().width()) << lines;
        ++lines;
    }
    layout.endLayout();
    // More than three lines shows the path was wrapped, not clipped or widened onto one line.
    EXPECT_GT(lines, 3);
    EXPECT_LE(label->geometry().right(), notice->contentsRect().right());
    EXPECT_LE(notice->frameGeometry().width(), notice->screen()->availableGeometry().width());

    // Nothing but where it may break was added; what is copied from it is
    // the text as given.
    EXPECT_EQ(label->text().remove(QChar(0x200B)), text);
    const qsizetype start = label->text().indexOf(u'/');
    // The selection runs from the path's first '/' to the closing bracket, so it contains the
    // inserted break characters.
    label->setSelection(int(start), int(label->text().indexOf(u'」') - start));
    label->setFocus();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    // The clipboard gets the path without the zero-width spaces.
    EXPECT_EQ(QApplication::clipboard()->text(), path);
    notice->close();
}

TEST(PromptTest, AMessagesDetailStandsUnderItsText)
{
    const QString text = QStringLiteral("ホットキーの設定に失敗しました。");
    const QString detail = QStringLiteral("ホットキーは X11 のディスプレイでだけ使えます。");
    QString shownText, shownDetail;
    QTimer answer;
    // Message blocks in a modal loop, so the timer fires inside it, reads both labels and then
    // accepts the box.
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
    // details gets an entry only for a message that had a detail, so the second call adds nothing.
    EXPECT_EQ(script.details, QStringList{detail});
}

namespace {

// A key as the user presses it.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What became of a question before losing at the keys the user pressed.
struct Outcome
{
    // True when the box was still the modal widget once the typed-ahead keys had been sent.
    bool openAfterTypedAhead = false;
    // Set true when the deliberate keys are sent; reset to false if the box is still open 500 ms
    // later.
    bool answered = false;
    // The answer AskBeforeLosing returned.
    Prompt::Answer answer = Prompt::Ok;
};

// Each key goes to the focus widget of the current modal box, or to the box itself; with no modal
// box the key is dropped.
void press(const QList<Key> &keys)
{
    for (const Key &key : keys) {
        QWidget *box = QApplication::activeModalWidget();
        QWidget *target = box && box->focusWidget() ? box->focusWidget() : box;
        if (target)
            QTest::keyClick(target, key.key, key.modifiers);
    }
}

// The question is asked; typedAhead reach it the moment it has the
// keyboard, deliberate ones after the user has read it. A question the
// keys left open is closed at last, unanswered.
Outcome askBeforeLosing(Prompt::Buttons buttons, const QList<Key> &typedAhead, const QList<Key> &deliberate)
{
    Outcome outcome;
    QTimer user;
    QElapsedTimer reading;
    // Polled every 5 ms; nothing happens until the box is modal and is the active window, so keys
    // are not sent before it has the keyboard.
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isActiveWindow())
            return;
        // On the first active tick the typed-ahead keys go in at once and the reading clock
        // starts.
        if (!reading.isValid()) {
            press(typedAhead);
            reading.start();
        } else if (reading.elapsed() > 2 * DeliberateAnswer::kTypedAheadMs) {
            user.stop();
            outcome.openAfterTypedAhead = QApplication::activeModalWidget() == box;
            press(deliberate);
            // The box is the context object, so if the box has been deleted the timer never fires.
            // Otherwise a box still open is rejected and counted as unanswered.
            QTimer::singleShot(500, box, [box, &outcome] {
                outcome.answered = false;
                qobject_cast<QDialog *>(box)->reject();
            });
            outcome.answered = true;
        }
    });
    user.start(5);
    // This blocks in the question's modal loop until the keys or the timer close it.
    outcome.answer = Prompt::AskBeforeLosing(nullptr, QStringLiteral("入力した内容を破棄しますか？"), buttons);
    return outcome;
}

} // namespace

TEST(PromptTest, KeysTypedAheadAnswerNothingAtAQuestionBeforeLosing)
{
    const QList<QList<Key>> typedAhead = {
        {{Qt::Key_Y}},
        {{Qt::Key_N}},
        {{Qt::Key_Return}},
        {{Qt::Key_Space}},
        {{Qt::Key_Escape}},
        {{Qt::Key_Y}, {Qt::Key_O}, {Qt::Key_T}, {Qt::Key_E}, {Qt::Key_I}},
        {{Qt::Key_Tab}, {Qt::Key_Return}},
        {{Qt::Key_Y, Qt::AltModifier}},
    };
    for (const QList<Key> &keys : typedAhead) {
        SCOPED_TRACE(QKeySequence(keys.first().key | keys.first().modifiers).toString().toStdString());
        // Escape is the deliberate key, so a No answer means the typed-ahead keys chose nothing
        // and Escape answered.
        const Outcome outcome = askBeforeLosing(Prompt::YesNo, keys, {{Qt::Key_Escape}});
        EXPECT_TRUE(outcome.openAfterTypedAhead);
        EXPECT_TRUE(outcome.answered);
        EXPECT_EQ(outcome.answer, Prompt::No);
    }
}

TEST(PromptTest, OnlyAltAndTheLetterOrAClickLosesAndReturnAndEscapeKeep)
{
    struct Case
    {
        const char *what;
        Prompt::Buttons buttons;
        QList<Key> keys;
        bool answered;
        Prompt::Answer answer;
    };
    // A bare or shifted letter leaves the box open until the timed reject, which returns No for
    // YesNo and Cancel for four buttons. Return gives No and Escape gives Cancel.
    const QList<Case> cases = {
        {"a bare letter", Prompt::YesNo, {{Qt::Key_Y}}, false, Prompt::No},
        {"a capital", Prompt::YesNo, {{Qt::Key_Y, Qt::ShiftModifier}}, false, Prompt::No},
        {"Tab, Space", Prompt::YesNo, {{Qt::Key_Tab}, {Qt::Key_Space}}, true, Prompt::No},
        {"Shift+Tab, Return", Prompt::YesNo, {{Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Return}}, true, Prompt::No},
        {"Return", Prompt::YesNo, {{Qt::Key_Return}}, true, Prompt::No},
        {"Alt and the letter", Prompt::YesNo, {{Qt::Key_Y, Qt::AltModifier}}, true, Prompt::Yes},
        {"yes to all's bare letter", Prompt::YesAllNoCancel, {{Qt::Key_A}}, false, Prompt::Cancel},
        {"Return of four", Prompt::YesAllNoCancel, {{Qt::Key_Return}}, true, Prompt::No},
        {"Escape of four", Prompt::YesAllNoCancel, {{Qt::Key_Escape}}, true, Prompt::Cancel},
        {"Alt and yes to all's letter", Prompt::YesAllNoCancel, {{Qt::Key_A, Qt::AltModifier}}, true,
         Prompt::YesToAll},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No keys are typed ahead, so only the deliberate keys act.
        const Outcome outcome = askBeforeLosing(c.buttons, {}, c.keys);
        EXPECT_EQ(outcome.answered, c.answered);
        EXPECT_EQ(outcome.answer, c.answer);
    }

    // A click answers at once.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        const auto *buttons = box ? box->findChild<QDialogButtonBox *>() : nullptr;
        for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
            // Only the Yes-role button is clicked, so the Yes answer comes from a mouse click.
            if (buttons->buttonRole(button) == QDialogButtonBox::YesRole)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    user.start(5);
    EXPECT_EQ(Prompt::AskBeforeLosing(nullptr, QStringLiteral("破棄しますか？")), Prompt::Yes);

    // A test's script answers it No unless told otherwise, and records it.
    Prompt::Script script;
    // An empty queue answers No, not Yes.
    EXPECT_EQ(Prompt::AskBeforeLosing(nullptr, QStringLiteral("破棄しますか？")), Prompt::No);
    script.NextAnswer(Prompt::Yes);
    EXPECT_EQ(Prompt::AskBeforeLosing(nullptr, QStringLiteral("設定を破棄しますか？")), Prompt::Yes);
    // losing records the text of each question before losing.
    EXPECT_EQ(script.losing, (QStringList{QStringLiteral("破棄しますか？"), QStringLiteral("設定を破棄しますか？")}));
}
