/*
 * Reads the server hosts from the Network settings and checks addresses against the connection
 * rules, with no network access. IsHostText is the single gate: ServerHost filters each setting
 * through it, and ServerUrl refuses any host it rejects. IsOnHost builds its reference with
 * ServerUrl, so both sides get the same parsing and the same default port.
 */
#include "platform/net/NetPolicy.h"

#include "platform/VopaSet.h"

#include <QRegularExpression>

namespace {

constexpr int kHttpsPort = 443;

} // namespace

const QString NetPolicy::kSection = QStringLiteral("Network");
const QString NetPolicy::kUpdateHostKey = QStringLiteral("UpdateHost");
const QString NetPolicy::kTickerHostKey = QStringLiteral("TickerHost");

QString NetPolicy::ServerHost(const QString &key)
{
    // Trimmed first, so " host " is accepted but "host path" is not.
    const QString text = VopaSet::instance().getString(kSection, key).trimmed();
    return IsHostText(text) ? text : QString();
}

bool NetPolicy::IsHostText(const QString &text)
{
    // A DNS name or IPv4 address, or an IPv6 address in brackets, and an
    // optional port.
    static const QRegularExpression host(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)"
        R"(|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = host.match(text);
    if (!match.hasMatch())
        return false;
    const QString port = match.captured(1);
    // The pattern allows up to five digits; this bounds their value, so "h:0" and "h:70000" fail
    // and "h:8443" passes.
    return port.isEmpty() || (port.toInt() > 0 && port.toInt() <= 65535);
}

QUrl NetPolicy::ServerUrl(const QString &host, const QString &path, const QString &query)
{
    if (!IsHostText(host))
        return {};
    QUrl url(QStringLiteral("https://") + host);
    // "a/b" and "/a/b" both give the path /a/b.
    url.setPath(path.startsWith(u'/') ? path : u'/' + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

bool NetPolicy::IsFetchableUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool NetPolicy::IsWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

bool NetPolicy::IsOnHost(const QUrl &url, const QString &host)
{
    const QUrl server = ServerUrl(host, QStringLiteral("/"));
    return server.isValid() && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
        && url.port(kHttpsPort) == server.port(kHttpsPort);
}
