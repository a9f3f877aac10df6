#include "platform/gui/Prompt.h"

#include "common/StringTable.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kProgramTitleId = 128;

Prompt::Script *g_script = nullptr;
bool g_topmost = false;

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

// A message with Ok that closes itself when answered, for the messages that do
// not wait.
QMessageBox *newOkBox(QWidget *parent, Prompt::Icon icon, const QString &text, const QString &title)
{
    auto *box = new QMessageBox(kIcons[icon], title.isEmpty() ? LoadString(kProgramTitleId) : title, text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, g_topmost);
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

void Prompt::Message(QWidget *parent, Icon icon, const QString &text, const QString &title)
{
    Show(parent, icon, text, {Ok}, Ok, title);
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

Prompt::Answer Prompt::Show(QWidget *parent, Icon icon, const QString &text, const QList<Answer> &buttons,
                            Answer defaultAnswer, const QString &title)
{
    if (g_script)
        return g_script->Reply(text, defaultAnswer);
    QMessageBox::StandardButtons standard;
    for (Answer answer : buttons)
        standard |= buttonOf(answer);
    QMessageBox box(kIcons[icon], title.isEmpty() ? LoadString(kProgramTitleId) : title, text, standard, parent);
    box.setDefaultButton(buttonOf(defaultAnswer));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, g_topmost);
    // Closing the box without a button is No, or Cancel where it is offered.
    const Answer escape = buttons.contains(Cancel) ? Cancel : buttons.contains(No) ? No : Ok;
    return answerOf(box.exec(), escape);
}

int Prompt::Run(QDialog &dialog)
{
    return g_script ? g_script->Run(dialog) : dialog.exec();
}

QDialog *Prompt::Open(QWidget *parent, Icon icon, const QString &text, const QString &title,
                      std::function<void()> closed)
{
    if (g_script) {
        g_script->Reply(text, Ok);
        QTimer::singleShot(0, [closed = std::move(closed)] { closed(); });
        return nullptr;
    }
    QMessageBox *box = newOkBox(parent, icon, text, title);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    box->open();
    return box;
}

void Prompt::Notice(QWidget *parent, Icon icon, const QString &text, const QString &title)
{
    if (g_script) {
        g_script->Reply(text, Ok);
        return;
    }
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
}

QAction *Prompt::RunMenu(QMenu &menu, const QPoint &at)
{
    return g_script ? g_script->RunMenu(menu) : menu.exec(at);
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
