/*
 * Carries a collected path list through the store's move or copy. Afterwards only the results that
 * were done update date entries, recent entries and tags, and messages for the user are held back
 * until the drag is over. The host supplies the store parts and the frame's answers, and m_context
 * sets how long the held messages may wait. The static helpers turn modifiers, the right-button
 * menu and the outcome into drop-event actions.
 */
#include "panes/CDropRoad.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CDropFile.h"
#include "panes/CDropFileSource.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"
#include "store/PathParts.h"

#include <QFileInfo>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

#include <sys/stat.h>

namespace {

// The wait cursor while the files move.
class WaitCursor
{
public:
    // Set on construction and restored on destruction, so the cursor is put back on every return
    // from Drop.
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// What is known of a dropped path before it moves.
struct Source
{
    bool folder = false;
    bool hidden = false;
};

Source inspect(const QString &path)
{
    struct stat st;
    Source source;
    // lstat does not follow links, so a link to a folder counts as a paper. Inspection has to
    // happen before the move, while the source still exists.
    source.folder = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    // A leading dot means hidden: such papers still move and carry their recent entries and tags,
    // but get no date entry.
    source.hidden = PathParts::FileName(path).startsWith(QLatin1Char('.'));
    return source;
}

// The folder the current box shows, without a trailing "/".
QString currentFolder(CFolderSet &boxes)
{
    // With no current box the folder is an empty string.
    const CTopic *box = boxes.GetTopic(CFileSet::kCurrent);
    QString folder = box ? box->GetCurrentPath() : QString();
    // The trailing separator is removed so the string can be compared with the folders of the
    // results in Drop.
    CFileSet::StripTrailingBackslash(folder);
    return folder;
}

} // namespace

void CDropRoad::Collect(CDropFile &list, const QMimeData *data, CDropRoadHost::DragOrigin origin)
{
    CFileSet &files = m_host.DropFileSet();
    // Only the Outside origin reads data; the program's own panes name their papers by paper
    // index.
    switch (origin) {
    case CDropRoadHost::DragOrigin::AddressStrip:
        list.AddFile(files.GetPaperPath(CFileSet::kCurrent));
        return;
    case CDropRoadHost::DragOrigin::PaperList:
        for (int paper : m_host.DraggedListPapers())
            list.AddFile(files.GetPaperPath(paper));
        return;
    case CDropRoadHost::DragOrigin::Outside:
        list.AddMimeData(data);
        return;
    }
}

Qt::DropAction CDropRoad::EffectOf(const QDropEvent *event)
{
    return event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CDropRoad::ChosenEffect(const QDropEvent *event, CDropRoadHost &host)
{
    if (!host.IsRightButtonDrag())
        return EffectOf(event);
    QMenu menu;
    QAction *move = menu.addAction(LoadString(IDS_MOVE_HERE));
    QAction *copy = menu.addAction(LoadString(IDS_COPY_HERE));
    menu.addSeparator();
    menu.addAction(LoadString(IDS_CANCEL_BUTTON));
    menu.setDefaultAction(move);
    const QAction *chosen = Prompt::RunMenu(menu, QCursor::pos());
    // Choosing the Cancel item, or dismissing the menu, gives IgnoreAction.
    return chosen == move ? Qt::MoveAction : chosen == copy ? Qt::CopyAction : Qt::IgnoreAction;
}

void CDropRoad::Welcome(QDropEvent *event)
{
    // A welcome only accepts the drag with the modifier's effect (copy with Ctrl held); nothing
    // moves yet.
    event->setDropAction(EffectOf(event));
    event->accept();
}

void CDropRoad::Report(QDropEvent *event, Qt::DropAction action)
{
    // IgnoreAction ignores the event, so the source does not treat the drop as taken.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CDropRoad::TellLater(const QString &text)
{
    if (text.isEmpty())
        return;
    // Only the host pointer and the text are captured. AfterDrop is bound to m_context, so the
    // message is dropped if that pane goes first.
    CDropRoadHost *host = &m_host;
    CDropFileSource::AfterDrop(m_context, [host, text] { host->ShowMessage(text); });
}

void CDropRoad::CarryDateEntry(DateIndex &dates, const FileOps::Result &result, int box, bool copy)
{
    const CTopic *topic = m_host.DropFolderSet().GetTopic(box);
    if (!topic)
        return;
    QString key;
    std::optional<DateEntry> entry;
    // If the paper has an entry, MoveDateEntry builds one for the target folder; a move then
    // removes the source's entry and a copy keeps it. If the paper has none, a new entry keyed by
    // its file's day is made, and only in an ordinary box.
    if (dates.FindDateKey(result.source, key)) {
        entry = dates.MoveDateEntry(key, result.source, PathParts::Folder(result.target), box);
        // The entry names the paper as it is called now (a taken name
        // was numbered).
        if (entry)
            entry->path = DateIndex::PathInBox(result.target, *topic);
        if (!copy)
            dates.RemoveDateEntry(key, result.source);
    } else if (topic->GetType() == CTopic::Ordinary) {
        key = DateIndex::DayKeyOfFile(result.target);
        entry = dates.MakeDateEntry(result.target, box);
    }
    // Nothing is added unless both a key and an entry were found or built.
    if (!key.isEmpty() && entry)
        dates.Add(key, *entry);
}

Qt::DropAction CDropRoad::DropOpenPaper(int box, bool copy)
{
    const CTopic *topic = m_host.DropFolderSet().GetTopic(box);
    if (!topic)
        return Qt::IgnoreAction;
    const BOOL toTrash = topic->GetType() == CTopic::Trash;
    // The frame's own road moves the paper, and a zero result means the file operation failed. In
    // that case there is no tab mark and no sound.
    if (!m_host.MovePaperToBox(box, copy, toTrash))
        return Qt::IgnoreAction;
    m_host.HighlightTray(box);
    m_host.PostDropSound();
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CDropRoad::Drop(const CDropFile &list, const Target &target, bool copy)
{
    // Length refusals are reported even when nothing else can be dropped; the %s in the message
    // becomes the file name.
    for (const QString &path : list.TooLong())
        TellLater(LoadString(IDS_PATH_TOO_LONG_TO_MOVE).replace(QLatin1String("%s"), PathParts::FileName(path)));
    const QStringList &paths = list.GetFiles();
    const CTopic *box = m_host.DropFolderSet().GetTopic(target.box);
    if (paths.isEmpty() || !box)
        return Qt::IgnoreAction;
    const WaitCursor wait;
    CFileSet &files = m_host.DropFileSet();
    // The open paper goes as it was last typed.
    if (!files.IsNewPaper() && paths.contains(files.GetPaperPath(CFileSet::kCurrent)))
        m_host.SaveOpenPaper();

    // sources is filled in path order, and the results below are read by the same index, so result
    // i must belong to path i.
    QList<Source> sources;
    for (const QString &path : paths) {
        sources.append(inspect(path));
        // Only papers enter the sub-folder history, never folders.
        if (target.subDirHistory && !sources.last().folder)
            files.AddSubDirHistory(path);
    }
    const QString here = currentFolder(m_host.DropFolderSet());
    const bool toTrash = box->GetType() == CTopic::Trash;
    QList<FileOps::Result> results;
    QString error;
    // One call moves all the paths. ok is false if any one failed, but results still lists the
    // entries that went.
    const bool ok = files.MoveOrCopyPapers(paths, {target.folder}, copy, toTrash, &results, &error);

    bool changedHere = false;
    QList<FileOps::Result> movedPapers;
    {
        // The batch covers every record update up to the closing brace.
        const VopaSet::Batch batch;
        DateIndex &dates = m_host.DropDateIndex();
        for (qsizetype i = 0; i < results.size(); ++i) {
            const FileOps::Result &result = results[i];
            if (!result.done())
                continue;
            // A done result leaving or entering the shown folder means the frame must read it
            // again. Folders count here too, but they carry no records.
            changedHere |= PathParts::Folder(result.source) == here || PathParts::Folder(result.target) == here;
            if (sources[i].folder)
                continue;
            if (!sources[i].hidden)
                CarryDateEntry(dates, result, target.box, copy);
            // A copy leaves the recent entries and tags with the source, so only moves are handed
            // on.
            if (!copy)
                movedPapers.append(result);
        }
        // With recordBox off, the records get -1 in place of the box id.
        const int boxId = target.recordBox ? box->GetID() : -1;
        m_host.DropRecentSet().FollowMovedPapers(movedPapers, boxId);
        m_host.DropTagSet().FollowMovedPapers(movedPapers, boxId);
    }
    // An empty error string shows nothing.
    TellLater(error);
    if (changedHere)
        m_host.PostOwnListChange();
    // Any failure answers IgnoreAction, but only after the records and the folder reread are
    // settled, so the source keeps its copies. The tab mark and the sound come only when every
    // path went.
    if (!ok)
        return Qt::IgnoreAction;
    m_host.HighlightTray(target.box);
    m_host.PostDropSound();
    return copy ? Qt::CopyAction : Qt::MoveAction;
}
