#pragma once

#include "store/DateEntry.h"

#include <QString>

#include <map>
#include <vector>

// The date index: for each local date ("yyyyMMdd") the papers written on
// it, one entry per event in the order they happened. It lives in memory
// only and fills again from the events after a restart.
class CHistoryMap
{
public:
    using Map = std::map<QString, std::vector<DateEntry>>;

    CHistoryMap() = default;
    virtual ~CHistoryMap() = default;

    // Appends entry under key (which becomes its day); a new key starts its
    // own list.
    void Add(const QString &key, DateEntry entry)
    {
        entry.dayKey = key;
        m_map[key].push_back(std::move(entry));
    }

    Map &map() { return m_map; }
    const Map &map() const { return m_map; }

private:
    Map m_map;
};
