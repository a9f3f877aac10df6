/*
 * Numbers come from a test's function when one is set, else from Qt's global generator, always
 * within 0 to 32767.
 */
#include "store/StoreRandom.h"

#include <QRandomGenerator>

namespace {
std::function<int()> &source()
{
    // A function-local static, so the source exists before its first use from any caller.
    static std::function<int()> s;
    return s;
}
} // namespace

int StoreRandom::next()
{
    if (source())
        return source()() & 0x7fff;
    return int(QRandomGenerator::global()->bounded(32768u));
}

void StoreRandom::setSource(std::function<int()> s)
{
    source() = std::move(s);
}
