/*
 * A cascading menu of folders under a root folder, each window showing one level. A folder's
 * children are read lazily: small levels on the UI thread within a time budget, larger ones on one
 * FolderLevelThread worker. The worker's reports arrive queued and carry a serial, and any report
 * with an old serial is dropped. A submenu asked for while its level is still being read is
 * remembered in m_pending and opened when the level arrives, if its parent row is still current.
 * Only one menu is open in the program at a time, through s_active. A choice is kept as a relative
 * path and announced by a queued chosen signal.
 */
#include "panes/CListMenu.h"

#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "panes/CListMenuWnd.h"
#include "panes/CTopicBox.h"
#include "panes/CTopicBoxFrame.h"
#include "panes/FolderLevelThread.h"
#include "panes/TrayColors.h"
#include "platform/VopaSet.h"

// The menu currently open anywhere in the program, or null.
CListMenu *CListMenu::s_active = nullptr;

CListMenu::CListMenu(QObject *parent)
    : CascadeMenu(parent)
    , m_nJokyu(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("Jokyu"), 0))
    , m_nSystem(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("System"), 0))
{
    // Registered so that FolderLevelItems can travel over the queued connections to the worker.
    qRegisterMetaType<FolderLevelItems>();
}

CListMenu::~CListMenu()
{
    Close();
    // Close runs first, so no window is left showing items while the worker is stopped.
    EndReader();
}

// ---------------------------------------------------------------- the tree

int CListMenu::SetRootFolder(const QString &folder)
{
    // An empty folder returns 0 and leaves the tree as it was.
    if (folder.isEmpty())
        return 0;
    Close();
    // Bumping the serial first drops any report still coming for the old tree.
    StopReader();
    // The old tree goes once the new level is read: on the worker, for a
    // level read there.
    std::vector<CListMenuItem> old;
    old.swap(GetChildren());
    SetRead(false);
    SetPath(folder);
    m_pending = {};
    const bool read = ReadItem(*this);
    if (!read)
        m_reader->Discard(std::move(old));
    // The number of root children, or -1 while the worker reads; rootRead reports the count later.
    return read ? int(GetChildren().size()) : -1;
}

void CListMenu::BuildChildren(CListMenuItem &item, QList<FolderLevel::Entry> entries)
{
    item.GetChildren() = CListMenuItem::ItemsOf(item.GetPath(), std::move(entries));
    item.SetRead(true);
}

bool CListMenu::ReadItem(CListMenuItem &item)
{
    // An item read once is never read again.
    if (item.IsRead())
        return true;
    const QString folder = item.GetPath();
    // A level known to be large goes to the worker before any reading here.
    if (FolderLevel::HasManySubFolders(folder, FolderLevel::kUiThreadBudget)) {
        StartReader(folder);
        return false;
    }
    QList<FolderLevel::Entry> entries;
    switch (FolderLevel::Read(folder, entries, FolderLevel::kUiThreadBudget, nullptr, SystemFoldersShown())) {
    case FolderLevel::Outcome::TooLarge:
        StartReader(folder);
        return false;
    case FolderLevel::Outcome::Complete:
        // A small level: whether its folders go deeper is asked at once,
        // each within the same budget.
        FolderLevel::Probe(folder, entries, FolderLevel::kUiThreadBudget, nullptr, SystemFoldersShown());
        break;
    default:
        // Any other outcome leaves the item with no children but marked as read.
        entries.clear();
        break;
    }
    BuildChildren(item, std::move(entries));
    return true;
}

CListMenuItem *CListMenu::FindItem(CListMenuItem &from, const QString &path)
{
    if (from.IsAt(path))
        return &from;
    // Only the branch above the path is searched.
    if (!from.IsAbove(path))
        return nullptr;
    for (CListMenuItem &child : from.GetChildren()) {
        if (CListMenuItem *found = FindItem(child, path))
            return found;
    }
    return nullptr;
}

void CListMenu::StartReader(const QString &folder)
{
    // One worker serves every level the menu reads: it stays between them.
    if (!m_reader) {
        m_reader = std::make_unique<FolderLevelThread>();
        connect(m_reader.get(), &FolderLevelThread::levelRead, this, &CListMenu::OnLevelRead, Qt::QueuedConnection);
        connect(m_reader.get(), &FolderLevelThread::levelProbed, this, &CListMenu::OnLevelProbed,
                Qt::QueuedConnection);
    }
    // Each read takes a fresh serial, so a read started later makes an earlier one's reports
    // stale.
    m_reader->Read(++m_nSerial, folder, SystemFoldersShown());
}

bool CListMenu::IsReading() const
{
    return m_reader && m_reader->IsBusy();
}

void CListMenu::StopReader()
{
    // Reports of the read in progress carry an old serial and are dropped.
    ++m_nSerial;
    if (m_reader)
        m_reader->Cancel();
}

void CListMenu::EndReader()
{
    StopReader();
    if (!m_reader)
        return;
    // A worker that does not end within the bound is left to delete itself
    // when it does.
    if (!m_reader->Stop()) {
        FolderLevelThread *late = m_reader.release();
        connect(late, &QThread::finished, late, &QObject::deleteLater);
    }
    // This deletes a stopped worker; after release it has nothing left to delete.
    m_reader.reset();
}

void CListMenu::OnLevelRead(quint64 serial, const QString &folder, const FolderLevelItems &items)
{
    if (serial != m_nSerial)
        return;
    CListMenuItem *item = FindItem(*this, folder);
    // An item that is gone (the root changed) or is already read takes nothing.
    if (!item || item->IsRead())
        return;
    item->GetChildren() = std::move(*items);
    item->SetRead(true);
    if (item == this) {
        emit rootRead(int(GetChildren().size()));
        return;
    }
    if (m_pending.path == folder) {
        const PendingOpen pending = m_pending;
        m_pending = {};
        CListMenuWnd *parent = Window(pending.level - 1);
        // The waiting submenu opens only if its parent window still has that item current.
        if (parent && parent->GetCurItem() == item)
            OpenSubMenu(pending.level, pending.at, item);
    }
}

void CListMenu::OnLevelProbed(quint64 serial, const QString &folder, const QList<int> &answers)
{
    if (serial != m_nSerial)
        return;
    CListMenuItem *item = FindItem(*this, folder);
    // The items the worker handed back for the same read, in the same
    // order.
    if (!item || item->GetChildren().size() != size_t(answers.size()))
        return;
    std::vector<CListMenuItem> &children = item->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        // Only unread children take the answer; read ones already know their children.
        if (!children[i].IsRead())
            children[i].SetHasChildren(CListMenuItem::ChildrenOf(answers[qsizetype(i)]));
    }
    // Every level is repainted so the new answers show.
    for (int level = 0; level < LevelCount(); ++level)
        Level(level)->update();
}

// ---------------------------------------------------------------- windows

void CListMenu::SetFrameColor(COLORREF c)
{
    SetLineColor(c);
    // The border is the darker tone of the line colour.
    SetBorderColor(TrayColors::MenuDarker(c));
}

BOOL CListMenu::Open(const QPoint &at, CTopicBox *owner, BOOL toTheRight)
{
    // One box menu in the program at a time.
    if (s_active && s_active != this)
        s_active->Close();
    Close();
    m_strChosen.clear();
    auto *window = new CListMenuWnd(0, this, this);
    // If the first window cannot be created, the menu stays closed and FALSE is returned.
    if (!window->Create()) {
        delete window;
        return FALSE;
    }
    if (owner)
        SetBorderColor(TrayColors::MenuDarker(owner->GetTrayColor()));
    OpenFirstLevel(window, at, owner, toTheRight);
    s_active = this;
    return TRUE;
}

void CListMenu::Close()
{
    // Clears s_active only if this menu is the one open.
    if (s_active == this)
        s_active = nullptr;
    m_pending = {};
    CascadeMenu::Close();
}

CTopicBox *CListMenu::Owner() const
{
    return static_cast<CTopicBox *>(OwnerWidget());
}

CListMenuWnd *CListMenu::Window(int level) const
{
    return static_cast<CListMenuWnd *>(Level(level));
}

BOOL CListMenu::OpenSubMenu(int level, const QPoint &at, CListMenuItem *item)
{
    CListMenuWnd *parent = Window(level - 1);
    // A submenu needs an open window at the level above it.
    if (!parent || !item)
        return FALSE;
    if (!ReadItem(*item)) {
        // Only one open waits at a time; a newer request replaces it, and OnLevelRead opens it
        // once the level is read.
        m_pending = {level, at, item->GetPath()};
        return FALSE;
    }
    // An empty folder opens no submenu.
    if (item->GetChildren().empty())
        return FALSE;
    CListMenuWnd *window = Window(level);
    if (window) {
        // The same item already showing is left as it is.
        if (window->Item() == item && window->isVisible())
            return TRUE;
        window->hide();
        // An existing window at this level is hidden and given the new item, not created again.
        window->SetItem(item);
    } else {
        window = new CListMenuWnd(level, this, item);
        if (!window->Create()) {
            delete window;
            return FALSE;
        }
    }
    ShowLevel(window, at);
    return TRUE;
}

// ---------------------------------------------------------------- choices

void CListMenu::SelectItem(int level, int index)
{
    // Index -1 clears the chosen path.
    m_strChosen = index != -1 ? ChosenPath(level) : QString();
    if (!OwnerWidget())
        return;
    // The owner acts after the click, as a posted command would.
    QMetaObject::invokeMethod(this, [this] { emit chosen(m_nBaseId); }, Qt::QueuedConnection);
}

QString CListMenu::GetSelectedPath(BOOL full) const
{
    // Relative unless full; an empty path stays empty.
    if (!full || m_strChosen.isEmpty())
        return m_strChosen;
    return CListMenuItem::Joined(RootFolder(), m_strChosen);
}

void CListMenu::SetDropFiles(const QStringList &paths, BOOL copy)
{
    m_dropFiles = paths;
    // An empty list keeps the previous copy choice.
    if (!paths.isEmpty())
        m_bCopy = copy;
}

void CListMenu::DropIntoItem(int level, int index)
{
    // Needs files to drop and a real item.
    if (m_dropFiles.isEmpty() || index < 0)
        return;
    m_strChosen = ChosenPath(level);
    CTopicBox *owner = Owner();
    const QStringList paths = m_dropFiles;
    // Cleared before the owner check, so the files are used once even if nothing is dropped.
    m_dropFiles.clear();
    if (!owner)
        return;
    owner->MarkDropTray(FALSE);
    CDropFile list(&owner->Frame()->TabFileSet());
    for (const QString &path : paths)
        list.AddFile(path);
    CDropRoad::Target target;
    // The full path of the chosen folder, with the box index and sub-folder history on.
    target.folder = GetSelectedPath(TRUE);
    target.box = m_nTrayIndex;
    target.subDirHistory = true;
    CDropRoad(owner->Frame()->Drops(), owner).Drop(list, target, m_bCopy);
}
