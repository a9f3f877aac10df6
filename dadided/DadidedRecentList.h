#pragma once

#include <QString>

#include <array>

namespace Dadided {
class CFolderSet;
}

// The capture station's reader and writer of the recent papers (section
// "Recent", which the main program keeps too): the files it saved from a
// drop or a text capture go on top, and its tray menu shows the nine
// entries. Every operation reads the section first and writes it whole.
class DadidedRecentList
{
public:
    static constexpr int kCount = 9;
    // Tray-menu command of entry 0; entry n is kFirstCommand + n.
    static constexpr int kFirstCommand = 33085;

    void LoadRecent();
    void SaveRecent() const;
    void AddRecent(const QString &path, int boxId);
    // The title (".txt" cut off) and the place (the box's name, or the
    // folder's own name) of the menu item id; false for an empty entry.
    bool GetRecentMenuText(int id, QString &title, QString &place, const Dadided::CFolderSet &boxes) const;

    const QString &Name(int n) const { return m_names[size_t(n)]; }
    const QString &Folder(int n) const { return m_folders[size_t(n)]; }
    int BoxID(int n) const { return m_ids[size_t(n)]; }

private:
    struct Entry
    {
        QString name;
        QString folder;
        int id = -1;
    };
    Entry entry(int n) const;
    void setEntry(int n, const Entry &entry);

    std::array<QString, kCount> m_names;
    std::array<QString, kCount> m_folders;
    std::array<int, kCount> m_ids{-1, -1, -1, -1, -1, -1, -1, -1, -1};
};
