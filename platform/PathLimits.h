#pragma once

#include <QString>

// What the file system lets a path be: at most PATH_MAX bytes in all and
// NAME_MAX bytes per name, in the file names' encoding (UTF-8). The Windows
// programs cut at 260 characters; here the system's own limits are the cut.
namespace PathLimits {

bool Fits(const QString &path);

} // namespace PathLimits
