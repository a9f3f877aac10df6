/*
 * Answers questions about the running system from uname and the process's own user and group ids.
 * GetOSVersionText turns the kernel's release into a version line and returns one fixed code. The
 * three administrator checks are one test: the effective user is root, or the effective or any
 * supplementary group is gid 0 or carries a name in kAdministratorGroups.
 */
#include "platform/SystemInfo.h"

#include <QRegularExpression>
#include <QStringList>

#include <grp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace {

// The one code GetOSVersionText returns, whether or not text is given.
constexpr int kNewestSystem = 2000;

const QStringList kAdministratorGroups{QStringLiteral("root"), QStringLiteral("sudo"), QStringLiteral("wheel"),
                                       QStringLiteral("admin")};

// Gid 0 counts without a lookup; any other gid counts only where the group database knows it and
// its name is in the list, so an unknown gid never counts.
bool isAdministratorGroup(gid_t gid)
{
    if (gid == 0)
        return true;
    const group *entry = ::getgrgid(gid);
    return entry && kAdministratorGroups.contains(QString::fromLocal8Bit(entry->gr_name));
}

} // namespace

int GetOSVersionText(QString *text)
{
    if (!text)
        return kNewestSystem;
    // A release without a third number, such as "6.1-rc2", still matches with the third capture
    // empty, which toInt reads as 0; the build keeps only its low 16 bits.
    utsname system{};
    ::uname(&system);
    // "6.1.0-18-amd64": major, minor and the first number after them.
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(QString::fromLatin1(system.release));
    *text = QStringLiteral("%1 Version %2.%3 Build %4")
                .arg(QString::fromLatin1(system.sysname))
                .arg(numbers.captured(1).toInt())
                .arg(numbers.captured(2).toInt())
                .arg(numbers.captured(3).toInt() & 0xFFFF);
    return kNewestSystem;
}

bool IsAdminByTokenGroups()
{
    if (::geteuid() == 0 || isAdministratorGroup(::getegid()))
        return true;
    // Called with size 0, getgroups gives only the count; the second call may fill fewer, so the
    // loop goes by filled, and a negative result skips it.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (isAdministratorGroup(groups[size_t(i)]))
            return true;
    }
    return false;
}

bool IsAdminMember()
{
    return IsAdminByTokenGroups();
}

bool IsAdministrator()
{
    return IsAdminByTokenGroups();
}
