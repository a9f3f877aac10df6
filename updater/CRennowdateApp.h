#pragma once

#include "common/WinTypes.h"
#include "platform/ipc/NamedMutex.h"

#include <QStringList>

#include <memory>

namespace rennow {
class CMainFrame;
}

// The update tool's start: one instance at a time (the lock first, so two
// starts at a date change cannot both check), the hidden frame, and the
// check the command line asks for. The program ends when the check has.
class CRennowdateApp
{
public:
    CRennowdateApp();
    ~CRennowdateApp();

    // FALSE when the program is to end at once.
    BOOL InitInstance(const QStringList &args);
    rennow::CMainFrame *MainFrame() const { return m_frame.get(); }
    // The session ends: the check stops as a close request stops it, and
    // the program ends with it. Always true.
    bool EndWithSession();

private:
    NamedMutex m_guard;
    std::unique_ptr<rennow::CMainFrame> m_frame;
};
