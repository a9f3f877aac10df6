#pragma once

#include <QString>

// The folder that holds the running program, and with it the other four
// programs: they are always started from here by absolute path.
QString ProgramFolder();
// The absolute path of one of the programs ("vopa", "dadided", ...).
QString ProgramPath(const QString &program);
