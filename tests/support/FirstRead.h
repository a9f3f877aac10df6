#pragma once

#include "tests/support/HeldAccess.h"

#include <functional>

// While it lives, the first read of the file at path waits for act to run
// (the kernel's permission events, root only): what another user does in
// that moment, done at the worst time.
class FirstRead : public HeldAccess
{
public:
    FirstRead(const QString &path, std::function<void()> act)
        : HeldAccess(path, On::Reading, [act = std::move(act)] {
            act();
            return true;
        })
    {
    }
};
