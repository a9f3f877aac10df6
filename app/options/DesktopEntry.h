#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A desktop entry file that starts one of the programs: the start-up entry
// in the autostart folders and the "open with" entry among the
// applications, where the Windows program made shell shortcuts.
class DesktopEntry
{
public:
    QString name;            // what the desktop shows
    QString program;         // absolute path
    QStringList arguments;
    QString workingFolder;
    // Files are handed over as one argument ("%f"), and the entry offers
    // itself for these types without showing in the menus.
    bool opensFiles = false;

    // The file's text; empty when a value cannot be written safely (a
    // control character in a path).
    QByteArray Text() const;
    // Writes the entry to path (its folder made first), replacing an older
    // one; false when it could not be written.
    bool WriteTo(const QString &path) const;

    // One argument of the Exec line: quoted, its quote characters escaped,
    // a percent sign doubled; empty for text that holds a control character.
    static QString ExecArgument(const QString &argument);
};
