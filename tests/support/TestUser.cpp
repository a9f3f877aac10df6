/*
 * When the tests run as root, these helpers let test processes run as the unprivileged user named
 * by kUser. makeHome fills an environment with a home inside a folder. handOver checks that the
 * user exists and can run this test program, gives the folder to it, and only then marks the
 * environment with kMark, USER and LOGNAME. startAs later reads that mark and switches each
 * process it is given to the user before exec. An environment therefore switches processes only
 * once handOver has marked it, and only while this process's effective user is root.
 */
#include "tests/support/TestUser.h"

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user is looked up by this name only in handOver; startAs takes the name from the mark
// instead.
const char kUser[] = "vopa-im";
// The value stored under this variable is the user name that startAs looks up.
const QString kMark = QStringLiteral("VOPA_TEST_USER");

// Whether the user may reach and run path, asked as the user itself: the
// folders above it may be open to others, or to the user alone through an
// access list (tools/test.sh opens a clone under a closed home that way).
bool userReaches(const QString &path, uid_t uid, gid_t gid)
{
    const QByteArray name = QFile::encodeName(path);
    // The identity change happens in a child, so this process stays root; after setuid as root
    // every id is the user's, so access answers for the user alone.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool reaches = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0
            && ::access(name.constData(), X_OK) == 0;
        ::_exit(reaches ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool giveTo(const QString &folder, uid_t uid, gid_t gid)
{
    // The result is false if any chown fails, but the walk goes on. lchown changes symlinks
    // themselves, not what they point to, and Hidden includes dot files.
    bool given = ::chown(QFile::encodeName(folder).constData(), uid, gid) == 0;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        given = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && given;
    return given;
}

} // namespace

void TestUser::makeHome(QProcessEnvironment &environment, const QString &folder)
{
    // Each variable that TestEnvironment::makeHome reports is copied into environment as text.
    TestEnvironment::makeHome(QFile::encodeName(folder), [&](const char *variable, const QByteArray &path) {
        environment.insert(QLatin1String(variable), QFile::decodeName(path));
    });
    const QString temporary = folder + QStringLiteral("/home/tmp");
    QDir().mkpath(temporary);
    environment.insert(QStringLiteral("VOPA_TEST_HOME"), folder);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
}

QString TestUser::handOver(QProcessEnvironment &environment, const QString &folder)
{
    // Without root there is nothing to hand over, and the empty answer lets the test go on as its
    // own user.
    if (::geteuid() != 0)
        return {};
    const passwd *user = ::getpwnam(kUser);
    if (!user)
        return QStringLiteral("the tests run as root and there is no user %1 to run Mozc as (tools/test.sh makes it)")
            .arg(QLatin1String(kUser));
    if (!userReaches(QCoreApplication::applicationFilePath(), user->pw_uid, user->pw_gid))
        return QStringLiteral("the tests run as root and user %1 cannot reach the test program %2 to run it with Mozc")
            .arg(QLatin1String(kUser), QCoreApplication::applicationFilePath());
    if (!giveTo(folder, user->pw_uid, user->pw_gid))
        return QStringLiteral("the folder for user %1 cannot be given to it").arg(QLatin1String(kUser));
    // The mark is set last, after every check has passed, so a refused hand-over leaves
    // environment unmarked.
    environment.insert(kMark, QLatin1String(kUser));
    environment.insert(QStringLiteral("USER"), QLatin1String(kUser));
    environment.insert(QStringLiteral("LOGNAME"), QLatin1String(kUser));
    return {};
}

void TestUser::startAs(QProcess &process, const QProcessEnvironment &environment)
{
    if (::geteuid() != 0 || !environment.contains(kMark))
        return;
    const passwd *user = ::getpwnam(QFile::encodeName(environment.value(kMark)).constData());
    if (!user)
        return;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    // uid and gid are captured by value because the modifier runs in the forked child.
    process.setChildProcessModifier([uid, gid] {
        // Between fork and exec: only calls safe there. A failed switch
        // ends the child rather than run it as root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}
