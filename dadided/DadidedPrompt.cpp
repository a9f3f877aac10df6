/*
 * Shows message boxes that stay above other windows. When a hook is set, it passes only the text
 * to the hook and returns the hook's answer instead of showing anything.
 */
#include "dadided/DadidedPrompt.h"

namespace {

std::function<int(const QString &)> s_hook;

} // namespace

namespace DadidedPrompt {

int Show(QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons)
{
    if (s_hook)
        return s_hook(text);
    QMessageBox box(icon, title, text, buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

void SetHook(std::function<int(const QString &)> hook)
{
    s_hook = std::move(hook);
}

} // namespace DadidedPrompt
