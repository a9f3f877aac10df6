/*
 * Runs the font database (after the given fontconfig set-up) and the image plugin load on one
 * thread, and connects the session bus on a second thread only where the platform is xcb. The
 * destructor joins whichever threads were started, so it blocks until their work is done.
 */
#include "platform/gui/StartWarmUp.h"

#include "platform/gui/FontConfigStart.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>

namespace {

// Nothing to read: the reader asks every plugin in turn, which loads them.
void loadImagePlugins()
{
    QBuffer nothing;
    QImageReader reader(&nothing);
    reader.canRead();
}

} // namespace

StartWarmUp::StartWarmUp(FontConfigStart *fontConfig)
    : m_catalogues([fontConfig] {
        if (fontConfig)
            fontConfig->Wait();
        QFontDatabase::families();
        loadImagePlugins();
    })
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
}

StartWarmUp::~StartWarmUp()
{
    m_catalogues.join();
    // The session bus thread was started only under xcb; otherwise it is not joinable.
    if (m_sessionBus.joinable())
        m_sessionBus.join();
}
