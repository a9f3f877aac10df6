#pragma once

// Whether a key is held down at this moment, asked of the X server (the
// programs run on X11 where a display exists). Without X11 no key counts as
// held.
namespace KeyboardState {

bool IsSpaceKeyDown();
bool IsTabKeyDown();

} // namespace KeyboardState
