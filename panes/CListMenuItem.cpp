#include "panes/CListMenuItem.h"

#include <cstring>

namespace {

enum Image { FolderImage = 2, OpenFolderImage = 3 };

} // namespace

QString CListMenuItem::Joined(const QString &folder, const QString &name)
{
    // Made in one piece: a level's items make thousands of these.
    const qsizetype separator = folder.endsWith(QLatin1Char('/')) ? 0 : 1;
    QString path(folder.size() + separator + name.size(), Qt::Uninitialized);
    QChar *out = path.data();
    std::memcpy(out, folder.constData(), size_t(folder.size()) * sizeof(QChar));
    out += folder.size();
    if (separator)
        *out++ = QLatin1Char('/');
    std::memcpy(out, name.constData(), size_t(name.size()) * sizeof(QChar));
    return path;
}

qsizetype CListMenuItem::PrefixOf(QStringView path) const
{
    if (!path.startsWith(m_path))
        return -1;
    qsizetype at = m_path.size();
    if (!m_inFolder)
        return at;
    if (!m_path.endsWith(QLatin1Char('/'))) {
        if (at == path.size() || path[at] != QLatin1Char('/'))
            return -1;
        ++at;
    }
    return path.sliced(at).startsWith(m_name) ? at + m_name.size() : -1;
}

bool CListMenuItem::IsAt(QStringView path) const
{
    return PrefixOf(path) == path.size();
}

bool CListMenuItem::IsAbove(QStringView path) const
{
    // As a prefix of path joined with "/", where the item's path does not
    // end with one already.
    const qsizetype length = PrefixOf(path);
    if (length < 0)
        return false;
    if (length > 0 && path[length - 1] == QLatin1Char('/'))
        return true;
    return length < path.size() && path[length] == QLatin1Char('/');
}

std::vector<CListMenuItem> CListMenuItem::ItemsOf(const QString &folder, QList<FolderLevel::Entry> entries,
                                                  std::vector<CListMenuItem> room)
{
    // Made in place, once: an item has no move of its own. A name moved
    // costs no count of the text the level's names share.
    std::vector<CListMenuItem> items = std::move(room);
    items.clear();
    items.reserve(size_t(entries.size()));
    int id = 0;
    for (FolderLevel::Entry &entry : entries) {
        items.emplace_back(id++, std::move(entry.name), FolderImage, OpenFolderImage, folder,
                           ChildrenOf(entry.hasChildren));
    }
    return items;
}
