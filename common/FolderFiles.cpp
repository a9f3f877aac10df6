/*
 * Lists a folder's plain files in name order, then keeps only names matching the prefix and
 * suffix.
 */
#include "common/FolderFiles.h"

#include <QDir>

QStringList FolderFiles(const QString &folder, QStringView prefix, QStringView suffix)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The prefix and suffix checks are case-sensitive.
    names.removeIf([&](const QString &name) { return !name.startsWith(prefix) || !name.endsWith(suffix); });
    return names;
}
