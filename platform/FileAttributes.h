#pragma once

#include "common/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The per-file data that Windows kept in NTFS streams and in the file's own
// creation time, kept here in extended attributes of the "user." namespace.
class FileAttributes
{
public:
    // The importance-label stream of a paper.
    static constexpr const char *kLabel = "user.VOPA_LABEL";
    // The creation time as a FILETIME (UTC, 8 bytes little-endian): Linux
    // cannot set a file's birth time, and an atomic save makes a new inode.
    static constexpr const char *kCreationTime = "user.vopa.ctime";

    static std::optional<QByteArray> read(const QString &path, const char *name);
    static bool write(const QString &path, const char *name, const QByteArray &value);
    static bool remove(const QString &path, const char *name);
    // Whether the file system under path keeps user attributes at all.
    static bool supported(const QString &path);

    // Creation time (UTC): the attribute, else the birth time, else the
    // last-write time. Zero when the file does not exist.
    static FILETIME creationTime(const QString &path);
    static bool setCreationTime(const QString &path, FILETIME utc);
    static bool setCreationTime(int fd, FILETIME utc);
    static FILETIME lastWriteTime(const QString &path);
    static bool setLastWriteTime(const QString &path, FILETIME utc);

    // Copies our attributes from one file to another, writing the source's
    // creation time as an attribute when it had none, so that a copy or a
    // replacement keeps the paper's creation time and label.
    static void carry(const QString &from, const QString &to);
    static void carry(int fromFd, int toFd);
};
