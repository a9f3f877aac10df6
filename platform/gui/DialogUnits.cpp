/*
 * Measures the font once when built; X and Y then only scale units by the two stored measures.
 */
#include "platform/gui/DialogUnits.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

} // namespace

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    m_baseX = metrics.horizontalAdvance(kLetters) / kLetters.size();
    m_baseY = metrics.height();
}

int DialogUnits::X(double units) const
{
    // Example: with a 7 px average width, 10 units give lround(17.5) = 18 pixels, since lround
    // rounds halves away from zero.
    return int(std::lround(units * m_baseX / 4));
}

int DialogUnits::Y(double units) const
{
    return int(std::lround(units * m_baseY / 8));
}
