#pragma once

#include <QString>
#include <QUrl>

// The rules every outside connection of the programs follows. Server hosts
// are settings, empty until the user (or whoever installs the programs)
// names one; a feature whose host is empty says it is not configured.
// Everything fetched travels over https (the TLS set-up is NetTls's, beside
// the loaders). The rules need no network: the main program asks them
// without loading Qt Network.
class NetPolicy
{
public:
    // Section "Network" of the settings: the update server and the ticker
    // server, each "host" or "host:port".
    static const QString kSection;
    static const QString kUpdateHostKey;
    static const QString kTickerHostKey;

    // The host of a key, checked: a name or address with an optional port,
    // nothing else (no scheme, user, path or blank). Empty when unset or
    // malformed.
    static QString ServerHost(const QString &key);
    // Whether text is such a host.
    static bool IsHostText(const QString &text);
    // https://host/path with the query; invalid for an empty host.
    static QUrl ServerUrl(const QString &host, const QString &path, const QString &query = {});

    // An https address with a host and no user part: what may be fetched.
    static bool IsFetchableUrl(const QUrl &url);
    // An http or https address with a host: what may go to the desktop's
    // browser.
    static bool IsWebUrl(const QUrl &url);
    // Whether url is on host ("host" or "host:port", https port 443 when
    // none is given).
    static bool IsOnHost(const QUrl &url, const QString &host);
};
