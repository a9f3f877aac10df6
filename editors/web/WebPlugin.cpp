#include "editors/web/WebPlugin.h"

#include "editors/web/CWebBrowser.h"
#include "editors/web/OfflineInterceptor.h"
#include "editors/web/WebBridge.h"

#include <QQuickWindow>

// The engine's own start-up routine: it makes the GL context that it asks
// for as it starts, as it does before the application object when it is
// linked into a program.
namespace QtWebEngineCore {
void initialize();
}

WebPlugin::WebPlugin()
{
    // Pages are drawn by the engine's own software compositor into the
    // view, which the window paints as any other widget. A GL-drawn view
    // would need the window's surface to be GL: Qt would make the main
    // window anew under the user's typing (the keys sent meanwhile are lost,
    // the window gets a new id), or, made GL from its start, set GL up at
    // every start and put every paint of the window through it.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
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
