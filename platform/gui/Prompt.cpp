#include "platform/gui/Prompt.h"

#include "common/StringTable.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr int kProgramTitleId = 128;

Prompt::Script *g_script = nullptr;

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
    auto *box = new QMessageBox(kIcons[icon], title.isEmpty() ? LoadString(kProgramTitleId) : title, text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    box->open();
    return box;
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
