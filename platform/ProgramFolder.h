#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the running program, and with it the other four
// programs: they are always started from here by absolute path.
QString ProgramFolder();
// The absolute path of one of the programs ("vopa", "dadided", ...).
QString ProgramPath(const QString &program);
// Starts a program of the program folder by absolute path with its
// arguments, never through a shell; false when it is missing or does not
// start.
bool StartProgram(const QString &program, const QStringList &arguments = {});
