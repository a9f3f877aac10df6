/*
 * Checks whether the tests can act as the account "nobody" through runuser, has that account try
 * to read a file with cat, and while a SharedHome lives opens the test home's folders to others
 * with umask 022, restoring both afterwards.
 */
#include "tests/support/OtherAccount.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kAccount[] = "nobody";

} // namespace

namespace OtherAccount {

QString whyNot()
{
    if (::geteuid() != 0)
        return QStringLiteral("the tests do not run as root, so no other account can be tried");
    if (!::getpwnam(kAccount))
        return QStringLiteral("the machine has no account %1").arg(QLatin1String(kAccount));
    if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        return QStringLiteral("runuser is missing");
    return {};
}

bool reads(const QString &path)
{
    QProcess cat;
    cat.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QLatin1String(kAccount), QStringLiteral("--"),
                                          QStringLiteral("cat"), QStringLiteral("--"), path});
    // A read counts only when cat exits normally with status 0 within 30 seconds; a timeout counts
    // as unreadable.
    return cat.waitForFinished(30000) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
}

SharedHome::SharedHome()
    : m_umask(::umask(022))
{
    const QString root = TestEnvironment::home();
    // Each folder on the way from the test home down to its share folder, so the other account can
    // pass through to the data.
    for (const QString &folder : {root, root + QStringLiteral("/home"), root + QStringLiteral("/home/.local"),
                                  root + QStringLiteral("/home/.local/share")}) {
        struct stat st;
        // A folder that does not exist is skipped and so is not restored.
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            continue;
        // Only the permission bits are saved, so a 0700 folder goes back to 0700.
        m_modes.append({folder, st.st_mode & 07777});
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

SharedHome::~SharedHome()
{
    for (const auto &[folder, mode] : m_modes)
        ::chmod(QFile::encodeName(folder).constData(), mode);
    ::umask(m_umask);
}

} // namespace OtherAccount
