#pragma once

#include "common/WinTypes.h"

class QPainter;

// The marks the text editor draws for line breaks and spaces, shared with
// the preview of the box format dialog. Lines are drawn as the editor's
// line drawing always did: the end point of a segment is left out.

// Line-break mark styles 0..3, with the painter's pen; 4 and above draw
// nothing. x, y is the top left of the mark's cell, height the line height.
void DrawReturnMark(QPainter &p, int x, int y, int style, int height);

// count marks side by side, each width wide: a frame for a full-width space
// (half FALSE), a cup open at the top for a half-width one.
void DrawSpaceMarks(QPainter &p, int x, int y, int width, int height, BOOL half, COLORREF colour,
                    unsigned count);

// One space mark with the painter's pen, as wide as that space in the
// painter's font.
void DrawSpaceMark(QPainter &p, int x, int y, int height, BOOL half);
