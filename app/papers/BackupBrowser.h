#pragma once

#include "store/PaperBackups.h"

class CFileSet;
class CFolderSet;
class CommandTable;
class CTextCodeConverter;
class QWidget;

// The backups of papers (予備保存) in the backup folder: the command that
// browses them (33097).
class BackupBrowser
{
public:
    BackupBrowser(const CFileSet &files, const CFolderSet &boxes, CTextCodeConverter &converter, QWidget *window)
        : m_files(files), m_boxes(boxes), m_converter(converter), m_window(window)
    {
    }

    void RegisterCommands(CommandTable &commands);
    // The backups by the paper set's clock.
    static PaperBackups Backups(const CFileSet &files, const CFolderSet &boxes);
    // Command 33097: the backup browser.
    void OnBackupBrowser();

private:
    const CFileSet &m_files;
    const CFolderSet &m_boxes;
    CTextCodeConverter &m_converter;
    QWidget *const m_window;
};
