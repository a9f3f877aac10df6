#pragma once

#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <memory>

// A test on an X server of its own with a window manager on it (openbox),
// for what needs the manager's focus and stacking; skipped, saying why,
// where either cannot start.
class ManagedDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << server.skipReason().toStdString();
        manager = std::make_unique<WindowManager>(server);
        if (!manager->isRunning())
            GTEST_SKIP() << manager->skipReason().toStdString();
    }

    XServer server;
    std::unique_ptr<WindowManager> manager;
};
