#pragma once

#include <QFont>
#include <QString>

// A font in which text stands in width pixels: the font itself where the
// text fits; else the same face drawn narrower (down to half its width,
// where digits and kana still read), and only then smaller. For the fixed
// places the strips draw their short texts in (a sort tab's name),
// whose widths were set for a narrower face than the Japanese one here.
QFont FontToFit(const QFont &font, const QString &text, int width);
