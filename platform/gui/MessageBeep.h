#pragma once

#include "common/WinTypes.h"

// The short warning sound of a refused action. The type is kept for the
// callers' sake; every type sounds the desktop's beep.
void MessageBeep(UINT type = 0xFFFFFFFF);
