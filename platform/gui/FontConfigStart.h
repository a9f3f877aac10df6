#pragma once

#include <thread>

// Fontconfig's own set-up (reading its configuration files and its font
// caches, some milliseconds) needs no application object: it begins on a
// thread at the top of main, while Qt sets itself up, and Qt's font
// database, filled later, finds it done. Made before the application
// object; the start's warm-up waits for it before it fills the database.
class FontConfigStart
{
public:
    FontConfigStart();
    ~FontConfigStart();

    FontConfigStart(const FontConfigStart &) = delete;
    FontConfigStart &operator=(const FontConfigStart &) = delete;

    // Returns when the set-up is done; called from one thread only.
    void Wait();

private:
    std::thread m_thread;
};
