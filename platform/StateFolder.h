#pragma once

#include <QByteArray>

// The program's folder of the user's own state on this machine:
// "$XDG_STATE_HOME/Qel/Vopa", else "~/.local/state/Qel/Vopa". Its journals
// (what the user's writers and moves have under way) are folders there of
// the user's alone.
namespace StateFolder {

// The path of the journal folder name (encoded, absolute).
QByteArray pathOf(const char *name);

// That folder opened (made 0700 where it is missing and make is set,
// refused where it is not the user's own folder or a link stands there);
// -1 with errno set. What only reads the journal makes nothing.
enum class Missing { Make, Leave };
int open(const char *name, Missing missing = Missing::Make);

// path as an absolute path: one that is relative is taken from the
// working folder now, as the calls that made it took it.
QByteArray absolute(const QByteArray &path);

} // namespace StateFolder
