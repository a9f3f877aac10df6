#pragma once

#include <QFont>

// The units a dialog's controls are measured in, as its template gives
// them: a horizontal unit is a quarter of the font's average character
// width (over the 52 Latin letters), a vertical unit an eighth of its
// height. They grow with the font, so a dialog laid out in them keeps its
// texts whole under a larger system font.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);

    // Pixels of a length in units, horizontally and vertically.
    int X(double units) const;
    int Y(double units) const;

private:
    double m_baseX;
    double m_baseY;
};
