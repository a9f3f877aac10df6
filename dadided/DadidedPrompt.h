#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Every message box of the capture station, on top of the other windows.
// Tests answer them through the hook instead of a user.
namespace DadidedPrompt {

int Show(QMessageBox::Icon icon, const QString &title, const QString &text,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The hook gets the text and returns the button; an empty hook gives the
// boxes back to the user.
void SetHook(std::function<int(const QString &text)> hook);

} // namespace DadidedPrompt
