#pragma once

#include <QString>

// The start the programs' main functions share around their QApplication.

// Before the application exists: on a desktop the programs run on X11
// (XWayland included).
void ChooseDesktopPlatform();
// After: the application's names, the program's string table ("qorbin",
// "marlisk", ...) and the font substitutions.
void SetUpProgram(const QString &program);
