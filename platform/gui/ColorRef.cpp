/*
 * Converts 0x00BBGGRR values to and from QColor; other colour specs are turned into RGB first, and
 * alpha is dropped.
 */
#include "platform/gui/ColorRef.h"

QColor ColorRefToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF QColorToColorRef(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}
