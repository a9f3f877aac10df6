/*
 * Starts GNOME's mutter headless on Wayland, with its XWayland, inside a mount and network
 * namespace of its own, and opens that XWayland to the test through a display number outside. The
 * session runs as a chain: unshare, then a shell that mounts a tmpfs over the X socket folder,
 * then dbus-run-session, then mutter. Mutter's first program writes its display, authority file,
 * its own and mutter's pids and the bus address to session.info. start() polls that file, reads
 * the cookie, links a free outside socket to the XWayland's, then waits for a window manager on
 * it, with both waits sharing one 60 s deadline. The destructor removes the link and lock, then
 * ends the session.
 */
#include "tests/support/WaylandDesktop.h"

#include "tests/support/XWindows.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The authority entry name whose data is the cookie; connect() also hands xcb its length without
// the terminating NUL.
const char kCookieName[] = "MIT-MAGIC-COOKIE-1";
// Outside, this folder holds the test's link; inside the namespace, the script mounts a tmpfs over
// it.
const QString kSocketFolder = QStringLiteral("/tmp/.X11-unix");

// Inside the namespace: a socket folder of its own over the machine's, then
// the session (a bus of its own, which mutter on Wayland needs).
const char kNamespaceScript[] = "mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 vopa-test /tmp/.X11-unix "
                                "&& exec \"$@\"";
// The session's first program tells what it was given, then holds the
// session until it is ended or the test's process ends.
const char kFirstProgram[] = "printf '%s\\n%s\\n%s\\n%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" $$ $PPID "
                             "\"$DBUS_SESSION_BUS_ADDRESS\" > \"$1.part\" "
                             "&& mv \"$1.part\" \"$1\" && exec tail --pid=\"$2\" -f /dev/null";
// The first program writes, in order: display, authority file, its pid, its parent's (mutter's)
// pid, bus address; start() reads told[0] to told[4] in that order.
constexpr int kToldLines = 5;

} // namespace

// On failure the display is cleared even where linkDisplay had already set it, so isRunning() is
// false whenever there is a reason to skip; the link and lock stay recorded for the destructor.
WaylandDesktop::WaylandDesktop()
{
    m_reason = start();
    if (!m_reason.isEmpty())
        m_display.clear();
}

QString WaylandDesktop::start()
{
    // Each early return leaves m_session not started, so the destructor only removes what
    // linkDisplay made.
    if (::geteuid() != 0)
        return QStringLiteral("a namespace of its own (unshare -m -n) needs root");
    QStringList programs;
    // The order matters: programs[0] to [2] are used below as unshare, dbus-run-session and
    // mutter; Xwayland is only required to be found.
    for (const char *name : {"unshare", "dbus-run-session", "mutter", "Xwayland"}) {
        programs.append(QStandardPaths::findExecutable(QString::fromLatin1(name)));
        if (programs.last().isEmpty())
            return QString::fromLatin1(name) + QStringLiteral(" is not installed");
    }
    if (!m_runtime.isValid())
        return QStringLiteral("no runtime folder for the session");
    // The session inherits no DISPLAY or WAYLAND_DISPLAY of the machine, and its runtime folder is
    // the temporary one that also holds session.info and session.log.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_session.setProcessEnvironment(environment);
    m_session.setProcessChannelMode(QProcess::MergedChannels);
    // Merged output goes to session.log, whose tail lastWords() gives as a skip reason.
    m_session.setStandardOutputFile(m_runtime.filePath(QStringLiteral("session.log")));
    const QString info = m_runtime.filePath(QStringLiteral("session.info"));
    // In the namespace script, the second "sh" is $0, so "$@" is dbus-run-session -- mutter ... --
    // sh -c kFirstProgram; in the first program, info is $1 and the test's pid is $2, which tail
    // waits on.
    m_session.start(programs[0],
                    {QStringLiteral("-m"), QStringLiteral("-n"), QStringLiteral("--propagation"),
                     QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QString::fromLatin1(kNamespaceScript), QStringLiteral("sh"), programs[1], QStringLiteral("--"),
                     programs[2], QStringLiteral("--headless"), QStringLiteral("--wayland"),
                     QStringLiteral("--wayland-display"), QStringLiteral("vopa-test"),
                     QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"), QStringLiteral("--"),
                     QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(kFirstProgram),
                     QStringLiteral("sh"), info, QString::number(QCoreApplication::applicationPid())});
    const QDeadlineTimer deadline(60000);
    QStringList told;
    // Polls every 50 ms until all five lines are there, the session ends, or the deadline passes;
    // the first program's rename from .part means a half-written file is never read.
    while (m_session.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        told = sessionInfo();
        if (told.size() == kToldLines)
            break;
        m_session.waitForFinished(50);
    }
    // Covers both an early end of the session and the deadline passing.
    if (told.size() != kToldLines)
        return QStringLiteral("mutter on Wayland does not start: ") + lastWords();
    m_authority = told[1];
    m_firstProgram = told[2].toLongLong();
    m_mutter = told[3].toLongLong();
    m_bus = told[4];
    if (!readCookie())
        return QStringLiteral("XWayland's authority is not readable");
    if (!linkDisplay(told[0]))
        return QStringLiteral("no display number free for XWayland");
    // Uses what is left of the same 60 s deadline, checking every 50 ms.
    XWindows windows(*this);
    while (!deadline.hasExpired()) {
        if (windows.isManaged())
            return {};
        QThread::msleep(50);
    }
    return QStringLiteral("mutter does not manage its XWayland: ") + lastWords();
}

QStringList WaylandDesktop::sessionInfo() const
{
    QFile file(m_runtime.filePath(QStringLiteral("session.info")));
    // A missing file gives an empty list, which start() treats as not yet told.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString WaylandDesktop::lastWords() const
{
    QFile log(m_runtime.filePath(QStringLiteral("session.log")));
    // Only the last 400 bytes of the log; empty when it cannot be opened.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(400)) : QString();
}

bool WaylandDesktop::readCookie()
{
    // The authority file's entries: a family, then the address, the display
    // number, the name and the data, each with its length before it.
    QFile file(m_authority);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Family and lengths are big-endian 16-bit. The data of the first entry named kCookieName
    // wins; the result is false at the end without one, or when a field is shorter than its
    // length.
    QDataStream in(&file);
    in.setByteOrder(QDataStream::BigEndian);
    while (!in.atEnd()) {
        quint16 family = 0;
        in >> family;
        QByteArray fields[4];
        for (QByteArray &field : fields) {
            quint16 length = 0;
            in >> length;
            field.resize(length);
            if (in.readRawData(field.data(), length) != length)
                return false;
        }
        // fields[2] is the name, fields[3] the data.
        if (fields[2] == kCookieName) {
            m_cookie = fields[3];
            return true;
        }
    }
    return false;
}

bool WaylandDesktop::linkDisplay(const QString &inside)
{
    // Example: session process 4321 and inside display ":0" give /proc/4321/root/tmp/.X11-unix/X0;
    // a path through /proc's root link resolves in the namespace's mounts, so the link reaches the
    // socket under the tmpfs.
    const QString target =
        QStringLiteral("/proc/%1/root%2/X%3").arg(m_session.processId()).arg(kSocketFolder, inside.mid(1));
    ::mkdir(QFile::encodeName(kSocketFolder).constData(), 01777);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Numbers 1000 to 30999, at most 20 tries.
        const int number = 1000 + int(QRandomGenerator::global()->bounded(30000));
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        // O_EXCL makes taking the lock atomic: a number whose lock file already exists is skipped.
        const int fd = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd < 0)
            continue;
        // The lock holds the pid right-justified in ten characters plus a newline, eleven bytes.
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()).rightJustified(10) + '\n';
        const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
        ::close(fd);
        const QString socket = kSocketFolder + QStringLiteral("/X%1").arg(number);
        // If either step fails, removing the lock frees the number before the next try.
        if (written && QFile::link(target, socket)) {
            m_lock = lock;
            m_socket = socket;
            m_display = QStringLiteral(":%1").arg(number);
            return true;
        }
        QFile::remove(lock);
    }
    return false;
}

QProcessEnvironment WaylandDesktop::environment() const
{
    // Like XServer's environment, plus the session's authority file, and with WAYLAND_DISPLAY
    // removed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("XAUTHORITY"), m_authority);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

xcb_connection_t *WaylandDesktop::connect() const
{
    // Hands xcb the cookie read by readCookie() instead of leaving it to find an authority.
    xcb_auth_info_t auth{int(sizeof kCookieName - 1), const_cast<char *>(kCookieName), int(m_cookie.size()),
                         const_cast<char *>(m_cookie.constData())};
    return xcb_connect_to_display_with_auth_info(m_display.toLocal8Bit().constData(), &auth, nullptr);
}

QProcess *WaylandDesktop::startChildInside(const QString &name, const QStringList &args) const
{
    // The process has no parent object; merged output lets the caller read everything the child
    // wrote.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bus address is that of mutter's session; the offscreen platform needs no display.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // nsenter joins the first program's mount and network namespaces, then runs this test binary
    // again with --vopa-test-child=name ahead of the caller's arguments.
    process->start(QStandardPaths::findExecutable(QStringLiteral("nsenter")),
                   QStringList{QStringLiteral("-t"), QString::number(m_firstProgram), QStringLiteral("-m"),
                               QStringLiteral("-n"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("--vopa-test-child=") + name}
                       + args);
    return process;
}

void WaylandDesktop::removeLink()
{
    // linkDisplay sets both together, so an empty one means no link was made.
    if (!m_socket.isEmpty())
        QFile::remove(m_socket);
    if (!m_lock.isEmpty())
        QFile::remove(m_lock);
}

WaylandDesktop::~WaylandDesktop()
{
    // The link and lock go first, even when the session has already ended.
    removeLink();
    if (m_session.state() == QProcess::NotRunning)
        return;
    // The session ends with its first program; mutter and its bus with it.
    if (m_firstProgram > 0)
        ::kill(pid_t(m_firstProgram), SIGTERM);
    // Waits up to 10 s for the session to end after the SIGTERM.
    if (m_session.waitForFinished(10000))
        return;
    // Then SIGKILL goes to mutter and to the session process, with 5 s more to wait.
    if (m_mutter > 0)
        ::kill(pid_t(m_mutter), SIGKILL);
    m_session.kill();
    m_session.waitForFinished(5000);
}
