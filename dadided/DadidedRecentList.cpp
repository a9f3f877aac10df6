/*
 * Keeps the nine recent entries as three parallel arrays (name, folder, box id), mirrored in the
 * "Recent" settings section under the keys "n", "nD" and "nP". AddRecent reloads the section,
 * moves the new file to the top and writes everything back. GetRecentMenuText reads the settings
 * directly rather than the arrays.
 */
#include "dadided/DadidedRecentList.h"

#include "dadided/CFolderSet.h"
#include "platform/VopaSet.h"

#include <algorithm>

namespace {

const QString kRecent = QStringLiteral("Recent");

QString nameKey(int n)
{
    return QString::number(n);
}
QString idKey(int n)
{
    return QString::number(n) + QLatin1Char('D');
}
QString folderKey(int n)
{
    return QString::number(n) + QLatin1Char('P');
}

} // namespace

DadidedRecentList::Entry DadidedRecentList::entry(int n) const
{
    return {m_names[size_t(n)], m_folders[size_t(n)], m_ids[size_t(n)]};
}

void DadidedRecentList::setEntry(int n, const Entry &entry)
{
    m_names[size_t(n)] = entry.name;
    m_folders[size_t(n)] = entry.folder;
    m_ids[size_t(n)] = entry.id;
}

void DadidedRecentList::LoadRecent()
{
    VopaSet &settings = VopaSet::instance();
    for (int n = 0; n < kCount; ++n) {
        m_names[size_t(n)] = settings.getString(kRecent, nameKey(n));
        // An absent id key loads as -1.
        m_ids[size_t(n)] = settings.getInt(kRecent, idKey(n), -1);
        m_folders[size_t(n)] = settings.getString(kRecent, folderKey(n));
    }
}

void DadidedRecentList::SaveRecent() const
{
    VopaSet &settings = VopaSet::instance();
    VopaSet::Batch batch(settings);
    for (int n = 0; n < kCount; ++n) {
        settings.writeString(kRecent, nameKey(n), m_names[size_t(n)]);
        settings.writeInt(kRecent, idKey(n), m_ids[size_t(n)]);
        settings.writeString(kRecent, folderKey(n), m_folders[size_t(n)]);
    }
}

void DadidedRecentList::AddRecent(const QString &path, int boxId)
{
    LoadRecent();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A file in the root keeps the root as its folder.
    const Entry added{path.mid(slash + 1), slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString(),
                      boxId};

    // Matching is by name alone and is case-sensitive, so a same-named file from another folder
    // takes over the older entry.
    const auto found = std::find(m_names.cbegin(), m_names.cend(), added.name);
    const int at = found == m_names.cend() ? -1 : int(found - m_names.cbegin());
    // When the name is already on top, nothing moves and nothing is saved.
    if (at == 0)
        return;
    Entry dropped;
    // A new name pushes entries 0..7 down to 1..8 and keeps the old entry 8 in dropped. A name
    // found at k moves only 0..k-1 down, overwriting its old slot: [a,b,c,d] adding c gives
    // [c,a,b,d].
    const int last = at == -1 ? kCount - 1 : at;
    if (at == -1)
        dropped = entry(kCount - 1);
    for (int n = last; n > 0; --n)
        setEntry(n, entry(n - 1));
    setEntry(0, added);

    // Close the gaps and the doubles the move left, in one pass.
    for (int i = 0; i <= kCount - 3; ++i) {
        if (m_names[size_t(i)].isEmpty())
            setEntry(i, entry(i + 1));
        if (i > 0 && m_names[size_t(i)] == m_names[size_t(i - 1)])
            setEntry(i, entry(i + 1));
    }
    // The last two slots are handled outside the loop. A double at 7 takes entry 8; otherwise an
    // empty 8 receives the pushed-out entry, which is empty when the name was found.
    if (m_names[7] == m_names[6])
        setEntry(7, entry(8));
    else if (m_names[8].isEmpty())
        setEntry(8, dropped);
    SaveRecent();
}

bool DadidedRecentList::GetRecentMenuText(int id, QString &title, QString &place,
                                          const Dadided::CFolderSet &boxes) const
{
    // Example: id 33087 is entry 2.
    const int n = id - kFirstCommand;
    if (n < 0 || n >= kCount)
        return false;
    VopaSet &settings = VopaSet::instance();
    const QString name = settings.getString(kRecent, nameKey(n));
    if (name.isEmpty())
        return false;
    title = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? name.chopped(4) : name;
    const int box = boxes.FindTopicByID(settings.getInt(kRecent, idKey(n), -1));
    const Dadided::TRAYDATA *tray = boxes.GetTopic(box);
    // A box that is found and is not of Type 2 is shown by its name; otherwise the folder is
    // shown.
    if (tray && tray->Type != 2) {
        place = tray->Name;
        return true;
    }
    const QString folder = settings.getString(kRecent, folderKey(n));
    // With more than one slash the last segment is shown ("/home/u/Notes" gives "Notes"); "/docs"
    // or an empty folder is shown as is.
    place = folder.count(QLatin1Char('/')) > 1 ? folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1) : folder;
    return true;
}
