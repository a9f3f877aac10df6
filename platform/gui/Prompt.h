#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPoint;
class QWidget;

// The one road by which the programs tell the user something, ask a
// question or run a modal dialog. Texts are string ids of the running
// program's table, or texts already filled in. The title is the program's
// own (string 128, the frame's title in every program) unless one is given.
// A message's text breaks where the box ends, in a path or a long name too.
//
// A test installs a Prompt::Script: while it lives nothing modal opens;
// every message is recorded and answered from its queue, else with the
// message's default button, and every dialog is recorded and run by the
// next scripted handler, else rejected.
class Prompt
{
public:
    enum Answer { Ok, Cancel, Yes, YesToAll, No };
    // The buttons of a question.
    enum Buttons { YesNo, YesAllNoCancel, OkCancel };
    enum Icon { InformationIcon, WarningIcon, QuestionIcon, NoIcon };

    static void Information(QWidget *parent, int stringId);
    static void Information(QWidget *parent, const QString &text, const QString &title = {});
    static void Warning(QWidget *parent, int stringId);
    static void Warning(QWidget *parent, const QString &text, const QString &title = {});
    // A message with Ok and the given icon; detail, where given, stands
    // under the text (what the message comes from, what to do).
    static void Message(QWidget *parent, Icon icon, const QString &text, const QString &title = {},
                        const QString &detail = {});
    // Yes or No, Enter giving defaultAnswer.
    static bool AskYesNo(QWidget *parent, int stringId, Answer defaultAnswer = Yes);
    static bool AskYesNo(QWidget *parent, const QString &text, Answer defaultAnswer = Yes, const QString &title = {});
    static Answer Question(QWidget *parent, const QString &text, Buttons buttons, Answer defaultAnswer,
                           Icon icon = QuestionIcon, const QString &title = {});
    // A question whose Yes (and Yes to all) throws away what the user typed:
    // a paper's typing, papers, backups, settings. Only a deliberate act
    // answers it so: those buttons take a click or Alt and their letter,
    // never a bare letter, Tab, Space or Return; keys typed ahead as it
    // opens answer nothing (DeliberateAnswer); Return and Escape keep (No,
    // Escape Cancel where it is offered).
    static Answer AskBeforeLosing(QWidget *parent, const QString &text, Buttons buttons = YesNo,
                                  Icon icon = WarningIcon, const QString &title = {});
    // Runs dialog modally; its result (QDialog::Accepted, Rejected, or what
    // done() was given).
    static int Run(QDialog &dialog);
    // Every message of the program stays above other programs' windows (a
    // resident program whose messages have no window of its own to sit on).
    static void SetTopmost(bool topmost);
    // A message with Ok that does not wait: it opens window-modal, deletes
    // itself when closed and then calls closed. For a program that must stay
    // able to cancel while the message stands. Nullptr under a script, which
    // records the text and calls closed from the event loop.
    static QDialog *Open(QWidget *parent, Icon icon, const QString &text, const QString &title,
                         std::function<void()> closed);
    // A message with Ok that neither waits nor takes the keyboard, for what
    // must be said while the user types: the typing goes on into the window
    // it stands over (keys that reach it anyway are handed back there), so
    // no key meant for that window closes it; only its button or Esc does.
    // The notice, which the caller may close when what it says no longer
    // holds; nullptr under a script, which records the text.
    static QDialog *Notice(QWidget *parent, Icon icon, const QString &text, const QString &title = {});
    // A dialog's own message text, shown as plain text as the message boxes
    // show theirs: its lines break where the label ends, in a path or a
    // long name too, so the dialog stays within the screen.
    static void SetMessageText(QLabel &label, const QString &text);
    // Tracks a popup menu at a screen point; the chosen item, or none.
    static QAction *RunMenu(QMenu &menu, const QPoint &at);

    // For a program that ends with no one to answer (its session went,
    // SessionEnd): every message and dialog asked from now on is answered
    // at once as its escape key answers it (No, Cancel: the answer that
    // changes nothing, so keeps the user's data) without showing, and a
    // menu closes unchosen; with closeOpen, those that wait now are answered
    // so and closed (not where the display has gone). False: the user
    // answers again.
    static void AnswerForTheUser(bool on, bool closeOpen = true);
    // Whether a message, dialog or menu waits for the user's answer now.
    static bool IsAsking();

    // A test's stand-in for the user; one at a time.
    class Script
    {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        // The answer to the next message, in the order queued.
        void NextAnswer(Answer answer) { m_answers.push_back(answer); }
        // Runs the next dialog in the user's place: it may fill the dialog
        // in and accept it, and returns its result.
        void NextDialog(std::function<int(QDialog &dialog)> run) { m_dialogs.push_back(std::move(run)); }
        // Chooses in the next popup menu in the user's place (none: the
        // menu is closed without a choice).
        void NextMenu(std::function<QAction *(QMenu &menu)> choose) { m_menus.push_back(std::move(choose)); }

        // Every message's text and every dialog's class name, in order.
        QStringList texts;
        // The texts of those questions that were asked before losing.
        QStringList losing;
        // The details under the texts of the messages that have one.
        QStringList details;
        QStringList dialogs;
        // The texts of those messages that were notices.
        QStringList notices;
        // The item texts of every popup menu, in order.
        QList<QStringList> menus;

    private:
        friend class Prompt;
        Prompt::Answer Reply(const QString &text, Prompt::Answer defaultAnswer);
        int Run(QDialog &dialog);
        QAction *RunMenu(QMenu &menu);

        std::deque<Answer> m_answers;
        std::deque<std::function<int(QDialog &)>> m_dialogs;
        std::deque<std::function<QAction *(QMenu &)>> m_menus;
    };

private:
    // Ok alone, or the buttons of a question; losing: those of its buttons
    // that throw the user's typing away.
    static Answer Show(QWidget *parent, Icon icon, const QString &text, const QList<Answer> &buttons,
                       Answer defaultAnswer, const QString &title, const QString &detail = {},
                       const QList<Answer> &losing = {});
};
