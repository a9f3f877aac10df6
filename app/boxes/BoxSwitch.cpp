// The box switch and the folder watch: choosing the box whose papers the
// list shows, its format in the editor, and reading its folder again when
// another program (or the program itself) changes the names in it.

#include "app/boxes/BoxSwitch.h"

#include "app/frame/CIVApp.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "panes/CBinderCtrl.h"
#include "panes/CTopicReformDlg.h"
#include "platform/NetworkMount.h"
#include "platform/VopaSet.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/BoxScanPrefetch.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/FolderReader.h"
#include "store/FolderScan.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <utility>

namespace {

// The program's own burst of changes is read once, this long after its last
// change.
constexpr int kOwnBurstQuietMs = 300;
// Another program that writes a file again (a checkout, a sync tool) leaves
// it away for up to about half a second, and a burst of such changes may go
// on around it. So the open paper counts as gone only when its file is
// still away once the folder has been quiet for a second, thrice the own
// burst's quiet time; the wait, and the pause's save that waits with it,
// end at the latest after five seconds however busy the folder is.
constexpr int kGoneQuietMs = 1000;
constexpr qint64 kGoneLongestMs = 5000;

} // namespace

BoxSwitch::BoxSwitch(const FrameContext &frame)
    : m_frame(frame)
{
    m_watch.Clear();
}

BoxSwitch::~BoxSwitch()
{
    m_reading.reset();
    StopWatchThread();
}

void BoxSwitch::RegisterCommands(CommandTable &commands)
{
    commands.Add(ID_SCHEDULE_TERM, {{}, {}, {}, {}, {}, [this] { OnScheduleTermFocus(); }});
    commands.Add(ID_REPAIR_BOX, {{}, {}, {}, {}, {}, [this] { OnRepairBox(); }});
}

PaperRoad &BoxSwitch::Papers() const
{
    return *m_frame.parts.papers;
}

CEditEx *BoxSwitch::Editor() const
{
    return m_frame.panes.editor;
}

void BoxSwitch::SetSavingFlag(bool saving)
{
    // The write's notifications are all queued once it has returned: they
    // are read as the program's own before the watch tells anything
    // again, so another program's change right after it is told.
    if (!saving && m_watch.bSaving && m_pWatchThread)
        m_pWatchThread->TakeOwnWrites();
    m_watch.bSaving = saving ? 1 : 0;
}

void BoxSwitch::OnTimer(int id)
{
    m_frame.host.KillTimer(id);
    switch (id) {
    case FrameHost::kOwnChangeTimer:
        m_bOwnBurstOver = true;
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
        break;
    case FrameHost::kRenameTimer:
        m_watch.bRenaming = 0;
        // An own change that arrived during the rename (a move right after
        // a flushed save renamed the paper) is read now.
        if (m_watch.bOwnListChange)
            m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
        break;
    case FrameHost::kSavingTimer:
        // The pause's write of a large paper still runs on its worker: its
        // own notifications are still to come.
        if (Papers().IsSaving()) {
            m_frame.host.SetTimer(FrameHost::kSavingTimer, 200);
            break;
        }
        m_watch.bSaving = 0;
        // A change that arrived while the program saved is read now,
        // unless a reading since has.
        if (m_pendingRequest)
            m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED, std::exchange(m_pendingRequest, 0));
        break;
    case FrameHost::kPaperGoneTimer:
        // The folder is quiet: the list is read, the file back or not.
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
        break;
    default:
        break;
    }
}

int BoxSwitch::SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh)
{
    // Another box, or a paper put up in this one, leaves the open paper;
    // the box read again as its folder comes back keeps it.
    if (bOpenPaper || box != m_frame.boxes.GetCurSel()) {
        if (!Papers().MayLeavePaper())
            return 1;
    } else {
        Papers().FlushPendingSave();
    }
    if (Papers().LeaveBrowserView(DEFERREDACTION::SelectBox)) {
        DEFERREDACTION &pending = Papers().PendingAction();
        pending.nArg1 = box;
        pending.nArg2 = bSound;
        pending.nArg3 = bOpenPaper;
        pending.nArg4 = bLeaveSubBox;
        return 1;
    }
    Papers().m_strRenamedPath.clear();
    if (bSound)
        CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_BOX));
    if (!m_frame.files.IsNewPaper())
        Papers().m_strPathBefore = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    if (Papers().m_bBackupTaken || m_frame.files.IsSavedThisSession(CFileSet::kCurrent))
        m_frame.files.RememberSelection(Papers().SelectionEnd());

    m_frame.boxes.SetCurSel(box);
    CTopic *topic = m_frame.boxes.GetTopic(box);
    if (!topic)
        return 1;
    topic->SetSubBoxOpen(!bLeaveSubBox);
    const QString boxFolder = topic->GetPath();
    const QString folder = topic->GetCurrentPath();
    m_frame.files.SetSortMode(topic->GetSort());
    if (m_frame.panes.secondHost)
        m_frame.panes.secondHost->ShowHost(false);

    if (bRefresh)
        ReloadPapers(folder, QString(), Behind::ShowingRows);
    if (m_frame.panes.list)
        m_frame.panes.list->m_boxSwitching = 1;
    if (topic->IsSubBoxOpen())
        m_frame.files.AddSubDirHistory(folder);
    // A schedule box opens on its newest paper.
    const bool openNewest = bOpenPaper && topic->GetSchedule() && !topic->IsSubBoxOpen();
    if (bOpenPaper && m_frame.files.IsNewPaper())
        Papers().NewPaper(false, true);
    ApplyBoxFormat(box, bOpenPaper);
    if (openNewest)
        Papers().OpenPaper(m_frame.files.GetLatestPaperIndex(), TRUE, FALSE);
    if (bRefresh && m_watch.szPrevBoxPath != folder)
        m_watch.szPrevBoxPath = boxFolder;
    if (m_frame.panes.list)
        m_frame.panes.list->m_boxSwitching = 0;
    m_frame.host.PaperListChanged(ListChange::NewCount);

    Papers().TypingFollowsFolder();
    // A folder that is not there is watched only on a share: its watch asks
    // the server on and tells when it answers again. Nothing tells of a
    // stick's return: the next pause finds it, and the previous watch goes
    // on.
    const bool away = m_frame.files.IsFolderMissing();
    if (away && !NetworkMount::Holds(folder))
        return 1;
    if (m_watch.szWatchPath == folder && m_pWatchThread && m_pWatchThread->isRunning())
        return 1;
    StartWatch(folder, away);
    return 1;
}

void BoxSwitch::OfferScan(std::unique_ptr<BoxScanPrefetch> prefetch)
{
    m_prefetch = std::move(prefetch);
}

void BoxSwitch::SettleStartScan()
{
    BoxScanPrefetch *scan = m_startScan ? m_startScan.get() : m_prefetch.get();
    if (!scan)
        return;
    QWidget *window = m_frame.host.Window();
    scan->Settle([window] { PostWindowMessage(window, WM_VOPA_FOLDERCHANGED); });
}

int BoxSwitch::ReloadPapers(const QString &folder, const QString &heldPaper, Behind behind)
{
    const QString path = folder.isNull() ? m_frame.files.GetFolder() : folder;
    std::optional<CFileSet::ScannedFolder> ready;
    if (m_prefetch && !folder.isNull()) {
        BoxScanPrefetch::Handed handed = m_prefetch->Hand(
            m_frame.files.TermsOf(folder), behind == Behind::Never ? std::numeric_limits<qsizetype>::max() : kManyPapers);
        m_startScan = std::move(m_prefetch);
        if (handed.reading) {
            ReadBehind(folder, std::move(handed.reading), Behind::ShowingRows, true);
            m_readingFromStart = true;
            m_frame.host.PaperListChanged(ListChange::NewCount);
            return 1;
        }
        ready = std::move(handed.scanned);
    }
    if (m_prefetch)
        m_startScan = std::move(m_prefetch);
    // The folder in view read again keeps the window's paper listed.
    const QString held = !heldPaper.isEmpty() ? heldPaper : folder.isNull() ? OpenPaperFile() : QString();
    // A reading of the folder in view that goes on behind the window
    // starts again from the rows it shows; another folder's goes.
    const bool sameFolder = path == m_frame.files.GetFolder() && !m_frame.files.IsFolderMissing();
    const bool restart = m_reading && m_readingShown && sameFolder;
    if (restart)
        behind = Behind::ShowingRows;
    StopReadingBehind();
    if (!sameFolder || behind == Behind::Never)
        m_changeRead.reset();
    // The start's scan was made before any request now waiting.
    if (!ready)
        NoteReading();
    CFileSet::ScanTerms terms = m_frame.files.TermsOf(path);
    terms.held = held;
    if (!ready && behind != Behind::Never && MayReadBehind(terms)) {
        auto reading = std::make_unique<FolderScan>(terms);
        // The rows shown stand for their names until these are read.
        if (sameFolder)
            reading->Keep(m_frame.files.GetPapers());
        if (!reading->WaitUnlessMany(kManyPapers)) {
            const QList<FILEDATA> shown = sameFolder && !restart ? m_frame.files.GetPapers() : QList<FILEDATA>();
            ReadBehind(path, std::move(reading), behind, !restart);
            if (!shown.isEmpty() && m_readingShown)
                m_frame.files.ShowPartial(QList<FILEDATA>(shown));
            m_frame.host.PaperListChanged(ListChange::NewCount);
            return 1;
        }
        ready = reading->TakeResult();
    }
    const int scanned = ready ? m_frame.files.ReloadScanned(path, std::move(*ready)) : m_frame.files.Reload(folder, held);
    ++m_nRescans;
    // The list learns the new count before anything can repaint it.
    m_frame.host.PaperListChanged(ListChange::NewCount);
    return scanned;
}

bool BoxSwitch::MayReadBehind(const CFileSet::ScanTerms &terms)
{
    return terms.labelFilter == 0 && !terms.schedule;
}

void BoxSwitch::ReadBehind(const QString &folder, std::unique_ptr<FolderScan> reading, Behind behind, bool begin)
{
    m_reading = std::move(reading);
    m_readingShown = behind == Behind::ShowingRows;
    m_readingFromStart = false;
    m_reading->WantRows(m_readingShown);
    if (m_readingShown && begin)
        m_frame.files.BeginPartial(folder);
    if (m_frame.panes.list)
        m_frame.panes.list->ShowReadProgress(0, -1);
    // News come on the reading's thread: the window takes them in turn.
    QWidget *window = m_frame.host.Window();
    m_reading->SetNotify([this, window] { QMetaObject::invokeMethod(window, [this] { OnReadingNews(); }, Qt::QueuedConnection); });
}

void BoxSwitch::StopReadingBehind()
{
    if (!m_reading)
        return;
    m_reading.reset();
    if (m_frame.panes.list)
        m_frame.panes.list->HideReadProgress();
}

void BoxSwitch::OnReadingNews()
{
    if (!m_reading)
        return;
    FolderScan::News news = m_reading->TakeNews();
    if (news.ended) {
        EndReading();
        return;
    }
    if (m_frame.panes.list)
        m_frame.panes.list->ShowReadProgress(news.read, news.names);
    if (news.rows && m_readingShown) {
        m_frame.files.ShowPartial(std::move(*news.rows));
        m_frame.host.PaperListChanged(ListChange::NewCount);
    }
}

void BoxSwitch::EndReading()
{
    const std::unique_ptr<FolderScan> reading = std::move(m_reading);
    std::optional<CFileSet::ScannedFolder> scanned = reading->TakeResult();
    if (m_frame.panes.list)
        m_frame.panes.list->HideReadProgress();
    const std::optional<ChangeRead> change = std::exchange(m_changeRead, std::nullopt);
    const ListBefore before = ListNow();
    if (!scanned) {
        // The folder could not be read any more: read as ever, which says so.
        ReloadPapers(QString());
    } else {
        // What changed in the folder since the start's reading began, which
        // no watch of the window saw, is read again.
        if (std::exchange(m_readingFromStart, false) && m_startScan && !m_startScan->UnchangedSince(scanned->list))
            RequestReading();
        // The paper the window holds keeps its row until a reading of its
        // own (held, whatever marks it) tells whether it is there.
        const FILEDATA *open = m_frame.files.GetFileData(CFileSet::kCurrent);
        if (!ListOpenPaper(*scanned) && !change && open) {
            scanned->list.prepend(*open);
            RequestReading();
        }
        m_frame.files.ReloadScanned(m_frame.files.GetFolder(), std::move(*scanned));
        ++m_nRescans;
    }
    if (change) {
        ShowChangedFolder(before, *change);
        return;
    }
    const int found = before.path.isEmpty() ? -1 : m_frame.files.FindPaper(before.path);
    m_frame.files.SetCurSel(found);
    m_frame.host.PaperListChanged(found >= 0 ? ListChange::NewCountShown : ListChange::NewCount);
    m_frame.host.UpdateTitleBar();
}

std::optional<FILEDATA> BoxSwitch::RowOf(const QString &path) const
{
    CFileSet::ScanTerms terms = m_frame.files.TermsOf(m_frame.files.GetFolder());
    terms.held = path;
    return FolderReader::ReadEntry(terms, path);
}

bool BoxSwitch::ListOpenPaper(CFileSet::ScannedFolder &scanned)
{
    const FILEDATA *open = m_frame.files.GetFileData(CFileSet::kCurrent);
    if (!open || open->placeholder
        || std::any_of(scanned.list.cbegin(), scanned.list.cend(),
                       [open](const FILEDATA &d) { return d.path == open->path; }))
        return true;
    const std::optional<FILEDATA> row = RowOf(open->path);
    if (row)
        scanned.list.prepend(*row);
    return row.has_value();
}

bool BoxSwitch::TakeNewPaperFile(const QString &path, bool readNow)
{
    const std::optional<FILEDATA> row = RowOf(path);
    if (!row || (readNow && !ReloadPapers(QString(), path, Behind::KeepingRows)))
        return false;
    if (!readNow || (m_reading && m_frame.files.FindPaper(path, TRUE) < 0)) {
        QList<FILEDATA> rows = m_frame.files.GetPapers();
        if (readNow)
            rows.prepend(*row);
        else
            rows.append(*row);
        m_frame.files.ShowPartial(std::move(rows));
    }
    if (!readNow)
        RequestReading();
    const int found = m_frame.files.FindPaper(path, TRUE);
    m_frame.files.SetCurSel(found);
    m_frame.host.PaperListChanged(ListChange::NewCount);
    m_frame.host.UpdateTitleBar();
    return found >= 0;
}

void BoxSwitch::LeaveGonePaper()
{
    if (m_frame.host.IsTimerRunning(FrameHost::kAutoSaveTimer) || Papers().IsSaving()
        || Papers().HoldsUnsavedPaper())
        return;
    // Its row, and those of the others the change took, go when the list
    // is read. A neighbour the same change took away too (papers moved
    // together, an emptied trash) is no paper to show: the new paper stands
    // until then.
    const int row = m_frame.files.GetCurSel();
    m_frame.files.SetCurSel(CFileSet::kNewPaper);
    for (const int next : {row + 1, row - 1}) {
        if (next >= 0 && next < m_frame.files.GetPaperCount()
            && QFileInfo::exists(m_frame.files.GetPaperPath(next))) {
            Papers().OpenPaper(next, TRUE, FALSE);
            return;
        }
    }
    Papers().NewPaper(1, 1);
}

int BoxSwitch::ListPaper(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (m_reading && QDir::cleanPath(folder) == QDir::cleanPath(m_frame.files.GetFolder())) {
        if (const std::optional<FILEDATA> row = RowOf(path)) {
            QList<FILEDATA> rows = m_frame.files.GetPapers();
            rows.prepend(*row);
            m_frame.files.ShowPartial(std::move(rows));
            m_frame.host.PaperListChanged(ListChange::NewCount);
        }
    } else {
        ReloadPapers(QString(), path);
    }
    return m_frame.files.FindPaper(path, TRUE);
}

void BoxSwitch::ApplyBoxFormat(int box, BOOL bRedraw)
{
    const CTopic *topic = m_frame.boxes.GetTopic(box < 0 ? 0 : box);
    if (!topic || !Editor())
        return;
    QString scheme;
    COLORREF text = 0, back = 0, mark = 0;
    m_frame.boxes.GetColorScheme(scheme, topic->GetEditColor(), text, back, mark);
    Editor()->SetShowLineNumbers(topic->GetLineNum());
    Editor()->ShowHeader(topic->GetHeader());
    Editor()->SetShowEof(topic->GetEof());
    Editor()->SetEditFont(topic->GetFontSize(), topic->GetFont());
    Editor()->SetColors(&text, &back, &mark);
    Editor()->SetHighlightColor(topic->GetKeikoColor());
    Editor()->SetReturnMark(topic->GetReturn());
    Editor()->SetShowSpaces(topic->GetSpace());
    Editor()->SetShowHalfSpaces(topic->GetSpaceHalf());
    Editor()->SetShowTabs(topic->GetTab());
    if (bRedraw) {
        Editor()->UpdateMargins(1);
        Editor()->Redraw();
    }
    if (m_frame.panes.list)
        m_frame.panes.list->SetListColors(text, back);
}

void BoxSwitch::StopWatchThread()
{
    if (!m_pWatchThread)
        return;
    // The thread only posts to the frame and never waits for it, so the
    // bounded wait ends at once in practice; a thread that still runs after
    // it is left to delete itself when it ends.
    if (m_pWatchThread->stop()) {
        m_pWatchThread.reset();
        return;
    }
    FolderWatchThread *late = m_pWatchThread.release();
    QObject::connect(late, &QThread::finished, late, &QObject::deleteLater);
}

void BoxSwitch::StartWatch(const QString &folder, bool awayShare)
{
    m_watch.Clear();
    m_frame.host.KillTimer(FrameHost::kPaperGoneTimer);
    m_awaitedFile.clear();
    StopWatchThread();
    m_watch.szWatchPath = folder;
    m_pWatchThread = std::make_unique<FolderWatchThread>(folder, m_watch.bSaving, m_watch.nReadRequests,
                                                         m_frame.host.Window(), awayShare);
    m_pWatchThread->start();
}

void BoxSwitch::OnWindowActive()
{
    if (m_pWatchThread && m_pWatchThread->polls())
        m_pWatchThread->Poll();
}

QString BoxSwitch::MovedPaperPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!m_pWatchThread || slash < 0 || QDir::cleanPath(path.left(slash)) != QDir::cleanPath(m_pWatchThread->folder()))
        return {};
    const QList<FolderNameEvent> events = m_pWatchThread->NameEvents();
    // Only what happened since the name last came into being counts: an
    // older rename of the same name was another file's.
    const QString oldName = path.mid(slash + 1);
    QString name = oldName;
    qsizetype from = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const FolderNameEvent &event = events[i];
        if ((event.kind == FolderNameEvent::Came && event.name == name) || event.newName == name)
            from = i + 1;
    }
    for (qsizetype i = from; i < events.size(); ++i) {
        const FolderNameEvent &event = events[i];
        if (event.kind != FolderNameEvent::Went || event.name != name)
            continue;
        if (event.newName.isEmpty())
            return {};
        name = event.newName;
    }
    const QString moved = path.left(slash + 1) + name;
    // A hidden name is no paper of the list.
    if (name == oldName || name.startsWith(QLatin1Char('.')) || !QFileInfo(moved).isFile())
        return {};
    return moved;
}

void BoxSwitch::RequestReading()
{
    m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED, ++m_watch.nReadRequests);
}

void BoxSwitch::NoteReading()
{
    m_answeredRequest = m_watch.nReadRequests.load();
}

void BoxSwitch::OnFolderChanged(WPARAM request)
{
    // A share's folder that went is back (its watch lists it on): the box
    // is read and watched anew, and what the window kept goes into it.
    if (m_frame.files.IsFolderMissing() && m_pWatchThread && m_pWatchThread->polls()
        && QFileInfo(m_pWatchThread->folder()).isDir()) {
        const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        TakeFolderBack(FALSE, !box || !box->IsSubBoxOpen());
        return;
    }
    // The program's own change took the open paper away: the window leaves
    // it before anything else, as the reading would.
    if (m_watch.bOwnListChange && Papers().IsOpenPaperGone() && !Papers().IsPaperFolderGone())
        LeaveGonePaper();
    // A new paper that its first save gave a file becomes that file now,
    // whatever else waits, and only then is what was typed since written:
    // into that file, never into a copy named anew.
    const bool endsNewPaper = IsNewPaperNamed();
    if (m_watch.bSaving && !endsNewPaper) {
        m_pendingRequest = ++m_watch.nReadRequests;
        m_frame.host.SetTimer(FrameHost::kSavingTimer, 200);
        return;
    }
    // The change was there before a reading that has begun since it was
    // told (the save that told it, the watch's message of it, and the
    // folder's listing come in any order): that reading showed it.
    if (request != 0 && request <= m_answeredRequest)
        return;
    // The program's own change is read as ever. Another program's that took
    // the open paper's file away waits to see whether the file comes back:
    // nothing is read or written meanwhile.
    const bool ownBurst = m_watch.bOwnListChange || m_frame.host.IsTimerRunning(FrameHost::kOwnChangeTimer);
    const bool ownBurstOver = std::exchange(m_bOwnBurstOver, false);
    if (!ownBurst && !ownBurstOver && AwaitOpenPaper())
        return;
    // Whether the window holds typing its file has not got.
    const bool typed = m_frame.host.IsTimerRunning(FrameHost::kAutoSaveTimer) || Papers().IsSaving()
        || Papers().HoldsUnsavedPaper();
    // What was typed lands in its paper before the list changes under it.
    if (!endsNewPaper)
        Papers().SavePendingTyping();
    // The program's own burst: read the list once, 300 ms after the last
    // change. A writer marks its operation once, so the later changes of
    // the same burst arrive while the timer runs and join it.
    if (ownBurst) {
        if (m_watch.bRenaming) {
            m_frame.host.SetTimer(FrameHost::kRenameTimer, 200);
        } else {
            m_frame.host.SetTimer(FrameHost::kOwnChangeTimer, kOwnBurstQuietMs);
            m_watch.bOwnListChange = 0;
        }
        // Nor does a new paper that the save just written gave its file
        // wait for the burst.
        if (!IsNewPaperNamed())
            return;
    }
    if (m_watch.bRenaming)
        m_frame.host.SetTimer(FrameHost::kRenameTimer, 200);

    // The open paper's file went and was waited for.
    m_frame.host.KillTimer(FrameHost::kPaperGoneTimer);
    ChangeRead change{endsNewPaper, typed, std::exchange(m_awaitedFile, QString())};
    const ListBefore before = ListNow();
    if (!ReloadPapers(QString(), QString(), Behind::KeepingRows))
        Papers().TypingFollowsFolder();
    // A box of many papers is read behind the window: what follows waits
    // for its end, together with what another change meanwhile asks.
    if (m_reading) {
        if (m_changeRead) {
            change.endsNewPaper |= m_changeRead->endsNewPaper;
            change.typed |= m_changeRead->typed;
            if (change.awaitedFile.isEmpty())
                change.awaitedFile = m_changeRead->awaitedFile;
        }
        m_changeRead = change;
        return;
    }
    ShowChangedFolder(before, change);
}

BoxSwitch::ListBefore BoxSwitch::ListNow() const
{
    ListBefore before;
    before.current = m_frame.files.GetCurSel();
    before.count = m_frame.files.GetPaperCount();
    // The new paper's stand-in path names no file of the box.
    before.path = before.current == -1 ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    before.title = m_frame.files.GetPaperTitle(CFileSet::kCurrent);
    before.named = IsNewPaperNamed();
    return before;
}

void BoxSwitch::ShowChangedFolder(const ListBefore &before, const ChangeRead &change)
{
    const int current = before.current;
    const int count = before.count;
    const QString &path = before.path;
    const bool awaited = !path.isEmpty() && change.awaitedFile == path;

    // Keep the open paper selected by its name (its new name after a rename).
    bool newlyNamed = false;
    const int found = FindOpenPaper(path, FALSE, &newlyNamed);
    const int newCount = m_frame.files.GetPaperCount();
    const FILEDATA *atOld = current >= 0 ? m_frame.files.GetFileData(current) : nullptr;
    const bool placeholderNow = atOld && atOld->placeholder;

    m_frame.files.SetCurSel(found);
    m_frame.host.UpdateTitleBar();
    if (found != -1) {
        if (change.endsNewPaper)
            Papers().SavePendingTyping();
        // Papers came or went: the links to them are found again.
        if (m_frame.settings.m_bEditLink && m_frame.panes.editor)
            m_frame.panes.editor->RescanLinks();
        if (newlyNamed && Papers().m_nNextViewMode == 1)
            Papers().OpenPaper(found, TRUE, FALSE);
        // Its file came back: the window shows it as the other program
        // wrote it, the caret where it was, unless it holds typing, which
        // the next save writes.
        else if (awaited && !change.typed) {
            m_frame.files.RememberSelection(Papers().SelectionEnd());
            Papers().ReloadCurrentPaper();
        }
        if (!newlyNamed && m_frame.host.IsActive())
            m_frame.host.FocusPaperView();
        m_frame.host.PaperListChanged(current == -1 || !newlyNamed ? ListChange::NewCount : ListChange::Selection);
        return;
    }
    if (Papers().HoldsUnsavedPaper()) {
        // The paper that could not be saved stays in the window, with what
        // was typed, until the user moves on.
        Papers().KeepUnsavedPaper();
        m_frame.host.PaperListChanged(ListChange::NewCount);
    } else if (current == -1 && before.named) {
        // The new paper's file is not listed (a name the list never shows,
        // or it went meanwhile): it was written and is closed, so the
        // typing that follows starts afresh rather than writing copies of
        // it.
        m_frame.host.PaperListChanged(ListChange::NewCount);
        Papers().NewPaper(1, 1);
    } else if (current == -1) {
        // The new paper has no file yet: it stays as it is, with whatever
        // was typed into it.
        m_frame.files.SetCurSel(-1);
        m_frame.host.PaperListChanged(ListChange::NewCount);
    } else if (newCount == count && !placeholderNow) {
        Prompt::Information(m_frame.host.Window(), LoadString(IDS_PAPER_GONE).replace(QStringLiteral("%s"), before.title));
        m_frame.files.SetCurSel(-1);
        Papers().NewPaper(1, 1);
        m_frame.host.PaperListChanged(ListChange::NewCount);
    } else if (newCount == 0) {
        m_frame.host.PaperListChanged(ListChange::NewCount);
        Papers().NewPaper(1, 1);
    } else {
        const int next = qMin(current, newCount - 1);
        m_frame.host.PaperListChanged(ListChange::NewCount);
        Papers().OpenPaper(next, TRUE, FALSE);
    }
}

void BoxSwitch::OnTagChanged(int tag)
{
    QString dir;
    __GetProfileString(QStringLiteral("Tag\\%1").arg(tag), QStringLiteral("Dir"), dir);
    const CTopic *topic = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    if (!topic || dir != topic->GetCurrentPath())
        return;
    // Labels of the box may have changed: papers enter or leave the list, or
    // move in it, so the open paper is found again by its file.
    ReloadKeepingOpenPaper();
    ++m_nRescans;
    m_frame.host.FocusPaperView();
}

void BoxSwitch::RefreshPaperList()
{
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_PAGE));
    if (!ReloadKeepingOpenPaper())
        Prompt::Information(m_frame.host.Window(), IDS_TERM_SWITCH_FAILED);
    m_frame.host.FocusPaperView();
}

int BoxSwitch::ReloadKeepingOpenPaper()
{
    // The scan forgets which paper is current: what was typed must land in
    // that paper before, and the paper is found again by its name after
    // (the name that save gave it: a new paper's first save ends the
    // new paper).
    Papers().FlushPendingSave();
    const bool hasFile = !m_frame.files.IsNewPaper() || IsNewPaperNamed();
    const QString path = m_frame.files.IsNewPaper() ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    StopReadingBehind();
    m_changeRead.reset();
    NoteReading();
    const int scanned = m_frame.files.Reload(QString(), OpenPaperFile());
    const int found = FindOpenPaper(path, TRUE, nullptr);
    m_frame.files.SetCurSel(found);
    m_frame.host.PaperListChanged(ListChange::NewCountShown);
    if (hasFile && found < 0) {
        // Gone, or a day the term no longer shows: the paper was written
        // and is closed. (A filter never hides it.)
        Papers().NewPaper(TRUE, FALSE);
        return scanned;
    }
    m_frame.host.UpdateTitleBar();
    m_frame.host.UpdateButtons();
    return scanned;
}

int BoxSwitch::ResortKeepingOpenPaper()
{
    Papers().FlushPendingSave();
    // A name the save just gave that is no row yet, a folder that went has
    // no rows, and an open paper that went takes the list as it is now:
    // the folder is read.
    const QString &named = Papers().m_strRenamedPath;
    if ((!named.isEmpty() && m_frame.files.FindPaper(named, TRUE) < 0) || m_frame.files.IsFolderMissing()
        || Papers().IsOpenPaperGone())
        return ReloadKeepingOpenPaper();
    m_frame.files.Resort();
    // A reading behind the window goes on in the new order.
    if (m_reading)
        ReloadPapers(QString(), QString(), m_readingShown ? Behind::ShowingRows : Behind::KeepingRows);
    m_frame.host.PaperListChanged(ListChange::NewCountShown);
    m_frame.host.UpdateTitleBar();
    m_frame.host.UpdateButtons();
    return 1;
}

bool BoxSwitch::AwaitsOpenPaper() const
{
    return m_frame.host.IsTimerRunning(FrameHost::kPaperGoneTimer);
}

bool BoxSwitch::AwaitOpenPaper()
{
    if (AwaitsOpenPaper()) {
        // The folder is not quiet yet.
        const qint64 left = kGoneLongestMs - m_awaitClock.elapsed();
        if (left <= 0)
            return false;
        m_frame.host.SetTimer(FrameHost::kPaperGoneTimer, int(qMin<qint64>(kGoneQuietMs, left)));
        return true;
    }
    // A wait that ended has the list read now.
    if (!m_awaitedFile.isEmpty() || !Papers().IsOpenPaperGone() || Papers().IsPaperFolderGone())
        return false;
    m_awaitedFile = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    m_awaitClock.start();
    m_frame.host.SetTimer(FrameHost::kPaperGoneTimer, kGoneQuietMs);
    return true;
}

bool BoxSwitch::IsNewPaperNamed() const
{
    return m_frame.files.IsNewPaper() && !Papers().m_strRenamedPath.isEmpty();
}

QString BoxSwitch::OpenPaperFile() const
{
    if (IsNewPaperNamed())
        return Papers().m_strRenamedPath;
    return m_frame.files.IsNewPaper() ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
}

int BoxSwitch::FindOpenPaper(const QString &path, BOOL withPlaceholders, bool *newlyNamed)
{
    QString &named = Papers().m_strRenamedPath;
    if (!named.isEmpty()) {
        if (const int found = m_frame.files.FindPaper(named, withPlaceholders); found >= 0) {
            named.clear();
            if (newlyNamed)
                *newlyNamed = true;
            return found;
        }
    }
    return path.isEmpty() ? -1 : m_frame.files.FindPaper(path, withPlaceholders);
}

void BoxSwitch::OnScheduleTermFocus()
{
    const CTopic *topic = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    auto *term = m_frame.host.Window()->findChild<QComboBox *>(QStringLiteral("8027"));
    if (!topic || !topic->GetSchedule() || !term) {
        QApplication::beep();
        return;
    }
    term->setFocus();
    term->showPopup();
}

void BoxSwitch::OnRepairBox()
{
    CTopicReformDlg dialog(
        m_frame.boxes,
        [this] { TakeFolderBack(TRUE, TRUE); },
        m_frame.host.Window());
    if (const CTopic *topic = m_frame.boxes.GetTopic(CFileSet::kCurrent))
        dialog.m_strPath = topic->GetPath();
    Prompt::Run(dialog);
}

void BoxSwitch::TakeFolderBack(BOOL bSound, BOOL bLeaveSubBox)
{
    // What the window kept while the box had no folder stays there, and is
    // written into the box once its list is read.
    const bool held = Papers().HoldsUnsavedPaper();
    if (held)
        m_frame.host.KillTimer(FrameHost::kAutoSaveTimer);
    // The folder there now may be another than the one watched before it
    // went (a lazily unmounted folder stays watched where no one sees it).
    StopWatchThread();
    SelectBox(m_frame.boxes.GetCurSel(), bSound, !held, bLeaveSubBox, TRUE);
    Papers().SaveUnsavedPaperInBox();
}
