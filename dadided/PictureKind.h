#pragma once

#include <QByteArray>
#include <QLatin1String>

// What a fetched file is by its own first bytes, never by its address or
// the server's word: a picture of one of the kinds every browser shows as
// a picture (PNG, JPEG, GIF, WebP, BMP, ICO), or nothing the station keeps.
// A picture is written with the extension of its kind, which is what a
// browser opening the file goes by: a page, a drawing (SVG, which can hold
// script) or text under a picture's address is no picture.
struct PictureKind
{
    QLatin1String extension;   // ".png"; empty for no picture
    QLatin1String contentType; // "image/png"

    static PictureKind Of(const QByteArray &bytes);
    bool IsPicture() const { return !extension.isEmpty(); }
};
