#include "store/CHistoryMap.h"

namespace {

// An entry is "time,seconds,size,path": the path is all after the third
// comma, commas of its own included.
qsizetype pathStart(const QString &entry)
{
    qsizetype at = -1;
    for (int field = 0; field < 3; ++field) {
        at = entry.indexOf(QLatin1Char(','), at + 1);
        if (at < 0)
            return -1;
    }
    return at + 1;
}

} // namespace

int CHistoryMap::MovePaper(const QString &oldPath, const QString &newPath)
{
    int moved = 0;
    for (auto &[day, entries] : m_map) {
        for (QString &entry : entries) {
            const qsizetype start = pathStart(entry);
            if (start < 0 || QStringView(entry).sliced(start) != oldPath)
                continue;
            entry.replace(start, entry.size() - start, newPath);
            ++moved;
        }
    }
    return moved;
}
