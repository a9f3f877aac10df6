/*
 * Makes a new numbered folder with mkdir, then holds a descriptor to it and creates each picture
 * with openat relative to that descriptor, so a rename or replacement of the path meanwhile does
 * not redirect the writes. Write needs a successful Make first; Flush syncs the folder's entries
 * before the page names them.
 */
#include "dadided/PictureFolder.h"

#include "dadided/CaptureFile.h"
#include "platform/DescriptorWrite.h"
#include "platform/WindowsName.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".files");

} // namespace

PictureFolder::~PictureFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PictureFolder::Make(const QString &parent, const QString &stem)
{
    QString path;
    // mkdir never follows a link nor takes a folder that is there.
    const auto make = [](const QString &candidate) { return ::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0; };
    // A result of 0 means no name gave a new folder.
    if (CaptureFile::CreateNumbered(parent, stem, kSuffix, make, path) == 0)
        return false;
    // The folder just made, opened without following a link: what comes
    // into its place meanwhile is never written into.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_path = path;
    m_windowsNames = WindowsName::isWindowsDisk(parent);
    return true;
}

QString PictureFolder::Name() const
{
    return QFileInfo(m_path).fileName();
}

QString PictureFolder::Write(const QString &stem, const QString &extension, const QByteArray &bytes)
{
    if (m_fd < 0)
        return {};
    QString stemThere = stem;
    QString extensionThere = extension;
    if (m_windowsNames)
        WindowsName::fit(stemThere, extensionThere);
    for (int number = 1; number <= CaptureFile::kMaxNumber; ++number) {
        const QString name = CaptureFile::NumberedName(stemThere, extensionThere, number);
        const QByteArray encoded = QFile::encodeName(name);
        // O_EXCL turns a taken name into EEXIST, which moves on to the next number; any other
        // error ends the attempt.
        const int fd = ::openat(m_fd, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The bytes count as written only once fsync succeeds; otherwise the new file is removed
        // and the result is empty.
        const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        ::close(fd);
        if (written)
            return name;
        ::unlinkat(m_fd, encoded.constData(), 0);
        return {};
    }
    return {};
}

void PictureFolder::Flush()
{
    if (m_fd >= 0)
        ::fsync(m_fd);
}
