#pragma once

#include <QByteArray>

// The parts of a path in the file names' encoding, as the system's calls
// take it.
namespace EncodedPath {

// The folder part: "." for a bare name, "/" for an entry of the root.
inline QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The last name of a path.
inline QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace EncodedPath
