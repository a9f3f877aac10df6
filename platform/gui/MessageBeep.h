#pragma once

#include "common/WinTypes.h"

#include <functional>

// The short warning sound of a refused action. The type is kept for the
// callers' sake; every type sounds the desktop's beep.
void MessageBeep(UINT type = 0xFFFFFFFF);

// Tests hear the beeps through hook in place of the desktop; an empty hook
// gives the desktop's beep back.
void SetMessageBeepHook(std::function<void(UINT type)> hook);
