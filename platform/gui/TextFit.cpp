#include "platform/gui/TextFit.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kNarrowestStretch = 50;
constexpr int kSmallestPixels = 6;

int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

QFont FontToFit(const QFont &font, const QString &text, int width)
{
    const int need = advance(font, text);
    if (need <= width || need == 0)
        return font;
    QFont fitted = font;
    fitted.setStretch(std::max(kNarrowestStretch, width * 100 / need));
    // The stretch is rounded to whole pixels per glyph: narrow it further
    // while a pixel or two stands out.
    while (advance(fitted, text) > width && fitted.stretch() > kNarrowestStretch)
        fitted.setStretch(fitted.stretch() - 1);
    if (fitted.pixelSize() < 0)
        fitted.setPixelSize(QFontInfo(fitted).pixelSize());
    while (advance(fitted, text) > width && fitted.pixelSize() > kSmallestPixels)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}
