#pragma once

#include <QString>

#include <memory>

#include <sys/types.h>

// A program this process starts and waits for, without Qt's process
// machinery: it can be started before the application object exists, so a
// program the start-up must wait for runs while Qt is being set up. The
// child inherits the standard channels and the environment. A child still
// running when its object goes is killed and reaped.
class ChildProcess
{
public:
    // Starts the executable at path; nullptr when it is missing or does not
    // start.
    static std::unique_ptr<ChildProcess> Start(const QString &path);
    ~ChildProcess();

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits until the child has ended, at most timeoutMs; false when it still
    // runs.
    bool WaitForExit(int timeoutMs);
    void Kill();

private:
    ChildProcess(pid_t pid, int pidFd);

    pid_t m_pid;
    int m_pidFd;
    bool m_reaped = false;
};
