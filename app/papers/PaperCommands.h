#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BoxDialogHost;
class WaitUnlockThread;

// The commands that act on the papers of the current box (紙): new, open,
// open into the box, the paper before, next and previous, the newest, to the
// trash, rename, write-protect, the tag, the labels, opening with the
// desktop's program (with the wait for the file to be free), pasting and
// dropping files, and the label dialog.
class PaperCommands
{
public:
    // dialogs: what the naming dialog asks of the frame; createTrashBox:
    // makes the trash box of a first run (the frame's).
    PaperCommands(const FrameContext &frame, BoxDialogHost &dialogs, std::function<void()> createTrashBox);
    ~PaperCommands();
    PaperCommands(const PaperCommands &) = delete;
    PaperCommands &operator=(const PaperCommands &) = delete;

    void RegisterCommands(CommandTable &commands);
    // The 紙 menu's paper items.
    static QList<CommandTable::MenuItem> OpenMenuLayout();
    static QList<CommandTable::MenuItem> PaperMenuLayout();

    void OnNewPaper();
    // Command 32987: nothing is shown in the paper view.
    void ClearPaperView();
    // Commands 33258 and 33414 (intoBox): a file chosen in the file dialog.
    void OnOpenFile(bool intoBox);
    // The chosen file opened (in place, or copied into the current box);
    // FALSE when it was refused with a message.
    BOOL OpenChosenFile(const QString &file, bool intoBox);
    void OpenPaperBefore();
    void NextPaper();
    void PreviousPaper();
    // The next (or previous) paper of the list that is not a sub-box; -1
    // when there is none.
    int NeighbourPaper(bool forward) const;
    void OpenNewestPaper();
    void TrashCurrentPaper();
    BOOL MoveCurrentPaperToTrash();
    void DeleteBoxPapers();
    void OnRename();
    // The open paper renamed to title (its extension kept); FALSE when
    // nothing was renamed.
    BOOL RenamePaper(const QString &title);
    void ToggleWriteProtect();
    void AddTag();
    void ShowLabelDialog();
    // Opens path with the desktop's program; an office document the browser
    // shows is let go of first and opened once it is free.
    BOOL OpenWithShell(const QString &path, const QString &ext);
    void OpenCurrentWithShell();
    // WM_VOPA_SHELLOPEN: the wait ended (timedOut: without the file).
    void OnShellOpen(bool timedOut);
    // Command 33346: the files of the clipboard into the current folder.
    BOOL PasteFiles();
    // Files dropped on the frame; only the first is opened.
    void OnDropFiles(const QStringList &paths);
    // The link list gives way to the paper list.
    void LeaveLinkList();

private:
    bool LinkListOff() const;
    bool NewPaperShown() const;
    // Option/MultiWnd: opening starts another main window.
    static bool OtherWindowWanted();
    // The clipboard holds a list of files.
    static bool ClipboardHasFiles();
    void FileUnderToday(const QString &path);
    // While the slider is expanded a paper command pages it instead.
    bool SlideInstead(int kind);
    void OpenNeighbour(bool forward);
    QWidget *Window() const;

    FrameContext m_frame;
    BoxDialogHost &m_dialogs;
    std::function<void()> m_createTrashBox;
    CommandTable *m_commands = nullptr;
    std::unique_ptr<WaitUnlockThread> m_unlockThread;
};
