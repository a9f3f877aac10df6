#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

struct FileStamp;
struct stat;

// The one road by which papers and data files reach the disk. The bytes go to
// a hidden temporary file beside the target, are flushed, take over the
// target's owner, group, permissions, access list, extended attributes and,
// where the file system keeps them, Windows' creation time and attributes,
// and then replace the target in one rename. A failed write leaves the old
// file as it was.
//
// A file without write permission, or one Windows marks read-only, is never
// replaced, whoever runs the program (the rename would ignore the mode): the
// writer refuses with EACCES.
//
// A symbolic link is never replaced by a file either: a write or a
// replacing copy through a link writes the file it finally points to
// (beside that file, in that file's folder), and the link stays a link. A
// link that points at nothing is refused (ENOENT). That is for papers, which
// may be links; the program's own files are never written through a link
// (writeOwn).
//
// A replacement keeps who may read and write the file: its owner, group,
// permissions, access list and extended attributes. Where the new file
// cannot be given the old one's owner and group (another user's paper this
// user may write, through the group or an access list), the old file itself
// is written instead, through a redo record of the user's alone
// (RedoRecord), which a writer killed in the middle leaves for the next
// sweep of the folder to finish the write from.
class AtomicFile
{
public:
    // Writes data to path, replacing what is there.
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The same for a file the caller knows as seen (its stamp when the
    // caller last read, wrote or looked at it): the file there is looked at
    // once more just before the new bytes take its place (the rename, or
    // the write in place), and where it is no longer the one seen (another
    // file in its place, its size or times moved, or none there), nothing
    // is replaced: false with *changed set, the file left as it is. With a
    // landing, its links are followed as writeAsRead follows them.
    static bool writeOverSeen(const QString &path, const QByteArray &data, const FileStamp &seen, bool *changed,
                              QString *error = nullptr, const QString &landing = {});
    // The same for a paper that was read where landing was (landingPath
    // then): a link at path is followed where it still leads there, or
    // where every link on its way is the user's own; one that leads
    // elsewhere through another user's link (a link a colleague put in the
    // paper's place, or on its way, since it was read) is never followed,
    // and the paper takes its name back.
    static bool writeAsRead(const QString &path, const QByteArray &data, const QString &landing,
                            QString *error = nullptr);
    // Whether such a write of path follows its link (always where no
    // landing is known).
    static bool followsAsRead(const QString &path, const QString &landing);
    // The same for a data file Windows keeps hidden (a box's order and
    // attachment files): where the file system keeps Windows' attributes,
    // the file has the hidden one, whether it is new or replaced.
    static bool writeHidden(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The same for a file the program keeps for itself (a box's order and
    // attachment lists, settings, records): never written through a
    // symbolic link nor outside path's folder. A link in its place is
    // replaced by the file, and what the link points to stays as it was.
    static bool writeOwn(const QString &path, const QByteArray &data, QString *error = nullptr);
    static bool writeOwnHidden(const QString &path, const QByteArray &data, QString *error = nullptr);
    // The same for a file of the user's alone (the settings, which name the
    // papers by their headings): readable by no one else whatever the umask
    // and whatever it allowed before.
    static bool writeOwnPrivate(const QString &path, const QByteArray &data, QString *error = nullptr);
    // Reads such a file: only a plain file under that name, never through a
    // link nor from a pipe or device put in its place, nor past the size
    // of the largest paper; empty otherwise.
    static QByteArray readOwn(const QString &path);
    // A file read to be written back changed (a page whose links follow
    // its new name, a paper in another code): its bytes and the very file
    // they came from, which is the one file a rewrite writes.
    struct Held
    {
        QByteArray bytes;
        QString path;      // as it was asked for
        QByteArray file;   // encoded: the file read, where path's links led
        dev_t device = 0;
        ino_t inode = 0;
        int error = 0;     // why it was not read (EFBIG: larger than a paper); 0 when it was
        bool isRead() const { return error == 0; }
    };
    // Which links a read to rewrite goes through: a paper that is a link
    // is read (and written) where its links lead at this moment (Follow);
    // a file the program itself put there a moment ago is never taken
    // through a link that stands in its place (Refuse: ELOOP), and is a
    // plain file (a pipe put there is refused at once: EINVAL).
    enum class AtLink { Follow, Refuse };
    // Reads path to write it back: opened without following a link at its
    // last step (a link followed leads to a name that is opened so), never
    // a folder, nor more than the largest paper.
    static Held readToRewrite(const QString &path, AtLink atLink = AtLink::Follow);
    // Writes data in the place of the held file, as write does (its owner,
    // group, permissions, access list, extended attributes, label,
    // creation time and marks kept, a colleague's paper written in place
    // through a redo record), but only while its name still is that file:
    // where it went or another file (or a link) took its name, nothing is
    // written (ESTALE) and whatever is there stays as it is. keepLastWrite:
    // the file keeps its last-write time.
    static bool rewrite(const Held &held, const QByteArray &data, bool keepLastWrite = false,
                        QString *error = nullptr);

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
    // the target, with the source's owner and group (where this process can
    // give them), permissions, access list, extended attributes, last-write
    // time, label and creation time. Without replace an existing target stays (EEXIST).
    // This is the same file in another place: a move's copy, a mirror. The
    // bytes are shared with the source where the file system can (a
    // reflink), else copied; either way the copy is a file of its own.
    static bool copy(const QString &from, const QString &to, bool replace, QString *error = nullptr);
    // A copy of the program's own (as copyOwn) without replace, whose flush
    // is the caller's: one that makes many copies makes them last together
    // (syncfs) before anything names them.
    static bool copyUnflushed(const QString &from, const QString &to, QString *error = nullptr);
    // The same copy, never through a link at either end (a file of a box
    // the program keeps in step with one of its own): a link at from is not
    // read (ELOOP), and one at to is replaced, what it points to staying.
    static bool copyWithoutLinks(const QString &from, const QString &to, bool replace, QString *error = nullptr);
    // A copy the user makes: a new file, as copies are on Windows. It keeps
    // the source's permissions, last-write time and label, and is created
    // now, so it never takes the source's place in records keyed by the
    // creation time.
    static bool copyAsNew(const QString &from, const QString &to, bool replace, QString *error = nullptr);
    // A copy the program keeps for itself (a backup): the program's own
    // file, with the source's permissions, last-write time, label and
    // creation time, never written through a link (as writeOwn).
    static bool copyOwn(const QString &from, const QString &to, bool replace, QString *error = nullptr);
    // Every copy keeps the source's holes (a sparse file takes no more
    // room than it did) and shares its bytes where the file system can.

    // Asked between pieces of a long copy with the bytes done and the
    // file's size; false stops the copy (ECANCELED), and what was copied
    // goes again.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // The same copy (asNew: the user's, as copyAsNew) by descriptor, for
    // a walk of a tree in a folder others may write (FileTree): from
    // source, an open plain file whose status is st, into the open folder
    // folderFd (reached by folderPath) under name. The name is never
    // followed: with replace whatever stands there (a file, a link) is
    // replaced in one rename, and what a link there points to stays as it
    // was.
    static bool copyAt(int source, const struct stat &st, int folderFd, const QByteArray &folderPath,
                       const QByteArray &name, bool replace, bool asNew, const Progress &progress,
                       QString *error = nullptr);

    // On failure errno tells why, and error (when given) says so in words.

    // Renames without ever replacing an existing file (EEXIST when one is
    // there), also where the file system has no such rename nor hard links
    // (NoReplaceRename). Works across directories of one file system only.
    static bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

    // Temporary files of writers that were killed stay behind. A
    // temporary of ours (a plain file of this user under no other name) is
    // removed when no writer holds it any more and the user's journal of
    // temporaries shows its writer gone (TempJournal), or, where that
    // cannot be shown, it was last written at least minAgeSeconds ago; a
    // redo record that
    // is ours alone and no writer holds finishes its write (the paper it
    // names, still the same file, gets its bytes) and goes, whatever its
    // age (RedoRecord::settle; one it cannot finish stays); before them go the
    // empty claims in the folder that the journal shows killed writers of
    // ours made (NoReplaceRename::settleClaims). Nothing else in the folder
    // is touched. Answers how many went. A write through a link does the
    // same for the stale temporaries of the file it lands on.
    static constexpr qint64 kStaleSeconds = 300;
    static int removeStaleTemporaries(const QString &folder, qint64 minAgeSeconds = kStaleSeconds);
    // The same for one name in an open folder (for a scan that reads the
    // names anyway); false when it is not a stale temporary of ours.
    static bool removeStaleTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds = kStaleSeconds);
    // The start's sweep of every folder: the temporaries the journal shows
    // killed writers left, wherever they lie (a stick's folder a move was
    // copying to, a link target's folder no box scan reads). Answers how
    // many went.
    static int removeTemporariesOfGoneWriters();
    // A stand-in for tests: pieceWritten, when given, runs after each piece
    // of an in-place write (a test kills the process there).
    static void watchInPlaceWrites(void (*pieceWritten)());

    // Whether a file name has the form of our temporary files or redo records.
    static bool isTemporaryName(const QByteArray &name);

private:
    // Whether a replacing write follows a link at the target's name to the
    // file it points to (a paper), or replaces the link (our own files).
    enum class Links { Follow, Replace };
    // The encoded path a write of path replaces or creates; false, with
    // errno and error set, where a link followed leads nowhere.
    // landing, where given: where the paper was read (writeAsRead).
    static bool target(const QString &path, bool replace, Links links, QByteArray &target, QString *error,
                       const QString *landing = nullptr);
    // windowsMarks: Windows' attribute bits the file gets where they are
    // kept; newMode: the permissions (less the umask) of a file made anew;
    // modeLimit: the permissions the file never has beyond; seen: the
    // file replaced only while it is still that one (*changed set where
    // it is not).
    static bool put(const QString &path, const QByteArray &data, bool replace, Links links, QString *error,
                    quint32 windowsMarks = 0, mode_t newMode = 0666, mode_t modeLimit = 07777,
                    const FileStamp *seen = nullptr, bool *changed = nullptr, const QString *landing = nullptr);
    enum class Flush { Now, ByCaller };
    // Same: the same file in another place; AsNew: a copy the user makes;
    // Own: a copy the program keeps for itself.
    enum class Copy { Same, AsNew, Own };
    static bool copyFile(const QString &from, const QString &to, bool replace, Copy kind, Flush flush,
                         QString *error, Links links = Links::Follow);
    // The copy of the open source into the open folder under name; to
    // names the copy in error.
    static bool copyOpen(int source, const struct stat &st, int folderFd, const QByteArray &folderPath,
                         const QByteArray &name, const QString &to, bool replace, Copy kind, Flush flush,
                         const Progress &progress, QString *error);
    // Removes the stale temporaries in folder (those of files whose names
    // begin with stem, where one is given) and finishes its redo records.
    static int sweep(const QByteArray &folder, const QByteArray &stem, qint64 minAgeSeconds);
    // After a write of path that landed on target.
    static void sweepBesideLinkTarget(const QString &path, const QByteArray &target);
    // Removes the temporary name in the open folder where it is stale;
    // writerGone: the file (device and inode) the journal shows a killed
    // writer left, which is stale whatever its age.
    static bool removeLeftTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds,
                                    const struct stat *writerGone);
};
