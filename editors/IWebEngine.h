#pragma once

#include <QtPlugin>

#include <functional>

class IBrowserCodes;
class IBrowserView;
class IWebBrowser;
class QWidget;

// What the web module hands the program once it is loaded: its views and the
// program-wide parts of the engine. The module's plugin object implements it.
class IWebEngine
{
public:
    virtual ~IWebEngine() = default;

    virtual IWebBrowser *CreateBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent) = 0;
    virtual void SetOffline(bool offline) = 0;
    virtual bool IsOffline() const = 0;
    // The engine's one blocking wait (see WebBridge::wait).
    virtual bool Wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs) = 0;
};

#define VOPA_WEB_ENGINE_IID "jp.qel.vopa.IWebEngine/1"
Q_DECLARE_INTERFACE(IWebEngine, VOPA_WEB_ENGINE_IID)
