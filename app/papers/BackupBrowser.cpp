/*
 * Adds the backup-browser command and builds PaperBackups objects over the box set's backup
 * folder, which both the dialog and other code use.
 */
#include "app/papers/BackupBrowser.h"

#include "app/papers/CBackupDlg.h"
#include "common/CommandIds.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"

void BackupBrowser::RegisterCommands(CommandTable &commands)
{
    commands.Add(ID_BACKUP_BROWSER, {QStringLiteral("予備保存を閲覧..."), {}, {}, {}, {}, [this] { OnBackupBrowser(); }});
}

PaperBackups BackupBrowser::Backups(const CFileSet &files, const CFolderSet &boxes)
{
    // The lambda holds files by reference and reads its clock on each call, so files must outlive
    // the returned object.
    return PaperBackups(boxes.GetBackupFolder(), [&files] { return files.Now(); });
}

void BackupBrowser::OnBackupBrowser()
{
    QString charset;
    m_files.GetDefaultCharset(charset);
    CBackupDlg dialog(Backups(m_files, m_boxes), m_converter, charset, m_window);
    Prompt::Run(dialog);
}
