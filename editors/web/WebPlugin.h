/*
 * Declares the plugin object that builds browsers, switches the profile's offline interceptor and
 * hands the bridge's blocking wait to the program through IWebEngine.
 */
#pragma once

#include "editors/IWebEngine.h"

#include <QObject>

// The web module's entry: the object QPluginLoader hands the program.
class WebPlugin : public QObject, public IWebEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VOPA_WEB_ENGINE_IID)
    Q_INTERFACES(IWebEngine)

public:
    WebPlugin();

    IWebBrowser *CreateBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent) override;
    void SetOffline(bool offline) override;
    bool IsOffline() const override;
    bool Wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs) override;
};
