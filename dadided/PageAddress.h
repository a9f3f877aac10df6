#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// The address a capture came from, as a base for the page's relative
// addresses. A browser may offer only the page's origin
// ("http://host:port", no path): that names the site, not the page, and
// stands for the site's root ("http://host:port/") as a browser reads an
// address with an empty path.
namespace PageAddress {

// Whether the address is an http or https origin alone: a host, no path
// (not even "/"), no query and no fragment.
bool IsOriginOnly(const QString &address);

// The address as a base: an origin alone with the path "/".
QString AsBase(const QString &address);
// The same as a URL to resolve against; an invalid one where the address
// is no absolute address.
QUrl BaseUrl(const QString &address);

// Whether an address begins with a scheme ("http:", "data:"), as a
// browser reads it: such an address is never resolved against a base.
bool HasScheme(QStringView address);

// A relative address resolved against the base as a browser resolves it;
// an address with a scheme of its own, or a base that is no absolute
// address, gives the address as it was.
QString Resolve(const QUrl &base, const QString &address);
QString Resolve(const QString &base, const QString &address);

} // namespace PageAddress
