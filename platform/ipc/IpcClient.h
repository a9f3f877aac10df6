#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QList>
#include <QString>

#include <optional>

// Finding and messaging the windows of the other programs (their endpoints).
// A null class or title matches any. Only the windows of this program's
// display are found (DisplayScope); a window whose id is known answers
// wherever it is. Messages to a window of this process are handed over
// directly.

// Every live window that matches, the most recently registered first.
QList<WindowId> FindWindows(const QString &windowClass, const QString &title = QString());
// The first of them, 0 when none runs.
WindowId FindWindow(const QString &windowClass, const QString &title = QString());
// FindWindow until the window answers or the time is up (a program just
// started); 0 when it did not come. Blocks the calling thread.
WindowId WaitForWindow(const QString &windowClass, const QString &title, int timeoutMs);
// Whether any window record matches, without asking the windows: true for
// a window that is gone but left its record. It needs no application
// object, for the start's first moments.
bool AnyWindowRecord(const QString &windowClass, const QString &title = QString());
// Whether the window answers.
bool IsWindow(WindowId window);
bool IsWindowVisible(WindowId window);
QString GetWindowTitle(WindowId window);
QString GetWindowClass(WindowId window);
// The process the window belongs to; 0 when it does not answer.
qint64 GetWindowProcessId(WindowId window);

// Delivers the message (with data's bytes, if any) and returns without
// waiting for it to be handled.
bool PostMessage(WindowId window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, const QByteArray &data = {});
// Waits for the receiver's result; none when the window is gone or did not
// answer within the time-out.
std::optional<LRESULT> SendMessageTimeout(WindowId window, UINT message, WPARAM wParam, LPARAM lParam,
                                          int timeoutMs, const QByteArray &data = {});
// SendMessage with a time-out of five seconds; 0 when there is no answer.
LRESULT SendMessage(WindowId window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// WM_COPYDATA: wParam is the sender's window, lParam the dwData value and
// the bytes travel with the message.
std::optional<LRESULT> SendCopyData(WindowId window, WindowId sender, quint64 dwData, const QByteArray &data,
                                    int timeoutMs = 5000);
