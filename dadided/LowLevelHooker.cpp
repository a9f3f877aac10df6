#include "dadided/LowLevelHooker.h"

#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QTimerEvent>

namespace {

constexpr int kRegisterWaitMs = 2000;

quint8 bridgeModifiers(qint32 modifier)
{
    switch (modifier) {
    case 0:
        return DesktopBridge::Control | DesktopBridge::Shift;
    case 1:
        return DesktopBridge::Control | DesktopBridge::Alt;
    default:
        return DesktopBridge::Alt;
    }
}

bool isStation(WindowId window)
{
    return window && GetWindowTitle(window) == VopaNames::kDadidedTitle;
}

} // namespace

LowLevelHooker::LowLevelHooker(WindowId station, DesktopBridge &bridge)
    : m_station(isStation(station) ? station : 0)
    , m_bridge(bridge)
{
    connect(&m_bridge, &DesktopBridge::hotKeyPressed, this, &LowLevelHooker::OnHotKey);
    connect(&m_bridge, &DesktopBridge::dragStarted, this, &LowLevelHooker::OnDragStarted);
    connect(&m_bridge, &DesktopBridge::dragEnded, this, &LowLevelHooker::OnDragEnded);
}

LowLevelHooker::~LowLevelHooker()
{
    m_bridge.releaseHotKeys();
}

WindowId LowLevelHooker::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

bool LowLevelHooker::Start()
{
    if (!m_bridge.isSupported())
        return false;
    m_instance = std::make_unique<NamedMutex>(VopaNames::kHookerMutex);
    if (!m_instance->tryLock()) {
        const WindowId running = FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle);
        PostMessage(running, WM_COMMAND, ID_HOOKER_REGISTER, LPARAM(m_station));
        return false;
    }
    // The keys first: once the window can be found, they are held.
    LoadKeys();
    m_endpoint = new IpcEndpoint(VopaNames::kHookerClass, VopaNames::kHookerTitle, this, this);
    m_endpoint->setAcceptedMessages({WM_COMMAND});
    Register(m_station);
    m_watch.start(kWatchMs, this);
    m_bridge.watchDrags();
    return true;
}

void LowLevelHooker::LoadKeys()
{
    m_bridge.releaseHotKeys();
    m_table = HookKeyTable::LoadHookKeys();
    m_nGrabbed = 0;
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        const HOOKKEYDATA &key = m_table[size_t(entry)];
        const quint32 keysym = DesktopBridge::keysymOfVirtualKey(key.vk);
        // A key another program holds is left to it.
        if (keysym && m_bridge.grabHotKey(entry, {keysym, bridgeModifiers(key.modifier)}))
            ++m_nGrabbed;
    }
}

void LowLevelHooker::Register(WindowId station)
{
    if (!isStation(station))
        return;
    m_station = station;
    SendMessageTimeout(m_station, WM_VOPA_HOOKERWINDOW, windowId(), 0, kRegisterWaitMs);
}

void LowLevelHooker::OnHotKey(int entry)
{
    if (entry < 0 || entry >= HookKeyTable::kEntries)
        return;
    if (const UINT message = HookKeyTable::MessageOfCommand(m_table[size_t(entry)].command))
        PostMessage(m_station, message, 0, 0);
}

void LowLevelHooker::OnDragStarted()
{
    const auto active = m_bridge.activeWindow();
    const QString windowClass = active ? active->windowClass : QString();
    if (!windowClass.isEmpty()
        && __GetProfileInt(QStringLiteral("Dadided\\NonCaptureClass"), windowClass, 0) == 1)
        return;
    m_bDragging = true;
    PostMessage(m_station, WM_VOPA_DROPWINDOW, 1, 0);
}

void LowLevelHooker::OnDragEnded()
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    PostMessage(m_station, WM_VOPA_DROPWINDOW, 0, 0);
}

bool LowLevelHooker::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QObject::event(event);
    const auto *message = static_cast<WindowMessageEvent *>(event);
    if (message->message() != WM_COMMAND)
        return true;
    switch (message->wParam()) {
    case ID_HOOKER_REGISTER:
        Register(WindowId(message->lParam()));
        break;
    case ID_HOOKER_RELOADKEYS:
        LoadKeys();
        break;
    case ID_HOOKER_STOP:
        m_bridge.releaseHotKeys();
        if (m_endpoint)
            m_endpoint->unregister();
        emit stopped();
        break;
    default:
        break;
    }
    return true;
}

void LowLevelHooker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_watch.timerId() || IsWindow(m_station))
        return;
    // The station went without stopping the hook program: a station started
    // since takes it over, else the keys are let go.
    if (const WindowId station = FindWindow(QString(), VopaNames::kDadidedTitle)) {
        Register(station);
        return;
    }
    m_bridge.releaseHotKeys();
    if (m_endpoint)
        m_endpoint->unregister();
    emit stopped();
}
