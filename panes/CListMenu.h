#pragma once

#include "common/WinTypes.h"
#include "panes/CListMenuItem.h"
#include "panes/CListMenuWnd.h"
#include "panes/FolderLevel.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class CTopicBox;
class FolderLevelThread;

// The cascading menu of sub-boxes that opens beside a box tab: the menu is
// the root item, its children the sub-folders of the box's folder, each
// level a popup window of its own (CListMenuWnd). A level is read when it
// opens, never before: a small level at once, a large one on a worker
// thread, after which it opens by itself. Choosing an item tells the owner
// (the tab strip); papers dropped on an item move into that sub-folder
// once the drag is over. While it is open, a click elsewhere, Esc or
// leaving the program closes it; one menu is open in the program at most.
class CListMenu : public QObject, public CListMenuItem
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
    void SetTrayIndex(int box) { m_nTrayIndex = box; }
    int GetTrayIndex() const { return m_nTrayIndex; }
    // The images the items show: 0 tray, 1 closed box, 2 closed folder,
    // 3 open folder.
    int SetImageList(const QList<QPixmap> &images)
    {
        m_images = images;
        return 1;
    }
    const QList<QPixmap> &Images() const { return m_images; }

    void SetBkColor(COLORREF c) { m_crBack = c; }
    void SetTextColor(COLORREF c) { m_crText = c; }
    void SetSelBkColor(COLORREF c) { m_crSelBack = c; }
    void SetSelTextColor(COLORREF c) { m_crSelText = c; }
    void SetFrameColor(COLORREF c) { m_crFrame = c; }
    COLORREF BkColor() const { return m_crBack; }
    COLORREF TextColor() const { return m_crText; }
    COLORREF SelBkColor() const { return m_crSelBack; }
    COLORREF SelTextColor() const { return m_crSelText; }
    COLORREF FrameColor() const { return m_crFrame; }
    static constexpr int kMarginX = 2;
    static constexpr int kMarginY = 2;

    // Opens level 0 at a point of the screen (its left edge there, or its
    // right edge with toTheRight false). False when the root has no
    // children.
    BOOL Open(const QPoint &at, CTopicBox *owner, BOOL toTheRight);
    void Close();
    BOOL IsOpen() const;
    BOOL IsMenuWindow(const QWidget *window) const;
    // Whether under is the owner or one of the menu's windows.
    BOOL IsPointerOverMenu(const QWidget *under) const;
    CTopicBox *Owner() const;
    BOOL ToTheRight() const { return m_bToTheRight; }
    // The level window of level for item at a point of the screen; a level
    // not read yet opens once it is.
    BOOL OpenSubMenu(int level, const QPoint &at, CListMenuItem *item);
    void HideSubMenusFrom(int level);
    CListMenuWnd *Window(int level) const;
    int WindowCount() const { return int(m_windows.size()); }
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
    void DestroyWindows();

    // Reads item's level when it was not read: true when it is read now,
    // false while a worker reads it.
    bool ReadItem(CListMenuItem &item);
    // Whether a worker is reading a level now.
    bool IsReading() const;

    // The menu open in the program, if any.
    static CListMenu *Active() { return s_active; }

signals:
    // An item was chosen (the base command id); delivered after the click.
    void chosen(int id);
    // A large level 0 was read: the number of its items.
    void rootRead(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildChildren(CListMenuItem &item, const QList<FolderLevel::Entry> &entries);
    CListMenuItem *FindItem(CListMenuItem &from, const QString &path);
    void StartReader(const QString &folder);
    // Drops the read in progress; EndReader ends the worker too.
    void StopReader();
    void EndReader();
    void OnLevelRead(quint64 serial, const QString &folder, const FolderLevelItems &items);
    void OnLevelProbed(quint64 serial, const QString &folder, const QList<FolderLevel::Entry> &entries);
    void BuildChosenPath(int level);

    quint16 m_nBaseId = 0;
    // The tab strip, held as a widget: it may go before the menu.
    QPointer<QWidget> m_owner;
    int m_nTrayIndex = 0;
    QList<QPixmap> m_images;
    std::vector<CListMenuWnd *> m_windows;
    // Windows of a closed menu until they are gone.
    QList<QPointer<CListMenuWnd>> m_closing;
    QStringList m_dropFiles;
    BOOL m_bCopy = TRUE;
    COLORREF m_crBack = 0xFFFFFF, m_crText = 0, m_crSelBack = 0x800000, m_crSelText = 0xFFFFFF, m_crFrame = 0;
    QString m_strChosen;
    BOOL m_bToTheRight = TRUE;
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
