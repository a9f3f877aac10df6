#pragma once

#include "common/WinTypes.h"
#include "linkconv/MarliskCommandLine.h"
#include "platform/ipc/NamedMutex.h"

#include <QStringList>

#include <memory>

class CAbsToRltDlg;

// The link converter's application object: one converter per user (the
// guard "Marlisk" and the window "VOPA_MARLISK"), the command line, and the
// dialog, whose end is the program's end.
class CAbsToRltApp
{
public:
    CAbsToRltApp();
    ~CAbsToRltApp();

    // FALSE when a running converter was asked to come to the front and
    // this one is to end.
    BOOL InitInstance(const QStringList &arguments);
    // Shows the dialog and runs the program until the dialog ends.
    int Run();

    CAbsToRltDlg *Dialog() const { return m_dialog.get(); }

private:
    // Lets a new instance through (the restart) and starts it.
    bool Restart(const QStringList &arguments);

    NamedMutex m_mutex;
    std::unique_ptr<CAbsToRltDlg> m_dialog;
};
