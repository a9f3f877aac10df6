#include "dadided/BridgeDesktop.h"

namespace {

DesktopBridge::HotKey control(char letter)
{
    return {DesktopBridge::keysymOfVirtualKey(letter), DesktopBridge::Control};
}

} // namespace

std::optional<CaptureDesktop::WindowInfo> BridgeDesktop::ActiveWindow()
{
    return DesktopBridge::instance().activeWindow();
}

std::optional<CaptureDesktop::WindowInfo> BridgeDesktop::Window(quint32 window)
{
    return DesktopBridge::instance().windowInfo(window);
}

std::optional<QPoint> BridgeDesktop::Pointer()
{
    return DesktopBridge::instance().pointer();
}

bool BridgeDesktop::Activate(quint32 window)
{
    return DesktopBridge::instance().activateWindow(window);
}

bool BridgeDesktop::SendCopyKeys(bool selectAll)
{
    DesktopBridge &bridge = DesktopBridge::instance();
    if (!bridge.releaseHeldModifiers())
        return false;
    if (selectAll && !bridge.sendKeyStroke(control('A')))
        return false;
    return bridge.sendKeyStroke(control('C'));
}

bool BridgeDesktop::SendPasteKeys()
{
    DesktopBridge &bridge = DesktopBridge::instance();
    return bridge.releaseHeldModifiers() && bridge.sendKeyStroke(control('V'));
}

bool BridgeDesktop::KeyHeld()
{
    return DesktopBridge::instance().keyHeld();
}
