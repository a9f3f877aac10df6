#pragma once

#include "common/WinTypes.h"
#include "store/CHistoryMap.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class CFolderSet;
class CTopic;

// The date index with the entry work of the date view. Each entry names
// its paper by box id and path below the box folder and is matched
// exactly; its text form is only what is shown. The main frame keeps the
// index; the date tree reads it and is told of every change.
class DateIndex
{
public:
    explicit DateIndex(const CFolderSet &boxes) : m_boxes(boxes) {}

    // The day key of a local time.
    static QString DayKey(const QDateTime &local);
    // The day key of a file's last write; empty when it cannot be found.
    static QString DayKeyOfFile(const QString &path);
    // file's path below the folder of box; empty when it lies outside.
    static QString PathInBox(const QString &file, const CTopic &box);

    // The entry of a file of box (negative: the current box); nothing when
    // the file cannot be found or lies outside the box folder.
    std::optional<DateEntry> MakeDateEntry(const QString &path, int box) const;
    // The entry of file's last write for a paper at path as in box: the
    // entry a file gets where it is about to go.
    std::optional<DateEntry> MakeDateEntryAs(const QString &file, const QString &as, int box) const;
    // The key under which the index holds a file of the current box.
    BOOL FindDateKey(const QString &path, QString &key) const;
    void RemoveDateEntry(const QString &key, const QString &path);
    // The entry of source (filed under key) rewritten for folder in box;
    // nothing when box is the trash box (a paper in the trash has no date
    // entry) or source is not filed under key.
    std::optional<DateEntry> MoveDateEntry(const QString &key, const QString &source, const QString &folder,
                                           int box) const;
    void Add(const QString &key, const DateEntry &entry);

    // A paper of the current box was created, saved or given a new name
    // (from oldPath, empty when it kept its name): its one entry comes to
    // lie under the day of its present last write. With keepSameDay an entry
    // already under that day stays as it is.
    void FileUnderWriteDay(const QString &path, const QString &oldPath, bool keepSameDay);

    // The entry at position of key's list; null when there is none.
    const DateEntry *Entry(const QString &key, int position) const;
    // The box of an entry by its id; null when it is gone.
    const CTopic *BoxOf(const DateEntry &entry) const;
    // The file an entry names; empty when its box is gone.
    QString PathOf(const DateEntry &entry) const;
    // The text form with the box's present name, and the text read back,
    // the box found by its name or its folder's name.
    QString EntryText(const DateEntry &entry) const;
    std::optional<DateEntry> EntryFromText(const QString &text) const;

    const CHistoryMap::Map &map() const { return m_index.map(); }
    void Clear()
    {
        m_index.map().clear();
        Changed();
    }
    // Called after every change of the index.
    void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    const CTopic *Box(int box) const;
    void Changed() const;

    const CFolderSet &m_boxes;
    CHistoryMap m_index;
    std::function<void()> m_changed;
};
