/*
 * Builds a notice joined with newlines: a heading line, one line per pair up to kNamedEntries,
 * then a line counting the rest.
 */
#include "store/InterruptedMoveNotice.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QStringList>

namespace {

constexpr qsizetype kNamedEntries = 10;

} // namespace

QString InterruptedMoveNotice::Text(const QList<InterruptedMoves::Pair> &bothSides)
{
    if (bothSides.isEmpty())
        return {};
    QStringList lines{LoadString(IDS_MOVE_CUT_BOTH_SIDES)};
    for (const InterruptedMoves::Pair &pair : bothSides.first(std::min(kNamedEntries, bothSides.size())))
        lines.append(LoadString(IDS_MOVE_CUT_ENTRY).arg(pair.source, pair.target));
    // Example: 13 pairs give ten entry lines and a line counting 3.
    if (bothSides.size() > kNamedEntries)
        lines.append(LoadString(IDS_NOT_MOVED_MORE).arg(bothSides.size() - kNamedEntries));
    return lines.join(QLatin1Char('\n'));
}
