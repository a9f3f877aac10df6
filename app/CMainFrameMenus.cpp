// The frame's menu bar and the commands that reach the frame by id.

#include "app/CBackupDlg.h"
#include "app/CMainFrame.h"
#include "platform/gui/Prompt.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// Builds three menus from the menu bar. Each item is made through AddCommand, so a click reaches
// RouteCommand with the item's id.
void CMainFrame::CreateMenus()
{
    QMenu *paper = menuBar()->addMenu(QStringLiteral("紙"));
    QMenu *recent = paper->addMenu(QStringLiteral("最近使った紙"));
    // The range is inclusive at both ends, so ID_RECENT_LAST also gets an item. The text set here
    // is only a first fill; UpdateCommand rewrites the text and the enabled state each time the
    // menu opens.
    for (UINT id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id)
        AddCommand(recent, id, RecentMenuItemText(int(id)));
    // Recent papers change behind the program's back (a capture, another
    // window): the items are made again each time the menu opens.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { UpdateCommands(recent); });

    CreateViewModeMenu(menuBar()->addMenu(QStringLiteral("編")));

    QMenu *other = menuBar()->addMenu(QStringLiteral("他"));
    AddCommand(other, ID_BACKUP_BROWSER, QStringLiteral("予備保存を閲覧..."));
}

void CMainFrame::CreateViewModeMenu(QMenu *edit)
{
    QMenu *views = edit->addMenu(QStringLiteral("編集方法\tF5"));
    // The mode shown carries the radio mark.
    auto *modes = new QActionGroup(views);
    // Each pair gives a command id and its UTF-8 label. The exclusive action group lets only one
    // of the three carry the check mark at a time.
    for (const auto &[id, text] : {std::pair{ViewModes::kViewCommand, "見る"},
                                   std::pair{ViewModes::kProcessCommand, "加工する"},
                                   std::pair{ViewModes::kSourceCommand, "原文"}}) {
        QAction *action = AddCommand(views, id, QString::fromUtf8(text));
        action->setCheckable(true);
        modes->addAction(action);
    }
    views->addSeparator();
    // These two step through the modes. Unlike the three above, they are not checkable and not
    // grouped.
    for (const auto &[id, text, key] :
         {std::tuple{ViewModes::kNextCommand, "HTML表示を切り替える\tF5", QKeySequence(Qt::Key_F5)},
          std::tuple{ViewModes::kPreviousCommand, "逆HTML表示を切り替える\tShift+F5",
                     QKeySequence(Qt::SHIFT | Qt::Key_F5)}}) {
        QAction *action = AddCommand(views, id, QString::fromUtf8(text));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The keys work wherever the focus is in the window, the menu bar
        // shown or not.
        addAction(action);
    }
    // Refreshes the enabled state, the check marks and the source item's label just before the
    // submenu shows.
    connect(views, &QMenu::aboutToShow, this, [this, views] { UpdateCommands(views); });
}

// Stores the id in the action's data, which lets UpdateCommand recover it later. It also routes
// every trigger through RouteCommand, so the enabling rule is checked again at the moment of use.
QAction *CMainFrame::AddCommand(QMenu *menu, UINT id, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    return action;
}

void CMainFrame::UpdateCommands(QMenu *menu)
{
    for (QAction *action : menu->actions())
        UpdateCommand(action);
}

void CMainFrame::UpdateCommand(QAction *action)
{
    // An action with no data, such as the separator, yields 0 here.
    const UINT id = action->data().toUInt();
    if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
        bool enabled = false;
        action->setText(RecentMenuItemText(int(id), &enabled));
        action->setEnabled(enabled);
        return;
    }
    // A negative result means the id is not a view-mode command, and the action keeps its state.
    const int mode = ViewModes::ModeOfCommand(id);
    if (mode < 0)
        return;
    action->setEnabled(IsCommandEnabled(id));
    // In link-box mode none of the three modes is checked, even the one in use.
    action->setChecked(!m_bLinkBoxMode && GetViewMode(TRUE) == mode);
    if (id == ViewModes::kSourceCommand)
        action->setText(ViewModes::SourceCommandText(ViewState()));
}

// Recent items follow RecentMenuItemText's report. Mode commands need link-box mode off and the
// mode available. A fixed set of other ids is always enabled, and any id not named here returns
// false.
bool CMainFrame::IsCommandEnabled(UINT id)
{
    if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
        bool enabled = false;
        RecentMenuItemText(int(id), &enabled);
        return enabled;
    }
    if (const int mode = ViewModes::ModeOfCommand(id); mode >= 0)
        return !m_bLinkBoxMode && IsViewModeAvailable(mode, TRUE);
    // F5 and Shift+F5 beep where the paper offers no other mode.
    return id == ID_SCHEDULE_TERM || id == ID_REPAIR_BOX || id == ID_BACKUP_BROWSER || id == ViewModes::kNextCommand
        || id == ViewModes::kPreviousCommand;
}

// Every command goes through its update rule first, wherever it came from.
void CMainFrame::RouteCommand(UINT id)
{
    // A disabled or unknown id stops here, whether it came from a menu or a shortcut.
    if (!IsCommandEnabled(id))
        return;
    if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
        OpenRecent(id);
        // After a recent paper opens, the focus goes back to the paper view.
        FocusPaperView();
        return;
    }
    switch (id) {
    case ID_SCHEDULE_TERM:
        OnScheduleTermFocus();
        break;
    case ID_REPAIR_BOX:
        OnRepairBox();
        break;
    case ID_BACKUP_BROWSER:
        OnBackupBrowser();
        break;
    case ViewModes::kViewCommand:
        OnBrowserViewMode(ViewModes::View);
        break;
    case ViewModes::kProcessCommand:
        OnBrowserViewMode(ViewModes::Process);
        break;
    case ViewModes::kSourceCommand:
        OnSourceViewMode();
        break;
    case ViewModes::kNextCommand:
        OnStepViewMode(TRUE);
        break;
    case ViewModes::kPreviousCommand:
        OnStepViewMode(FALSE);
        break;
    default:
        break;
    }
}

// Shows the backups through a dialog given the frame and the default charset, run through
// Prompt::Run.
void CMainFrame::OnBackupBrowser()
{
    QString charset;
    CFileSet::GetDefaultCharset(charset);
    CBackupDlg dialog(Backups(), *this, charset, this);
    Prompt::Run(dialog);
}
