#pragma once

#include <QByteArray>
#include <QString>

// The one road by which papers and data files reach the disk. The bytes go to
// a hidden temporary file beside the target, are flushed, take over the
// target's permissions and our extended attributes, and then replace the
// target in one rename. A failed write leaves the old file as it was.
class AtomicFile
{
public:
    // Writes data to path, replacing what is there.
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr);
    // Writes data to path only when no file of that name exists yet.
    static bool create(const QString &path, const QByteArray &data, QString *error = nullptr);

    // Copies a file the same way: through a hidden temporary file beside
    // the target, with the source's permissions, last-write time, label and
    // creation time. Without replace an existing target stays (EEXIST).
    static bool copy(const QString &from, const QString &to, bool replace, QString *error = nullptr);

    // On failure errno tells why, and error (when given) says so in words.

    // Renames without ever replacing an existing file (EEXIST when one is
    // there). Works across directories of one file system only.
    static bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

private:
    static bool put(const QString &path, const QByteArray &data, bool replace, QString *error);
};
