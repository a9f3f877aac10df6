/*
 * A function-local static hook, empty until set, decides on each call whether a test's hook hears
 * the beep or Qt sounds it.
 */
#include "platform/gui/MessageBeep.h"

#include <QApplication>

namespace {

std::function<void(UINT)> &beepHook()
{
    static std::function<void(UINT)> hook;
    return hook;
}

} // namespace

void MessageBeep(UINT type)
{
    if (beepHook())
        beepHook()(type);
    else
        QApplication::beep();
}

void SetMessageBeepHook(std::function<void(UINT type)> hook)
{
    beepHook() = std::move(hook);
}
