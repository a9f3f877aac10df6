/*
 * Answers each CaptureDesktop question by forwarding it to the one DesktopBridge instance.
 * Constructing the object starts the selection watch that the two selection queries depend on. The
 * copy and paste calls build Control+letter strokes and release any held modifiers first.
 */
#include "dadided/BridgeDesktop.h"

namespace {

// Builds a Control hot key from the virtual-key code of the capital letter.
DesktopBridge::HotKey control(char letter)
{
    return {DesktopBridge::keysymOfVirtualKey(letter), DesktopBridge::Control};
}

} // namespace

BridgeDesktop::BridgeDesktop()
{
    // Who took the selections, and when, tells a new selection from one
    // already copied.
    DesktopBridge::instance().watchSelections();
}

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
    // If the held modifiers cannot be released, the call fails before any key is sent.
    if (!bridge.releaseHeldModifiers())
        return false;
    // When select-all is asked for, it is sent first, and if it fails the copy is not sent.
    if (selectAll && !bridge.sendKeyStroke(control('A')))
        return false;
    return bridge.sendKeyStroke(control('C'));
}

bool BridgeDesktop::SendPasteKeys()
{
    DesktopBridge &bridge = DesktopBridge::instance();
    // The && stops the paste when releasing the modifiers fails.
    return bridge.releaseHeldModifiers() && bridge.sendKeyStroke(control('V'));
}

bool BridgeDesktop::KeyHeld()
{
    return DesktopBridge::instance().keyHeld();
}

bool BridgeDesktop::HoldsNewSelection(quint32 window)
{
    return DesktopBridge::instance().holdsNewSelection(window);
}

bool BridgeDesktop::HoldsCapturedSelection(quint32 window)
{
    return DesktopBridge::instance().holdsCapturedSelection(window);
}

void BridgeDesktop::NoteCopyCaptured(quint32 window)
{
    DesktopBridge::instance().noteCopyCaptured(window);
}

bool BridgeDesktop::OwnsClipboard(quint32 window)
{
    // Only the CLIPBOARD selection is checked, and only whether a client of that window holds it.
    return DesktopBridge::instance().selectionHeldByClientOf("CLIPBOARD", window);
}
