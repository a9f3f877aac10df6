#pragma once

#include "editors/IBrowserCodes.h"
#include "editors/IBrowserEditor.h"
#include "editors/IBrowserPanes.h"
#include "editors/IBrowserPapers.h"
#include "editors/IBrowserView.h"
#include "editors/IBrowserWriting.h"

// Everything the browser hosts and the handling of HTML and MHT papers need
// of the main frame, theme by theme. The frame answers it with one adapter
// and tests with a fake; the web view and the tool box take only the themes
// they use.
class IBrowserFrame : public IBrowserView,
                      public IBrowserPanes,
                      public IBrowserPapers,
                      public IBrowserCodes,
                      public IBrowserWriting,
                      public IBrowserEditor
{
};
