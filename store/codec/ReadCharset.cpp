#include "store/codec/ReadCharset.h"

#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"

namespace {

// Whether name serves to read bytes: a known code that gives text for text.
bool readsAs(CTextCodeConverter &converter, const QString &name, const QByteArray &bytes, QString &text)
{
    if (name.isEmpty() || !CodeNames::isKnown(name))
        return false;
    QString out;
    if (!converter.ConvertToUnicode(name, bytes, out))
        return false;
    const bool someBytes = !bytes.isEmpty() && bytes.front() != '\0';
    if (out.isEmpty() && someBytes)
        return false;
    text = std::move(out);
    return true;
}

} // namespace

QString ChooseReadCharset(CTextCodeConverter &converter, const QString &proposed, const QByteArray &bytes,
                          QString &text)
{
    if (readsAs(converter, proposed, bytes, text))
        return proposed;
    QString detected;
    converter.DetectCharset(bytes, detected);
    converter.ResolveAsciiCharset(detected);
    if (readsAs(converter, detected, bytes, text))
        return detected;
    QString fallback;
    converter.GetDefaultCharset(fallback);
    text.clear();
    converter.ConvertToUnicode(fallback, bytes, text);
    return fallback;
}

QString ByteOrderMarkCharset(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return QStringLiteral("unicode");
    if (bytes.startsWith("\xfe\xff"))
        return QStringLiteral("unicodefffe");
    return {};
}
