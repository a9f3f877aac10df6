/*
 * Resolves a page's relative addresses against the address its capture came from, the way a
 * browser reads them. IsOriginOnly spots an http or https origin with no path, AsBase gives it the
 * path "/", BaseUrl makes the result an absolute QUrl, and Resolve resolves through that URL
 * unless the address has a scheme of its own.
 */
#include "dadided/PageAddress.h"

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

namespace PageAddress {

bool IsOriginOnly(const QString &address)
{
    const QUrl url(address.trimmed());
    return url.isValid() && isWebScheme(url.scheme()) && !url.host().isEmpty() && url.path().isEmpty()
        && !url.hasQuery() && !url.hasFragment();
}

QString AsBase(const QString &address)
{
    return IsOriginOnly(address) ? address.trimmed() + QLatin1Char('/') : address;
}

QUrl BaseUrl(const QString &address)
{
    const QUrl base(AsBase(address).trimmed(), QUrl::TolerantMode);
    // A relative or invalid result gives an empty QUrl, and Resolve then returns every address
    // unchanged.
    return base.isValid() && !base.isRelative() ? base : QUrl();
}

bool HasScheme(QStringView address)
{
    // A letter, then letters, digits, "+", "-" or ".", then ":".
    if (address.isEmpty() || !isAsciiLetter(address.front()))
        return false;
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == QLatin1Char(':'))
            return true;
        // So "C:\a" counts as having a scheme, while "a b:c" stops at the blank.
        if (!isAsciiLetter(c) && !c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return false;
}

QString Resolve(const QUrl &base, const QString &address)
{
    // A browser reads an address without its tabs and line breaks.
    QString read = address;
    read.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    if (!base.isValid() || read.isEmpty() || HasScheme(read))
        return address;
    const QUrl relative(read, QUrl::TolerantMode);
    return relative.isValid() ? base.resolved(relative).toString(QUrl::FullyEncoded) : address;
}

QString Resolve(const QString &base, const QString &address)
{
    return Resolve(BaseUrl(base), address);
}

} // namespace PageAddress
