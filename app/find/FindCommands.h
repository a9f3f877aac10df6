#pragma once

#include "common/WinTypes.h"
#include "editors/CFindDlg.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QPointer>

class FindHost;

// The find commands of the main frame: 探す (Ctrl+F) and 置き換え (Ctrl+H)
// open the frame's one find dialog anew; F3 and Shift+F3 repeat its last
// search, also after its window closed.
class FindCommands
{
public:
    explicit FindCommands(FindHost &host);
    ~FindCommands();
    FindCommands(const FindCommands &) = delete;
    FindCommands &operator=(const FindCommands &) = delete;

    void RegisterCommands(CommandTable &commands);

    void OnFind();
    void OnReplace();
    // The dialog object; null until the first find or replace.
    CFindDlg *Dialog() const { return m_dialog; }
    // The frame closes: so does the dialog.
    void DestroyDialog() { delete m_dialog; }

private:
    // False, with a beep, while the result list is shown.
    bool ShowFindDialog();

    FindHost &m_host;
    QPointer<CFindDlg> m_dialog;
};
