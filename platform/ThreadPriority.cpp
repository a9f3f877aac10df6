#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace ThreadPriority {

void GiveWayToWindow()
{
    // A thread's id names that thread alone to setpriority.
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(nice + 10, 19));
}

} // namespace ThreadPriority
