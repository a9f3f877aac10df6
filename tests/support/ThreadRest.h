#pragma once

#include <QtGlobal>

// How long the window's thread goes on working after a moment, and the
// process with it: the calling thread (the window's) runs its event loop
// while a thread of the watch's own reads, every 20 ms, the CPU time the
// window's thread and the whole process have taken. A stretch of 500 ms
// is busy where a thread took more than a tenth of it; the thread rests
// from the end of its last busy stretch on. The watch ends once the
// process has been quiet for quietMs (under a twentieth of one core), or
// after limitMs.
//
// CPU time, not the clock: a machine busy with other work makes the
// thread wait longer but not work longer, so the figures hold on a loaded
// machine as on an idle one.
namespace ThreadRest {

struct Rest
{
    double windowRestS = 0;  // from the start until the window's thread rests
    double processRestS = 0; // until every thread of the process rests
    double windowCpuS = 0;   // CPU time the window's thread took meanwhile
    double processCpuS = 0;  // and the whole process
    bool quiet = false;      // the process came to rest before the limit
};

// Watches from now on; call on the window's thread.
Rest Watch(int quietMs = 3000, int limitMs = 900000);

} // namespace ThreadRest
