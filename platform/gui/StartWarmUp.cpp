#include "platform/gui/StartWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>

StartWarmUp::StartWarmUp()
    : m_fonts([] { QFontDatabase::families(); })
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
}

StartWarmUp::~StartWarmUp()
{
    m_fonts.join();
    if (m_sessionBus.joinable())
        m_sessionBus.join();
}
