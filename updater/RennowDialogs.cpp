/*
 * Shows the updater's prompts as window-modal dialogs opened with open(), so no call waits for the
 * user. Every dialog passes through show, which applies the current topmost choice and remembers
 * the dialog for SetTopmost. Questions also pass through ask, which remembers them for
 * CloseQuestions and turns the dialog's result into a yes or no.
 */
#include "updater/RennowDialogs.h"

#include "updater/CCheckDLDlg.h"
#include "updater/CCheckInstallDlg.h"
#include "updater/RennowStrings.h"

#include "platform/gui/Prompt.h"
#include "platform/gui/StaysOnTop.h"

#include <QDialog>

RennowDialogs::RennowDialogs(const RennowStrings &strings)
    : m_strings(strings)
{
}

void RennowDialogs::Message(const QString &text, Icon icon, std::function<void()> closed)
{
    QDialog *box = Prompt::Open(nullptr, icon == Icon::Information ? Prompt::InformationIcon : Prompt::NoIcon,
                                text, m_strings.Text(RennowStrings::kTitle), std::move(closed));
    // When Prompt::Open gives no dialog, nothing is shown.
    if (box)
        show(box);
}

void RennowDialogs::AskDownload(const QString &edition, const QString &version, std::function<void(bool)> answer)
{
    ask(new CCheckDLDlg(m_strings, edition, version), std::move(answer));
}

void RennowDialogs::AskInstall(const QString &edition, const QString &version, std::function<void(bool)> answer)
{
    ask(new CCheckInstallDlg(m_strings, edition, version), std::move(answer));
}

void RennowDialogs::CloseQuestions()
{
    if (m_question)
        m_question->reject();
}

void RennowDialogs::SetTopmost(bool topmost)
{
    m_topmost = topmost;
    // The stacking only: the main window, whose every activation asks for
    // this, keeps the focus.
    if (m_shown)
        SetStaysOnTop(m_shown, topmost);
}

void RennowDialogs::ask(QDialog *question, std::function<void(bool)> answer)
{
    m_question = question;
    // The question is the connection's context, so the callback goes with the dialog; a reject
    // from CloseQuestions or a close also finishes it and gives answer(false).
    QObject::connect(question, &QDialog::finished, question,
                     [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    show(question);
}

void RennowDialogs::show(QDialog *dialog)
{
    // The dialog deletes itself on close, which the QPointer members then read as null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, m_topmost);
    m_shown = dialog;
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}
