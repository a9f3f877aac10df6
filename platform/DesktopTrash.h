#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The desktop's trash as the desktops of Linux keep it (the freedesktop.org
// trash): an entry goes, in one rename, into "files" of the trash of its
// own file system, beside a note in "info" that names its original path
// and when it went, from which a file manager puts it back.
//
// The home's file system has the home's trash, $XDG_DATA_HOME/Trash;
// another file system (a stick, a second disk) the trash at its top:
// "$top/.Trash/<uid>" where "$top/.Trash" is a folder with the sticky bit
// (not a link), else "$top/.Trash-<uid>", made where it is missing. A
// trash folder at the top must be this user's own folder, never a link.
// Nothing is ever copied from one file system to another: where the trash
// of the entry's file system cannot be used, the entry stays where it was
// and put() says why.
//
// The note is made first, by an exclusive create, and is on the disk before
// the entry moves, so that no crash leaves an entry in the trash without
// its note; a name taken in the trash (by a note or an entry) takes the
// next number, "name (2).ext". A name too long for its note ("name.trashinfo"
// within the system's 255 bytes) is cut in the trash, keeping its
// extension; the note keeps the whole original path.
class DesktopTrash
{
public:
    struct Outcome
    {
        bool done = false;
        QString trashed;     // where the entry lies in the trash
        int errorNumber = 0; // why it could not go there (errno)
    };

    // Moves the entry at path (a file, a link, a whole folder) into the
    // trash.
    static Outcome put(const QString &path);
    // Moves many entries, one outcome each in their order. The notes of a
    // group of entries are written and then made durable together (one
    // sync of their file system) before any of those entries moves: a
    // sync for each would cost far more than the moves. goOn, where given,
    // is asked with an entry's index before it moves: once it answers
    // false, that entry and those after it stay where they are
    // (errorNumber ECANCELED).
    static QList<Outcome> putAll(const QStringList &paths, const std::function<bool(qsizetype)> &goOn = {});
    // Puts an entry put() moved to trashed back at original (never over
    // an entry there) and lets its note go; false where it stays.
    static bool takeBack(const QString &trashed, const QString &original);

    // Removes the notes that a trashing of folder's entries, killed between
    // their notes and their moves, left in the trash those entries go to: a
    // note of this user's that names an entry of folder and has no entry
    // in the trash, as the desktops' trash allows. A note whose entry is
    // there stays, and so does every other file; nothing in the trash is
    // followed through a link, and nothing goes while a trashing of this
    // user's is under way there. Answers how many went.
    static int settleNotes(const QString &folder);

    // The home's trash folder.
    static QString homeTrash();
    // The name an entry of that name takes in the trash: cut to fit its
    // note, numbered from 2 on.
    static QByteArray trashName(const QByteArray &name, int number, bool isFolder);
};
