#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The shell's file operations: move, copy, delete, trash and rename. Lists of
// paths go in and one result per path comes out, so that the callers'
// bookkeeping (labels, recent papers, tags) follows only what really moved.
//
// Nothing is replaced or deleted for good without a yes from the confirmation
// callback, asked where the Windows shell asked its user; without a callback
// every question is answered no. Renames never replace an existing file.
// Moves within one file system are renames; across file systems the entries
// are copied, verified and only then removed, keeping permissions,
// last-write time, label, creation time and the holes of a sparse file.
// Below the entries of the list every tree is walked by descriptor
// (FileTree): no link in it is followed, a link in the target is replaced
// and never written through, names are carried as their bytes, and a
// folder that changed under the walk stops it. A copy is a new paper: it keeps
// permissions, last-write time and label, and is created when it is made.
//
// An entry may have a companion that goes wherever it goes, as the shell
// carries a saved page's folder of pictures with the page: moved, copied,
// trashed and deleted with it as one, under the name that matches the
// entry's new one. Where a name of either is taken, the two take the first
// number free for both. A name taken only in another case (a file system
// that does not tell case apart, as a stick's) is another entry's: the
// entry is numbered and nothing is asked; the question to replace is for
// the same name alone.
class FileOps
{
public:
    enum class Status {
        Done,      // moved, copied, deleted or renamed
        Skipped,   // left as it was: declined by the user, or already there
        Refused,   // not possible: missing, a folder into itself, no such target folder
        Failed,    // the file system refused; error says why
        Cancelled, // the user cancelled the operation before this path
    };
    struct Result
    {
        QString source;
        // Where the entry is now; empty when it was deleted or not done. A
        // move that failed once its copy was whole in the new place (what
        // was left of the source could not go: a folder in it changed
        // under the removal) names that copy here.
        QString target;
        Status status = Status::Failed;
        QString error;
        // The system's reason (errno) where the file system refused or the
        // entry was missing; 0 for the other refusals, which error names.
        int errorNumber = 0;
        // Where the entry's companion is now, when one went with a move or
        // a copy.
        QString companion;
        bool done() const { return status == Status::Done; }
    };

    enum class Question {
        Replace,           // target exists: replace the file, or merge the folders?
        DeletePermanently, // delete these entries for good? (count of them)
        NoTrash,           // the entry cannot go to the trash: delete it for good?
    };
    enum class Answer { Yes, YesToAll, No, Cancel };
    struct Confirmation
    {
        Question question;
        QString path;   // the entry asked about (the first one for a whole list)
        QString target; // with Replace: what would be replaced
        int count = 1;
    };
    using Confirm = std::function<Answer(const Confirmation &)>;

    struct Options
    {
        // A target name that is taken becomes "name (2).ext", "name (3).ext", ...
        // instead of asking to replace it.
        bool renameOnCollision = false;
        Confirm confirm;
        // Asked before an entry of the list goes (remove, move, copy), with
        // its index in the list: false leaves it and those after it where
        // they are (Cancelled), as the shell's progress window's stop does.
        std::function<bool(qsizetype)> goOn;
        // Asked again and again while the bytes of a file are copied or
        // compared (a copy, a move to another file system), with the bytes
        // of that file done and its size, so that a progress window keeps
        // answering during a large file: false stops it there, as goOn
        // does, the entry's copies going again and its source whole.
        std::function<bool(qint64 done, qint64 total)> goOnCopying;
        // The path of the companion an entry at path has, named after it
        // beside it (empty for an entry that has none); a companion goes
        // along where a folder is there under that name.
        std::function<QString(const QString &path)> companion;
    };

    static QList<Result> move(const QStringList &sources, const QString &folder, const Options &options);
    // Copying an entry into its own folder always makes a numbered copy.
    static QList<Result> copy(const QStringList &sources, const QString &folder, const Options &options);
    // To the desktop trash (DesktopTrash), or for good (asked once for the
    // whole list). An entry the trash cannot take is deleted for good only
    // with a yes to NoTrash (a yes to all answers it for the rest of the
    // list); kept, its result says why the trash refused.
    static QList<Result> remove(const QStringList &paths, bool toTrash, const Options &options);
    // Moves one entry to the exact path target, whose name may differ from
    // its own, as move() moves it (another file system, questions, no folder
    // into itself). One result.
    static QList<Result> moveTo(const QString &source, const QString &target, const Options &options);
    // Copies one entry to the exact path target as copy() copies it.
    static QList<Result> copyTo(const QString &source, const QString &target, const Options &options);
    // Renames in place; never replaces, never puts a folder below itself.
    static Result rename(const QString &path, const QString &newPath);
    // Makes a folder with its missing parents: done when made, skipped when
    // it was there already, failed otherwise (a file in the way, no rights).
    static Result makeFolder(const QString &path);

    // "name (n).ext"; a folder name or a name without extension gets " (n)"
    // at its end.
    static QString numberedName(const QString &fileName, int n, bool isFolder = false);
    // The first of name, name (2), name (3), ... that is free in folder.
    static QString freePath(const QString &folder, const QString &fileName, bool isFolder = false);
    static bool allDone(const QList<Result> &results);
};
