#include "platform/gui/PngResource.h"

#include <QFile>

QImage LoadPngResource(const QString &resource)
{
    QFile file(resource);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Not Find Resource.");
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw QStringLiteral("Resource Size 0.");
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        throw QStringLiteral("Can Not Make Bitmap From Stream.");
    return image;
}
