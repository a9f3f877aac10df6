#pragma once

#include "common/WinTypes.h"

#include <QPixmap>

// The box images the box dialogs show: 0 the grey box body, 1 its
// outline, 2 a trash can, 3 a folder, drawn at any size.
namespace BoxImages {

enum Image { Body = 0, Outline = 1, TrashCan = 2, Folder = 3 };

QPixmap Pixmap(int image, int size);
// The box body blended half and half with a tab colour, the outline on top:
// the box as its tab will show it.
QPixmap Tinted(COLORREF tray, int size);
// The image of a box of type (0 box, 1 trash box, 2 temporary) with its tab
// colour.
QPixmap OfType(int type, COLORREF tray, int size);

} // namespace BoxImages
