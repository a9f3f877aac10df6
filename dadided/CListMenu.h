#pragma once

#include "common/CListMenuItem.h"
#include "common/WinTypes.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <functional>

class CListMenuWnd;
class QMimeData;
class QWidget;

// The station's cascading popup list of the sub-folders (sub-boxes) of one
// box: each level is a small popup window, and resting on an item that has
// sub-folders opens the next level beside it. A click records the
// sub-folder as the capture target (Setting/SaveSubFolder, taken once by the
// next save) and chooses the box. The root node's children are the first
// level.
class CListMenu : public QObject, public CListMenuItem
{
    Q_OBJECT

public:
    static constexpr int kHorizontalMargin = 2;
    static constexpr int kVerticalMargin = 2;
    // Folders whose full path is longer are left out with what they hold.
    static constexpr int kMaxPath = 220;

    CListMenu();
    ~CListMenu() override;

    void SetTrayIndex(int index) { m_nTrayIndex = index; }
    int GetTrayIndex() const { return m_nTrayIndex; }
    // The four 16 x 16 images: folder, open folder, sub-box, highlighted
    // sub-box.
    void SetImageList(const QList<QPixmap> &images) { m_images = images; }
    const QList<QPixmap> &ImageList() const { return m_images; }
    // The images the station's list menus show.
    static QList<QPixmap> StandardImages();
    void SetBkColor(COLORREF color) { m_crBack = color; }
    void SetTextColor(COLORREF color) { m_crText = color; }
    void SetHighlightColor(COLORREF color) { m_crHighlight = color; }
    void SetHighlightTextColor(COLORREF color) { m_crHighlightText = color; }
    void SetLineColor(COLORREF color) { m_crLine = color; }
    COLORREF BkColor() const { return m_crBack; }
    COLORREF TextColor() const { return m_crText; }
    COLORREF HighlightColor() const { return m_crHighlight; }
    COLORREF HighlightTextColor() const { return m_crHighlightText; }
    COLORREF LineColor() const { return m_crLine; }

    // Builds the tree of the folder's sub-folders; the number of items, 0
    // when there is nothing to show.
    int SetRootFolder(const QString &folder);
    const QString &RootFolder() const { return m_strRootFolder; }

    // Opens the first level at the point (screen): mode 1 starts there and
    // cascades to the right, mode 0 ends there and cascades to the left.
    bool ShowMenu(const QPoint &point, QWidget *owner, int mode);
    void CloseMenu();
    bool IsOpen() const;
    bool IsMenuWindow(const QWidget *window) const;
    // Whether a level window lies under the point (screen).
    bool IsMenuWindowAt(const QPoint &point) const;
    int Mode() const { return m_nMode; }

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
    QString SelectedSubPath(int level) const;

    // Opens the level for that node at the point (screen).
    void OpenLevel(int level, const CListMenuItem *node, const QPoint &point);
    // Hides the levels below level.
    void HideLevelsBelow(int level);
    QList<CListMenuWnd *> Levels() const;

    // Sizes and places of a level, for the level windows and the tests.
    struct LevelShape
    {
        int rows = 1;
        int columns = 1;
        QSize size; // with the margins
    };
    static LevelShape Shape(int items, const QSize &item, int workHeight);
    // A level's rectangle moved onto the work area; toRight turns as the
    // level must open the other way.
    static QRect Place(const QRect &wanted, const QRect &workArea, bool &toRight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int AddFolderItems(CListMenuItem &node, const QString &folder, int &count);
    bool ClosesOn(QEvent *event) const;

    int m_nTrayIndex = 0;
    QList<QPixmap> m_images;
    COLORREF m_crBack;
    COLORREF m_crText;
    COLORREF m_crHighlight = 0xC56A31;
    COLORREF m_crHighlightText;
    COLORREF m_crLine = 0;
    QString m_strRootFolder;
    int m_nMode = 1;
    QPointer<QWidget> m_owner;
    QList<QPointer<CListMenuWnd>> m_levels;
    std::function<void(int)> m_onSelect;
    std::function<bool(int, const QMimeData &)> m_onDrop;
};
