#pragma once

#include "platform/ipc/IpcMessage.h"

// What OK tells the other running programs once every key is written, each
// through its endpoint: the hook program and the capture station read
// their keys again, the station's set-up adds or removes the browsers'
// menu entries, the station reads its charsets again. A program that does
// not run is passed over. The update tool is closed and started again
// around a change of the data root.
class OptionNotices
{
public:
    // dialog: the options dialog's own endpoint, as the hook program is
    // told who asked.
    static void AfterOptionsWritten(bool contextMenuWasOn, WindowId dialog);

    // Closes a running update tool; true when one was running.
    static bool CloseUpdateTool();
    // Starts the update tool for a check the user asked for, when it was
    // running and is gone now.
    static void RestartUpdateTool(bool wasRunning);
};
