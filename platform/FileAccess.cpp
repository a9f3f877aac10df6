#include "platform/FileAccess.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char kAccessList[] = "system.posix_acl_access";

QList<QByteArray> attributeNames(int fd)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        names.resize(size);
        const ssize_t got = ::flistxattr(fd, names.data(), size_t(names.size()));
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        if (errno != ERANGE) // else one was added meanwhile
            return {};
    }
    names.chop(1); // the last name ends with its NUL too
    return names.split('\0');
}

bool readAttribute(int fd, const QByteArray &name, QByteArray &value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (got >= 0) {
            value.truncate(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The "user." attributes and Windows' own are FileAttributes::carry's: it
// knows which of them a copy keeps.
bool carriedHere(const QByteArray &name)
{
    return !name.startsWith("user.") && !name.startsWith("system.ntfs_");
}

} // namespace

bool FileAccess::carry(int fromFd, const struct stat &from, int toFd)
{
    struct stat to;
    if (::fstat(toFd, &to) != 0)
        return false;
    if (!giveOwner(from, toFd))
        ::fchown(toFd, uid_t(-1), from.st_gid); // the group alone, where the user is one of it
    // Set after the owner, whose change takes the capabilities away.
    bool hasAccessList = false;
    QByteArray value;
    for (const QByteArray &name : attributeNames(fromFd)) {
        if (!carriedHere(name) || !readAttribute(fromFd, name, value))
            continue;
        hasAccessList = hasAccessList || name == kAccessList;
        ::fsetxattr(toFd, name.constData(), value.constData(), size_t(value.size()), 0);
    }
    if (!hasAccessList)
        ::fremovexattr(toFd, kAccessList);
    // Last: a change of owner clears the set-id bits, and the group's bits
    // are the access list's mask.
    ::fchmod(toFd, from.st_mode & 07777);
    return ::fstat(toFd, &to) == 0 && to.st_uid == from.st_uid && to.st_gid == from.st_gid;
}

bool FileAccess::giveOwner(const struct stat &from, int toFd)
{
    struct stat to;
    if (::fstat(toFd, &to) != 0)
        return false;
    if (to.st_uid == from.st_uid && to.st_gid == from.st_gid)
        return true;
    return ::fchown(toFd, from.st_uid, from.st_gid) == 0 && ::fstat(toFd, &to) == 0 && to.st_uid == from.st_uid
        && to.st_gid == from.st_gid;
}
