/*
 * Blocks every request whose scheme, compared without case, is a network one while the atomic
 * offline switch is on; other schemes such as file pass.
 */
#include "editors/web/OfflineInterceptor.h"

void OfflineInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (isOffline() && isNetworkScheme(info.requestUrl().scheme()))
        info.block(true);
}

bool OfflineInterceptor::isNetworkScheme(const QString &scheme)
{
    for (const char16_t *network : {u"http", u"https", u"ftp", u"ws", u"wss"}) {
        if (scheme.compare(QStringView(network), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
