#pragma once

#include <thread>

// Two of Qt's own waits that the first window would otherwise have on the
// main thread, begun on threads of their own as soon as the application
// object exists:
// - the font database: fontconfig reads its whole configuration the first
//   time any text is measured, which the first widgets (the editor's own
//   text control among them) do as they are made;
// - on X11, the session bus: Qt's accessibility bridge connects to it the
//   first time a widget tells assistive technology anything, which a dock
//   widget does in its constructor (without a bus, the failed attempt to
//   start one is the wait).
// Both are thread-safe in Qt: the main thread, getting there later, finds
// the work done or waits for the rest of it. Made after the application
// object, ended before it goes.
class StartWarmUp
{
public:
    StartWarmUp();
    ~StartWarmUp();

    StartWarmUp(const StartWarmUp &) = delete;
    StartWarmUp &operator=(const StartWarmUp &) = delete;

private:
    std::thread m_fonts;
    std::thread m_sessionBus;
};
