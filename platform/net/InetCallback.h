#pragma once

#include "platform/net/IInetLoader.h"

#include <functional>
#include <utility>

// An IInetLoader that hands the end of a transfer to a function, for owners
// that run more than one loader.
class InetCallback : public IInetLoader
{
public:
    explicit InetCallback(std::function<void(int statusCode)> complete)
        : m_complete(std::move(complete))
    {
    }

    void OnLoadComplete(int, int statusCode) override { m_complete(statusCode); }
    void OnLoadNotify(UINT, WPARAM, LPARAM) override {}

private:
    std::function<void(int)> m_complete;
};
