#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList kToolFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                                  QStringLiteral("/bin")};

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
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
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
    const QByteArray point = QFile::encodeName(mountPoint);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!pid.toInt() || !file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.readAll().split('\0');
        if (arguments.value(0).endsWith("exfat-fuse") && arguments.contains(point))
            return pid.toInt();
    }
    return -1;
}

// Whether pid runs still (a zombie has let go of everything).
bool processRuns(int pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

std::unique_ptr<TestMount> TestMount::exfat(QString *why)
{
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
    if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
        *why = QStringLiteral("no room for the image");
        return nullptr;
    }
    file.close();
    const QStringList loopMount = {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"), kind.driver,
                                   image, stick->path()};
    if (!runTool(kind.maker, kind.makerOptions + QStringList{image}, why) || !stick->mount(loopMount, why))
        return nullptr;
    stick->m_driverPid = driverOf(stick->path());
    return stick;
}

bool TestMount::pull(QString *why)
{
    if (!pullWithoutWaiting(why))
        return false;
    // And the mount answers as a dead one does.
    const QByteArray point = QFile::encodeName(path());
    struct stat st;
    for (int waited = 0; waited < 5000 && !(::stat(point.constData(), &st) != 0 && errno == ENOTCONN); ++waited)
        ::usleep(1000);
    return true;
}

bool TestMount::pullWithoutWaiting(QString *why)
{
    if (m_driverPid <= 0 || ::kill(m_driverPid, SIGKILL) != 0) {
        if (why)
            *why = QStringLiteral("no driver of the stick to stop");
        return false;
    }
    // Gone once its files are closed: it is not this program's child, so
    // it is seen ending (or waiting as a zombie for its parent).
    for (int waited = 0; waited < 5000 && processRuns(m_driverPid); ++waited)
        ::usleep(1000);
    m_driverPid = -1;
    return true;
}

void TestMount::takeOut()
{
    QString output;
    if (m_mounted && !runTool(QStringLiteral("umount"), {path()}, &output))
        runTool(QStringLiteral("umount"), {QStringLiteral("-l"), path()}, &output);
    m_mounted = false;
}

bool TestMount::plugInAgain(QString *why)
{
    takeOut();
    m_mounted = runTool(QStringLiteral("mount"), m_arguments, why);
    m_driverPid = driverOf(path());
    return m_mounted;
}

bool TestMount::plugInElsewhere(QString *why)
{
    const QString old = path();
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
    losetup.start(tool(QStringLiteral("losetup")), {QStringLiteral("-f"), QStringLiteral("--show"), m_arguments.at(
                                                        m_arguments.size() - 2)});
    const QString device = losetup.waitForFinished(30000) && losetup.exitCode() == 0
        ? QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed()
        : QString();
    if (device.isEmpty()) {
        *why = QStringLiteral("no loop device for the stick");
        return false;
    }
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

bool TestMount::stopAnswering()
{
    return m_driverPid > 0 && ::kill(m_driverPid, SIGSTOP) == 0;
}

void TestMount::answerAgain()
{
    if (m_driverPid > 0)
        ::kill(m_driverPid, SIGCONT);
}

std::unique_ptr<TestMount> TestMount::readOnlyView(const QString &folder, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("a read-only bind mount needs root");
        return nullptr;
    }
    std::unique_ptr<TestMount> view(new TestMount);
    if (!view->mount({QStringLiteral("--bind"), folder, view->path()}, why)
        || !runTool(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), view->path()}, why))
        return nullptr;
    return view;
}

bool TestMount::mount(const QStringList &arguments, QString *why)
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("mount"))) {
        *why = QStringLiteral("no folder to mount on");
        return false;
    }
    // The watcher first, so that no mount outlives the program.
    int ends[2];
    const QByteArray places = QFile::encodeName(m_dir.path());
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *why = QStringLiteral("no pipe for the watcher");
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Out of the program's group and output, so that neither a signal
        // to the group nor the wait for the output's end waits for it.
        ::dup2(ends[0], STDIN_FILENO);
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
    m_watcher = ends[1];
    m_watcherPid = pid;
    m_arguments = arguments;
    m_mounted = runTool(QStringLiteral("mount"), arguments, why);
    return m_mounted;
}

void TestMount::unmount()
{
    answerAgain();
    takeOut();
    QString output;
    for (const QString &place : std::as_const(m_deadPlaces))
        runTool(QStringLiteral("umount"), {QStringLiteral("-l"), place}, &output);
    if (m_watcher >= 0) {
        ::close(m_watcher);
        m_watcher = -1;
        ::waitpid(m_watcherPid, nullptr, 0);
    }
}

TestMount::~TestMount()
{
    unmount();
}
