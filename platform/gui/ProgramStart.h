#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The start of a program with windows. Before the application object:
// - on a desktop the programs run on X11 (XWayland included), where the
//   desktop bridge finds the windows and keys they work with; a display
//   named by Qt's "-display" option becomes DISPLAY, so that the program,
//   its bridge and the programs it starts are on the display it shows on;
// - without a session bus address, they look for the bus at its standard
//   place where libdbus's X11 autolaunch cannot find one either
//   (SessionBusInsteadOfAutolaunch);
// - what follows "--" is the program's: Qt takes its own options
//   ("-platform", "-style", "-display", ...) from anywhere in the command
//   line and ends the program on one it cannot serve, so argc is cut at
//   "--" and the rest kept for ProgramArguments.
void PrepareDesktopSession(int &argc, char **argv);
// After it, still before the application object: whether there is a
// display to show the windows on. Qt's desktop platforms (X11, Wayland, and
// its default, one of them) abort the program where no display is named;
// where neither DISPLAY nor WAYLAND_DISPLAY is set and the platform Qt
// would take (its "-platform" option, else QT_QPA_PLATFORM) is one of
// those, this says so on standard error, in Japanese and English, with how
// to start the program, and answers false: the program ends there with
// EXIT_FAILURE. A platform that needs no display (offscreen) passes.
bool DisplayFoundOrSaysWhy(int argc, char **argv);
// After the application object: the program's arguments, without the
// program's name and the options Qt took, "--" and what follows it
// included.
QStringList ProgramArguments();

// A program that cannot start for a reason the user can mend (its runtime
// folder full or read-only): says so, text being what it cannot do and
// why, in a message box (the program's title unless one is given) and on
// standard error. The program then ends with StartExitCode().
void SayCannotStart(const QString &text, const QString &title = QString());
// That text for most programs: "<program's file name> を起動できません。" (a
// program started by another shows over that one's window, so it names
// itself) and why under it.
QString CannotStartText(const QString &why);
// The status of a program that ends at its start: EXIT_FAILURE once it
// said it cannot start, else 0 (it had nothing to do, or another ran).
int StartExitCode();

// The session bus address to set for a program started with env, or empty
// to leave libdbus its own way. Given no address and a display, libdbus
// forks the program to run "dbus-launch --autolaunch"; where no dbus-launch
// is installed, that fork (a copy of the whole program, which then tries
// every folder of PATH) can only fail, and it stalls the program's first
// window while it lives. There the standard per-user socket
// ($XDG_RUNTIME_DIR/bus) is named instead: missing, it fails at once, the
// same "no bus" without the fork; present, it is the bus libdbus would
// have taken anyway.
QString SessionBusInsteadOfAutolaunch(const QProcessEnvironment &env);
// After it: the names the settings go under, the program's string table
// ("vopa", "qorbin", "marlisk", ...), the signals that end a session
// caught (SessionEnd::Catch: the program installs its close), Qt's own
// texts in Japanese
// (SpeakJapaneseInQtsOwnTexts), the table of Windows font names and, where
// the desktop names no face, the Japanese UI face; the keys of a move the
// window manager makes kept from the program's windows (MoveKeyGuard).
void SetUpDesktopProgram(const QString &program);

// The programs speak Japanese whatever the machine's locale: Qt's own texts
// (the standard buttons, the file, page set-up and print dialogs) come from
// the system's Japanese catalogue, and Qt's locale-dependent parts (the
// calendar's names, the page set-up's millimetres) follow Japan. False
// where the catalogue is not installed; the locale is set all the same.
bool SpeakJapaneseInQtsOwnTexts();
