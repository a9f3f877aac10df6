/*
 * Keeps one process-wide store host, set and read atomically; it is null until a host is set.
 */
#include "store/StoreHost.h"

#include <atomic>

namespace {
std::atomic<StoreHost *> g_host{nullptr};
}

StoreHost *StoreHost::instance()
{
    return g_host.load();
}

void StoreHost::setInstance(StoreHost *host)
{
    g_host.store(host);
}
