#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <vector>

// One level of a folder menu (the box menu, the station's list menu): the
// sub-folders of a folder that the menu lists. Links are never followed (a
// link to a folder is not listed, so a loop of links ends the tree); hidden
// folders, companion ".files" folders (any case) and folders whose path is
// longer than 240 characters are left out. Names come in byte order, never
// in the file system's own. A name with a leading "." is hidden; where the
// file system keeps Windows' marks (NTFS), so is a folder Windows marks
// hidden, and one it marks system unless the menu shows system folders
// (systemFolders: Option/Jokyu and Option/System both on).
namespace FolderLevel {

constexpr int kPathLimit = 240;
// Levels with more entries than this are read off the user-interface
// thread.
constexpr int kUiThreadBudget = 512;

struct Entry
{
    QString name;
    // Whether it holds listed sub-folders: -1 not yet asked, 0 no, 1 yes.
    int hasChildren = -1;
};

} // namespace FolderLevel

// Moved as bytes in a list, as its string is.
Q_DECLARE_TYPEINFO(FolderLevel::Entry, Q_RELOCATABLE_TYPE);

namespace FolderLevel {

enum class Outcome { Complete, TooLarge, Unreadable, Stopped };

// Reads folder's listed sub-folders into entries. With budget > 0 the
// reading stops (TooLarge) once more entries than budget were met. stop,
// when given, ends it between entries.
Outcome Read(const QString &folder, QList<Entry> &entries, int budget = 0, const std::atomic<bool> *stop = nullptr,
             bool systemFolders = false);
// Whether folder has more sub-folders than budget, as far as its link count
// tells without reading it (file systems that count a folder's links).
bool HasManySubFolders(const QString &folder, int budget);
// Whether folder holds a sub-folder the menu would list: 1 yes, 0 no, -1
// not known after budget (when positive) entries.
int HasListedSubFolder(const QString &folder, int budget = 0, const std::atomic<bool> *stop = nullptr,
                       bool systemFolders = false);
// Asks HasListedSubFolder of every entry of the level read from folder.
void Probe(const QString &folder, QList<Entry> &entries, int budget = 0, const std::atomic<bool> *stop = nullptr,
           bool systemFolders = false);

// The names of a level's entries as views that stay valid once the entries
// are gone or their names were moved away: it holds the texts they are
// slices of (one for a level Read made, so holding costs nothing per name).
struct NameViews
{
    QList<QString> texts;
    std::vector<QStringView> names;
};
NameViews ViewsOf(const QList<Entry> &entries);
// HasListedSubFolder of each name in folder, in their order; those not
// asked before stop are -1.
QList<int> Probe(const QString &folder, const std::vector<QStringView> &names, int budget = 0,
                 const std::atomic<bool> *stop = nullptr, bool systemFolders = false);

} // namespace FolderLevel
