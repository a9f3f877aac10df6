#include "store/DateIndex.h"

#include "store/CFolderSet.h"

#include <QFileInfo>

namespace {

// The part of an entry after its last comma: the box path.
QStringView boxPathOf(const QString &entry)
{
    return QStringView(entry).sliced(entry.lastIndexOf(QLatin1Char(',')) + 1);
}

} // namespace

QString DateIndex::TrashMarker()
{
    return QStringLiteral("ゴミ箱");
}

QString DateIndex::DayKey(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyyMMdd"));
}

QString DateIndex::DayKeyOfFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? DayKey(info.lastModified().toLocalTime()) : QString();
}

QString DateIndex::MakeBoxRelativePath(const QString &file, const CTopic &box)
{
    const QString &name = box.GetName();
    QString folder = box.GetPath();
    if (name.isEmpty())
        return {};
    if (!folder.contains(name)) {
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        while (folder.startsWith(QLatin1Char('/')))
            folder.remove(0, 1);
        folder = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    }
    if (file.contains(name)) {
        // The box's parent folder goes; the rest from the box's name on.
        const QString parent = folder.left(std::max<qsizetype>(0, folder.lastIndexOf(QLatin1Char('/'))));
        QString rest = file;
        if (!parent.isEmpty())
            rest.remove(parent);
        return rest.mid(rest.indexOf(name));
    }
    if (!folder.isEmpty() && file.contains(folder))
        return file.mid(file.indexOf(folder)).replace(folder, name);
    return {};
}

const CTopic *DateIndex::Box(int box) const
{
    return m_boxes.GetTopic(box < 0 ? -100 : box);
}

BOOL DateIndex::MakeDateEntry(const QString &path, QString &entry, int box) const
{
    const QFileInfo info(path);
    const CTopic *topic = Box(box);
    if (!info.exists() || !topic)
        return FALSE;
    const QDateTime written = info.lastModified().toLocalTime();
    entry = QStringLiteral("%1,%2,%3,%4")
                .arg(written.toString(QStringLiteral("HHmmss")))
                .arg(qint32(written.toSecsSinceEpoch()))
                .arg(qint32(info.size()))
                .arg(MakeBoxRelativePath(path, *topic));
    return TRUE;
}

BOOL DateIndex::FindDateKey(const QString &path, QString &key) const
{
    const CTopic *topic = Box(-1);
    const QString relative = topic ? MakeBoxRelativePath(path, *topic) : QString();
    if (map().empty() || relative.isEmpty())
        return FALSE;
    for (const auto &[day, entries] : map()) {
        for (const QString &entry : entries) {
            if (entry.contains(relative)) {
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
    const auto it = map().find(key);
    if (!topic || it == map().end())
        return;
    const QString relative = MakeBoxRelativePath(path, *topic);
    auto &entries = it->second;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const QString &entry) { return boxPathOf(entry) == relative; });
    if (found != entries.end())
        entries.erase(found);
}

void DateIndex::MoveDateEntry(const QString &key, const QString &source, const QString &folderIn, int box,
                              QString &entry) const
{
    const CTopic *target = Box(box);
    const CTopic *current = Box(-1);
    if (!target || !current)
        return;
    if (target->GetType() == 1) {
        entry = TrashMarker();
        return;
    }
    QString folder = folderIn;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString destination = MakeBoxRelativePath(folder, *target);
    const QString sourcePath = MakeBoxRelativePath(source, *current);
    const auto it = map().find(key);
    if (it == map().end() || sourcePath.isEmpty())
        return;
    for (const QString &filed : it->second) {
        const qsizetype at = filed.indexOf(sourcePath);
        if (at < 0)
            continue;
        const QString tail = filed.mid(at);
        entry = filed.left(at) + destination + tail.mid(tail.lastIndexOf(QLatin1Char('/')));
        return;
    }
}

void DateIndex::FileUnderWriteDay(const QString &path, const QString &oldPath, bool keepSameDay)
{
    const CTopic *topic = Box(-1);
    if (!topic || topic->GetType() != 0)
        return;
    const QString day = DayKeyOfFile(path);
    if (day.isEmpty())
        return;
    const QString filedPath = oldPath.isEmpty() ? path : oldPath;
    QString filedDay;
    const bool filed = FindDateKey(filedPath, filedDay);
    if (filed && keepSameDay && oldPath.isEmpty() && filedDay == day)
        return;
    if (filed)
        RemoveDateEntry(filedDay, filedPath);
    QString entry;
    if (MakeDateEntry(path, entry, -1))
        Add(day, entry);
}
