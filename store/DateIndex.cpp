/*
 * Keeps the date index's entries in step with the papers of the boxes. Entries are built from a
 * file's last write and its path below its box folder. They are found and removed by box id and
 * that relative path, and filed under the day key of the write. A negative box stands for the
 * current box throughout. The map changes only through Add, RemoveDateEntry and Clear, and each of
 * these runs the change handler after a change. MoveDateEntry only computes the moved entry, so
 * the caller must remove the old entry and add the new one.
 */
#include "store/DateIndex.h"

#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QFileInfo>

QString DateIndex::DayKey(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyyMMdd"));
}

QString DateIndex::DayKeyOfFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? DayKey(info.lastModified().toLocalTime()) : QString();
}

QString DateIndex::PathInBox(const QString &file, const CTopic &box)
{
    const QString folder = BoxFolderRules::Normalized(box.GetPath());
    const QString path = BoxFolderRules::Normalized(file);
    if (!BoxFolderRules::IsStrictlyInside(path, folder))
        return {};
    // A folder that ends in "/" already has its separator. With folder "/home/u/Box" and file
    // "/home/u/Box/x/y.txt", the result is "x/y.txt".
    return path.mid(folder.size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1));
}

const CTopic *DateIndex::Box(int box) const
{
    // Every negative box, which callers mean as the current box, is asked for as the same value
    // -100.
    return m_boxes.GetTopic(box < 0 ? -100 : box);
}

void DateIndex::Changed() const
{
    if (m_changed)
        m_changed();
}

std::optional<DateEntry> DateIndex::MakeDateEntry(const QString &path, int box) const
{
    return MakeDateEntryAs(path, path, box);
}

std::optional<DateEntry> DateIndex::MakeDateEntryAs(const QString &file, const QString &as, int box) const
{
    const QFileInfo info(file);
    const CTopic *topic = Box(box);
    if (!info.exists() || !topic)
        return std::nullopt;
    DateEntry entry;
    // The file's data comes from file, but the kept path comes from as, so the entry describes the
    // paper where it is about to go. An as outside the box gives nothing.
    entry.path = PathInBox(as, *topic);
    if (entry.path.isEmpty())
        return std::nullopt;
    const QDateTime written = info.lastModified().toLocalTime();
    entry.dayKey = DayKey(written);
    entry.time = written.toString(QStringLiteral("HHmmss"));
    // Seconds and size keep only their low 32 bits, because the entry's fields are qint32.
    entry.seconds = qint32(written.toSecsSinceEpoch());
    entry.size = qint32(info.size());
    entry.boxId = topic->GetID();
    return entry;
}

BOOL DateIndex::FindDateKey(const QString &path, QString &key) const
{
    const CTopic *topic = Box(-1);
    const QString relative = topic ? PathInBox(path, *topic) : QString();
    if (relative.isEmpty())
        return FALSE;
    // Scans every day's list; the first match in the map's order gives the key.
    for (const auto &[day, entries] : map()) {
        for (const DateEntry &entry : entries) {
            if (entry.boxId == topic->GetID() && entry.path == relative) {
                key = day;
                return TRUE;
            }
        }
    }
    return FALSE;
}

void DateIndex::RemoveDateEntry(const QString &key, const QString &path)
{
    const CTopic *topic = Box(-1);
    const auto it = m_index.map().find(key);
    if (!topic || it == m_index.map().end())
        return;
    const QString relative = PathInBox(path, *topic);
    auto &entries = it->second;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const DateEntry &entry) {
        return entry.boxId == topic->GetID() && entry.path == relative;
    });
    if (found == entries.end())
        return;
    entries.erase(found);
    // A day whose list becomes empty is dropped from the map. The handler runs only when an entry
    // was erased.
    if (entries.empty())
        m_index.map().erase(it);
    Changed();
}

std::optional<DateEntry> DateIndex::MoveDateEntry(const QString &key, const QString &source, const QString &folder,
                                                  int box) const
{
    const CTopic *target = Box(box);
    const CTopic *current = Box(-1);
    if (!target || !current || target->GetType() == CTopic::Trash)
        return std::nullopt;
    const QString from = PathInBox(source, *current);
    const auto it = map().find(key);
    if (from.isEmpty() || it == map().end())
        return std::nullopt;
    for (const DateEntry &filed : it->second) {
        if (filed.boxId != current->GetID() || filed.path != from)
            continue;
        DateEntry moved = filed;
        moved.boxId = target->GetID();
        // The new path is the file name joined to folder, taken relative to the target box; a
        // folder outside that box gives nothing.
        moved.path = PathInBox(BoxFolderRules::Normalized(folder) + QLatin1Char('/') + filed.FileName(), *target);
        if (moved.path.isEmpty())
            return std::nullopt;
        return moved;
    }
    return std::nullopt;
}

void DateIndex::Add(const QString &key, const DateEntry &entry)
{
    m_index.Add(key, entry);
    Changed();
}

void DateIndex::FileUnderWriteDay(const QString &path, const QString &oldPath, bool keepSameDay)
{
    const CTopic *topic = Box(-1);
    if (!topic || topic->GetType() != CTopic::Ordinary)
        return;
    const QString day = DayKeyOfFile(path);
    if (day.isEmpty())
        return;
    const QString filedPath = oldPath.isEmpty() ? path : oldPath;
    QString filedDay;
    const bool filed = FindDateKey(filedPath, filedDay);
    // keepSameDay leaves alone only a paper that kept its name and is already under its write day.
    // A renamed paper is always filed again so that its path changes.
    if (filed && keepSameDay && oldPath.isEmpty() && filedDay == day)
        return;
    // The old entry is removed before the new one is made, so a file whose entry cannot be made
    // ends with no entry.
    if (filed)
        RemoveDateEntry(filedDay, filedPath);
    if (const auto entry = MakeDateEntry(path, -1))
        Add(day, *entry);
}

const DateEntry *DateIndex::Entry(const QString &key, int position) const
{
    const auto it = map().find(key);
    if (it == map().end() || position < 0 || position >= int(it->second.size()))
        return nullptr;
    return &it->second[size_t(position)];
}

const CTopic *DateIndex::BoxOf(const DateEntry &entry) const
{
    const int box = m_boxes.FindTopicByID(entry.boxId);
    return box >= 0 ? m_boxes.GetTopic(box) : nullptr;
}

QString DateIndex::PathOf(const DateEntry &entry) const
{
    const CTopic *box = BoxOf(entry);
    if (!box)
        return {};
    const QString folder = BoxFolderRules::Normalized(box->GetPath());
    return folder.endsWith(QLatin1Char('/')) ? folder + entry.path : folder + QLatin1Char('/') + entry.path;
}

QString DateIndex::EntryText(const DateEntry &entry) const
{
    const CTopic *box = BoxOf(entry);
    return entry.Text(box ? box->GetName() : QString());
}

std::optional<DateEntry> DateIndex::EntryFromText(const QString &text) const
{
    QString name;
    std::optional<DateEntry> entry = DateEntry::Parse(text, &name);
    if (!entry)
        return std::nullopt;
    // A box by its name first, else by its folder's own name.
    for (const bool byFolder : {false, true}) {
        for (int i = 0; i < m_boxes.GetCount(); ++i) {
            const CTopic *box = m_boxes.GetTopic(i);
            const QString boxName = byFolder ? QFileInfo(BoxFolderRules::Normalized(box->GetPath())).fileName()
                                             : box->GetName();
            // The first box in list order whose name matches wins. The entry's day key stays empty
            // for the caller to set.
            if (boxName == name) {
                entry->boxId = box->GetID();
                return entry;
            }
        }
    }
    return std::nullopt;
}
