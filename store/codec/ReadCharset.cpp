#include "store/codec/ReadCharset.h"

QString ByteOrderMarkCharset(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return QStringLiteral("unicode");
    if (bytes.startsWith("\xfe\xff"))
        return QStringLiteral("unicodefffe");
    return {};
}
