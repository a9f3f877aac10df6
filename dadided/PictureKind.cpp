/*
 * Tells a picture's kind by the signature at the start of its bytes, checked kind by kind; bytes
 * matching none give an empty kind.
 */
#include "dadided/PictureKind.h"

#include <QByteArrayView>

PictureKind PictureKind::Of(const QByteArray &bytes)
{
    const auto holds = [&bytes](qsizetype at, QByteArrayView signature) {
        return bytes.size() >= at + signature.size() && QByteArrayView(bytes).sliced(at, signature.size()) == signature;
    };
    if (holds(0, "\x89PNG\r\n\x1a\n"))
        return {QLatin1String(".png"), QLatin1String("image/png")};
    if (holds(0, "\xff\xd8\xff"))
        return {QLatin1String(".jpg"), QLatin1String("image/jpeg")};
    if (holds(0, "GIF87a") || holds(0, "GIF89a"))
        return {QLatin1String(".gif"), QLatin1String("image/gif")};
    if (holds(0, "RIFF") && holds(8, "WEBP"))
        return {QLatin1String(".webp"), QLatin1String("image/webp")};
    if (holds(0, "BM"))
        return {QLatin1String(".bmp"), QLatin1String("image/bmp")};
    // The explicit length keeps the NUL bytes, at which a plain literal's length would stop.
    if (holds(0, QByteArrayView("\0\0\1\0", 4)))
        return {QLatin1String(".ico"), QLatin1String("image/x-icon")};
    return {};
}
