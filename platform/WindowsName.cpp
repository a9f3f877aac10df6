#include "platform/WindowsName.h"

#include "platform/MountTable.h"
#include "platform/VolumeIdentity.h"

#include <QByteArrayList>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each character as Windows takes it in a name: those it refuses in their
// full-width forms, a tab as four blanks, other control characters left
// out.
QString charactersFitted(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1String("    ");
        else if (c.unicode() >= 0x20)
            out += WindowsName::wideForm(c);
    }
    return out;
}

// The file systems whose names Windows reads, as the mount table and the
// device database name them.
bool isWindowsType(const QByteArray &type)
{
    static const QByteArrayList kTypes = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "ntfs-3g", "lowntfs-3g"};
    return kTypes.contains(type);
}

// The first entry below the open folder dirFd (which this closes) whose
// name Windows could not open, by its path from the folder walked first.
QString firstUnopenableIn(int dirFd, const QString &prefix)
{
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return {};
    }
    QString found;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(raw);
        const QString path = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        if (WindowsName::fitted(name) != name) {
            found = path;
            break;
        }
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const int child = ::openat(::dirfd(dir), raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            found = firstUnopenableIn(child, path);
        if (!found.isEmpty())
            break;
    }
    ::closedir(dir);
    return found;
}

} // namespace

QChar WindowsName::wideForm(QChar c)
{
    switch (c.unicode()) {
    case '\\': return QChar(0xffe5); // ￥
    case '/': return QChar(0xff0f);  // ／
    case ':': return QChar(0xff1a);  // ：
    case '"': return QChar(0x201d);  // ”
    case '*': return QChar(0xff0a);  // ＊
    case '?': return QChar(0xff1f);  // ？
    case '<': return QChar(0xff1c);  // ＜
    case '>': return QChar(0xff1e);  // ＞
    case '|': return QChar(0xff5c);  // ｜
    default: return c;
    }
}

bool WindowsName::isDeviceName(const QString &base)
{
    const QString n = base.trimmed().toUpper();
    if (n == QLatin1String("CON") || n == QLatin1String("PRN") || n == QLatin1String("AUX")
        || n == QLatin1String("NUL"))
        return true;
    if (n.size() != 4 || !(n.startsWith(QLatin1String("COM")) || n.startsWith(QLatin1String("LPT"))))
        return false;
    const char16_t digit = n[3].unicode();
    return (digit >= u'1' && digit <= u'9') || digit == u'¹' || digit == u'²' || digit == u'³';
}

bool WindowsName::holdsRefusedCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || wideForm(c) != c; });
}

QString WindowsName::fittedIn(const QString &folder, const QString &name)
{
    return isWindowsDisk(folder) ? fitted(name) : name;
}

void WindowsName::fitIn(const QString &folder, QString &stem, QString &extension)
{
    if (isWindowsDisk(folder))
        fit(stem, extension);
}

void WindowsName::fit(QString &stem, QString &extension)
{
    stem = charactersFitted(stem);
    extension = charactersFitted(extension);
    // Windows reads a device name before the first dot, whatever follows.
    const qsizetype dot = stem.indexOf(QLatin1Char('.'));
    const qsizetype baseEnd = dot < 0 ? stem.size() : dot;
    if (isDeviceName(stem.left(baseEnd)))
        stem.insert(baseEnd, QLatin1Char('_'));
    // Windows drops dots and blanks at a name's end, and then finds no file
    // of the name that is left.
    QString whole = stem + extension;
    for (qsizetype i = whole.size() - 1; i >= 0; --i) {
        if (whole[i] == QLatin1Char('.'))
            whole[i] = QChar(0xff0e); // ．
        else if (whole[i] == QLatin1Char(' '))
            whole[i] = QChar(0x3000); // the full-width blank
        else
            break;
    }
    extension = whole.mid(stem.size());
    stem = whole.left(stem.size());
}

QString WindowsName::fitted(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    QString extension = dot > 0 ? name.mid(dot) : QString();
    fit(stem, extension);
    return stem + extension;
}

QString WindowsName::firstUnopenableWithin(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? QString() : firstUnopenableIn(fd, {});
}

bool WindowsName::isWindowsDisk(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    const std::optional<MountTable::Mount> mount = MountTable::ofDevice(st.st_dev);
    if (!mount)
        return false;
    // A FUSE mount's type names its way, and its driver where the driver
    // gives a subtype ("fuseblk.exfat"); exfat-fuse and ntfs-3g give none.
    if (mount->type == "fuseblk") {
        const QByteArray own = VolumeIdentity::fileSystemOf(path);
        return own.isEmpty() || isWindowsType(own);
    }
    const qsizetype dot = mount->type.indexOf('.');
    const bool fuse = mount->type.startsWith("fuse.") || mount->type.startsWith("fuseblk.");
    return isWindowsType(fuse ? mount->type.mid(dot + 1) : mount->type);
}
