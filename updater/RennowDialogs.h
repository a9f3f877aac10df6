#pragma once

#include "updater/RennowPrompts.h"

#include <QPointer>

class QDialog;
class RennowStrings;

// The prompts as the program shows them: window-modal message boxes and the
// two questions, opened without a nested loop. The frame is never shown,
// so they stand on their own.
class RennowDialogs : public RennowPrompts
{
public:
    explicit RennowDialogs(const RennowStrings &strings);

    void Message(const QString &text, Icon icon, std::function<void()> closed) override;
    void AskDownload(const QString &edition, const QString &version, std::function<void(bool)> answer) override;
    void AskInstall(const QString &edition, const QString &version, std::function<void(bool)> answer) override;
    void CloseQuestions() override;
    void SetTopmost(bool topmost) override;

private:
    void show(QDialog *dialog);
    void ask(QDialog *question, std::function<void(bool)> answer);

    const RennowStrings &m_strings;
    QPointer<QDialog> m_question;
    QPointer<QDialog> m_shown;
    bool m_topmost = false;
};
