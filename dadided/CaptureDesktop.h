#pragma once

#include "platform/desktop/DesktopBridge.h"

#include <QPoint>

#include <optional>

// What the capture work does on the desktop: which window is in front,
// bringing one to the front, and the keys it types into it. The station
// uses the desktop bridge (BridgeDesktop); tests pass a fake.
class CaptureDesktop
{
public:
    using WindowInfo = DesktopBridge::WindowInfo;

    virtual ~CaptureDesktop() = default;

    virtual std::optional<WindowInfo> ActiveWindow() = 0;
    virtual std::optional<WindowInfo> Window(quint32 window) = 0;
    virtual std::optional<QPoint> Pointer() = 0;
    // False when the window could not be brought to the front.
    virtual bool Activate(quint32 window) = 0;
    // Lets go of held modifiers, then Ctrl+A (with selectAll) and Ctrl+C.
    virtual bool SendCopyKeys(bool selectAll) = 0;
    // Ctrl+V.
    virtual bool SendPasteKeys() = 0;
    // Whether a key other than a modifier is down (a hot key still held).
    virtual bool KeyHeld() = 0;
    // Whether the program of the window holds a primary selection it has
    // not copied yet: something is selected in it.
    virtual bool HoldsNewSelection(quint32 window) = 0;
    // Whether it holds the one whose copy a capture took last: selected
    // still, or cleared (which leaves a program holding it).
    virtual bool HoldsCapturedSelection(quint32 window) = 0;
    // The capture took the copy of the program of the window.
    virtual void NoteCopyCaptured(quint32 window) = 0;
    // Whether the clipboard is held by the program of the window.
    virtual bool OwnsClipboard(quint32 window) = 0;
};
