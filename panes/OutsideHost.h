#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the panes that reach outside the program (the add-on toolbar, the
// ticker, the link list) and the outside commands ask of the main frame.
// The frame implements it; tests pass a fake.
class OutsideHost
{
public:
    virtual ~OutsideHost() = default;

    // Starts a program by its absolute path with an argument list, never
    // through a shell, and does not wait; false when it did not start.
    virtual bool StartProgram(const QString &program, const QStringList &args) = 0;
    // Hands a web address (http or https) to the desktop's browser.
    virtual void OpenUrl(const QUrl &url) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // Lays the main window's panes out again.
    virtual void RecalcLayout() = 0;
};
