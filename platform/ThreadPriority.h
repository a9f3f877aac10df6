#pragma once

// The priority of the calling thread among the process's threads.
namespace ThreadPriority {

// The calling thread (a worker) gives way to the window's thread: Linux
// keeps a nice value per thread, and this one's goes up by 10. It still
// runs on a busy machine, only after the threads that answer the user.
// Qt's own thread priorities change nothing under Linux's usual policy.
void GiveWayToWindow();

} // namespace ThreadPriority
