#pragma once

#include "panes/OutsideHost.h"

// What the link list asks of the main frame: a file of the program folder
// shown in the main browser pane.
class LinkListHost : public OutsideHost
{
public:
    virtual void ShowFileInBrowser(const QString &path) = 0;
};
