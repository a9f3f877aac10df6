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

CListMenuItem::Children CListMenuItem::ChildrenOf(int hasChildren)
{
    switch (hasChildren) {
    case 0: return Children::None;
    case 1: return Children::Some;
    default: return Children::Unknown;
    }
}

std::vector<CListMenuItem> CListMenuItem::ItemsOf(const QString &folder, const QList<FolderLevel::Entry> &entries)
{
    // Built in place: an item has no move of its own, and a copy costs.
    std::vector<CListMenuItem> items(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FolderLevel::Entry &entry = entries[i];
        CListMenuItem &item = items[size_t(i)];
        item.SetId(int(i));
        item.SetName(entry.name);
        item.SetImage(FolderImage);
        item.SetSelImage(OpenFolderImage);
        item.SetPath(Joined(folder, entry.name));
        item.SetHasChildren(ChildrenOf(entry.hasChildren));
    }
    return items;
}
