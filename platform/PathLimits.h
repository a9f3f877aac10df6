#pragma once

#include <QString>

// What the file system lets a path be: at most PATH_MAX bytes in all and
// NAME_MAX bytes per name, in the file names' encoding (UTF-8). The Windows
// programs cut at 260 characters; here the system's own limits are the cut.
namespace PathLimits {

bool Fits(const QString &path);

// The name prefix + part + suffix, part shortened from its end where the
// whole would pass NAME_MAX bytes: a name the program makes from a paper's
// (a backup's, a print file's, a PDF file's) keeps its own beginning and
// end, and never half a character.
QString FittedName(const QString &prefix, const QString &part, const QString &suffix);

} // namespace PathLimits
