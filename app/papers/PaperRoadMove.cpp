// Moving the open paper into another box, or putting a copy of it there,
// with its label, recent entry, tags and date entry following it.

#include "app/papers/PaperRoad.h"

#include "app/boxes/BoxSwitch.h"
#include "app/hosts/FrameHost.h"
#include "editors/CWBParent.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/codec/CTextCodeConverter.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The wait cursor while the files move.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

int PaperRoad::MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision)
{
    const CTopic *target = m_frame.boxes.GetTopic(box);
    if (!target || m_frame.files.IsNewPaper())
        return 0;
    // The paper goes as it was last typed.
    FlushPendingSave();
    // Its file went meanwhile and the typing became a new paper: the user
    // has been told, and nothing moves.
    if (m_frame.files.IsNewPaper())
        return 0;
    int blank = 0;
    if (!SaveCurrentPaper() && LeaveBrowserView(DEFERREDACTION::MovePaper, &blank)) {
        DEFERREDACTION &pending = PendingAction();
        pending.nArg1 = box;
        pending.nArg2 = bCopy;
        return 0;
    }
    const WaitCursor wait;
    const QString source = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    const QString folder = target->GetPath();

    // The date entry is worked out while the file is still in its place,
    // and changed only once it has really gone.
    QString key, addKey;
    std::optional<DateEntry> movedEntry;
    const bool filed = m_dateIndex.FindDateKey(source, key);
    if (filed) {
        movedEntry = m_dateIndex.MoveDateEntry(key, source, folder, box);
        addKey = key;
    } else if (target->GetType() == CTopic::Ordinary) {
        movedEntry = m_dateIndex.MakeDateEntryAs(source, folder + QLatin1Char('/') + CFileSet::GetFileNamePart(source), box);
        addKey = DateIndex::DayKeyOfFile(source);
    }

    QList<FileOps::Result> results;
    QString error;
    if (!m_frame.files.MoveOrCopyPapers({source}, {folder}, bCopy, bRenameOnCollision, &results, &error)) {
        Tell(error);
        if (blank && BrowserHost()->GetBrowser())
            ShowFileInBrowser(source);
        return 0;
    }

    // The entry follows the file to the name it really got.
    if (movedEntry && !results.isEmpty() && results.first().done())
        movedEntry->path = DateIndex::PathInBox(results.first().target, *target);
    if (!addKey.isEmpty() && movedEntry && !movedEntry->path.isEmpty())
        m_dateIndex.Add(addKey, *movedEntry);
    if (filed && !bCopy)
        m_dateIndex.RemoveDateEntry(key, source);
    if (!bCopy) {
        FollowMovedPapers(results, target->GetID());
        m_frame.parts.boxes->m_watch.bOwnListChange = 1;
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
    }
    if (blank && QFileInfo::exists(source))
        ShowFileInBrowser(source);
    m_frame.host.PostFrameMessage(WM_VOPA_PLAYDROPSOUND);
    return 1;
}

BOOL PaperRoad::MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename)
{
    QList<FileOps::Result> results;
    QString error;
    const BOOL done = m_frame.files.MoveOrCopyPapers(sources, {folder}, copy, rename, &results, &error);
    Tell(error);
    if (!copy)
        FollowMovedPapers(results, boxId);
    return done;
}

void PaperRoad::FollowMovedPapers(const QList<FileOps::Result> &results, int boxId)
{
    m_frame.recent.FollowMovedPapers(results, boxId);
    m_frame.tags.FollowMovedPapers(results, boxId);
}
