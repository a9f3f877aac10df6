#pragma once

#include "common/WinTypes.h"

// What the interface colour dialog asks of the main frame: the colours of
// the large buttons, the box tab strip and the view-switch tabs take effect
// at once in the panes that show them.
class IFColorHost
{
public:
    virtual void ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab) = 0;

protected:
    ~IFColorHost() = default;
};
