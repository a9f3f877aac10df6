#pragma once

#include "common/WinTypes.h"

#include <QString>

#include <functional>

class IBrowserCodes;
class IBrowserView;
class IWebBrowser;
class IWebEngine;
class QWidget;

// The road to the web module (vopaweb.so, in lib/vopa beside the program
// folder). Qt WebEngine costs the start-up a shared GL context, tens of
// megabytes and its helper process, and the first window needs none of it:
// the module is loaded with the first page a host shows. When it cannot be
// loaded, a host's page is a view that says so (MissingWebBrowser) and the
// program goes on without pages.
class WebModule
{
public:
    // How long a host waits for a page to load, in milliseconds.
    static constexpr int kLoadTimeout = 10000;

    // The loaded engine, loading it on the first call; nullptr when the
    // module cannot be loaded (LoadError says why).
    static IWebEngine *Engine();
    static QString LoadError();
    // Whether the module is loaded (nothing is loaded by asking).
    static bool IsLoaded();
    // The module's file; a stand-in path for tests, empty for the real one.
    static QString ModulePath();
    static void UseModulePath(const QString &path);

    // A web view for a host, or, without the module, the view that says so.
    static IWebBrowser *CreateBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent);

    // The program-wide offline switch; kept here until the module is loaded.
    static void SetOffline(BOOL offline);
    static BOOL IsOffline();

    // The engine's one blocking wait; false at once without the module.
    static bool Wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs);
};
