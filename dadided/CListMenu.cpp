/*
 * Builds a tree of sub-folder nodes with the menu itself as root, and drives the cascading level
 * windows that show it. SetRootFolder closes any open levels, clears the tree and reads the whole
 * folder tree depth-first; ShowMenu then opens level 0, and OpenLevel opens the deeper ones,
 * reusing one window per depth. A click (SelectItem) or a drop (SelectLevel) writes the chosen
 * sub-path to Setting/SaveSubFolder; only the click closes the menu and passes the box index to
 * the select callback.
 */
#include "dadided/CListMenu.h"

#include "dadided/CFolderSet.h"
#include "dadided/CListMenuWnd.h"
#include "platform/FolderLevel.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>

namespace {

// Normal and highlighted image of a sub-box.
constexpr int kSubBoxImage = 2;
constexpr int kSubBoxSelectedImage = 3;

} // namespace

// Read once here, so a change of these options only shows in a menu made later.
CListMenu::CListMenu()
    : m_nJokyu(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("Jokyu"), 0))
    , m_nSystem(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("System"), 0))
{
    const QPalette palette = QApplication::palette();
    SetBkColor(QColorToColorRef(palette.color(QPalette::Base)));
    SetTextColor(QColorToColorRef(palette.color(QPalette::Text)));
    SetSelBkColor(0xC56A31);
    SetSelTextColor(QColorToColorRef(palette.color(QPalette::HighlightedText)));
    SetBorderColor(QColorToColorRef(palette.color(QPalette::WindowText)));
}

CListMenu::~CListMenu()
{
    Close();
}

QList<QPixmap> CListMenu::StandardImages()
{
    QStyle *style = QApplication::style();
    const QIcon closed = style->standardIcon(QStyle::SP_DirIcon);
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    // Indexes 2 and 3, the sub-box images, reuse the same folder icons as 0 and 1.
    return {closed.pixmap(16), open.pixmap(16), closed.pixmap(16), open.pixmap(16)};
}

int CListMenu::SetRootFolder(const QString &folder)
{
    // The levels show nodes of the old tree.
    Close();
    // Cleared only after Close, since open level windows hold pointers into these child nodes.
    Children().clear();
    m_strRootFolder = folder;
    if (folder.isEmpty())
        return 0;
    int count = 0;
    return AddFolderItems(*this, folder, count);
}

int CListMenu::AddFolderItems(CListMenuItem &node, const QString &folder, int &count)
{
    // The box menu's reading of a level: its order, never through a link.
    QList<FolderLevel::Entry> entries;
    // Anything short of a complete read gives this folder no children; system folders are read
    // only when both options are on.
    if (FolderLevel::Read(folder, entries, 0, nullptr, m_nJokyu != 0 && m_nSystem != 0)
        != FolderLevel::Outcome::Complete)
        return 0;
    int added = 0;
    for (const FolderLevel::Entry &entry : std::as_const(entries)) {
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + entry.name
                                                               : folder + QLatin1Char('/') + entry.name;
        if (path.size() > kMaxPath)
            continue;
        // Numbers run depth-first across the whole tree and are taken before the subtree, so for A
        // holding A1, then B: A is 0, A1 is 1, B is 2.
        CListMenuItem item(entry.name, count++);
        item.SetImage(kSubBoxImage);
        item.SetSelectedImage(kSubBoxSelectedImage);
        added += 1 + AddFolderItems(item, path, count);
        // Appended only after its subtree is filled, since the node stores its own copy.
        node.AddChild(item);
    }
    return added;
}

bool CListMenu::ShowMenu(const QPoint &point, QWidget *owner, int mode)
{
    Close();
    if (!HasChildren())
        return false;
    OpenFirstLevel(new CListMenuWnd(*this, this, 0), point, owner, mode == 1);
    return true;
}

bool CListMenu::ButtonCloses(Qt::MouseButton button) const
{
    return button == Qt::RightButton || button == Qt::MiddleButton;
}

QList<CListMenuWnd *> CListMenu::Levels() const
{
    QList<CListMenuWnd *> levels;
    for (int level = 0; level < LevelCount(); ++level)
        levels.append(static_cast<CListMenuWnd *>(Level(level)));
    return levels;
}

void CListMenu::OpenLevel(int level, const CListMenuItem *node, const QPoint &point)
{
    // Level 0 belongs to ShowMenu; levels beyond LevelCount are refused, and a childless node
    // opens nothing.
    if (level <= 0 || level > LevelCount() || !node || !node->HasChildren())
        return;
    auto *window = static_cast<CListMenuWnd *>(Level(level));
    if (window && window->Node() == node && window->isVisible())
        return;
    if (window) {
        window->hide();
        window->SetNode(node);
    } else {
        window = new CListMenuWnd(*this, node, level);
    }
    ShowLevel(window, point);
}

void CListMenu::SelectItem(int level)
{
    const CascadeLevel *window = Level(level);
    if (!window || window->GetCurSel() < 0)
        return;
    // Taken before Close, which ends the levels whose current items make up the path.
    const QString subPath = SelectedSubPath(level);
    // The box's folder comes from its settings section rather than the root folder; with no path
    // nothing is recorded, yet the box is still chosen.
    const QString boxFolder =
        VopaSet::instance().getString(Dadided::CFolderSet::TraySection(m_nTrayIndex), QStringLiteral("Path"));
    if (!boxFolder.isEmpty())
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("SaveSubFolder"),
                             boxFolder + QLatin1Char('/') + subPath);
    const int tray = m_nTrayIndex;
    const auto onSelect = m_onSelect;
    Close();
    if (onSelect)
        onSelect(tray);
}

void CListMenu::SelectLevel(int level)
{
    // Joined with one "/", also under the root folder.
    __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("SaveSubFolder"),
                         QDir(m_strRootFolder).filePath(SelectedSubPath(level)));
}
