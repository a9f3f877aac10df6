#include "dadided/CListMenu.h"

#include "dadided/CFolderSet.h"
#include "dadided/CListMenuWnd.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace {

// Normal and highlighted image of a sub-box.
constexpr int kSubBoxImage = 2;
constexpr int kSubBoxSelectedImage = 3;

} // namespace

CListMenu::CListMenu()
    : m_crBack(QColorToColorRef(QApplication::palette().color(QPalette::Base)))
    , m_crText(QColorToColorRef(QApplication::palette().color(QPalette::Text)))
    , m_crHighlightText(QColorToColorRef(QApplication::palette().color(QPalette::HighlightedText)))
{
}

CListMenu::~CListMenu()
{
    CloseMenu();
}

QList<QPixmap> CListMenu::StandardImages()
{
    QStyle *style = QApplication::style();
    const QIcon closed = style->standardIcon(QStyle::SP_DirIcon);
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    return {closed.pixmap(16), open.pixmap(16), closed.pixmap(16), open.pixmap(16)};
}

int CListMenu::SetRootFolder(const QString &folder)
{
    // The levels show nodes of the old tree.
    CloseMenu();
    Children().clear();
    m_strRootFolder = folder;
    if (folder.isEmpty())
        return 0;
    int count = 0;
    return AddFolderItems(*this, folder, count);
}

int CListMenu::AddFolderItems(CListMenuItem &node, const QString &folder, int &count)
{
    // Names in one fixed order, whatever the file system's.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    int added = 0;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".files"), Qt::CaseInsensitive))
            continue;
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
        if (path.size() > kMaxPath)
            continue;
        CListMenuItem item(name, count++);
        item.SetImage(kSubBoxImage);
        item.SetSelectedImage(kSubBoxSelectedImage);
        added += 1 + AddFolderItems(item, path, count);
        node.AddChild(item);
    }
    return added;
}

CListMenu::LevelShape CListMenu::Shape(int items, const QSize &item, int workHeight)
{
    LevelShape shape;
    shape.rows = qMax(1, workHeight / qMax(1, item.height()));
    shape.columns = (items + shape.rows - 1) / shape.rows;
    QSize size;
    if (items > shape.rows) {
        size = QSize(shape.columns * item.width() + (shape.columns - 1) * kHorizontalMargin,
                     shape.rows * item.height());
    } else {
        shape.columns = 1;
        size = QSize(item.width(), items * item.height());
    }
    shape.size = size + QSize(2 * kHorizontalMargin, 2 * kVerticalMargin);
    return shape;
}

QRect CListMenu::Place(const QRect &wanted, const QRect &workArea, bool &toRight)
{
    QRect placed = wanted;
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    if (placed.y() + placed.height() > workBottom)
        placed.moveTop(workBottom - placed.height());
    if (toRight && placed.x() + placed.width() > workRight) {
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

bool CListMenu::ShowMenu(const QPoint &point, QWidget *owner, int mode)
{
    CloseMenu();
    m_nMode = mode;
    if (!HasChildren())
        return false;
    auto *first = new CListMenuWnd(*this, this, 0);
    m_levels.append(first);
    first->SetOpensToRight(mode == 1);
    const QPoint at = mode == 0 ? point - QPoint(first->ItemSize().width(), 0) : point;
    first->ShowAt(at);
    m_owner = owner;
    qApp->installEventFilter(this);
    return true;
}

void CListMenu::CloseMenu()
{
    qApp->removeEventFilter(this);
    m_owner = nullptr;
    // Later: the menu may close from a level window's own event.
    for (const QPointer<CListMenuWnd> &level : std::as_const(m_levels)) {
        if (level) {
            level->hide();
            level->deleteLater();
        }
    }
    m_levels.clear();
}

bool CListMenu::IsOpen() const
{
    return !m_levels.isEmpty() && m_levels.first() && m_levels.first()->isVisible();
}

QList<CListMenuWnd *> CListMenu::Levels() const
{
    QList<CListMenuWnd *> levels;
    for (const QPointer<CListMenuWnd> &level : m_levels)
        levels.append(level);
    return levels;
}

bool CListMenu::IsMenuWindow(const QWidget *window) const
{
    return window && std::any_of(m_levels.cbegin(), m_levels.cend(),
                                 [window](const QPointer<CListMenuWnd> &level) { return level == window; });
}

bool CListMenu::IsMenuWindowAt(const QPoint &point) const
{
    return std::any_of(m_levels.cbegin(), m_levels.cend(), [&](const QPointer<CListMenuWnd> &level) {
        return level && level->isVisible() && level->frameGeometry().contains(point);
    });
}

void CListMenu::HideLevelsBelow(int level)
{
    for (int i = level + 1; i < m_levels.size(); ++i) {
        if (m_levels[i])
            m_levels[i]->hide();
    }
}

void CListMenu::OpenLevel(int level, const CListMenuItem *node, const QPoint &point)
{
    if (level <= 0 || level > m_levels.size() || !node || !node->HasChildren())
        return;
    CListMenuWnd *above = m_levels[level - 1];
    if (!above)
        return;
    CListMenuWnd *window = level < m_levels.size() ? m_levels[level].data() : nullptr;
    if (window && window->Node() == node && window->isVisible())
        return;
    if (window) {
        window->hide();
        window->SetNode(node);
    } else {
        window = new CListMenuWnd(*this, node, level);
        m_levels.append(window);
    }
    window->SetOpensToRight(above->OpensToRight());
    QPoint at = above->OpensToRight() ? point + QPoint(above->ItemSize().width(), 0)
                                      : point - QPoint(window->ItemSize().width() + 3, 0);
    if (m_nMode == 0)
        at.ry() -= 3;
    window->ShowAt(at);
}

QString CListMenu::SelectedSubPath(int level) const
{
    QStringList names;
    const CListMenuItem *node = this;
    for (int i = 0; i <= level && i < m_levels.size() && node; ++i) {
        const CListMenuWnd *window = m_levels[i];
        if (!window || window->CurrentItem() < 0 || window->CurrentItem() >= window->Node()->Children().size())
            continue;
        const CListMenuItem &item = window->Node()->Children().at(window->CurrentItem());
        names.append(item.GetName());
        node = &item;
    }
    return names.join(QLatin1Char('/'));
}

void CListMenu::SelectItem(int level)
{
    const CListMenuWnd *window = level < m_levels.size() ? m_levels[level].data() : nullptr;
    if (!window || window->CurrentItem() < 0)
        return;
    const QString subPath = SelectedSubPath(level);
    const QString boxFolder =
        VopaSet::instance().getString(Dadided::CFolderSet::TraySection(m_nTrayIndex), QStringLiteral("Path"));
    if (!boxFolder.isEmpty())
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("SaveSubFolder"),
                             boxFolder + QLatin1Char('/') + subPath);
    const int tray = m_nTrayIndex;
    const auto onSelect = m_onSelect;
    CloseMenu();
    if (onSelect)
        onSelect(tray);
}

void CListMenu::SelectLevel(int level)
{
    // Joined with one "/", also under the root folder.
    __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("SaveSubFolder"),
                         QDir(m_strRootFolder).filePath(SelectedSubPath(level)));
}

bool CListMenu::ClosesOn(QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    case QEvent::ApplicationDeactivate:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // Right and middle buttons close the menu, unless they are over the
        // owner or the menu itself; the left button never does.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton && mouse->button() != Qt::MiddleButton)
            return false;
        const QPoint at = mouse->globalPosition().toPoint();
        const bool overOwner = m_owner && m_owner->rect().contains(m_owner->mapFromGlobal(at));
        return !overOwner && !IsMenuWindowAt(at);
    }
    default:
        return false;
    }
}

bool CListMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() && event->type() != QEvent::ApplicationDeactivate)
        return false;
    if (ClosesOn(event))
        CloseMenu();
    return false;
}
