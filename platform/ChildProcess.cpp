/*
 * Starts an executable by posix_spawn, with its path as sole argument and this process's
 * environment, keeping its pid and a pidfd (-1 where the kernel gives none). WaitForExit polls
 * waitpid without blocking, sleeping in poll between tries until the deadline; the destructor
 * kills and reaps an unreaped child and closes the pidfd.
 */
#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// glibc 2.36 declares pidfd_open without C linkage for C++: the call goes
// straight to the kernel.
int openPidFd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const QString &path)
{
    const QByteArray program = QFile::encodeName(path);
    if (::access(program.constData(), X_OK) != 0)
        return nullptr;
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, openPidFd(pid)));
}

ChildProcess::ChildProcess(pid_t pid, int pidFd)
    : m_pid(pid)
    , m_pidFd(pidFd)
{
}

ChildProcess::~ChildProcess()
{
    if (!m_reaped) {
        Kill();
        // Retried after a signal so the killed child is reaped, not left as a zombie.
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool ChildProcess::WaitForExit(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_reaped) {
        const pid_t done = ::waitpid(m_pid, nullptr, WNOHANG);
        // Any other failure, such as ECHILD, also ends the wait, so it cannot spin.
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            m_reaped = true;
            break;
        }
        if (deadline.hasExpired())
            return false;
        // Without a pidfd (an old kernel) poll only sleeps: the child is
        // then looked at every millisecond.
        pollfd ended{m_pidFd, POLLIN, 0};
        ::poll(&ended, 1, int(qMin<qint64>(deadline.remainingTime(), m_pidFd >= 0 ? 1000 : 1)));
    }
    return true;
}

void ChildProcess::Kill()
{
    // Once reaped, the pid may belong to another process, so no signal goes out.
    if (!m_reaped)
        ::kill(m_pid, SIGKILL);
}
