#pragma once

#include "common/WinTypes.h"
#include "panes/CListMenuItem.h"
#include "panes/CListMenuWnd.h"
#include "platform/FolderLevel.h"
#include "platform/gui/CascadeMenu.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <memory>

class CTopicBox;
class FolderLevelThread;

// Unlike the station's list menu, it reads a level only when it opens, and
// a large one on a worker: a box of the main program may hold thousands of
// folders, and the tab strip goes on answering while they are read.
//
// The cascading menu of sub-boxes that opens beside a box tab, in the
// shared cascading menu (CascadeMenu): the menu is the root item, its
// children the sub-folders of the box's folder. A small level is read at
// once, a large one on a worker thread, after which it opens by itself.
// Choosing an item tells the owner (the tab strip); papers dropped on an
// item move into that sub-folder once the drag is over. While it is open, a
// click elsewhere, Esc or leaving the program closes it; one menu is open in
// the program at most.
class CListMenu : public CascadeMenu, public CListMenuItem
{
    Q_OBJECT

public:
    explicit CListMenu(QObject *parent = nullptr);
    ~CListMenu() override;

    // The sub-folders of folder become level 0: their number, or -1 while a
    // large level is read (rootRead follows). 0 for an absent folder.
    int SetRootFolder(const QString &folder);
    QString RootFolder() const { return GetPath(); }
    void SetBaseCommandId(quint16 id) { m_nBaseId = id; }
    // Folders Windows marks system are listed only with both on (Option
    // "Jokyu" and "System", read when the menu is made); hidden ones never.
    void SetFileFlags(int jokyu, int system)
    {
        m_nJokyu = jokyu;
        m_nSystem = system;
    }
    void SetTrayIndex(int box) { m_nTrayIndex = box; }
    int GetTrayIndex() const { return m_nTrayIndex; }
    // The images the items show: 0 tray, 1 closed box, 2 closed folder,
    // 3 open folder.
    int SetImageList(const QList<QPixmap> &images)
    {
        SetImages(images);
        return 1;
    }
    // The column lines; the border is a darker shade of it.
    void SetFrameColor(COLORREF c);

    // Opens level 0 at a point of the screen (its left edge there, or its
    // right edge with toTheRight false). False when the root has no
    // children.
    BOOL Open(const QPoint &at, CTopicBox *owner, BOOL toTheRight);
    void Close() override;
    CTopicBox *Owner() const;
    // The level window of level for item at a point of the screen; a level
    // not read yet opens once it is.
    BOOL OpenSubMenu(int level, const QPoint &at, CListMenuItem *item);
    void HideSubMenusFrom(int level) { HideLevelsFrom(level); }
    CListMenuWnd *Window(int level) const;
    // Builds the chosen path from the current items of levels 0 to level
    // and tells the owner.
    void SelectItem(int level, int index);
    // Joined with the root folder when full.
    QString GetSelectedPath(BOOL full) const;
    void SetDropFiles(const QStringList &paths, BOOL copy);
    const QStringList &DropFiles() const { return m_dropFiles; }
    // Moves (or copies) the waiting paths into the folder of the current
    // item of level.
    void DropIntoItem(int level, int index);

    // Reads item's level when it was not read: true when it is read now,
    // false while a worker reads it.
    bool ReadItem(CListMenuItem &item);
    // Whether a worker is reading a level now.
    bool IsReading() const;

signals:
    // An item was chosen (the base command id); delivered after the click.
    void chosen(int id);
    // A large level 0 was read: the number of its items.
    void rootRead(int count);

private:
    void BuildChildren(CListMenuItem &item, QList<FolderLevel::Entry> entries);
    CListMenuItem *FindItem(CListMenuItem &from, const QString &path);
    void StartReader(const QString &folder);
    // Drops the read in progress; EndReader ends the worker too.
    void StopReader();
    void EndReader();
    void OnLevelRead(quint64 serial, const QString &folder, const FolderLevelItems &items);
    void OnLevelProbed(quint64 serial, const QString &folder, const QList<int> &answers);

    bool SystemFoldersShown() const { return m_nJokyu != 0 && m_nSystem != 0; }

    quint16 m_nBaseId = 0;
    int m_nTrayIndex = 0;
    int m_nJokyu = 0;
    int m_nSystem = 0;
    QStringList m_dropFiles;
    BOOL m_bCopy = TRUE;
    QString m_strChosen;
    // A level that opens once its folder is read.
    struct PendingOpen
    {
        int level = -1;
        QPoint at;
        QString path;
    } m_pending;
    std::unique_ptr<FolderLevelThread> m_reader;
    quint64 m_nSerial = 0;

    static CListMenu *s_active;
};
