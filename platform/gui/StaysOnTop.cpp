/*
 * Changes only the top-layer flag, returns early when it is unchanged, and gives the new flags
 * straight to an existing native window.
 */
#include "platform/gui/StaysOnTop.h"

#include <QWidget>
#include <QWindow>

void SetStaysOnTop(QWidget *window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (flags == window->windowFlags())
        return;
    window->overrideWindowFlags(flags);
    if (QWindow *native = window->windowHandle())
        native->setFlags(flags);
}
