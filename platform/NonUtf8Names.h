#pragma once

#include <QByteArrayView>
#include <QString>

// Names in the file system that are not UTF-8: a zip made on Windows
// unpacked without its code (Shift_JIS bytes), an old EUC-JP tar. Paths
// are UTF-16 here and file names UTF-8 bytes, so such a name has no path:
// its reading turns every byte that is no UTF-8 into U+FFFD, and that
// reading names no file. They are counted where a folder's bytes are
// read, told to the user, and never opened, written or renamed through
// their reading.
class NonUtf8Names
{
public:
    static bool IsUtf8(QByteArrayView name);
    // Whether path, which names nothing, is only the reading of a name that
    // is not UTF-8: in the nearest folder above it that is there, the next
    // name of path is the reading of an entry whose name is not UTF-8 (a
    // path handed over by a file manager, a name chosen in a file dialog).
    static bool IsReadingOfOne(const QString &path);
};
