#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

// The files one program hands another (the print file, "Marlisk.ini"). They
// live in the runtime folder of the display (RuntimeFolder::displayPath)
// under their fixed names, are made by their writer exclusively (0600,
// never through a link), are read only when they are regular files of this
// user, and are removed once the reader has them.
class HandOffFile
{
public:
    // The path of the hand-off file of that name; empty when the runtime
    // folder cannot be used or the name is no plain file name.
    static QString path(const QString &name);
    // Whether path names a file directly in the display's runtime folder.
    static bool isHandOffPath(const QString &path);

    // Makes the file anew with data: a leftover of an earlier hand-off goes
    // first, then the file is created exclusively and written whole. On
    // failure nothing is left behind.
    static bool create(const QString &path, const QByteArray &data);
    // The bytes of a regular file of this user, opened without following a
    // link, of at most maxBytes; none for anything else.
    static std::optional<QByteArray> read(const QString &path,
                                          qint64 maxBytes = std::numeric_limits<qint64>::max());
    // The bytes of a regular file (a link is followed, any owner) of at
    // most maxBytes, as a file given on a command line is read; none for
    // anything else: a device, a pipe or a folder is never read from.
    static std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);
    static void remove(const QString &path);
};
