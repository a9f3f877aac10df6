// Moving the open paper into another box, or putting a copy of it there,
// with its label, recent entry, tags and date entry following it.

#include "app/CMainFrame.h"

#include "editors/CWBParent.h"
#include "platform/ipc/WindowMessageEvent.h"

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

int CMainFrame::MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision)
{
    const CTopic *target = GetTopic(box);
    if (!target || IsNewPaper())
        return 0;
    // The paper goes as it was last typed.
    FlushPendingSave();
    int blank = 0;
    if (!SaveCurrentPaper() && LeaveBrowserView(7, &blank)) {
        DEFERREDACTION &pending = m_wndBrowserHost->m_pendingAction;
        pending.nArg1 = box;
        pending.nArg2 = bCopy;
        return 0;
    }
    const WaitCursor wait;
    const QString source = GetPaperPath(kCurrent);
    const QString folder = target->GetPath();

    // The date entry is worked out while the file is still in its place,
    // and changed only once it has really gone.
    QString key, movedEntry, addKey;
    const bool filed = m_dateIndex.FindDateKey(source, key);
    if (filed) {
        m_dateIndex.MoveDateEntry(key, source, folder, box, movedEntry);
        if (movedEntry != DateIndex::TrashMarker())
            addKey = key;
    } else if (target->GetType() == 0 && m_dateIndex.MakeDateEntry(source, movedEntry, -1)) {
        const QString relative = DateIndex::MakeBoxRelativePath(folder + QLatin1Char('/') + GetFileNamePart(source),
                                                                *target);
        movedEntry = movedEntry.left(movedEntry.lastIndexOf(QLatin1Char(',')) + 1) + relative;
        addKey = DateIndex::DayKeyOfFile(source);
    }

    QList<FileOps::Result> results;
    if (!MoveOrCopyPapers({source}, {folder}, bCopy, bRenameOnCollision, &results)) {
        if (blank && m_wndBrowserHost->GetBrowser())
            ShowFileInBrowser(source);
        return 0;
    }

    if (!addKey.isEmpty() && !movedEntry.isEmpty())
        m_dateIndex.Add(addKey, movedEntry);
    if (filed && !bCopy)
        m_dateIndex.RemoveDateEntry(key, source);
    if (!bCopy) {
        FollowMovedPapers(results, target->GetID());
        m_watch.bOwnListChange = 1;
        PostFolderChanged();
    }
    if (blank && QFileInfo::exists(source))
        ShowFileInBrowser(source);
    PostWindowMessage(this, WM_VOPA_PLAYDROPSOUND);
    return 1;
}
