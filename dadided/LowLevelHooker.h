#pragma once

#include "platform/HookKeyTable.h"
#include "platform/ipc/IpcMessage.h"

#include <QBasicTimer>
#include <QObject>

#include <memory>

class DesktopBridge;
class IpcEndpoint;
class NamedMutex;

// The hook program: it grabs the station's six hot keys on the X server,
// whichever window has the focus, and posts the station the hot-key message
// of each key pressed. It reads the keys from the one settings store (again
// on ID_HOOKER_RELOADKEYS), tells the station its window, and ends on
// ID_HOOKER_STOP. One runs at a time; a second start hands its station to
// the running one.
class LowLevelHooker : public QObject
{
    Q_OBJECT

public:
    LowLevelHooker(WindowId station, DesktopBridge &bridge);
    ~LowLevelHooker() override;

    // False when this process is to end: no X server, or another hook
    // program runs (it has been given the station).
    bool Start();
    void LoadKeys();
    WindowId windowId() const;
    WindowId Station() const { return m_station; }
    // The entries whose keys could be grabbed.
    int GrabbedKeys() const { return m_nGrabbed; }

    // How often the hook program looks whether its station still runs.
    static constexpr int kWatchMs = 5000;

signals:
    void stopped();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void OnHotKey(int entry);
    // A drag anywhere on the desktop shows the drop window while it lasts,
    // unless it came from a program the user turned the window off for.
    void OnDragStarted();
    void OnDragEnded();
    void Register(WindowId station);

    WindowId m_station = 0;
    DesktopBridge &m_bridge;
    HookKeyTable::Table m_table;
    int m_nGrabbed = 0;
    bool m_bDragging = false;
    std::unique_ptr<NamedMutex> m_instance;
    IpcEndpoint *m_endpoint = nullptr;
    QBasicTimer m_watch;
};
