/*
 * A thread runs FcInit and raises the atomic flag that Wait blocks on; the flag is declared before
 * the thread, so it exists before the thread can set it.
 */
#include "platform/gui/FontConfigStart.h"

#include <fontconfig/fontconfig.h>

FontConfigStart::FontConfigStart()
    : m_thread([this] {
        FcInit();
        m_done = true;
        m_done.notify_all();
    })
{
}

FontConfigStart::~FontConfigStart()
{
    m_thread.join();
}

void FontConfigStart::Wait()
{
    m_done.wait(false);
}
