#include "platform/NonUtf8Names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace {

// Whether folder holds an entry whose name is not UTF-8 and reads as name.
bool holdsNonUtf8Reading(const QString &folder, const QString &name)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const struct dirent *e = ::readdir(dir)) {
        const QByteArrayView bytes(e->d_name);
        if (!NonUtf8Names::IsUtf8(bytes) && QString::fromUtf8(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool NonUtf8Names::IsUtf8(QByteArrayView name)
{
    return name.isValidUtf8();
}

bool NonUtf8Names::IsReadingOfOne(const QString &path)
{
    static constexpr QChar kReplacement(0xFFFD);
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleaned.contains(kReplacement))
        return false;
    // The part of the path that is there, then the first name that is not.
    qsizetype end = cleaned.size();
    QString missing;
    while (end > 0) {
        const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'), end - 1);
        if (slash < 0)
            return false;
        const QString folder = slash == 0 ? QStringLiteral("/") : cleaned.left(slash);
        missing = cleaned.mid(slash + 1, end - slash - 1);
        if (QFileInfo(folder).isDir())
            return missing.contains(kReplacement) && holdsNonUtf8Reading(folder, missing);
        end = slash;
    }
    return false;
}
