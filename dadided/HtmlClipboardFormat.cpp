#include "dadided/HtmlClipboardFormat.h"

#include "store/codec/PaperCharset.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>

namespace HtmlClipboardFormat {

namespace {

// The types under which browsers tell the page a selection came from.
const QStringList &sourceTypes()
{
    static const QStringList types = {QStringLiteral("text/x-moz-url-priv"), QStringLiteral("chromium/x-source-url")};
    return types;
}

// UTF-16 (as one browser writes its address types) or UTF-8.
QString decodeAddress(const QByteArray &bytes)
{
    const bool utf16 = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0';
    QString text = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                         : QString::fromUtf8(bytes);
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x00]")));
    if (end >= 0)
        text.truncate(end);
    return text.trimmed();
}

QByteArray offset(qsizetype value)
{
    return QByteArray::number(value).rightJustified(10, '0');
}

} // namespace

QString SourceUrl(const QMimeData &mime)
{
    for (const QString &type : sourceTypes()) {
        if (mime.hasFormat(type)) {
            const QString address = decodeAddress(mime.data(type));
            if (!address.isEmpty())
                return address;
        }
    }
    return {};
}

QByteArray Build(const QString &html, const QString &sourceUrl)
{
    const bool document = html.contains(QLatin1String("<html"), Qt::CaseInsensitive);
    const QByteArray before = document ? QByteArray() : QByteArrayLiteral("<html><body>\r\n<!--StartFragment-->");
    const QByteArray after = document ? QByteArray() : QByteArrayLiteral("<!--EndFragment-->\r\n</body>\r\n</html>");
    // Windows' format ended at a zero byte, and its readers stop there: a
    // NUL of the page is written as a page's save writes it.
    const QByteArray fragment = PaperCharset::PageText(html).toUtf8();
    QByteArray address = sourceUrl.toUtf8();
    address.replace('\r', "");
    address.replace('\n', "");

    // The header's length is fixed by its ten-digit numbers.
    const QByteArray zero = offset(0);
    const QByteArray sourceLine = address.isEmpty() ? QByteArray() : "SourceURL:" + address + "\r\n";
    const qsizetype headerLength = QByteArray("Version:0.9\r\nStartHTML:" + zero + "\r\nEndHTML:" + zero
                                              + "\r\nStartFragment:" + zero + "\r\nEndFragment:" + zero + "\r\n")
                                       .size()
        + sourceLine.size();
    const qsizetype startHtml = headerLength;
    const qsizetype startFragment = startHtml + before.size();
    const qsizetype endFragment = startFragment + fragment.size();
    const qsizetype endHtml = endFragment + after.size();
    return "Version:0.9\r\nStartHTML:" + offset(startHtml) + "\r\nEndHTML:" + offset(endHtml) + "\r\nStartFragment:"
        + offset(startFragment) + "\r\nEndFragment:" + offset(endFragment) + "\r\n" + sourceLine + before + fragment
        + after;
}

QByteArray FromMime(const QMimeData &mime)
{
    // An empty HTML part (or one that did not come in time) is no HTML:
    // the text is what was copied.
    const QString html = mime.hasHtml() ? mime.html() : QString();
    if (html.trimmed().isEmpty())
        return {};
    return Build(html, SourceUrl(mime));
}

bool HasUsableFormat(const QMimeData &mime)
{
    return mime.hasText() || mime.hasHtml();
}

} // namespace HtmlClipboardFormat
