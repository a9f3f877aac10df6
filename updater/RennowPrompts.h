#pragma once

#include <QString>

#include <functional>

// What the update sequence shows the user. Every question answers through
// its callback, so the sequence never waits in a modal loop and a close
// request can end a question. The program uses RennowDialogs; tests answer
// with a fake.
class RennowPrompts
{
public:
    enum class Icon { None, Information };

    virtual ~RennowPrompts() = default;

    // A message with an OK button; closed runs once it is gone.
    virtual void Message(const QString &text, Icon icon, std::function<void()> closed) = 0;
    // The download question and the install question (the edition and the
    // server's version are shown in their list); answer(true) for the
    // default button, answer(false) for cancel or close.
    virtual void AskDownload(const QString &edition, const QString &version, std::function<void(bool)> answer) = 0;
    virtual void AskInstall(const QString &edition, const QString &version, std::function<void(bool)> answer) = 0;
    // Closes an open question as cancelled.
    virtual void CloseQuestions() = 0;
    // Keeps what is shown above other windows while the main program is
    // active.
    virtual void SetTopmost(bool topmost) = 0;
};
