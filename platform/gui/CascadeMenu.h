#pragma once

#include "common/WinTypes.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <vector>

class CascadeLevel;

// What the cascading folder menus of the programs share: the level windows
// (CascadeLevel), level 0 first, opened beside a point of the screen and
// each deeper level beside the current item of the one above it; the
// images and colours the levels paint with; the path of the current items;
// and the closing while open (Esc, a click outside the menu and its owner,
// the program leaving the front). Each program's menu keeps its items, how
// it reads them, and what a choice or a drop does.
class CascadeMenu : public QObject
{
    Q_OBJECT

public:
    // Around the cells of a level, and between its columns.
    static constexpr int kMarginX = 2;
    static constexpr int kMarginY = 2;

    // The size of a level of items cells of item size, in columns of as
    // many rows as the work area's height holds.
    struct LevelShape
    {
        int rows = 1;
        int columns = 1;
        QSize size; // with the margins
    };
    static LevelShape Shape(int items, const QSize &item, int workHeight);
    // A level's rectangle moved onto the work area: up from its bottom,
    // left from its right edge (toRight turns leftward), never above or
    // left of it (toRight turns rightward when it lay left of the screen).
    static QRect Place(const QRect &wanted, const QRect &workArea, bool &toRight);

    explicit CascadeMenu(QObject *parent = nullptr);
    ~CascadeMenu() override;

    struct Colors
    {
        COLORREF back = 0xFFFFFF;
        COLORREF text = 0;
        COLORREF selBack = 0x800000;
        COLORREF selText = 0xFFFFFF;
        COLORREF line = 0;   // between columns
        COLORREF border = 0; // around the level
    };
    const Colors &GetColors() const { return m_colors; }
    void SetBkColor(COLORREF c) { m_colors.back = c; }
    void SetTextColor(COLORREF c) { m_colors.text = c; }
    void SetSelBkColor(COLORREF c) { m_colors.selBack = c; }
    void SetSelTextColor(COLORREF c) { m_colors.selText = c; }
    void SetLineColor(COLORREF c) { m_colors.line = c; }
    void SetBorderColor(COLORREF c) { m_colors.border = c; }
    // The images the items name by their number.
    void SetImages(const QList<QPixmap> &images) { m_images = images; }
    const QList<QPixmap> &Images() const { return m_images; }

    BOOL IsOpen() const;
    BOOL IsMenuWindow(const QWidget *window) const;
    // Whether a shown level window lies under the point (screen).
    bool IsMenuWindowAt(const QPoint &point) const;
    // Whether under is the owner, inside it, or in one of the level windows.
    BOOL IsPointerOverMenu(const QWidget *under) const;
    QWidget *OwnerWidget() const { return m_owner.data(); }
    CascadeLevel *Level(int level) const;
    int LevelCount() const { return int(m_levels.size()); }
    // Hides the windows of level and deeper; level 0 stays.
    void HideLevelsFrom(int level);
    // The names of the current items of levels 0 to level, joined by "/",
    // up to the first level without one.
    QString ChosenPath(int level) const;

    // Ends the closing watch, forgets the owner and takes the windows down.
    virtual void Close();

protected:
    // Shows window as level 0 at a point of the screen, owned by owner; the
    // menu takes the window.
    void OpenFirstLevel(CascadeLevel *window, const QPoint &at, QWidget *owner, bool toTheRight);
    // Shows window, of level 1 or deeper, beside the cell of the level above
    // whose corner (screen) is at; a new window joins the menu.
    void ShowLevel(CascadeLevel *window, const QPoint &at);
    // Whether a press or release of button outside the menu and its owner
    // closes it.
    virtual bool ButtonCloses(Qt::MouseButton) const { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ClosesOn(QObject *watched, QEvent *event) const;
    void DestroyWindows();

    QPointer<QWidget> m_owner;
    // Whether level 0 starts at its point and the levels cascade to the
    // right, rather than ending there and cascading to the left.
    BOOL m_bToTheRight = TRUE;
    QList<QPixmap> m_images;
    Colors m_colors;
    std::vector<CascadeLevel *> m_levels;
    // Windows of a closed menu until they are gone.
    QList<QPointer<CascadeLevel>> m_closing;
};
