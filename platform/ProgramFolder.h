#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the running program, and with it the other four
// programs: they are always started from here by absolute path.
QString ProgramFolder();
// Tests run stand-ins of the programs from a temporary folder: from now on
// ProgramFolder answers folder; empty gives the program's own folder back.
void UseProgramFolder(const QString &folder);
// The absolute path of one of the programs ("vopa", "dadided", ...).
QString ProgramPath(const QString &program);
// Starts a program of the program folder by absolute path with its
// arguments, never through a shell; false when it is missing or does not
// start.
bool StartProgram(const QString &program, const QStringList &arguments = {});
