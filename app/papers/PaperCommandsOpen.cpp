// The paper commands that bring files in or hand them out: opening a file
// (in place or as a copy in the current box), files dropped on the window
// or pasted from the clipboard, and opening a paper with the desktop's
// program once the browser has let go of it.

#include "app/papers/PaperCommands.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/PathOpener.h"
#include "app/frame/CIVApp.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/WaitUnlockThread.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CWBParent.h"
#include "panes/CBinderCtrl.h"
#include "platform/AtomicFile.h"
#include "platform/NonUtf8Names.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"
#include "store/FileFailure.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The desktop's mark of files cut (not copied) to the clipboard.
const QString kCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");
// The browser holds its document open a little longer after it let go.
constexpr int kReleaseMs = 300;

QStringList clipboardFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

bool PaperCommands::OtherWindowWanted()
{
    return __GetProfileInt(QStringLiteral("Option"), QStringLiteral("MultiWnd"), 0) == 1;
}

bool PaperCommands::ClipboardHasFiles()
{
    return !clipboardFiles(QGuiApplication::clipboard()->mimeData()).isEmpty();
}

// ---- opening a file ------------------------------------------------------------------

void PaperCommands::OnOpenFile(bool intoBox)
{
    QFileDialog dialog(Window(), LoadString(intoBox ? IDS_OPEN_INTO_BOX_TITLE : IDS_OPEN_TITLE),
                       m_frame.boxes.GetDataRoot(FALSE), LoadString(IDS_ALL_FILES) + QStringLiteral(" (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Prompt::Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LeaveLinkList();
    OpenChosenFile(dialog.selectedFiles().constFirst(), intoBox);
}

BOOL PaperCommands::OpenChosenFile(const QString &file, bool intoBox)
{
    // Files that cannot be written are refused as before, each with its
    // own reason.
    if (!QFileInfo(file).isFile()) {
        // A name the dialog listed but that is not UTF-8 is there all the
        // same: the user is told why it does not open.
        if (NonUtf8Names::IsReadingOfOne(file))
            Prompt::Information(Window(), FileFailure::NotFound(file));
        else
            Prompt::Information(Window(), IDS_FILE_NOT_FOUND);
        return FALSE;
    }
    if (AtomicFile::isWriteProtected(file)) {
        Prompt::Information(Window(), IDS_FILE_NOT_WRITABLE);
        return FALSE;
    }
    if (OtherWindowWanted())
        return CIVApp::StartProgram(VopaNames::kVopaProgram, {file}) ? TRUE : FALSE;
    QString path = file;
    if (intoBox) {
        const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        if (!box)
            return FALSE;
        const QString folder = box->GetCurrentPath();
        QList<FileOps::Result> results;
        QString error;
        m_frame.parts.boxes->m_watch.bOwnListChange = 1;
        // A name the box already holds is never replaced: the copy gets a
        // numbered name of its own.
        m_frame.files.MoveOrCopyPapers({file}, {folder}, TRUE, TRUE, &results, &error);
        if (results.isEmpty() || !results.constFirst().done()) {
            if (!error.isEmpty())
                Prompt::Information(Window(), error);
            return FALSE;
        }
        path = results.constFirst().target;
        // The open paper stays the window's until the copy opens, which a
        // filter may refuse.
        m_frame.parts.boxes->ReloadKeepingOpenPaper();
        m_frame.recent.AddRecent(path, -1);
        FileUnderToday(path);
    }
    if (!m_frame.parts.paths->OpenPath(path, FALSE))
        return FALSE;
    m_frame.host.FocusPaperView();
    if (!intoBox)
        m_frame.recent.AddRecent(path, -1);
    return TRUE;
}

void PaperCommands::FileUnderToday(const QString &path)
{
    DateIndex &index = m_frame.parts.papers->GetDateIndex();
    const QString key = DateIndex::DayKeyOfFile(path);
    if (key.isEmpty())
        return;
    if (const std::optional<DateEntry> entry = index.MakeDateEntry(path, -1))
        index.Add(key, *entry);
}

// ---- drops and pastes ---------------------------------------------------------------------

void PaperCommands::OnDropFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString path = paths.constFirst();
    const QString cache = CFolderSet::GetInternetCacheFolder();
    if (!cache.isEmpty() && (path == cache || path.startsWith(cache + QLatin1Char('/'))))
        return;
    if (OtherWindowWanted()) {
        CIVApp::StartProgram(VopaNames::kVopaProgram, {path});
        return;
    }
    m_frame.parts.paths->OpenPath(path, TRUE);
    if (!QFileInfo(path).isFile())
        return;
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    if (!box || m_frame.boxes.GetCurSel() == m_frame.boxes.FindTrashTopic())
        return;
    const QString target = box->GetCurrentPath() + QLatin1Char('/') + QFileInfo(path).fileName();
    QString key;
    if (!m_frame.parts.papers->GetDateIndex().FindDateKey(target, key))
        FileUnderToday(target);
}

BOOL PaperCommands::PasteFiles()
{
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard->mimeData();
    const QStringList paths = clipboardFiles(data);
    if (!box || paths.isEmpty())
        return FALSE;
    const bool cut = data->data(kCopiedFilesType).startsWith("cut");
    QString error;
    if (!m_frame.files.MoveOrCopyPapers(paths, {box->GetCurrentPath()}, cut ? FALSE : TRUE, FALSE, nullptr, &error)) {
        if (!error.isEmpty())
            Prompt::Information(Window(), error);
        return FALSE;
    }
    clipboard->clear();
    m_frame.host.PostFrameMessage(WM_VOPA_PLAYDROPSOUND);
    if (m_frame.panes.list)
        m_frame.panes.list->viewport()->update();
    return TRUE;
}

// ---- the desktop's programs --------------------------------------------------------------

void PaperCommands::OpenCurrentWithShell()
{
    if (m_frame.files.IsNewPaper())
        return;
    OpenWithShell(m_frame.files.GetPaperPath(CFileSet::kCurrent), m_frame.files.GetPaperExt(CFileSet::kCurrent));
}

BOOL PaperCommands::OpenWithShell(const QString &path, const QString &ext)
{
    if (path.isEmpty()) {
        Prompt::Information(Window(), IDS_NO_SHELL_PATH);
        return FALSE;
    }
    CWBParent *host = m_frame.panes.mainHost;
    const QString lower = ext.toLower();
    const bool heldByBrowser = CFileSet::IsOfficeExt(lower) || lower == QLatin1String(".xdw");
    if (!heldByBrowser || !host || !host->GetBrowser()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return TRUE;
    }
    CBinderCtrl *list = m_frame.panes.list;
    if (list)
        list->m_keepScroll = 1;
    PaperRoad &papers = *m_frame.parts.papers;
    if (papers.LeaveBrowserView(DEFERREDACTION::ShellOpen)) {
        DEFERREDACTION &pending = papers.PendingAction();
        pending.szPath1 = path;
        pending.szPath2 = ext;
        return TRUE;
    }
    host->ShowHost(false);
    papers.NewPaper(FALSE, FALSE);
    if (list)
        list->m_keepScroll = 0;
    m_frame.parts.boxes->m_watch.szUnlockPath = path;
    if (m_unlockThread)
        m_unlockThread->stop();
    m_unlockThread = std::make_unique<WaitUnlockThread>(path, Window());
    m_unlockThread->start();
    return TRUE;
}

void PaperCommands::OnShellOpen(bool timedOut)
{
    if (timedOut) {
        Prompt::Information(Window(), IDS_UNLOCK_TIMEOUT);
        return;
    }
    if (m_frame.panes.mainHost)
        m_frame.panes.mainHost->DestroyControls();
    const QString path = m_frame.parts.boxes->m_watch.szUnlockPath;
    if (path.isEmpty())
        return;
    QTimer::singleShot(kReleaseMs, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}
