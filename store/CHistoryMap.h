#pragma once

#include <QString>

#include <map>
#include <vector>

// The date index: for each local date ("YYYYMMDD") the papers written on it,
// one entry per event in the order they happened. It lives in memory only
// and fills again from the events after a restart. The date view reads,
// moves and removes entries on the map itself.
class CHistoryMap
{
public:
    using Map = std::map<QString, std::vector<QString>>;

    CHistoryMap() = default;
    virtual ~CHistoryMap() = default;

    // Appends entry under key; a new key starts its own list.
    void Add(const QString &key, const QString &entry) { m_map[key].push_back(entry); }

    Map &map() { return m_map; }
    const Map &map() const { return m_map; }

private:
    Map m_map;
};
