/*
 * Opens the user's state folders under the XDG state home as folder descriptors, making them
 * private when asked. Any folder whose owner is not the effective user is refused.
 */
#include "platform/StateFolder.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StateFolder {

QByteArray pathOf(const char *name)
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative or unset XDG_STATE_HOME is passed over for ~/.local/state.
    if (!state.startsWith('/'))
        state = QFile::encodeName(QDir::homePath()) + "/.local/state";
    return state + "/Qel/Vopa/" + name;
}

int open(const char *name, Missing missing)
{
    const QByteArray path = pathOf(name);
    // O_NOFOLLOW refuses a link as the last name, and O_DIRECTORY refuses anything but a folder.
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.constData(), flags);
    // Only a missing folder is made. mkpath makes the parents, and Ensure makes the last level
    // 0700 and rejects a link or another user's folder there.
    if (fd < 0 && errno == ENOENT && missing == Missing::Make) {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        if (PrivateFolder::Ensure(QFile::decodeName(path)))
            fd = ::open(path.constData(), flags);
    }
    if (fd < 0)
        return -1;
    // Only the user's own folder, closed to others, holds what the user's
    // programs have under way.
    struct stat st;
    // A folder of the user's that is open to others is closed to 0700 rather than refused.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()
        || ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    // The path is joined to the current folder without cleaning, so any . or .. in it stays.
    return QFile::encodeName(QDir::currentPath()) + '/' + path;
}

} // namespace StateFolder
