#pragma once

#include "common/WinTypes.h"

class QPainter;

// DrawBoxIcon: the 32 x 32 icon of a box, its body tinted half with the
// box's tab colour and its outline on top; colour -1 is the trash box. The
// box chooser and the drop window draw their boxes with it.
void DrawBoxIcon(QPainter &painter, COLORREF color, int x, int y);
