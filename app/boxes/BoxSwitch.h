#pragma once

#include "app/boxes/FolderWatchThread.h"
#include "app/frame/FrameContext.h"
#include "common/Messages.h"
#include "common/WinTypes.h"
#include "store/CFileSet.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

class BoxScanPrefetch;
class FolderScan;
class CEditEx;
class CommandTable;

// The box switch and the folder watch of the main frame: the box whose
// papers the list shows, its format in the editor, the watch thread on its
// folder, and the list read again after a change, keeping the open paper
// by its name. Commands: the schedule term and the box repair.
class BoxSwitch
{
public:
    explicit BoxSwitch(const FrameContext &frame);
    ~BoxSwitch();
    BoxSwitch(const BoxSwitch &) = delete;
    BoxSwitch &operator=(const BoxSwitch &) = delete;

    void RegisterCommands(CommandTable &commands);

    int SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh);
    void ApplyBoxFormat(int box, BOOL bRedraw);
    // Reads the box again after the schedule term changed, keeping the open
    // paper selected while it is still listed.
    void RefreshPaperList();
    // Reads the box folder again under a new order, label filter or term:
    // what was typed is written first, the open paper stays listed whatever
    // the filter and selected by its name (a new paper that the write named
    // becomes that paper), and a paper that went gives way to the new
    // paper. 0 when the folder could not be read.
    int ReloadKeepingOpenPaper();
    // The same for a new sort order: the papers already read are put in it
    // (the folder is read only where a save just named a paper anew).
    int ResortKeepingOpenPaper();
    // A tag of the current box changed in the tag program.
    void OnTagChanged(int tag);
    // Command 33403: the schedule-term choice of a schedule box.
    void OnScheduleTermFocus();
    // Command 33405: the box repair dialog for a box whose folder has gone.
    void OnRepairBox();
    // The current box has its folder again, repaired or back by itself: it
    // is read and watched anew, and the paper that could not be saved goes
    // into it.
    void TakeFolderBack(BOOL bSound, BOOL bLeaveSubBox);

    // WM_VOPA_FOLDERCHANGED: the box folder is read again when that is
    // due. request: the message's number (WATCHDATA::nReadRequests), which
    // a reading begun since it was made has answered; 0 is always read.
    void OnFolderChanged(WPARAM request = 0);
    // Asks for the box folder to be read again after a change of the
    // program's own, with a numbered message: a reading that begins after
    // the request answers it, whatever asked for it.
    void RequestReading();
    // The watch's timers: the program's own burst, a rename, a save, the
    // wait for the open paper's file.
    void OnTimer(int id);
    // Another program took the open paper's file away and the list is not
    // read until the folder has been quiet a while: a checkout or a sync
    // tool writes the file again a moment later.
    bool AwaitsOpenPaper() const;
    // WATCHDATA::bSaving: the store writes into the box folder; false
    // once its write has returned.
    void SetSavingFlag(bool saving);
    // Where a box of many papers may be read behind the window, which
    // answers meanwhile: never (the list is whole when the reading
    // returns), showing the rows as they are read (a switch), or keeping
    // the rows shown until the reading ends (a folder change).
    enum class Behind { Never, ShowingRows, KeepingRows };
    // A box of at least this many papers (names in its folder, or rows that
    // stand for them) is read behind the window where that may be.
    static constexpr qsizetype kManyPapers = 5000;
    // Reads the box folder again (folder, or the current one when empty)
    // and tells the paper list at once. held: a paper listed whatever the
    // filter and Windows' marks say (by default the window's own, when the
    // current folder is read). A box of many papers read behind the window
    // answers 1 as soon as its folder could be opened.
    int ReloadPapers(const QString &folder, const QString &held = QString(), Behind behind = Behind::Never);
    // Whether the box folder is being read behind the window.
    bool ReadsBehind() const { return m_reading != nullptr; }
    // Ends a reading behind the window, whose rows then stay as they are:
    // a reading of the caller's own follows.
    void StopReadingBehind();
    // The row of the paper at path (a file), listed at once where its box
    // is being read behind the window; -1 when it is not listed.
    int ListPaper(const QString &path);
    // The new paper's first save made its file at path: the file becomes
    // the open paper now, whatever the list is doing. With readNow the box
    // is read again at once holding it (behind the window for a box of
    // many papers, the rows shown kept meanwhile, the file's row among them
    // at once); else its row joins the list's end, where no row moves under
    // a caller that holds one, and the box is read soon. False where the
    // list would not show the file (a name it never shows): the paper stays
    // the new paper until a reading closes it.
    bool TakeNewPaperFile(const QString &path, bool readNow);
    // The scan of the start's box read while the window was built; the
    // next reading of the list takes it when it still holds, else drops it.
    void OfferScan(std::unique_ptr<BoxScanPrefetch> prefetch);
    // Once the window is up: the start's box is read again behind it, and
    // the list is read anew when what the start showed no longer holds.
    void SettleStartScan();
    // The window is active again: a share's folder, whose watch sees no
    // other machine's change, is listed at once.
    void OnWindowActive();
    // Starts watching folder in place of any earlier watch. awayShare: the
    // folder is on a share that cannot be reached now.
    void StartWatch(const QString &folder, bool awayShare = false);
    void StopWatchThread();
    const FolderWatchThread *WatchThread() const { return m_pWatchThread.get(); }
    // Where the watch saw the file at path (in the watched folder) go: its
    // new path when it was renamed within the folder and is there now;
    // empty when it left the folder, was deleted, or the watch cannot tell.
    QString MovedPaperPath(const QString &path);
    // How many times a box switch, the folder watch or the tag program had
    // the box folder read again (for the tests of the folder watch).
    int RescanCount() const { return m_nRescans; }

    WATCHDATA m_watch;

private:
    // What a folder change knew before its reading, for the list read
    // again behind the window.
    struct ChangeRead
    {
        bool endsNewPaper = false; // a new paper's first save named it
        bool typed = false;        // the window held typing its file had not got
        QString awaitedFile;       // the open paper's file, waited for
    };
    // The list as it stood before a reading was taken.
    struct ListBefore
    {
        int current = -1;
        int count = 0;
        QString path; // the open paper's; empty for the new paper
        QString title;
        bool named = false; // the new paper had its file made
    };
    ListBefore ListNow() const;
    // After a folder change's reading: the open paper kept by its name, or
    // told gone.
    void ShowChangedFolder(const ListBefore &before, const ChangeRead &change);
    // terms may be read behind the window (not under a label filter, whose
    // labels come from the settings, nor a schedule box's days).
    static bool MayReadBehind(const CFileSet::ScanTerms &terms);
    // Takes on a reading of folder behind the window; begin: the list
    // starts anew (another folder, or a switch).
    void ReadBehind(const QString &folder, std::unique_ptr<FolderScan> reading, Behind behind, bool begin);
    // The reading told of news: its progress, rows, or end.
    void OnReadingNews();
    // The reading ended: its list is taken and the open paper kept.
    void EndReading();
    // The row of the paper at path in the open box, read from its entry
    // as the box's reading would list it; none where it is not there.
    std::optional<FILEDATA> RowOf(const QString &path) const;
    // The open paper's file, which scanned lacks (named, renamed or made
    // after the reading had listed the folder's names), is listed from its
    // entry; false where there is no such file now.
    bool ListOpenPaper(CFileSet::ScannedFolder &scanned);
    // The program's own move, trash or delete took the open paper's file
    // away: the window leaves it now, for a neighbour still there, or the
    // new paper, as the list read again would, however long that reading
    // takes. Where typing is still to be written (it goes first), or the
    // paper could not be saved, it is left to the reading.
    void LeaveGonePaper();
    PaperRoad &Papers() const;
    // The new paper has had its file made by its first save, and the list
    // has not been read since.
    bool IsNewPaperNamed() const;
    // After the list was read again: the open paper's row, found by the
    // name a save just gave it, else by path (empty for the new paper); -1
    // when the list does not show it. *newlyNamed: found by that name.
    int FindOpenPaper(const QString &path, BOOL withPlaceholders, bool *newlyNamed);
    // At another program's change: true while the list waits for the open
    // paper's file, which went, to come back; the wait starts again with
    // every change of the folder, within a bound.
    bool AwaitOpenPaper();
    // The file of the paper the window holds, which a reading of its folder
    // lists whatever the filter says: the current paper's, or the one the
    // new paper's first save made; empty for a new paper without one.
    QString OpenPaperFile() const;
    CEditEx *Editor() const;
    // A reading of the box folder begins: it answers every request made
    // so far.
    void NoteReading();

    FrameContext m_frame;
    std::unique_ptr<FolderWatchThread> m_pWatchThread;
    std::unique_ptr<BoxScanPrefetch> m_prefetch;
    // The box folder read behind the window, and whether the list shows its
    // rows as they come.
    std::unique_ptr<FolderScan> m_reading;
    bool m_readingShown = false;
    // The reading came from the start's prefetch, whose watch saw the
    // folder from before it began.
    bool m_readingFromStart = false;
    // A folder change waits for the reading behind the window.
    std::optional<ChangeRead> m_changeRead;
    // The start's scan once taken, until it is settled.
    std::unique_ptr<BoxScanPrefetch> m_startScan;
    int m_nRescans = 0;
    // The last request a reading has answered.
    quint64 m_answeredRequest = 0;
    // A folder change arrived while the program saved: it is read when the
    // saving is over, under this request's number (0: none waits).
    quint64 m_pendingRequest = 0;
    // The program's own burst is over and is read now (it never waits for
    // the open paper's file).
    bool m_bOwnBurstOver = false;
    // The open paper's file waited for since m_awaitClock started; empty
    // when none is.
    QString m_awaitedFile;
    QElapsedTimer m_awaitClock;
};
