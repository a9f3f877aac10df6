#include "platform/PathLimits.h"

#include <QFile>

#include <climits>

namespace PathLimits {

bool Fits(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= PATH_MAX)
        return false;
    for (const QByteArray &name : bytes.split('/')) {
        if (name.size() > NAME_MAX)
            return false;
    }
    return true;
}

} // namespace PathLimits
