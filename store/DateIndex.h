#pragma once

#include "common/WinTypes.h"
#include "store/CHistoryMap.h"

#include <QDateTime>
#include <QString>

class CFolderSet;
class CTopic;

// The date index with the entry work of the date view: each entry is
// "hhmmss,seconds,size,box path" of a paper's last write, filed under the
// local day "YYYYMMDD" of that write. The box path begins with the box's
// name ("Box/sub/paper.txt"). The main frame keeps the index; the date view
// only reads it, so the index needs no window.
class DateIndex : public CHistoryMap
{
public:
    explicit DateIndex(const CFolderSet &boxes) : m_boxes(boxes) {}

    // The day key of a local time.
    static QString DayKey(const QDateTime &local);
    // The day key of a file's last write; empty when it cannot be found.
    static QString DayKeyOfFile(const QString &path);
    // The paper's path from its box on, as the entries keep it; empty when
    // the file lies outside the box.
    static QString MakeBoxRelativePath(const QString &file, const CTopic &box);

    // The entry of a file for box (negative: the current box); FALSE, with
    // entry untouched, when the file cannot be found.
    BOOL MakeDateEntry(const QString &path, QString &entry, int box) const;
    // The key under which the index holds a file of the current box.
    BOOL FindDateKey(const QString &path, QString &key) const;
    void RemoveDateEntry(const QString &key, const QString &path);
    // The entry of source (filed under key) rewritten for folder in box, or
    // "ゴミ箱" when box is the trash box.
    void MoveDateEntry(const QString &key, const QString &source, const QString &folder, int box,
                       QString &entry) const;

    // A paper of the current box was created, saved or given a new name
    // (from oldPath, empty when it kept its name): its one entry comes to
    // lie under the day of its present last write. With keepSameDay an entry
    // already under that day stays as it is.
    void FileUnderWriteDay(const QString &path, const QString &oldPath, bool keepSameDay);

    static QString TrashMarker();

private:
    const CTopic *Box(int box) const;

    const CFolderSet &m_boxes;
};
