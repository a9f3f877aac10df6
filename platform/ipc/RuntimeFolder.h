#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The per-user folder where the programs meet: their endpoints, named blocks,
// single-instance guards and hand-off files. It is $XDG_RUNTIME_DIR/vopa, or
// /tmp/vopa-<uid> without that variable, and is made private (0700) and
// checked to belong to this user before anything is put there. Where that
// folder fails the checks (another user made it first) it is
// $XDG_CACHE_HOME/Qel/Vopa/runtime, checked the same way.
//
// Every display of the user shares it. The endpoints lie in it, each
// naming its display, and the named blocks, guards and hand-off files of a
// display lie in a folder of that display's own inside it (DisplayScope;
// those of a program on no display in the folder itself).
class RuntimeFolder
{
public:
    // The folder, created when missing; empty when neither is safe to use
    // (another owner, a link, or permissions that cannot be made private).
    static QString path();
    // A file name inside the folder; empty when the folder is unusable.
    static QString filePath(const QString &name);

    // The folder of this program's display, made private like the folder
    // itself; empty when it cannot be used.
    static QString displayPath();
    // A file name inside it; empty when it is unusable.
    static QString displayFilePath(const QString &name);

    // Why the programs cannot meet in folder, for the user: where folder is
    // empty, that no runtime folder could be made; else that a file could
    // not be made in it, and the system's reason (a full drive, a
    // read-only one, no permission) where it gives one.
    static QString whyUnusable(const QString &folder);

    // Writes a private (0600) file in one step: readers see the old or the
    // new content, never a part.
    static bool writePrivateFile(const QString &path, const QByteArray &data);
    // Creates a private file that must not exist yet (the hand-off files).
    static bool createPrivateFile(const QString &path, const QByteArray &data);
    // Reads a file of at most maxSize bytes; none when it is missing or larger.
    static std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxSize);

    // Checks (and for a fresh folder makes) that path is a real directory of
    // this user with no access for others. Exposed for the tests.
    static bool ensurePrivateDirectory(const QString &path);
};
