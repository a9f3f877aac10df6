#pragma once

class QWidget;

// Moves a shown window into the layer above the others, or out of it,
// without hiding it. QWidget::setWindowFlag on a shown window hides it,
// makes a new native window and needs a show, which activates it; the
// native window takes the flag as it is, which on X11 asks the window
// manager for _NET_WM_STATE_ABOVE, or to take it away.
void SetStaysOnTop(QWidget *window, bool onTop);
