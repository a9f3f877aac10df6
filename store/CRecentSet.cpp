/*
 * Keeps the recent papers list. Each place holds a file name, the identifier of its box (0 for a
 * sub-box paper, -1 for none) and its folder, in three arrays mirrored under keys "i", "iD" and
 * "iP" of the settings section "Recent". Every changing call first reloads all places with
 * LoadRecent, edits them in memory, and writes every place back with SaveRecent, so the settings
 * stay the reference. Menu command ids map to places through EntryOf. The boxes behind m_pBoxes,
 * when set, supply a box's current folder, so an entry follows its box.
 */
#include "store/CRecentSet.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/PathLimits.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/PathParts.h"

namespace {

const QString kSection = QStringLiteral("Recent");

QString nameKey(int i) { return QString::number(i); }
QString idKey(int i) { return QString::number(i) + QLatin1Char('D'); }
QString folderKey(int i) { return QString::number(i) + QLatin1Char('P'); }

} // namespace

// Start mode 1 gives the first command; anything outside 1..kEntries gives 0.
int CRecentSet::CommandOfStartMode(int mode)
{
    return mode >= 1 && mode <= kEntries ? kFirstCommand + mode - 1 : 0;
}

// Maps command ids back to places 0..kEntries-1; any other id gives -1.
int CRecentSet::EntryOf(int id)
{
    return id >= kFirstCommand && id < kFirstCommand + kEntries ? id - kFirstCommand : -1;
}

CRecentSet::CRecentSet()
{
    // -1 marks a place with no box until LoadRecent fills it.
    m_ids.fill(-1);
}

void CRecentSet::LoadRecent()
{
    for (int i = 0; i < kEntries; ++i) {
        m_names[i] = VopaSet::instance().getString(kSection, nameKey(i));
        m_ids[i] = VopaSet::instance().getInt(kSection, idKey(i), -1);
        m_folders[i] = VopaSet::instance().getString(kSection, folderKey(i));
    }
}

void CRecentSet::SaveRecent()
{
    VopaSet::Batch batch;
    for (int i = 0; i < kEntries; ++i) {
        // Every place is written, empty ones included, so removed entries are cleared from the
        // settings too.
        __WriteProfileString(kSection, nameKey(i), m_names[i]);
        __WriteProfileInt(kSection, idKey(i), m_ids[i]);
        __WriteProfileString(kSection, folderKey(i), m_folders[i]);
    }
}

void CRecentSet::Put(int i, const Entry &entry)
{
    m_names[i] = entry.name;
    m_folders[i] = entry.folder;
    m_ids[i] = entry.id;
}

int CRecentSet::FindName(const QString &name) const
{
    for (int i = 0; i < kEntries; ++i) {
        if (m_names[i] == name)
            return i;
    }
    return -1;
}

// Shifts places 0..upTo-1 down one, overwriting place upTo, then puts entry on top. With upTo 2,
// place 1 moves to 2 and place 0 to 1.
void CRecentSet::PutOnTop(int upTo, const Entry &entry)
{
    for (int i = upTo; i > 0; --i)
        Put(i, At(i - 1));
    Put(0, entry);
}

int CRecentSet::TopID(int boxId) const
{
    // A paper from an open sub-box is stored with box id 0 instead of its box's id.
    const CTopic *current = m_pBoxes ? m_pBoxes->GetTopic(-100) : nullptr;
    return current && current->IsSubBoxOpen() ? 0 : boxId;
}

void CRecentSet::AddRecent(const QString &path, int boxId, const QString &oldPath)
{
    LoadRecent();
    // A rename looks up the entry by its old name, so the entry is replaced rather than added a
    // second time.
    const int found = FindName(PathParts::FileName(oldPath.isEmpty() ? path : oldPath));
    // Saving the top paper again changes nothing, wherever it was saved.
    if (oldPath.isEmpty() && found == 0)
        return;

    std::optional<Entry> fallen;
    // A name not yet listed pushes every place down and the last one falls off. The fallen entry
    // is kept so it can come back if compacting frees a place.
    if (found < 0)
        fallen = At(kEntries - 1);
    PutOnTop(found < 0 ? kEntries - 1 : found, {PathParts::FileName(path), PathParts::Folder(path), TopID(boxId)});

    // Empty entries and repeats of the entry before close up; the first
    // place freed at the end takes back the entry that fell off.
    QList<Entry> kept;
    for (int i = 0; i < kEntries; ++i) {
        const Entry entry = At(i);
        if (entry.name.isEmpty() || (!kept.isEmpty() && kept.last().name == entry.name))
            continue;
        kept.append(entry);
    }
    if (fallen && !fallen->name.isEmpty() && kept.size() < kEntries)
        kept.append(*fallen);
    for (int i = 0; i < kEntries; ++i)
        Put(i, i < kept.size() ? kept[i] : Entry());
    SaveRecent();
}

void CRecentSet::MoveRecent(const QString &newPath, int boxId, const QString &folder, const QString &oldPath)
{
    LoadRecent();
    if (MoveEntry(newPath, boxId, folder, oldPath))
        SaveRecent();
}

bool CRecentSet::MoveEntry(const QString &newPath, int boxId, const QString &folder, const QString &oldPath)
{
    // The box, while still known, decides the folder; otherwise the folder passed in is used.
    const int box = boxId != -1 && m_pBoxes ? m_pBoxes->FindTopicByID(boxId) : -1;
    const QString target = box >= 0 ? m_pBoxes->GetTopic(box)->GetPath() : folder;
    if (target.isEmpty())
        return false;
    const int found = FindName(PathParts::FileName(oldPath.isEmpty() ? newPath : oldPath));
    // Only a listed paper is moved. It goes to the top under its new name.
    if (found < 0)
        return false;
    PutOnTop(found, {PathParts::FileName(newPath), target, TopID(boxId)});
    return true;
}

void CRecentSet::RemoveRecent(const QString &path, int boxId)
{
    LoadRecent();
    const QString name = PathParts::FileName(path);
    for (int i = 0; i < kEntries; ++i) {
        // Both name and box must match. Only the first matching place is removed; later places
        // close up and an empty place is left at the end.
        if (m_names[i] != name || m_ids[i] != boxId)
            continue;
        for (int j = i; j < kEntries - 1; ++j)
            Put(j, At(j + 1));
        Put(kEntries - 1, Entry());
        SaveRecent();
        return;
    }
}

void CRecentSet::RemoveRecentOfBox(int boxId)
{
    LoadRecent();
    bool changed = false;
    for (int i = 0; i < kEntries; ++i) {
        // Places are emptied without closing up; AddRecent closes the gaps on its next call.
        if (m_ids[i] == boxId) {
            Put(i, Entry());
            changed = true;
        }
    }
    if (changed)
        SaveRecent();
}

void CRecentSet::FollowMovedPapers(const QList<FileOps::Result> &results, int boxId)
{
    // Read once and written once, however many papers moved.
    LoadRecent();
    bool changed = false;
    for (const FileOps::Result &result : results) {
        // Only moves that completed with a target are followed. Each result's target folder is
        // used when the box is unknown.
        if (result.done() && !result.target.isEmpty())
            changed |= MoveEntry(result.target, boxId, PathParts::Folder(result.target), result.source);
    }
    if (changed)
        SaveRecent();
}

QString CRecentSet::GetRecentPath(int id)
{
    LoadRecent();
    // id is a menu command id, not a place index.
    const int i = EntryOf(id);
    if (i < 0 || m_names[i].isEmpty())
        return {};
    // The entry follows its box when the box's folder changed.
    const int box = m_pBoxes ? m_pBoxes->FindTopicByID(m_ids[i]) : -1;
    const QString folder = box >= 0 ? m_pBoxes->GetTopic(box)->GetPath() : m_folders[i];
    if (folder.isEmpty())
        return {};
    return PathParts::Join(folder, m_names[i]);
}

BOOL CRecentSet::OpenRecent(int id, const std::function<BOOL(const QString &path)> &openPath, QString *error)
{
    const QString path = GetRecentPath(id);
    if (path.isEmpty())
        return FALSE;
    const int i = EntryOf(id);
    // GetRecentPath has just reloaded the arrays, so this place's name and box are current.
    const QString name = m_names[i];
    const int boxId = m_ids[i];
    if (!PathLimits::Fits(path)) {
        if (error)
            *error = LoadString(IDS_PATH_TOO_LONG);
        // An entry whose path is too long, or that has no opener, or that fails to open, is
        // dropped from the list.
        RemoveRecent(name, boxId);
        return FALSE;
    }
    if (!openPath || !openPath(path)) {
        RemoveRecent(name, boxId);
        return FALSE;
    }
    return TRUE;
}

BOOL CRecentSet::GetRecentMenuText(int id, QString &name, QString &place, const CFolderSet *boxes) const
{
    const int i = EntryOf(id);
    if (i < 0)
        return FALSE;
    // Read straight from the settings, not from the arrays in memory.
    name = VopaSet::instance().getString(kSection, nameKey(i));
    if (name.isEmpty())
        return FALSE;
    // The ".txt" extension is hidden in the menu, in any letter case.
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name.chop(4);

    // Without boxes passed in, the set's own boxes are used.
    if (!boxes)
        boxes = m_pBoxes;
    const int box = boxes ? boxes->FindTopicByID(VopaSet::instance().getInt(kSection, idKey(i), -1)) : -1;
    const CTopic *topic = box >= 0 ? boxes->GetTopic(box) : nullptr;
    // A temporary box is not named; its papers show their folder instead.
    if (topic && topic->GetType() != CTopic::Temporary) {
        place = topic->GetName();
        return TRUE;
    }
    // A folder of two or more levels shows by its own name.
    place = VopaSet::instance().getString(kSection, folderKey(i));
    // A folder such as "/data" holds one slash and is shown whole.
    if (place.count(QLatin1Char('/')) >= 2)
        place = PathParts::FileName(place);
    return TRUE;
}

QString CRecentSet::RecentMenuItemText(int id, bool *enabled) const
{
    // The accelerator prefix: place 0 gives "&1 ".
    QString text = QStringLiteral("&%1 ").arg(EntryOf(id) + 1);
    QString name, place;
    const bool filled = GetRecentMenuText(id, name, place);
    // Filled text reads the name, a tab, then the place in brackets. An empty place yields only
    // the prefix and a disabled item.
    if (filled)
        text += name + QStringLiteral("\t[") + place + QLatin1Char(']');
    if (enabled)
        *enabled = filled;
    return text;
}
