#pragma once

#include <QString>

// The start of a program with windows. Before the application object: on a
// desktop the programs run on X11 (XWayland included), where the desktop
// bridge finds the windows and keys they work with.
void UseX11WhereThereIsADisplay();
// After it: the names the settings go under, the program's string table
// ("vopa", "qorbin", "marlisk", ...), the table of Windows font names and,
// where the desktop names no face, the Japanese UI face.
void SetUpDesktopProgram(const QString &program);
