#pragma once

#include "common/WinTypes.h"
#include "dadided/CListMenuItem.h"
#include "platform/gui/CascadeMenu.h"

#include <QList>
#include <QPixmap>

#include <functional>

class CListMenuWnd;
class QMimeData;
class QWidget;

// Unlike the box menu, it reads the whole tree when the root is set, and a
// left click outside leaves it open: it opens beside a row that a drag or
// the pointer is passing, at once or not at all, and the drop window and
// the box chooser it opens from take left clicks themselves.
//
// The station's cascading popup list of the sub-folders (sub-boxes) of one
// box, in the shared cascading menu (CascadeMenu). A click records the
// sub-folder as the capture target (Setting/SaveSubFolder, taken once by the
// next save) and chooses the box. The root node's children are the first
// level.
class CListMenu : public CascadeMenu, public CListMenuItem
{
    Q_OBJECT

public:
    // Folders whose full path is longer are left out with what they hold.
    static constexpr int kMaxPath = 220;

    CListMenu();
    ~CListMenu() override;

    void SetTrayIndex(int index) { m_nTrayIndex = index; }
    int GetTrayIndex() const { return m_nTrayIndex; }
    // The four 16 x 16 images: folder, open folder, sub-box, highlighted
    // sub-box.
    void SetImageList(const QList<QPixmap> &images) { SetImages(images); }
    // The images the station's list menus show.
    static QList<QPixmap> StandardImages();
    void SetHighlightColor(COLORREF color) { SetSelBkColor(color); }
    void SetHighlightTextColor(COLORREF color) { SetSelTextColor(color); }

    // Builds the tree of the folder's sub-folders; the number of items, 0
    // when there is nothing to show. Folders Windows marks hidden are left
    // out, and those it marks system unless Option "Jokyu" and "System",
    // read when the menu is made, are both on.
    int SetRootFolder(const QString &folder);
    const QString &RootFolder() const { return m_strRootFolder; }

    // Opens the first level at the point (screen): mode 1 starts there and
    // cascades to the right, mode 0 ends there and cascades to the left.
    bool ShowMenu(const QPoint &point, QWidget *owner, int mode);
    void CloseMenu() { Close(); }

    // What a click on an item does once it recorded the target: the
    // chooser takes the box.
    void SetOnSelect(std::function<void(int trayIndex)> onSelect) { m_onSelect = std::move(onSelect); }
    // What a drop on a level does (the drop window's list); levels of a list
    // without it take no drops.
    void SetOnDrop(std::function<bool(int level, const QMimeData &mime)> onDrop) { m_onDrop = std::move(onDrop); }
    bool TakesDrops() const { return bool(m_onDrop); }
    bool DropOnLevel(int level, const QMimeData &mime) { return m_onDrop && m_onDrop(level, mime); }

    // The click on the current item of a level.
    void SelectItem(int level);
    // Records the current item of the level as the target (a drop).
    void SelectLevel(int level);
    // The names of the current items of levels 0 to level, joined by "/".
    QString SelectedSubPath(int level) const { return ChosenPath(level); }

    // Opens the level for that node at the point (screen).
    void OpenLevel(int level, const CListMenuItem *node, const QPoint &point);
    QList<CListMenuWnd *> Levels() const;

protected:
    bool ButtonCloses(Qt::MouseButton button) const override;

private:
    int AddFolderItems(CListMenuItem &node, const QString &folder, int &count);

    int m_nTrayIndex = 0;
    int m_nJokyu = 0;
    int m_nSystem = 0;
    QString m_strRootFolder;
    std::function<void(int)> m_onSelect;
    std::function<bool(int, const QMimeData &)> m_onDrop;
};
