#include "platform/gui/FontConfigStart.h"

#include <fontconfig/fontconfig.h>

FontConfigStart::FontConfigStart()
    : m_thread([] { FcInit(); })
{
}

FontConfigStart::~FontConfigStart()
{
    Wait();
}

void FontConfigStart::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
