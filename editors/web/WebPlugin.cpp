#include "editors/web/WebPlugin.h"

#include "editors/web/CWebBrowser.h"
#include "editors/web/OfflineInterceptor.h"
#include "editors/web/WebBridge.h"

// The engine's own start-up routine: it makes the GL context that its views
// share with the application, as it does before the application object when
// it is linked into a program.
namespace QtWebEngineCore {
void initialize();
}

WebPlugin::WebPlugin()
{
    QtWebEngineCore::initialize();
}

IWebBrowser *WebPlugin::CreateBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent)
{
    return new CWebBrowser(view, codes, id, parent);
}

void WebPlugin::SetOffline(bool offline)
{
    WebBridge::interceptor()->setOffline(offline);
}

bool WebPlugin::IsOffline() const
{
    return WebBridge::interceptor()->isOffline();
}

bool WebPlugin::Wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs)
{
    return WebBridge::wait(start, timeoutMs);
}
