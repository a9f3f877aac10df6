/*
 * Path rules for box folders, built on Normalized, which cleans a path and keeps empty as empty.
 * Holds and IsStrictlyInside compare cleaned paths by whole components. The refusal checks return
 * string ids, with 0 meaning accepted. FolderRefusal combines the direct-child check, NameRefusal
 * and BoxUsingFolder.
 */
#include "store/BoxFolderRules.h"

#include "common/StringIds.h"
#include "store/codec/Cp932.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

#include <algorithm>

QString BoxFolderRules::Normalized(const QString &path)
{
    // Empty stays empty, and every check below treats it as no folder.
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(path);
}

bool BoxFolderRules::Holds(const QString &folder, const QString &path)
{
    const QString f = Normalized(folder);
    const QString p = Normalized(path);
    if (f.isEmpty() || p.isEmpty())
        return false;
    // For example, "/a/Box" holds "/a/Box/" after cleaning, since the two become equal.
    return p == f || IsStrictlyInside(p, f);
}

bool BoxFolderRules::IsStrictlyInside(const QString &path, const QString &folder)
{
    const QString f = Normalized(folder);
    const QString p = Normalized(path);
    // A path no longer than the folder cannot lie below it.
    if (f.isEmpty() || p.size() <= f.size())
        return false;
    // A slash is added so that "/a/Box" gives the prefix "/a/Box/", which "/a/Boxes" lacks. The
    // root "/" already ends in one.
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    return p.startsWith(prefix);
}

QString BoxFolderRules::ParentWithinBox(const QString &current, const QString &box)
{
    // With box "/a/Box", current "/a/Box/x/y" gives "/a/Box/x". Current "/a/Box/x" gives empty,
    // because its parent is the box itself.
    const QString parent = QFileInfo(Normalized(current)).path();
    return IsStrictlyInside(current, box) && IsStrictlyInside(parent, box) ? parent : QString();
}

QString BoxFolderRules::BoxNameOf(const QString &folder)
{
    // The root has no file name, so its file system's display name is used, or failing that the
    // path.
    const QString name = QFileInfo(Normalized(folder)).fileName();
    if (!name.isEmpty())
        return name;
    const QString shown = QStorageInfo(Normalized(folder)).displayName();
    return shown.isEmpty() ? Normalized(folder) : shown;
}

QString BoxFolderRules::WithoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

bool BoxFolderRules::IsTooLong(const QString &path, int reserve, int limit)
{
    // For example, a path of 250 CP932 bytes with reserve 12 exceeds the default 260.
    if (Cp932::byteLength(path) + reserve > limit)
        return true;
    const QStringList names = path.split(QLatin1Char('/'));
    return std::any_of(names.begin(), names.end(), [](const QString &name) { return name.toUtf8().size() > 255; });
}

int BoxFolderRules::NameRefusal(const QString &name)
{
    if (name.isEmpty())
        return 0;
    // "." and ".." name the folder itself and its parent; any name ending in
    // a dot is one that Windows would change.
    if (name.endsWith(QLatin1Char('.')))
        return IDS_DOT_NAME;
    return 0;
}

int BoxFolderRules::BoxUsingFolder(const QString &folder, const CFolderSet &boxes, int box)
{
    const QString target = Normalized(folder);
    for (int i = 0; i < boxes.GetCount(); ++i) {
        // Skipping box lets a box keep its own folder.
        if (i != box && Normalized(boxes.GetTopic(i)->GetPath()) == target)
            return i;
    }
    return -1;
}

int BoxFolderRules::FolderRefusal(const QString &parent, const QString &folder, const CFolderSet &boxes, int box)
{
    // The folder must be a child of parent itself, whatever its name says.
    const QString made = Normalized(folder);
    // The folder must be a direct child. With parent "/a", the folder "/a/b/c" has the path "/a/b"
    // and is refused, as is "/a/b/.." once cleaned.
    if (made.isEmpty() || QFileInfo(made).path() != Normalized(parent) || !IsStrictlyInside(made, parent))
        return IDS_FOLDER_OUTSIDE;
    if (const int refusal = NameRefusal(QFileInfo(made).fileName()))
        return refusal;
    return BoxUsingFolder(made, boxes, box) >= 0 ? IDS_FOLDER_IN_USE : 0;
}
