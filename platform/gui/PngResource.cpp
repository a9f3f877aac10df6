#include "platform/gui/PngResource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

QImage LoadPngResource(const QString &resource)
{
    QFile file(resource);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Not Find Resource.");
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw QStringLiteral("Resource Size 0.");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Read as PNG straight away: left to guess, the reader first loads
    // every image-format plugin to ask it, for a format Qt decodes itself.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw QStringLiteral("Can Not Make Bitmap From Stream.");
    return image;
}
