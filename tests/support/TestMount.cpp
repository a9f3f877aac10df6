/*
 * Mounts file systems of a test's own as root and lets the test break them on purpose. Each
 * factory makes a TestMount with its own temporary folder and calls mount. mount first forks a
 * watcher shell that waits on a pipe, then runs the mounter, keeping its arguments so that
 * plugInAgain can repeat them. A stick is an image file made by a mkfs tool and loop-mounted
 * through a FUSE driver; driverOf finds that driver in /proc, so pull, stopAnswering and
 * answerAgain can kill it, stop it or continue it. A share starts its own sshd with keys and a
 * configuration in the folder and mounts it with sshfs; unmount in the destructor undoes all of
 * it.
 */
#include "tests/support/TestMount.h"

#include "tests/support/TestChild.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Looked in only when PATH does not find a tool, as sbin folders may be absent from it.
const QStringList kToolFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                                  QStringLiteral("/bin")};

// PATH first, then kToolFolders; an empty result is what callers take as "not installed".
QString tool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, kToolFolders) : found;
}

// Runs a tool to its end; its output on failure.
bool runTool(const QString &name, const QStringList &arguments, QString *output)
{
    const QString program = tool(name);
    if (program.isEmpty()) {
        *output = name + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    // Stdout and stderr are merged, so the failure text holds both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A 30 s timeout, a crash or a non-zero exit all fail. output is written only on failure, so a
    // caller's text stays as it was after a success.
    const bool ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok)
        *output = name + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

// The FUSE driver serving mountPoint: the process whose command line
// names it.
int driverOf(const QString &mountPoint)
{
    // Compared byte for byte with the NUL-separated arguments of each process.
    const QByteArray point = QFile::encodeName(mountPoint);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Names that are not pids give 0 and are skipped; a process that ended since the listing
        // fails to open and is skipped too.
        if (!pid.toInt() || !file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.readAll().split('\0');
        // Only a command whose first argument ends in exfat-fuse and that names the mount point
        // counts; -1 when none does.
        if (arguments.value(0).endsWith("exfat-fuse") && arguments.contains(point))
            return pid.toInt();
    }
    return -1;
}

// The processes whose parent is pid.
QList<int> childrenOf(int pid)
{
    QList<int> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.toInt() || !file.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks.
        const QByteArray stat = file.readAll();
        // The fields after the last ')' start at the state, so index 1 is the ppid. For example,
        // "42 (a) b) S 7 ..." gives S, 7, which matches pid 7.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toInt() == pid)
            children.append(entry.toInt());
    }
    return children;
}

// Whether pid runs still (a zombie has let go of everything).
bool processRuns(int pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means the process is gone and reaped.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    // The state letter follows ") ". Z counts as ended, since the driver is not this program's
    // child to reap.
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    // False when the file does not open or the write is short.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

// Every check runs before any folder or process is made, and why names the first thing missing.
std::unique_ptr<TestMount> TestMount::share(QString *why, const QStringList &options)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a share needs root");
        return nullptr;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        *why = QStringLiteral("no /dev/fuse");
        return nullptr;
    }
    for (const QString &program : {QStringLiteral("sshd"), QStringLiteral("ssh-keygen")}) {
        if (tool(program).isEmpty()) {
            *why = QStringLiteral("openssh-server is not installed");
            return nullptr;
        }
    }
    if (tool(QStringLiteral("sshfs")).isEmpty()) {
        *why = QStringLiteral("sshfs is not installed");
        return nullptr;
    }
    // The constructor is private. The unique_ptr owns the object, so each early return below goes
    // through the destructor, which unmounts and stops sshd.
    std::unique_ptr<TestMount> share(new TestMount);
    if (!share->serve(why))
        return nullptr;
    const passwd *user = ::getpwuid(::geteuid());
    const QString at = QStringLiteral("%1@127.0.0.1:%2").arg(QString::fromLocal8Bit(user->pw_name), share->served());
    // Only the test's own keys and known host: neither the user's ssh
    // configuration nor an agent is asked.
    QStringList connection = {QStringLiteral("IdentityFile=") + share->m_dir.filePath(QStringLiteral("user-key")),
                              QStringLiteral("IdentitiesOnly=yes"), QStringLiteral("IdentityAgent=none"),
                              QStringLiteral("UserKnownHostsFile=") + share->m_dir.filePath(QStringLiteral("known")),
                              QStringLiteral("GlobalKnownHostsFile=/dev/null"), QStringLiteral("StrictHostKeyChecking=yes"),
                              QStringLiteral("BatchMode=yes"), QStringLiteral("port=%1").arg(share->m_port)};
    // The caller's options (e.g. reconnect) follow the connection's own and are joined into one
    // comma list for -o.
    connection += options;
    // -F /dev/null keeps ssh from reading any configuration file. sshfs is stored as the mounter,
    // so plugInAgain connects again with the same arguments.
    if (!share->mount({QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                       connection.join(QLatin1Char(',')), at, share->path()},
                      why, QStringLiteral("sshfs")))
        return nullptr;
    return share;
}

bool TestMount::serve(QString *why)
{
    const QString folder = m_dir.path();
    if (!m_dir.isValid() || !QDir(folder).mkdir(QStringLiteral("served"))) {
        *why = QStringLiteral("no folder to serve");
        return false;
    }
    const QString hostKey = m_dir.filePath(QStringLiteral("host-key"));
    const QString userKey = m_dir.filePath(QStringLiteral("user-key"));
    // Two ed25519 keys with an empty passphrase (-N ""); a failing ssh-keygen leaves its output in
    // why.
    for (const QString &key : {hostKey, userKey}) {
        if (!runTool(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-C"), QStringLiteral("vopa-test"), QStringLiteral("-f"), key},
                     why))
            return false;
    }
    // Chosen once and kept in m_port, so serveAgain's sshd listens where sshfs already points.
    m_port = TestChild::freePort();
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    QFile hostPublic(hostKey + QStringLiteral(".pub"));
    // A .pub file reads "type key comment", and its first two words make the known-hosts line.
    const QStringList hostWords = hostPublic.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(hostPublic.readAll()).split(QLatin1Char(' '))
        : QStringList();
    QString authorized;
    {
        QFile userPublic(userKey + QStringLiteral(".pub"));
        if (userPublic.open(QIODevice::ReadOnly))
            authorized = QString::fromLatin1(userPublic.readAll());
    }
    // The server's SFTP part logs each request (each listing of a folder),
    // where the system's own is found; else sshd's built-in one serves.
    const QString sftpServer = QStandardPaths::findExecutable(
        QStringLiteral("sftp-server"), {QStringLiteral("/usr/lib/openssh"), QStringLiteral("/usr/libexec/openssh"),
                                        QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/ssh")});
    // With the system's sftp-server, INFO-level requests are appended to sftp.log, which logged
    // counts. With internal-sftp no log exists, so listings and openings give -1.
    const QString sftp = sftpServer.isEmpty()
        ? QStringLiteral("internal-sftp")
        : QStringLiteral("%1 -e -l INFO 2>>'%2'").arg(sftpServer, m_dir.filePath(QStringLiteral("sftp.log")));
    // Root logs in only by key, and only where sshd runs as root; the
    // temporary folder's modes are the test's, so sshd does not judge them.
    const bool written = m_port > 0 && hostWords.size() >= 2
        && writeText(m_dir.filePath(QStringLiteral("known")),
                     QStringLiteral("[127.0.0.1]:%1 %2 %3\n").arg(m_port).arg(hostWords[0], hostWords[1]))
        && writeText(m_dir.filePath(QStringLiteral("authorized")), authorized)
        && writeText(config,
                     QStringLiteral("HostKey %1\nAuthorizedKeysFile %2\nPidFile %3\nListenAddress 127.0.0.1\n"
                                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                    "Subsystem sftp %4\nLogLevel ERROR\n")
                         .arg(hostKey, m_dir.filePath(QStringLiteral("authorized")),
                              m_dir.filePath(QStringLiteral("sshd.pid")), sftp));
    if (!written) {
        *why = QStringLiteral("no configuration for sshd");
        return false;
    }
    return startServer(why);
}

bool TestMount::startServer(QString *why)
{
    // sshd, as root, keeps its unprivileged part in a fixed empty folder
    // that the system makes only when its own sshd starts.
    if (::geteuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd"));
    const QString log = m_dir.filePath(QStringLiteral("sshd.log"));
    // -D keeps sshd in the foreground and -e sends its messages to stderr. -p gives the port,
    // which the configuration leaves out.
    const int pid = TestChild::startServer(tool(QStringLiteral("sshd")),
                                           {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                                            m_dir.filePath(QStringLiteral("sshd_config")),
                                            QStringLiteral("-p"), QString::number(m_port)},
                                           log);
    m_serverPid = pid;
    // Up to 500 tries 10 ms apart, about 5 s. An sshd that has exited ends the wait early, and its
    // log becomes why.
    for (int waited = 0; waited < 500; ++waited) {
        if (TestChild::portAnswers(m_port))
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            // Already reaped, so unmount must neither signal it nor wait for it.
            m_serverPid = -1;
            break;
        }
        ::usleep(10000);
    }
    QFile output(log);
    *why = QStringLiteral("sshd does not start: ")
        + (output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll()).trimmed() : QString());
    return false;
}

std::unique_ptr<TestMount> TestMount::exfat(QString *why)
{
    // mkfs.exfat runs with no options, and mount gets -t exfat-fuse.
    return stick({QStringLiteral("exFAT"), QStringLiteral("exfat-fuse"), QStringLiteral("mount.exfat-fuse"),
                  QStringLiteral("exfatprogs"), QStringLiteral("mkfs.exfat"), {}},
                 why);
}

std::unique_ptr<TestMount> TestMount::ntfs(QString *why)
{
    // Quick (no zeroing of the image) and forced (it is no block device).
    return stick({QStringLiteral("NTFS"), QStringLiteral("ntfs-3g"), QStringLiteral("mount.ntfs-3g"),
                  QStringLiteral("ntfs-3g"), QStringLiteral("mkntfs"), {QStringLiteral("-Q"), QStringLiteral("-F")}},
                 why);
}

std::unique_ptr<TestMount> TestMount::stick(const Stick &kind, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting an %1 stick needs root").arg(kind.name);
        return nullptr;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        *why = QStringLiteral("no /dev/fuse");
        return nullptr;
    }
    // A missing mount helper is reported under the driver's name.
    if (tool(kind.mounter).isEmpty()) {
        *why = kind.driver + QStringLiteral(" is not installed");
        return nullptr;
    }
    if (tool(kind.maker).isEmpty()) {
        *why = kind.makerPackage + QStringLiteral(" is not installed");
        return nullptr;
    }
    std::unique_ptr<TestMount> stick(new TestMount);
    const QString image = stick->m_dir.filePath(QStringLiteral("stick.img"));
    QFile file(image);
    // 32 << 20 = 33554432 bytes (32 MiB); the size is set by resize, not written out.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
        *why = QStringLiteral("no room for the image");
        return nullptr;
    }
    file.close();
    // -o loop lets mount attach the image to a free loop device. The image stays second to last,
    // where plugInElsewhere looks for it.
    const QStringList loopMount = {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"), kind.driver,
                                   image, stick->path()};
    if (!runTool(kind.maker, kind.makerOptions + QStringList{image}, why) || !stick->mount(loopMount, why))
        return nullptr;
    // Looked up after the mount, once the driver runs; -1 when driverOf matches no process.
    stick->m_driverPid = driverOf(stick->path());
    return stick;
}

std::unique_ptr<TestMount> TestMount::imageCopy(const TestMount &stick, QString *why)
{
    // The source's -t value names the driver. A share or bind view has none and is refused.
    const qsizetype type = stick.m_arguments.indexOf(QStringLiteral("-t"));
    if (type < 0 || type + 1 >= stick.m_arguments.size()) {
        *why = QStringLiteral("no stick to copy");
        return nullptr;
    }
    ::sync();
    std::unique_ptr<TestMount> copy(new TestMount);
    const QString image = copy->m_dir.filePath(QStringLiteral("stick.img"));
    if (!QFile::copy(stick.m_dir.filePath(QStringLiteral("stick.img")), image)) {
        *why = QStringLiteral("the stick's image could not be copied");
        return nullptr;
    }
    if (!copy->mount({QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                      stick.m_arguments.at(type + 1), image, copy->path()},
                     why))
        return nullptr;
    copy->m_driverPid = driverOf(copy->path());
    return copy;
}

bool TestMount::pull(QString *why)
{
    if (!pullWithoutWaiting(why))
        return false;
    // And the mount answers as a dead one does.
    const QByteArray point = QFile::encodeName(path());
    struct stat st;
    // Polls up to 5000 × 1 ms (5 s) until stat fails with ENOTCONN; true is returned even if that
    // never comes.
    for (int waited = 0; waited < 5000 && !(::stat(point.constData(), &st) != 0 && errno == ENOTCONN); ++waited)
        ::usleep(1000);
    return true;
}

bool TestMount::pullWithoutWaiting(QString *why)
{
    // SIGKILL gives the driver no chance to flush or unmount, so the mount is left dead.
    if (m_driverPid <= 0 || ::kill(m_driverPid, SIGKILL) != 0) {
        if (why)
            *why = QStringLiteral("no driver of the stick to stop");
        return false;
    }
    // Gone once its files are closed: it is not this program's child, so
    // it is seen ending (or waiting as a zombie for its parent).
    for (int waited = 0; waited < 5000 && processRuns(m_driverPid); ++waited)
        ::usleep(1000);
    // The pid may be reused from here on, so it is forgotten.
    m_driverPid = -1;
    return true;
}

void TestMount::takeOut()
{
    QString output;
    // A plain umount first. If that fails (busy or dead), a lazy one (-l) detaches the mount at
    // once. Nothing runs when not mounted.
    if (m_mounted && !runTool(QStringLiteral("umount"), {path()}, &output))
        runTool(QStringLiteral("umount"), {QStringLiteral("-l"), path()}, &output);
    m_mounted = false;
}

bool TestMount::plugInAgain(QString *why)
{
    takeOut();
    // Reuses the mounter and arguments that mount stored: a share connects again through sshfs,
    // and a stick loop-mounts its image again.
    m_mounted = runTool(m_mounter, m_arguments, why);
    // The old driver was killed or is gone; the new mount has a new one.
    m_driverPid = driverOf(path());
    return m_mounted;
}

bool TestMount::plugInElsewhere(QString *why)
{
    // Kept so that unmount can lazily detach whatever dead mount stays there.
    const QString old = path();
    // path() is <folder>/elsewhere from now on, the second place the watcher shell unmounts.
    m_place = QStringLiteral("elsewhere");
    if (!QDir(m_dir.path()).mkpath(m_place)) {
        *why = QStringLiteral("no folder to mount on");
        return false;
    }
    // A device of its own, as a stick put in again is given while the dead
    // mount holds the old one (which the same device would only show again);
    // it reads the image, which first takes what the old device holds yet.
    ::sync();
    QProcess losetup;
    // -f takes the first free loop device and --show prints its name. The image is the second to
    // last argument of the loop mount.
    losetup.start(tool(QStringLiteral("losetup")), {QStringLiteral("-f"), QStringLiteral("--show"), m_arguments.at(
                                                        m_arguments.size() - 2)});
    const QString device = losetup.waitForFinished(30000) && losetup.exitCode() == 0
        ? QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed()
        : QString();
    if (device.isEmpty()) {
        *why = QStringLiteral("no loop device for the stick");
        return false;
    }
    // Mounted from the device rather than with -o loop, e.g. -t exfat-fuse /dev/loop3
    // <folder>/elsewhere.
    m_arguments = {QStringLiteral("-t"), m_arguments.at(m_arguments.indexOf(QStringLiteral("-t")) + 1), device,
                   path()};
    m_mounted = runTool(QStringLiteral("mount"), m_arguments, why);
    // Let go of once it is unmounted.
    QString output;
    runTool(QStringLiteral("losetup"), {QStringLiteral("-d"), device}, &output);
    m_driverPid = driverOf(path());
    // The dead mount at the old place goes with the test's end.
    m_deadPlaces.append(old);
    return m_mounted;
}

int TestMount::listings(const QString &folder) const
{
    // Matches sftp-server's line for opening a folder, with the path in quotes; the closing quote
    // keeps a/b from counting for a.
    return logged("opendir \"" + QFile::encodeName(folder) + '"');
}

// The closing quote and the blank bound the name, so a path that is the start of a longer one is
// not counted for it.
int TestMount::openings(const QString &file) const
{
    // "open "<path>" flags READ mode 0666"
    return logged("open \"" + QFile::encodeName(file) + "\" ");
}

int TestMount::logged(const QByteArray &request) const
{
    QFile log(m_dir.filePath(QStringLiteral("sftp.log")));
    // No log means internal-sftp serves, hence -1 rather than 0.
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    // The whole log is read again on each call, so counts run from the server's first start,
    // across restarts.
    int count = 0;
    // Its lines end in CR LF.
    for (const QByteArray &line : log.readAll().split('\n'))
        count += line.contains(request) ? 1 : 0;
    return count;
}

void TestMount::stopServing()
{
    if (m_serverPid <= 0)
        return;
    // Its connections first (its children, and theirs), then itself.
    QList<int> processes{m_serverPid};
    // Breadth first: each child found is appended and then searched itself, so the list grows
    // until no process has children.
    for (qsizetype i = 0; i < processes.size(); ++i)
        processes += childrenOf(processes[i]);
    // Killed from the end of the list, so sshd itself goes last.
    for (qsizetype i = processes.size() - 1; i >= 0; --i)
        ::kill(processes[i], SIGKILL);
    ::waitpid(m_serverPid, nullptr, 0);
    // Only sshd is waited for; the others are its children, not this program's.
    m_serverPid = -1;
}

bool TestMount::serveAgain(QString *why)
{
    // A running sshd is left as it is; otherwise a new one starts on m_port with the keys and
    // configuration that serve wrote.
    return m_serverPid > 0 || startServer(why);
}

bool TestMount::stopAnswering()
{
    // SIGSTOP freezes the driver, so the requests it serves block until SIGCONT. False when no
    // driver was found.
    return m_driverPid > 0 && ::kill(m_driverPid, SIGSTOP) == 0;
}

void TestMount::answerAgain()
{
    if (m_driverPid > 0)
        ::kill(m_driverPid, SIGCONT);
}

TestMount::SilenceEnd::SilenceEnd(TestMount &stick)
    : m_waiter([this, &stick] {
        // Up to 200 × 100 ms (20 s), or until m_ended is set; answerAgain follows either way.
        for (int waited = 0; waited < 200 && !m_ended; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stick.answerAgain();
    })
{
}

TestMount::SilenceEnd::~SilenceEnd()
{
    // The thread then wakes within 100 ms and continues the driver, so join does not wait out the
    // 20 s.
    m_ended = true;
    m_waiter.join();
}

std::unique_ptr<TestMount> TestMount::readOnlyView(const QString &folder, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("a read-only bind mount needs root");
        return nullptr;
    }
    std::unique_ptr<TestMount> view(new TestMount);
    // A bind mount, then a remount with ro,bind. The read-only flag holds for this mount point
    // only, and folder itself stays writable.
    if (!view->mount({QStringLiteral("--bind"), folder, view->path()}, why)
        || !runTool(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), view->path()}, why))
        return nullptr;
    return view;
}

std::unique_ptr<TestMount> TestMount::smallDisk(QString *why, qint64 bytes)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a small disk needs root");
        return nullptr;
    }
    std::unique_ptr<TestMount> disk(new TestMount);
    // A tmpfs with size=bytes, e.g. size=1048576 for the default 1 << 20, and mode 0755.
    if (!disk->mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=%1,mode=0755").arg(bytes), QStringLiteral("tmpfs"), disk->path()},
                     why))
        return nullptr;
    return disk;
}

bool TestMount::fill()
{
    const QByteArray filler = QFile::encodeName(path() + QStringLiteral("/.filler"));
    // Created on the disk itself, so it takes the disk's space.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large blocks first, then single bytes up to the last one.
    const QByteArray block(64 << 10, 'x');
    // 64 KiB writes run until one fails; then 1-byte writes fill what is left below a block.
    for (qsizetype size : {block.size(), qsizetype(1)}) {
        while (::write(fd, block.constData(), size_t(size)) > 0) {
        }
    }
    // errno from the last failed write: ENOSPC means full, and any other error gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void TestMount::makeRoom()
{
    // Removing the filler frees all it took.
    QFile::remove(path() + QStringLiteral("/.filler"));
}

bool TestMount::mount(const QStringList &arguments, QString *why, const QString &mounter)
{
    // Fails when the folder already exists, so each object mounts once.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("mount"))) {
        *why = QStringLiteral("no folder to mount on");
        return false;
    }
    // The watcher first, so that no mount outlives the program.
    int ends[2];
    const QByteArray places = QFile::encodeName(m_dir.path());
    // O_CLOEXEC keeps the write end out of every program started from here on, such as sshd and
    // the mounters. If one of them kept it, the watcher would never see the pipe close.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *why = QStringLiteral("no pipe for the watcher");
        return false;
    }
    const pid_t pid = ::fork();
    // In the child, the write end closes on exec, so the shell's read waits only for this program
    // to close its end or to exit.
    if (pid == 0) {
        // Out of the program's group and output, so that neither a signal
        // to the group nor the wait for the output's end waits for it.
        ::dup2(ends[0], STDIN_FILENO);
        // The pipe's read end is now stdin, so read returns at its end of file.
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::setsid();
        // Each place it was mounted on (plugInElsewhere's too).
        ::execl("/bin/sh", "sh", "-c",
                "read _; for m in \"$0\"/mount \"$0\"/elsewhere; do umount \"$m\" 2>/dev/null || umount -l \"$m\" "
                "2>/dev/null; done",
                places.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    // Held open for the object's life; closing it is what sets the watcher going.
    m_watcher = ends[1];
    m_watcherPid = pid;
    // Stored for plugInAgain, plugInElsewhere and imageCopy.
    m_arguments = arguments;
    m_mounter = mounter;
    m_mounted = runTool(mounter, arguments, why);
    return m_mounted;
}

void TestMount::unmount()
{
    // A stopped driver is continued first, since umount could block on it.
    answerAgain();
    takeOut();
    QString output;
    // Each place plugInElsewhere left behind.
    for (const QString &place : std::as_const(m_deadPlaces))
        runTool(QStringLiteral("umount"), {QStringLiteral("-l"), place}, &output);
    // Closing the write end wakes the watcher, which runs its umounts and exits; waitpid then
    // reaps it.
    if (m_watcher >= 0) {
        ::close(m_watcher);
        m_watcher = -1;
        ::waitpid(m_watcherPid, nullptr, 0);
    }
    // SIGTERM lets sshd end on its own; stopServing may already have reaped it.
    if (m_serverPid > 0) {
        ::kill(m_serverPid, SIGTERM);
        ::waitpid(m_serverPid, nullptr, 0);
        m_serverPid = -1;
    }
}

TestMount::~TestMount()
{
    // Everything the object started goes with it.
    unmount();
}
