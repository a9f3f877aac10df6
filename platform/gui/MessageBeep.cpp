#include "platform/gui/MessageBeep.h"

#include <QApplication>

void MessageBeep(UINT)
{
    QApplication::beep();
}
