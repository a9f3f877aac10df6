#pragma once

#include "platform/FileOps.h"

#include <QList>
#include <QString>

// What the user reads when the file system refused to write, name or move a
// paper: the system's reason (errno) in the program's words, never a guess
// at another program holding the file. A paper on a drive that no longer
// answers (a stick pulled out) is never called missing.
class FileFailure
{
public:
    // Whether path, or the nearest folder above it that is there at all,
    // lies on a drive that no longer answers (a stick pulled out, a share
    // whose server or network stopped): what is not there then is
    // unreachable, never missing.
    static bool IsUnreachable(const QString &path);
    // Of three texts about path: answers where it can be reached (it is
    // there, or simply missing), driveGone where it lies on a drive that
    // no longer answers (to be put back), shareGone where that is a
    // share (a network folder: its server or the network stopped).
    static int ReachText(const QString &path, int answers, int driveGone, int shareGone);
    // Why, in a sentence, for a write or name at path; empty for a reason
    // that has no words of its own.
    static QString Cause(int err, const QString &path);
    // A paper's write at path that failed with err: 61266 for a paper that
    // refuses writing itself, else what failed (a creation or a write) and
    // why.
    static QString WriteFailed(int err, const QString &path);
    // A paper's new name newPath that could not be given: 61209 and why.
    static QString RenameFailed(int err, const QString &newPath);
    // A file at path that was to be opened is not there: 61227 (moved or
    // renamed), unless its drive no longer answers (a stick pulled out):
    // then that it could not be opened, and why; or unless path is the
    // reading of a name that is not UTF-8 (NonUtf8Names): then that such a
    // name cannot be opened, and that renaming it to UTF-8 mends that.
    static QString NotFound(const QString &path);
    // The folder a move or copy of sources was to go into is not there:
    // 61327, unless its drive no longer answers: then every entry stayed,
    // each with that cause (as NotMoved names them).
    static QString NoTargetFolder(const QStringList &sources, const QString &folder, bool copy);
    // The entries of a move or copy into folder that did not go, each with
    // why (a path the user declined to replace is none of them): where the
    // folder itself went meanwhile, that it is not there, or that it cannot
    // be reached; empty when every entry went or was declined. A move
    // whose copy is whole in the new place while what was left of its
    // source could not go is told apart (62299), with why.
    static QString NotMoved(const QList<FileOps::Result> &results, const QString &folder, bool copy);
};
