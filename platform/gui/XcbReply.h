#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply, freed as xcb asks (with free) when it goes.
struct FreeXcbReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeXcbReply>;
