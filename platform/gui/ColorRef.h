#pragma once

#include "common/WinTypes.h"

#include <QColor>

// COLORREF values are 0x00BBGGRR, as the settings and box records store
// them. Every colour that reaches a painter goes through these two.
QColor ColorRefToQColor(COLORREF color);
COLORREF QColorToColorRef(const QColor &color);
