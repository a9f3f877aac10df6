#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// Another user's hand at the worst time: while it lives, each opening (or
// read) of the file or folder at path waits until act has been asked, in a
// thread of the test's own, whether it does its deed now (the kernel's
// permission events, root only). Once act answers true it is not asked
// again, and the program goes on with the world act left.
class HeldAccess
{
public:
    enum class On { Opening, Reading };
    HeldAccess(const QString &path, On on, std::function<bool()> act);
    ~HeldAccess();
    HeldAccess(const HeldAccess &) = delete;
    HeldAccess &operator=(const HeldAccess &) = delete;

    // Whether the kernel holds such accesses here (root, and a kernel with
    // permission events); a test skips where it does not.
    bool watching() const { return m_fd >= 0; }
    bool acted() const { return m_acted; }

private:
    void answer();

    std::function<bool()> m_act;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_acted{false};
    std::thread m_thread;
};
