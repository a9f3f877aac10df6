#pragma once

#include "common/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The per-file data that Windows kept in NTFS streams, in the file's own
// creation time and in its attributes. Where the file system keeps
// Windows' own (NTFS through ntfs-3g), those are read and set; elsewhere
// our extended attributes of the "user." namespace stand in for them.
class FileAttributes
{
public:
    // The importance-label stream of a paper (ntfs-3g keeps it as the
    // stream of that name).
    static constexpr const char *kLabel = "user.VOPA_LABEL";
    // The creation time as a FILETIME (UTC, 8 bytes little-endian), where
    // the file system keeps none a program can set: Linux cannot set a
    // file's birth time, and an atomic save makes a new inode.
    static constexpr const char *kCreationTime = "user.vopa.ctime";
    // Windows' own creation time (a FILETIME as above) and attribute bits
    // (4 bytes little-endian), as ntfs-3g gives them; a program sets both.
    static constexpr const char *kWindowsCreationTime = "system.ntfs_crtime";
    static constexpr const char *kWindowsAttributes = "system.ntfs_attrib";

    // Windows' attribute bits.
    static constexpr quint32 kReadOnly = 0x01;
    static constexpr quint32 kHidden = 0x02;
    static constexpr quint32 kSystem = 0x04;
    static constexpr quint32 kArchive = 0x20;
    static constexpr quint32 kTemporary = 0x100;

    // What the file system of a folder keeps of its files' Windows data.
    enum class Keeping {
        Windows,    // Windows' own creation times and attributes (ntfs-3g)
        Own,        // extended attributes of ours, and perhaps birth times
        Nothing,    // no extended attributes (exFAT and FAT); perhaps birth times
    };
    static Keeping keepingOf(int folderFd);
    // Whether that is Windows' own: the one question of keepingOf that a
    // listing of folders needs.
    static bool keepsWindowsOwn(int folderFd);
    // Whether the files of folder have creation times that someone keeps:
    // Windows' own, ours or the file system's birth times.
    static bool keepsCreationTimes(const QString &folder);

    // An attribute of the file at path itself: a link there is neither read
    // through nor written through.
    static std::optional<QByteArray> read(const QString &path, const char *name);
    static bool write(const QString &path, const char *name, const QByteArray &value);
    static bool remove(const QString &path, const char *name);
    // Whether the file system under path keeps user attributes at all.
    static bool supported(const QString &path);

    // Creation time (UTC): Windows' own where the file system keeps it,
    // else our attribute, else the birth time; none where nothing keeps
    // one.
    static std::optional<FILETIME> keptCreationTime(const QString &path);
    // The same, else the last-write time. Zero when the file does not exist.
    static FILETIME creationTime(const QString &path);
    // Windows' own where the file system keeps it, else our attribute.
    static bool setCreationTime(const QString &path, FILETIME utc);
    static bool setCreationTime(int fd, FILETIME utc);
    static FILETIME lastWriteTime(const QString &path);
    static bool setLastWriteTime(const QString &path, FILETIME utc);

    // What a folder's listing reads of one entry besides its statx (taken
    // with STATX_BTIME asked), as the folder's keeping says.
    struct Entry
    {
        std::optional<FILETIME> creation; // UTC; none where nothing keeps one
        quint32 windowsAttributes = 0;
    };
    static Entry entryOf(const QByteArray &path, Keeping keeping, const struct statx &sx);

    // Windows' attribute bits where the file system keeps them; none elsewhere.
    static std::optional<quint32> windowsAttributes(const QString &path);
    static std::optional<quint32> windowsAttributes(int fd);
    static std::optional<quint32> windowsAttributes(const QByteArray &encodedPath);
    // Read-only as Windows and this system agree: no one may write by the
    // mode st read of the file (root's rights do not count), or Windows
    // marks it so.
    static bool isMarkedReadOnly(const QByteArray &encodedPath, const struct stat &st);
    // Sets and clears bits where the file system keeps them; false elsewhere.
    static bool changeWindowsAttributes(const QString &path, quint32 set, quint32 clear);
    static bool changeWindowsAttributes(int fd, quint32 set, quint32 clear);

    // Carries what makes a file the same paper from one file to another:
    // its label and every other "user." attribute (NTFS's named streams),
    // its creation time (written for the other file where its own was the
    // birth or last-write time) and Windows' attributes where both file
    // systems keep them, so that a copy or a replacement keeps them all.
    static void carry(const QString &from, const QString &to);
    static void carry(int fromFd, int toFd);
};
