#pragma once

#include <thread>

// Qt's own waits that the first window would otherwise have on the main
// thread, begun on threads of their own as soon as the application object
// exists:
// - the font database: fontconfig reads its whole configuration the first
//   time any text is measured, which the first widgets (the editor's own
//   text control among them) do as they are made;
// - the image format plugins: the first image read without a format named
//   (the style's own icons, the menu bar's among them) loads every plugin
//   to ask it whether it reads the file;
// - on X11, the session bus: Qt's accessibility bridge connects to it the
//   first time a widget tells assistive technology anything, which a dock
//   widget does in its constructor (without a bus, the failed attempt to
//   start one is the wait).
// All are thread-safe in Qt: the main thread, getting there later, finds
// the work done or waits for the rest of it. Made after the application
// object, ended before it goes.
class FontConfigStart;

class StartWarmUp
{
public:
    // fontConfig, when given, is fontconfig's own set-up begun earlier: the
    // font database waits for it rather than doing it again.
    explicit StartWarmUp(FontConfigStart *fontConfig = nullptr);
    ~StartWarmUp();

    StartWarmUp(const StartWarmUp &) = delete;
    StartWarmUp &operator=(const StartWarmUp &) = delete;

private:
    std::thread m_catalogues;
    std::thread m_sessionBus;
};
