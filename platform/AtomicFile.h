#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// The one road by which papers and data files reach the disk. The bytes go to
// a hidden temporary file beside the target, are flushed, take over the
// target's permissions, our extended attributes and, where the file system
// keeps them, Windows' creation time and attributes, and then replace the
// target in one rename. A failed write leaves the old file as it was.
//
// A file without write permission, or one Windows marks read-only, is never
// replaced, whoever runs the program (the rename would ignore the mode): the
// writer refuses with EACCES.
//
// A symbolic link is never replaced by a file either: a write or a
// replacing copy through a link writes the file it finally points to
// (beside that file, in that file's folder), and the link stays a link. A
// link that points at nothing is refused (ENOENT).
class AtomicFile
{
public:
    // Writes data to path, replacing what is there.
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The same for a data file Windows keeps hidden (a box's order and
    // attachment files): where the file system keeps Windows' attributes,
    // the file has the hidden one, whether it is new or replaced.
    static bool writeHidden(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The file a write of path replaces: path itself, or the file its link
    // (or chain of links) finally points to, which may be missing.
    static QString landingPath(const QString &path);
    // Whether path is a file the writer refuses to replace: one without any
    // write permission (root included), one Windows marks read-only, or one
    // this process may not write.
    static bool isWriteProtected(const QString &path);
    // Writes data to path only when no file of that name exists yet. The
    // file gets mode less the umask: one that holds what is the user's
    // alone (a paper's typing kept aside, its pages as a PDF) asks 0600.
    static bool create(const QString &path, const QByteArray &data, QString *error = nullptr, mode_t mode = 0666);

    // Copies a file the same way: through a hidden temporary file beside
    // the target, with the source's permissions, last-write time, label and
    // creation time. Without replace an existing target stays (EEXIST).
    // This is the same file in another place: a move's copy, a mirror. The
    // bytes are shared with the source where the file system can (a
    // reflink), else copied; either way the copy is a file of its own.
    static bool copy(const QString &from, const QString &to, bool replace, QString *error = nullptr);
    // The same copy without replace, whose flush is the caller's: one that
    // makes many copies makes them last together (syncfs) before anything
    // names them.
    static bool copyUnflushed(const QString &from, const QString &to, QString *error = nullptr);
    // A copy the user makes: a new file, as copies are on Windows. It keeps
    // the source's permissions, last-write time and label, and is created
    // now, so it never takes the source's place in records keyed by the
    // creation time.
    static bool copyAsNew(const QString &from, const QString &to, bool replace, QString *error = nullptr);

    // On failure errno tells why, and error (when given) says so in words.

    // Renames without ever replacing an existing file (EEXIST when one is
    // there), also where the file system has no such rename nor hard links
    // (NoReplaceRename). Works across directories of one file system only.
    static bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

    // Temporary files of writers that were killed stay behind. A
    // temporary of ours is removed when no writer holds it any more and
    // it was last written at least minAgeSeconds ago; before them go the
    // empty claims in the folder that the journal shows killed writers of
    // ours made (NoReplaceRename::settleClaims). Nothing else in the folder
    // is touched. Answers how many went. A write through a link does the
    // same for the stale temporaries of the file it lands on.
    static constexpr qint64 kStaleSeconds = 300;
    static int removeStaleTemporaries(const QString &folder, qint64 minAgeSeconds = kStaleSeconds);
    // The same for one name in an open folder (for a scan that reads the
    // names anyway); false when it is not a stale temporary of ours.
    static bool removeStaleTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds = kStaleSeconds);
    // Whether a file name has the form of our temporary files.
    static bool isTemporaryName(const QByteArray &name);

private:
    // The encoded path a write of path replaces (links followed) or
    // creates; false, with errno and error set, where it may not.
    static bool target(const QString &path, bool replace, QByteArray &target, QString *error);
    // windowsMarks: Windows' attribute bits the file gets where they are
    // kept; newMode: the permissions (less the umask) of a file made anew.
    static bool put(const QString &path, const QByteArray &data, bool replace, QString *error,
                    quint32 windowsMarks = 0, mode_t newMode = 0666);
    enum class Flush { Now, ByCaller };
    static bool copyFile(const QString &from, const QString &to, bool replace, bool asNew, Flush flush,
                         QString *error);
    // Removes the stale temporaries in folder whose names begin with prefix.
    static int sweep(const QByteArray &folder, const QByteArray &prefix, qint64 minAgeSeconds);
    // After a write of path that landed on target.
    static void sweepBesideLinkTarget(const QString &path, const QByteArray &target);
};
