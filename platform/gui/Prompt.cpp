#include "platform/gui/Prompt.h"

#include "common/StringTable.h"
#include "platform/gui/DeliberateAnswer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>

namespace {

constexpr int kProgramTitleId = 128;

Prompt::Script *g_script = nullptr;
bool g_topmost = false;
// The program answers for the user (Prompt::AnswerForTheUser).
bool g_answering = false;
// The messages, dialogs and menus that wait for the user now.
QList<QPointer<QWidget>> g_waiting;

// Runs a window that waits for the user, known meanwhile as waiting.
template <typename Run>
auto waitingOn(QWidget *window, Run run)
{
    g_waiting.append(window);
    const auto result = run();
    g_waiting.removeAll(window);
    g_waiting.removeAll(nullptr);
    return result;
}

QMessageBox::StandardButton buttonOf(Prompt::Answer answer)
{
    switch (answer) {
    case Prompt::Ok: return QMessageBox::Ok;
    case Prompt::Cancel: return QMessageBox::Cancel;
    case Prompt::Yes: return QMessageBox::Yes;
    case Prompt::YesToAll: return QMessageBox::YesToAll;
    case Prompt::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

Prompt::Answer answerOf(int button, Prompt::Answer escape)
{
    switch (button) {
    case QMessageBox::Ok: return Prompt::Ok;
    case QMessageBox::Yes: return Prompt::Yes;
    case QMessageBox::YesToAll: return Prompt::YesToAll;
    case QMessageBox::No: return Prompt::No;
    case QMessageBox::Cancel: return Prompt::Cancel;
    default: return escape;
    }
}

constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Question,
                                        QMessageBox::NoIcon};

QList<Prompt::Answer> buttonsOf(Prompt::Buttons buttons)
{
    switch (buttons) {
    case Prompt::YesNo: return {Prompt::Yes, Prompt::No};
    case Prompt::YesAllNoCancel: return {Prompt::Yes, Prompt::YesToAll, Prompt::No, Prompt::Cancel};
    case Prompt::OkCancel: return {Prompt::Ok, Prompt::Cancel};
    }
    return {Prompt::Ok};
}

// A break that takes no room, allowed where the text allows none.
constexpr QChar kBreak(0x200B);
// A run without a break longer than this may break after any character.
constexpr qsizetype kLongestRun = 24;

// A label breaks its lines only where the text allows it: a path or a long
// name in a message would run past the box's edge. Such runs may break
// after any character of theirs.
QString breakingAnywhere(const QString &text)
{
    QString shown;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype from = 0, to = lines.toNextBoundary(); to > from; from = to, to = lines.toNextBoundary()) {
        const QString run = text.mid(from, to - from);
        if (run.size() <= kLongestRun) {
            shown += run;
            continue;
        }
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
        for (qsizetype start = 0, end = characters.toNextBoundary(); end > start;
             start = end, end = characters.toNextBoundary())
            shown += run.mid(start, end - start) + (end < run.size() ? QString(kBreak) : QString());
    }
    return shown;
}

// What the user copies from the box's text is that text as given, without
// the breaks.
void copiedWithoutBreaks(QMessageBox *box, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto strip = [clipboard, text](QClipboard::Mode mode) {
        const QString copied = clipboard->text(mode);
        const QString given = QString(copied).remove(kBreak);
        if (given.size() < copied.size() && text.contains(given))
            clipboard->setText(given, mode);
    };
    QObject::connect(clipboard, &QClipboard::dataChanged, box, [strip] { strip(QClipboard::Clipboard); });
    QObject::connect(clipboard, &QClipboard::selectionChanged, box, [strip] { strip(QClipboard::Selection); });
}

// The program's message box: its title, and its text breaking where the
// box would end.
void prepareBox(QMessageBox *box, const QString &text, const QString &title)
{
    box->setWindowTitle(title.isEmpty() ? LoadString(kProgramTitleId) : title);
    // A page's text keeps its tags whole.
    box->setText(Qt::mightBeRichText(text) ? text : breakingAnywhere(text));
    box->setWindowFlag(Qt::WindowStaysOnTopHint, g_topmost);
    copiedWithoutBreaks(box, text);
}

// A message with Ok that closes itself when answered, for the messages that do
// not wait.
QMessageBox *newOkBox(QWidget *parent, Prompt::Icon icon, const QString &text, const QString &title)
{
    auto *box = new QMessageBox(kIcons[icon], QString(), QString(), QMessageBox::Ok, parent);
    prepareBox(box, text, title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

// Hands the keys a notice receives to the window it stands over, which
// takes the keyboard back: they were typed for it.
class KeysToOwner : public QObject
{
public:
    KeysToOwner(QWidget *notice, QWidget *owner)
        : QObject(notice)
        , m_owner(owner)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget *target = m_owner ? m_owner->window()->focusWidget() : nullptr;
        if (key->key() == Qt::Key_Escape || !target)
            return QObject::eventFilter(watched, event);
        m_owner->window()->activateWindow();
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       ushort(key->count()));
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

void Prompt::Information(QWidget *parent, int stringId)
{
    Information(parent, LoadString(stringId));
}

void Prompt::Information(QWidget *parent, const QString &text, const QString &title)
{
    Show(parent, InformationIcon, text, {Ok}, Ok, title);
}

void Prompt::Warning(QWidget *parent, int stringId)
{
    Warning(parent, LoadString(stringId));
}

void Prompt::Warning(QWidget *parent, const QString &text, const QString &title)
{
    Show(parent, WarningIcon, text, {Ok}, Ok, title);
}

void Prompt::Message(QWidget *parent, Icon icon, const QString &text, const QString &title, const QString &detail)
{
    Show(parent, icon, text, {Ok}, Ok, title, detail);
}

void Prompt::SetTopmost(bool topmost)
{
    g_topmost = topmost;
}

bool Prompt::AskYesNo(QWidget *parent, int stringId, Answer defaultAnswer)
{
    return AskYesNo(parent, LoadString(stringId), defaultAnswer);
}

bool Prompt::AskYesNo(QWidget *parent, const QString &text, Answer defaultAnswer, const QString &title)
{
    return Question(parent, text, YesNo, defaultAnswer, QuestionIcon, title) == Yes;
}

Prompt::Answer Prompt::Question(QWidget *parent, const QString &text, Buttons buttons, Answer defaultAnswer,
                                Icon icon, const QString &title)
{
    return Show(parent, icon, text, buttonsOf(buttons), defaultAnswer, title);
}

Prompt::Answer Prompt::AskBeforeLosing(QWidget *parent, const QString &text, Buttons buttons, Icon icon,
                                       const QString &title)
{
    if (g_script)
        g_script->losing.append(text);
    return Show(parent, icon, text, buttonsOf(buttons), No, title, {}, {Yes, YesToAll});
}

Prompt::Answer Prompt::Show(QWidget *parent, Icon icon, const QString &text, const QList<Answer> &buttons,
                            Answer defaultAnswer, const QString &title, const QString &detail,
                            const QList<Answer> &losing)
{
    // Closing the box without a button is No, or Cancel where it is offered.
    const Answer escape = buttons.contains(Cancel) ? Cancel : buttons.contains(No) ? No : Ok;
    if (g_script) {
        if (!detail.isEmpty())
            g_script->details.append(detail);
        return g_script->Reply(text, g_answering ? escape : defaultAnswer);
    }
    if (g_answering)
        return escape;
    QMessageBox::StandardButtons standard;
    for (Answer answer : buttons)
        standard |= buttonOf(answer);
    QMessageBox box(kIcons[icon], QString(), QString(), standard, parent);
    prepareBox(&box, text, title);
    if (!detail.isEmpty()) {
        box.setInformativeText(breakingAnywhere(detail));
        copiedWithoutBreaks(&box, detail);
    }
    box.setDefaultButton(buttonOf(defaultAnswer));
    QList<QAbstractButton *> losingButtons;
    for (Answer answer : losing) {
        if (QAbstractButton *button = box.button(buttonOf(answer)))
            losingButtons.append(button);
    }
    if (!losingButtons.isEmpty())
        new DeliberateAnswer(box, losingButtons);
    const int button = waitingOn(&box, [&box] { return box.exec(); });
    return g_answering ? escape : answerOf(button, escape);
}

int Prompt::Run(QDialog &dialog)
{
    if (g_answering) {
        if (g_script)
            g_script->dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
        dialog.reject();
        return dialog.result();
    }
    return g_script ? g_script->Run(dialog) : waitingOn(&dialog, [&dialog] { return dialog.exec(); });
}

QDialog *Prompt::Open(QWidget *parent, Icon icon, const QString &text, const QString &title,
                      std::function<void()> closed)
{
    if (g_script || g_answering) {
        if (g_script)
            g_script->Reply(text, Ok);
        QTimer::singleShot(0, [closed = std::move(closed)] { closed(); });
        return nullptr;
    }
    QMessageBox *box = newOkBox(parent, icon, text, title);
    // It waits for its Ok as the program goes on.
    g_waiting.append(box);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    box->open();
    return box;
}

QDialog *Prompt::Notice(QWidget *parent, Icon icon, const QString &text, const QString &title)
{
    if (g_script) {
        g_script->Reply(text, Ok);
        g_script->notices.append(text);
        return nullptr;
    }
    if (g_answering)
        return nullptr;
    QMessageBox *box = newOkBox(parent, icon, text, title);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    // Neither Space nor Enter presses the button: it takes no focus and is
    // no default.
    auto *ok = qobject_cast<QPushButton *>(box->button(QMessageBox::Ok));
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setAutoDefault(false);
    box->installEventFilter(new KeysToOwner(box, parent));
    box->show();
    // The button box makes its first button the default as it shows.
    ok->setDefault(false);
    return box;
}

void Prompt::SetMessageText(QLabel &label, const QString &text)
{
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setText(breakingAnywhere(text));
}

QAction *Prompt::RunMenu(QMenu &menu, const QPoint &at)
{
    if (g_answering)
        return nullptr;
    return g_script ? g_script->RunMenu(menu) : waitingOn(&menu, [&menu, &at] { return menu.exec(at); });
}

void Prompt::AnswerForTheUser(bool on, bool closeOpen)
{
    g_answering = on;
    if (!on || !closeOpen)
        return;
    // The box's loop ends, and its caller reads the answer of its escape.
    // A box's own answer may run more of the program: a copy is walked.
    const QList<QPointer<QWidget>> open = g_waiting;
    for (const QPointer<QWidget> &waiting : open) {
        if (auto *dialog = qobject_cast<QDialog *>(waiting.data()))
            dialog->reject();
        else if (waiting)
            waiting->close();
    }
}

bool Prompt::IsAsking()
{
    g_waiting.removeAll(nullptr);
    return !g_waiting.isEmpty();
}

Prompt::Script::Script()
{
    Q_ASSERT(!g_script);
    g_script = this;
}

Prompt::Script::~Script()
{
    if (g_script == this)
        g_script = nullptr;
}

Prompt::Answer Prompt::Script::Reply(const QString &text, Prompt::Answer defaultAnswer)
{
    texts.append(text);
    if (m_answers.empty())
        return defaultAnswer;
    const Prompt::Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int Prompt::Script::Run(QDialog &dialog)
{
    dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
    if (m_dialogs.empty()) {
        dialog.reject();
        return dialog.result();
    }
    const std::function<int(QDialog &)> run = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return run(dialog);
}

QAction *Prompt::Script::RunMenu(QMenu &menu)
{
    QStringList items;
    for (const QAction *action : menu.actions())
        items.append(action->text());
    menus.append(items);
    if (m_menus.empty())
        return nullptr;
    const std::function<QAction *(QMenu &)> choose = std::move(m_menus.front());
    m_menus.pop_front();
    return choose(menu);
}
