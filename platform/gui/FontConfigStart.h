#pragma once

#include <atomic>
#include <thread>

// Fontconfig's own set-up (reading its configuration files and its font
// caches, some milliseconds) needs no application object: it begins on a
// thread at the top of main, while Qt sets itself up, and Qt's font
// database, filled later, finds it done. Every thread that would fill the
// database first waits for it: fontconfig does not wait for a set-up under
// way on another thread, it does the whole set-up again beside it. Made
// before the application object.
class FontConfigStart
{
public:
    FontConfigStart();
    ~FontConfigStart();

    FontConfigStart(const FontConfigStart &) = delete;
    FontConfigStart &operator=(const FontConfigStart &) = delete;

    // Returns when the set-up is done; from any thread, any number of times.
    void Wait();

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
