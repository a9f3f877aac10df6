/*
 * Forks the spinning children in the constructor and keeps each child's pid. The destructor kills
 * every child first and only then reaps each one, so none is left as a zombie.
 */
#include "tests/support/CpuLoad.h"

#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

CpuLoad::CpuLoad(int perProcessor)
{
    const int count = perProcessor * QThread::idealThreadCount();
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only what is safe after a fork of a program with threads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (volatile unsigned spin = 0;; spin = spin + 1) {
            }
        }
        // A failed fork (-1) is skipped, so processes() can be fewer than were asked for.
        if (pid > 0)
            m_pids.append(pid);
    }
}

CpuLoad::~CpuLoad()
{
    for (const int pid : m_pids)
        ::kill(pid, SIGKILL);
    for (const int pid : m_pids)
        ::waitpid(pid, nullptr, 0);
}
