/*
 * Keeps one cascading menu's level windows in order of level, places them, and closes them on Esc,
 * an outside click or the program leaving the front. OpenFirstLevel closes any earlier menu, shows
 * level 0 and filters every event of the application. ShowLevel adds deeper levels beside their
 * parent's cell. Close drops the filter and defers the deletion of the windows.
 */
#include "platform/gui/CascadeMenu.h"

#include "platform/gui/CascadeLevel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

CascadeMenu::CascadeMenu(QObject *parent)
    : QObject(parent)
{
}

CascadeMenu::~CascadeMenu()
{
    // Qualified: only CascadeMenu's own Close can run here, since a derived part of the object is
    // already gone.
    CascadeMenu::Close();
    // The event loop may have ended: the windows go now.
    for (const QPointer<CascadeLevel> &window : std::as_const(m_closing))
        delete window.data();
}

// ---------------------------------------------------------------- geometry

CascadeMenu::LevelShape CascadeMenu::Shape(int items, const QSize &item, int workHeight)
{
    LevelShape shape;
    // Rows is at least 1. Example: 10 items of 100x20 in a height of 90 give 4 rows and 3 columns,
    // 3*100+2*2 by 80, so 308x84 with margins.
    shape.rows = qMax(1, workHeight / qMax(1, item.height()));
    shape.columns = (items + shape.rows - 1) / shape.rows;
    QSize size;
    if (items > shape.rows) {
        size = QSize(shape.columns * item.width() + (shape.columns - 1) * kMarginX, shape.rows * item.height());
    } else {
        // When there are no more items than rows, they fit in one column; zero items leave only
        // the margins.
        shape.columns = 1;
        size = QSize(item.width(), items * item.height());
    }
    shape.size = size + QSize(2 * kMarginX, 2 * kMarginY);
    return shape;
}

QRect CascadeMenu::Place(const QRect &wanted, const QRect &workArea, bool &toRight)
{
    QRect placed = wanted;
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    // Bottom and right are pulled in first and top and left last, so a rect larger than the work
    // area starts at its top left.
    if (placed.y() + placed.height() > workBottom)
        placed.moveTop(workBottom - placed.height());
    if (placed.x() + placed.width() > workRight) {
        placed.moveLeft(workRight - placed.width());
        toRight = false;
    } else if (placed.x() < 0 && placed.x() < workArea.x()) {
        toRight = true;
    }
    if (placed.x() < workArea.x())
        placed.moveLeft(workArea.x());
    if (placed.y() < workArea.y())
        placed.moveTop(workArea.y());
    return placed;
}

// ---------------------------------------------------------------- windows

void CascadeMenu::OpenFirstLevel(CascadeLevel *window, const QPoint &at, QWidget *owner, bool toTheRight)
{
    Close();
    m_bToTheRight = toTheRight;
    m_owner = owner;
    window->SetRightward(toTheRight);
    // Leftward, level 0 ends at the point, so it starts one cell width to the left of it.
    window->ShowAt(toTheRight ? at : at - QPoint(window->GetCellSize().width(), 0));
    m_levels.push_back(window);
    qApp->installEventFilter(this);
}

void CascadeMenu::ShowLevel(CascadeLevel *window, const QPoint &at)
{
    const CascadeLevel *parent = Level(window->Level() - 1);
    // Without a parent level, the window is neither added nor shown.
    if (!parent)
        return;
    if (Level(window->Level()) != window)
        m_levels.push_back(window);
    // A window that had to open leftward once keeps doing so.
    if (window->IsRightward())
        window->SetRightward(parent->IsRightward());
    // Example, at (500, 300) with 120-pixel cells: a rightward parent puts the level at (620, y)
    // and a leftward one at (377, y); y is 300, or 297 when level 0 cascades left.
    const int y = at.y() - (m_bToTheRight ? 0 : 3);
    if (parent->IsRightward())
        window->ShowAt(QPoint(at.x() + parent->GetCellSize().width(), y));
    else
        window->ShowAt(QPoint(at.x() - window->GetCellSize().width() - 3, y));
}

void CascadeMenu::Close()
{
    qApp->removeEventFilter(this);
    m_owner = nullptr;
    DestroyWindows();
}

void CascadeMenu::DestroyWindows()
{
    std::vector<CascadeLevel *> windows;
    // Swapped first, so Level and IsMenuWindow answer as for a closed menu while the windows hide.
    windows.swap(m_levels);
    // A window may be handling the event that closes the menu: it goes
    // once that is over.
    m_closing.removeIf([](const QPointer<CascadeLevel> &window) { return window.isNull(); });
    for (CascadeLevel *window : windows) {
        window->hide();
        // Deferred, because the event being handled may be this window's; the guarded copy lets
        // the destructor delete the window if the event loop never does.
        window->deleteLater();
        m_closing.append(window);
    }
}

BOOL CascadeMenu::IsOpen() const
{
    return !m_levels.empty() && m_levels.front()->isVisible();
}

BOOL CascadeMenu::IsMenuWindow(const QWidget *window) const
{
    return window && std::find(m_levels.begin(), m_levels.end(), window) != m_levels.end();
}

bool CascadeMenu::IsMenuWindowAt(const QPoint &point) const
{
    return std::any_of(m_levels.begin(), m_levels.end(), [&](const CascadeLevel *level) {
        return level->isVisible() && level->frameGeometry().contains(point);
    });
}

BOOL CascadeMenu::IsPointerOverMenu(const QWidget *under) const
{
    if (!under)
        return FALSE;
    if (IsMenuWindow(under->window()))
        return TRUE;
    return m_owner && (under == m_owner.data() || m_owner->isAncestorOf(under));
}

CascadeLevel *CascadeMenu::Level(int level) const
{
    return level >= 0 && level < int(m_levels.size()) ? m_levels[size_t(level)] : nullptr;
}

void CascadeMenu::HideLevelsFrom(int level)
{
    // The windows are hidden, not removed, so ShowLevel can show them again.
    for (int i = std::max(level, 1); i < int(m_levels.size()); ++i)
        m_levels[size_t(i)]->hide();
}

QString CascadeMenu::ChosenPath(int level) const
{
    QString path;
    for (int i = 0; i <= level && i < int(m_levels.size()); ++i) {
        const CascadeLevel *window = m_levels[size_t(i)];
        const int current = window->GetCurSel();
        // Example: current items "A" and "B" give "A/B" for level 1; a level without a valid
        // current item ends the path.
        if (current < 0 || current >= window->Count())
            break;
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += window->NameAt(current);
    }
    return path;
}

// ---------------------------------------------------------------- closing

bool CascadeMenu::ClosesOn(QObject *watched, QEvent *event) const
{
    // An event for a non-widget leaves under null, and then no click closes the menu.
    const QWidget *under = qobject_cast<const QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    case QEvent::ApplicationStateChange:
        return QGuiApplication::applicationState() != Qt::ApplicationActive;
    case QEvent::NonClientAreaMouseButtonPress:
        return under && !IsMenuWindow(under->window());
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return under && ButtonCloses(static_cast<QMouseEvent *>(event)->button()) && !IsPointerOverMenu(under);
    default:
        return false;
    }
}

bool CascadeMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (ClosesOn(watched, event))
        Close();
    // Always false: the menu only watches, and every event still reaches its target.
    return false;
}
