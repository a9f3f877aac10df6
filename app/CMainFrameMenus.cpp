// The frame's menu bar and the commands that reach the frame by id.

#include "app/CBackupDlg.h"
#include "app/CMainFrame.h"

#include <QMenu>
#include <QMenuBar>

void CMainFrame::CreateMenus()
{
    QMenu *paper = menuBar()->addMenu(QStringLiteral("紙"));
    QMenu *recent = paper->addMenu(QStringLiteral("最近使った紙"));
    for (UINT id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id)
        AddCommand(recent, id, RecentMenuItemText(int(id)));
    // Recent papers change behind the program's back (a capture, another
    // window): the items are made again each time the menu opens.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { UpdateCommands(recent); });

    QMenu *other = menuBar()->addMenu(QStringLiteral("他"));
    AddCommand(other, ID_BACKUP_BROWSER, QStringLiteral("予備保存を閲覧..."));
}

void CMainFrame::AddCommand(QMenu *menu, UINT id, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
}

void CMainFrame::UpdateCommands(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        const UINT id = action->data().toUInt();
        if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
            bool enabled = false;
            action->setText(RecentMenuItemText(int(id), &enabled));
            action->setEnabled(enabled);
        }
    }
}

bool CMainFrame::IsCommandEnabled(UINT id)
{
    if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
        bool enabled = false;
        RecentMenuItemText(int(id), &enabled);
        return enabled;
    }
    return id == ID_SCHEDULE_TERM || id == ID_REPAIR_BOX || id == ID_BACKUP_BROWSER;
}

// Every command goes through its update rule first, wherever it came from.
void CMainFrame::RouteCommand(UINT id)
{
    if (!IsCommandEnabled(id))
        return;
    if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
        OpenRecent(id);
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
    default:
        break;
    }
}

void CMainFrame::OnBackupBrowser()
{
    QString charset;
    CFileSet::GetDefaultCharset(charset);
    CBackupDlg dialog(Backups(), *this, charset, this);
    dialog.exec();
}
