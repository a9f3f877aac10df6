#pragma once

#include "common/WinTypes.h"
#include "platform/FileOps.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class CFolderSet;

// The nine papers last saved or given a new name, for the recent-papers menu
// and the start switch that opens recent paper n. They live in the settings
// section "Recent", which the capture station reads and writes as well: every
// operation reads the section first and every change writes all nine entries
// back, so the arrays here are only a working copy. Entry 0 is the newest.
// A base of the main frame: no virtual functions.
class CRecentSet
{
public:
    static constexpr int kEntries = 9;
    // Commands of the recent-papers menu: entry i is kFirstCommand + i.
    static constexpr int kFirstCommand = 33085;

    // The command a start mode opens: modes 1 to 9 open entries 0 to 8,
    // any other number none (0). Numbers come from other programs, so the
    // range is checked before any arithmetic.
    static int CommandOfStartMode(int mode);
    // The entry a command stands for; -1 for any number outside the menu.
    static int EntryOf(int id);

    CRecentSet();
    CRecentSet(const CRecentSet &) = delete;
    CRecentSet &operator=(const CRecentSet &) = delete;

    // The box list that box IDs are looked up in and whose open sub-box
    // decides an entry's ID (the main frame passes itself).
    void SetRecentBoxes(const CFolderSet *boxes) { m_pBoxes = boxes; }

    void LoadRecent();
    void SaveRecent();

    // Puts a saved paper on top; with oldPath, the paper that had that name
    // now has path (after a rename).
    void AddRecent(const QString &path, int boxId, const QString &oldPath = QString());
    // The entry of the file name moves to the top with its new place: the
    // folder of box boxId, or folder with ID -1. With oldPath the entry of
    // that file name follows (a move that gave the file a numbered name).
    void MoveRecent(const QString &newPath, int boxId, const QString &folder = QString(),
                    const QString &oldPath = QString());
    // Removes the entry of that file name and box.
    void RemoveRecent(const QString &path, int boxId);
    // Clears every entry of the box in place.
    void RemoveRecentOfBox(int boxId);
    // Re-points the entries of the files a move really moved: only results
    // that are done count, so a copy, a refusal or a failure leaves the
    // entries alone. boxId is the target box, or -1 for a plain folder.
    void FollowMovedPapers(const QList<FileOps::Result> &results, int boxId);

    // Opens entry id - kFirstCommand through openPath (the frame's
    // OpenPath). An entry that cannot be opened, or whose path the system
    // cannot handle, is removed; error (when given) then says why.
    BOOL OpenRecent(int id, const std::function<BOOL(const QString &path)> &openPath, QString *error = nullptr);
    // The path entry id - kFirstCommand stands for: the folder of its box
    // when the box still exists, else its stored folder; empty for an empty
    // entry.
    QString GetRecentPath(int id);

    // The name (".txt" cut off) and the place (box name, or the folder's own
    // name) of a menu item; FALSE for an empty entry. boxes null is the
    // frame's own box list.
    BOOL GetRecentMenuText(int id, QString &name, QString &place, const CFolderSet *boxes = nullptr) const;
    // The item text of the recent-papers menu: "&n name\t[place]", or "&n "
    // for an empty entry, which the menu disables (enabled tells).
    QString RecentMenuItemText(int id, bool *enabled = nullptr) const;

    // The working copy as the last operation left it.
    const QString &RecentName(int i) const { return m_names[i]; }
    const QString &RecentFolder(int i) const { return m_folders[i]; }
    int RecentBoxID(int i) const { return m_ids[i]; }

private:
    struct Entry
    {
        QString name;
        QString folder;
        int id = -1;
    };
    Entry At(int i) const { return {m_names[i], m_folders[i], m_ids[i]}; }
    void Put(int i, const Entry &entry);
    // MoveRecent on the working copy; whether an entry moved.
    bool MoveEntry(const QString &newPath, int boxId, const QString &folder, const QString &oldPath);
    // The first entry named name (exact), or -1.
    int FindName(const QString &name) const;
    // Entries 0..upTo-1 move down one place; entry 0 becomes entry.
    void PutOnTop(int upTo, const Entry &entry);
    // The ID an entry put on top gets: 0 while a sub-box is open.
    int TopID(int boxId) const;

    std::array<QString, kEntries> m_names;
    std::array<QString, kEntries> m_folders;
    std::array<int, kEntries> m_ids;
    const CFolderSet *m_pBoxes = nullptr;
};
