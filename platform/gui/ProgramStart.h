#pragma once

// The start of a program with windows. Before the application object: on a
// desktop the programs run on X11 (XWayland included), where the desktop
// bridge finds the windows and keys they work with.
void UseX11WhereThereIsADisplay();
// After it: the program's names for the settings, a life that does not end
// with its last window, and the font table.
void SetUpDesktopProgram();
