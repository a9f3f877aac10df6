#pragma once

#include <QString>

class CFolderSet;

// The rules every box folder follows. Paths compare exactly and by whole
// components: "/a/Box" holds "/a/Box/sub" but not "/a/Boxes". A box folder
// name that is only dots or ends in a dot is refused (it would name another
// folder, or one that Windows cannot keep), and so is a folder that another
// box already uses or that does not lie below the folder it is made in.
class BoxFolderRules
{
public:
    // Without "." and ".." parts or trailing "/" (only "/" keeps its own).
    static QString Normalized(const QString &path);
    // folder itself or anything below it.
    static bool Holds(const QString &folder, const QString &path);
    // Below folder, not folder itself.
    static bool IsStrictlyInside(const QString &path, const QString &folder);
    // The parent of current when that parent still lies below box; empty
    // when current is the box folder or lies right in it.
    static QString ParentWithinBox(const QString &current, const QString &box);

    // The name a box of folder gets: the folder's own name; the root's is
    // the name of its file system.
    static QString BoxNameOf(const QString &folder);
    // text without the white space at its end.
    static QString WithoutTrailingSpace(QString text);
    // Whether path is too long to keep: limit ANSI (CP932) bytes with
    // reserve bytes more, or a name of more than 255 UTF-8 bytes.
    static bool IsTooLong(const QString &path, int reserve, int limit = 260);

    // The string id of why name cannot name a box folder; 0 when it can.
    static int NameRefusal(const QString &name);
    // The string id of why folder cannot become a new box folder made in
    // parent; 0 when it can. box names the box whose own folder it may
    // keep (-1: none).
    static int FolderRefusal(const QString &parent, const QString &folder, const CFolderSet &boxes, int box = -1);
    // The index of another box (not box) whose folder is folder; -1 when
    // none.
    static int BoxUsingFolder(const QString &folder, const CFolderSet &boxes, int box = -1);
};
