/*
 * Every capture hook becomes one call on the desktop bridge. Constructing this object begins the
 * selection watch, so it must exist before the new and captured selection queries can tell
 * anything apart.
 */
#pragma once

#include "dadided/CaptureDesktop.h"

// The desktop of the running station: the X server through the bridge.
class BridgeDesktop : public CaptureDesktop
{
public:
    BridgeDesktop();

    std::optional<WindowInfo> ActiveWindow() override;
    std::optional<WindowInfo> Window(quint32 window) override;
    std::optional<QPoint> Pointer() override;
    bool Activate(quint32 window) override;
    bool SendCopyKeys(bool selectAll) override;
    bool SendPasteKeys() override;
    bool KeyHeld() override;
    bool HoldsNewSelection(quint32 window) override;
    bool HoldsCapturedSelection(quint32 window) override;
    void NoteCopyCaptured(quint32 window) override;
    bool OwnsClipboard(quint32 window) override;
};
