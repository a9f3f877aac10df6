#pragma once

#include "platform/FileStamp.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <optional>

class QObject;

// The folder-watch record of the main frame: the folders it tracks and the
// flags by which the program marks changes of its own in the box folder.
// Only bSaving and nReadRequests are shared with the watch thread, so only
// they are atomic; the watch thread gets its own copy of the folder.
struct WATCHDATA
{
    QString szPrevBoxPath; // folder of the box shown before
    QString szUnlockPath;  // file to open with the desktop once it is unlocked
    QString szWatchPath;   // folder the watch thread watches
    int bOwnListChange = 0; // set before the program moves, drops, pastes or deletes files
    int bRenaming = 0;      // set when the program names or renames a paper
    std::atomic<int> bSaving = 0; // 1 while the store writes into the box folder
    // The requests to read the box folder again that carry a number (the
    // watch thread's and the program's own), counted as they are made; a
    // reading answers every one made before it began. Never cleared, so
    // an earlier watch's request is numbered below a later reading.
    std::atomic<quint64> nReadRequests = 0;

    void Clear()
    {
        szPrevBoxPath.clear();
        szUnlockPath.clear();
        szWatchPath.clear();
        bOwnListChange = 0;
        bRenaming = 0;
        bSaving = 0;
    }
};

// One change of a name in the watched folder. A rename inside the folder is
// one event with both names (the notifications' cookie pairs them); a name
// moved out of the folder, or deleted, has no new name.
struct FolderNameEvent
{
    enum Kind { Came, Went };
    Kind kind = Came;
    QString name;
    QString newName; // a Went event whose name moved to this one in the folder
    quint32 cookie = 0;
};

// Watches the names in one folder (files and folders created, deleted or
// renamed; not contents or attributes) and posts WM_VOPA_FOLDERCHANGED to the
// frame for each burst of notifications, unless the store is saving, each
// message numbered as a request to read the folder (nReadRequests). It
// keeps the latest name events, so the frame can tell where a paper went.
// It ends by itself when the folder goes away (telling the frame once
// more), and on stop(). On a share (NetworkMount) the notifications tell
// only this machine's own changes, so there it also asks the server for
// the folder's own stamp every two seconds, and at Poll(), lists the
// folder's names only when that moved (a listing of a big box costs the
// network and the server far more), and tells the frame when they changed
// (it cannot tell where a paper went there), when the folder went, and
// when it is back (a share that dropped and is mounted again): there it
// ends only on stop(). The store's own writes are taken into the names
// last listed rather than listed for, so a change of another machine's
// that came just before or during a save is still told by the next
// listing.
class FolderWatchThread : public QThread
{
    Q_OBJECT

public:
    // awayShare: the folder is on a share that cannot be reached now; the
    // window's thread asks it nothing more, and the thread asks on.
    FolderWatchThread(const QString &folder, const std::atomic<int> &saving, std::atomic<quint64> &readRequests,
                      QObject *frame, bool awayShare = false);
    ~FolderWatchThread() override;

    QString folder() const { return m_folder; }
    // Asks the thread to end and waits at most timeoutMs; true when it ended.
    bool stop(int timeoutMs = 2000);
    // The notifications could not be set up (the folder is not watched).
    bool failed() const { return m_fd < 0 && !m_polls; }
    // The folder is on a share: its names are listed again and again.
    bool polls() const { return m_polls; }
    // On a share: asks for the folder's stamp now, lists its names where
    // that moved, and tells the frame when they changed, the folder went or
    // came back.
    void Poll();
    // The latest name events, oldest first. The notifications waiting are
    // read first, so a change made before the call is among them.
    QList<FolderNameEvent> NameEvents();
    // The store's write has returned while it still marks itself as
    // saving: the notifications waiting, its own among them, are read now
    // as its own.
    void TakeOwnWrites();

protected:
    void run() override;

private:
    // Reads the waiting notifications into m_events and tells the frame
    // when there were any or the folder went; false when the folder itself
    // is gone.
    bool Collect();
    // own: the store was saving as the notification was read.
    void Record(quint32 mask, quint32 cookie, const QString &name, bool own);
    // Notifications were lost.
    void Overflowed(bool own);
    // On a share, under m_lock: the store's own change of a name, taken
    // into the names last listed.
    void TakeInOwnChange(quint32 mask, const QString &name);
    // The names the folder lists, hidden ones left out; none when it
    // cannot be read.
    std::optional<QStringList> ListNames() const;
    // On a share, under m_lock: takes the folder's stamp and names as they
    // are now, as the last listing.
    void ListAgain();
    // On a share, under m_lock: the names were listed while the folder had
    // stamp.
    void NoteListing(const std::optional<FileStamp> &stamp);
    // Posts WM_VOPA_FOLDERCHANGED with the next request's number, unless
    // the thread is asked to end.
    void TellFrame();

    const QString m_folder;
    const std::atomic<int> &m_saving;
    std::atomic<quint64> &m_readRequests;
    QObject *const m_frame;
    // The inotify descriptor. The thread and NameEvents read it, one at a
    // time under m_lock, which also guards m_events.
    int m_fd = -1;
    QMutex m_lock;
    QList<FolderNameEvent> m_events;
    const bool m_polls;
    // On a share: the names last listed, with the store's own changes since
    // taken in; none while the folder cannot be read, or own changes were
    // lost (under m_lock).
    std::optional<QStringList> m_names;
    // On a share, under m_lock: the folder's stamp at the last listing, how
    // long it has stood, and whether the names were listed once it had
    // stood long enough for a change of its last second to show.
    std::optional<FileStamp> m_stamp;
    QElapsedTimer m_stampAge;
    bool m_settled = false;
};
