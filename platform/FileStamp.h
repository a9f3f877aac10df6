#pragma once

#include <QString>

#include <optional>
#include <sys/stat.h>

// One state of a file as the file system tells it, without reading it: the
// file itself (device and inode: a rename over its name brings another),
// its size, its last-write time, and its change time, which moves on at
// every change, also one whose writer put the last-write time back. A
// symbolic link stands for the file it points to.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec written = {};
    struct timespec changed = {};

    // Of the file at path; none when there is no file there.
    static std::optional<FileStamp> of(const QString &path);
    // Of the entry at path itself: a symbolic link there is stamped as the
    // link, not as what it points to.
    static std::optional<FileStamp> ofEntry(const QString &path);
    // Of an open file.
    static std::optional<FileStamp> of(int fd);
    // Of the file at path as the server of a network file system
    // (NetworkMount) knows it now: the file is opened and closed once,
    // which has the client ask its server (sshfs renews its cache, NFS
    // checks at each open), and the stamp is then asked past the kernel's
    // own cache of it.
    static std::optional<FileStamp> fresh(const QString &path);
    // Of the file or folder at path as the server of a network file system
    // knows it now, past the kernel's cache, without opening it (a folder
    // opened on some shares is listed whole).
    static std::optional<FileStamp> asked(const QString &path);

    bool operator==(const FileStamp &other) const;
};
