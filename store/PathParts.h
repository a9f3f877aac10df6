#pragma once

#include <QString>

// The two halves of a paper's path as the records keep them.
namespace PathParts {

// The text after the last "/" (the whole text when there is none).
inline QString FileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder without its trailing "/"; "/" for a file at the top; empty
// when the path names no folder.
inline QString Folder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// folder and name joined by one "/".
inline QString Join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace PathParts
