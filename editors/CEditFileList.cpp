/*
 * Fills an icon-mode list with one row per link path and keeps the full paths in m_paths in the
 * same order, so a row number maps back to its path while the row itself shows only the file name.
 * Icons come from the desktop's icon provider, get a dot drawn on them, and are cached by key up
 * to kMaxIcons entries; past that limit the default icon is used. Double clicks, keys and the
 * context menu do not act on files here: they only emit openRequested or removeRequested for the
 * strip to handle. Drags out carry the selected rows as file URLs, and files dropped from
 * elsewhere are emitted as filesDropped.
 */
#include "editors/CEditFileList.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/DroppedFiles.h"
#include "platform/gui/Prompt.h"
#include "store/PathParts.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// The icons of the list, as many as the links can be.
constexpr int kMaxIcons = 260;

} // namespace

CEditFileList::CEditFileList(QWidget *parent)
    : QListWidget(parent)
{
    // Static movement and no drop indicator mean rows cannot be rearranged by dragging inside the
    // list, and TakesDrop refuses drops that come from the list itself.
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit openRequested(PathOf(row(item))); });
}

// Draws a 5x5 square at (9, 2) on a 32x32 copy of the icon. If the icon has no image at that size,
// a transparent pixmap is used instead, so the dot is still drawn on its own.
QIcon CEditFileList::WithLinkDot(const QIcon &icon)
{
    QPixmap picture = icon.pixmap(32, 32);
    if (picture.isNull()) {
        picture = QPixmap(32, 32);
        picture.fill(Qt::transparent);
    }
    QPainter p(&picture);
    p.fillRect(QRect(9, 2, 5, 5), QColor(255, 128, 255));
    return QIcon(picture);
}

QIcon CEditFileList::DefaultIcon()
{
    // Looked up with the first link: the strip is made hidden, before the
    // first paint, and most papers have no links.
    if (m_defaultIcon.isNull())
        m_defaultIcon = WithLinkDot(QFileIconProvider().icon(QFileIconProvider::File));
    return m_defaultIcon;
}

QIcon CEditFileList::IconFor(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gets the default icon and is not cached, so if the file appears later it gets
    // its own icon on the next LoadLinks.
    if (!info.exists())
        return DefaultIcon();
    const QString suffix = info.suffix().toLower();
    const bool byKind = suffix == u"txt" || suffix == u"html" || suffix == u"htm" || suffix == u"shtml"
                        || suffix == u"mht" || suffix == u"xml";
    // For example, "Notes.TXT" gets the key ".txt", which it shares with every text file, while
    // "setup.exe" gets the key "setup.exe".
    const QString key = byKind ? QLatin1Char('.') + suffix : info.fileName();
    const auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return *found;
    const QIcon icon = QFileIconProvider().icon(info);
    // When the cache is full or the provider has no icon, the default is returned without caching,
    // so that key is looked up again on every call.
    if (icon.isNull() || m_icons.size() >= kMaxIcons)
        return DefaultIcon();
    const QIcon marked = WithLinkDot(icon);
    m_icons.insert(key, marked);
    return marked;
}

int CEditFileList::LoadLinks(const QStringList &paths)
{
    // clear() drops the old rows before m_paths is replaced, which keeps row i matched to
    // paths[i]; a path that appears twice gives two rows.
    clear();
    m_paths = paths;
    for (const QString &path : paths)
        addItem(new QListWidgetItem(IconFor(path), PathParts::FileName(path)));
    return count();
}

QString CEditFileList::PathOf(int row) const
{
    // Returns an empty string for -1, which currentRow() gives when there is no current row, and
    // for any other row outside m_paths.
    return row >= 0 && row < m_paths.size() ? m_paths.at(row) : QString();
}

QStringList CEditFileList::SelectedPaths() const
{
    QStringList paths;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        paths.append(PathOf(index.row()));
    return paths;
}

void CEditFileList::keyPressEvent(QKeyEvent *event)
{
    // Only the current row is removed, not the whole selection; returning here stops the list's
    // default handling of the key.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && currentRow() >= 0) {
        emit removeRequested(PathOf(currentRow()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CEditFileList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu acts on the current row as it was before the menu opened; when there is none, both
    // actions are disabled, and the check below returns early.
    const int row = currentRow();
    QMenu menu(this);
    QAction *open = menu.addAction(LoadString(IDS_OPEN_ATTACHMENT));
    open->setData(ID_ATTACH_OPEN);
    QAction *remove = menu.addAction(LoadString(IDS_REMOVE_ATTACHMENT));
    remove->setData(ID_ATTACH_REMOVE);
    open->setEnabled(row >= 0);
    remove->setEnabled(row >= 0);
    const QAction *chosen = Prompt::RunMenu(menu, event->globalPos());
    if (!chosen || row < 0)
        return;
    // The chosen action is identified by its command ID. Any action other than open is taken as
    // remove, since the menu holds only these two.
    if (chosen->data().toUInt() == ID_ATTACH_OPEN)
        emit openRequested(PathOf(row));
    else
        emit removeRequested(PathOf(row));
}

// Replaces the list's default drag, so the drag carries file URLs instead of item data; the
// offered actions are ignored, and Copy is the default.
void CEditFileList::startDrag(Qt::DropActions)
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    auto *data = new QMimeData;
    data->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool CEditFileList::TakesDrop(QDropEvent *event) const
{
    // A drag that started in this list is refused, so a row dragged out and back in is not linked
    // twice; data that holds no files is refused too.
    if (event->source() == this || DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    // The drop is always reported as a copy, even when the source offered a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void CEditFileList::dragEnterEvent(QDragEnterEvent *event)
{
    TakesDrop(event);
}

void CEditFileList::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepting on every move as well as on enter is needed, or Qt does not deliver the drop.
    TakesDrop(event);
}

void CEditFileList::dropEvent(QDropEvent *event)
{
    // The check runs again on drop, and the files are read from the mime data a second time.
    if (TakesDrop(event))
        emit filesDropped(DroppedFiles(event->mimeData()));
}
