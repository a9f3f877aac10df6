/*
 * Checks a path against PATH_MAX and NAME_MAX by its encoded bytes, and shortens the middle part
 * of a made name until the whole fits.
 */
#include "platform/PathLimits.h"

#include <QFile>

#include <climits>

namespace PathLimits {

bool Fits(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // An empty path fails, and so does one of exactly PATH_MAX bytes.
    if (bytes.isEmpty() || bytes.size() >= PATH_MAX)
        return false;
    for (const QByteArray &name : bytes.split('/')) {
        if (name.size() > NAME_MAX)
            return false;
    }
    return true;
}

QString FittedName(const QString &prefix, const QString &part, const QString &suffix)
{
    QString kept = part;
    while (!kept.isEmpty() && QFile::encodeName(prefix + kept + suffix).size() > NAME_MAX) {
        kept.chop(1);
        // Chopping the low half of a surrogate pair leaves its high half last, so that goes too.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return prefix + kept + suffix;
}

} // namespace PathLimits
