/*
 * Turns URLs into the locations the program uses and passes the offline switch on to WebModule.
 */
#include "editors/IWebBrowser.h"

#include "editors/WebModule.h"

QString IWebBrowser::LocationOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}

void IWebBrowser::SetOffline(BOOL offline)
{
    WebModule::SetOffline(offline);
}

BOOL IWebBrowser::IsOffline()
{
    return WebModule::IsOffline();
}
