// The box commands that make, format and remove boxes and the commands on
// the sub-box folder: every folder operation through FileOps, and the open
// paper written and let go of before its folder changes.

#include "app/boxes/BoxCommands.h"

#include "app/hosts/BoxHost.h"
#include "app/boxes/BoxSwitch.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/PaperStatus.h"
#include "app/boxes/PathOpener.h"
#include "panes/BoxDialogHost.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBoxMoveDlg.h"
#include "panes/CTitleChangeDlg.h"
#include "panes/CTopicOptionDlg.h"
#include "platform/FileOps.h"
#include "platform/VopaSet.h"
#include "platform/WindowsName.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/BoxFolderRules.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"
#include "store/PaperText.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>

#include <climits>

namespace {

// The Option section and TeikeiFile key hold the fixed-phrase file's folder; both this file's
// helpers and OnRemoveBox read and write that one profile setting.
const QString kOption = QStringLiteral("Option");
const QString kTeikeiFile = QStringLiteral("TeikeiFile");

// path moved along with its folder from oldFolder to newFolder; empty when
// it did not lie in it.
QString rebased(const QString &path, const QString &oldFolder, const QString &newFolder)
{
    // Both paths are normalized the same way before they are compared. Example:
    // rebased("/a/box/sub/p.txt", "/a/box", "/b/box") keeps p.mid(6) = "/sub/p.txt" and returns
    // "/b/box/sub/p.txt".
    const QString from = BoxFolderRules::Normalized(oldFolder);
    const QString p = BoxFolderRules::Normalized(path);
    if (p == from)
        return BoxFolderRules::Normalized(newFolder);
    // Any path outside the old folder gives an empty string, which callers read as "did not move".
    if (!BoxFolderRules::IsStrictlyInside(p, from))
        return {};
    return BoxFolderRules::Normalized(newFolder) + p.mid(from.size());
}

} // namespace

void BoxCommands::ReopenMovedPaper(const QString &paper, const QString &oldFolder, const QString &newFolder)
{
    // A new paper with no file has an empty path and skips rebasing; an empty result opens
    // nothing.
    const QString moved = paper.isEmpty() ? QString() : rebased(paper, oldFolder, newFolder);
    if (moved.isEmpty())
        return;
    // The paper is looked up by its new path in the list as it is now; index -1 leaves the window
    // as it is.
    const int index = m_frame.files.FindPaper(moved);
    if (index >= 0)
        m_frame.parts.papers->OpenPaper(index, TRUE, FALSE);
}

void BoxCommands::FollowFixedPhraseFolder(const QString &oldFolder, const QString &newFolder)
{
    QString teikei;
    __GetProfileString(kOption, kTeikeiFile, teikei);
    // Only a setting that names the moved folder itself follows it; a fixed-phrase folder deeper
    // inside it is left unchanged.
    if (!teikei.isEmpty() && BoxFolderRules::Normalized(teikei) == BoxFolderRules::Normalized(oldFolder))
        __WriteProfileString(kOption, kTeikeiFile, newFolder);
}

// ---- new, removed and formatted boxes -------------------------------------------

void BoxCommands::OnNewBox()
{
    CTitleChangeDlg dialog(m_host.Dialogs(), Window());
    dialog.m_bNewBox = 1;
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    m_host.LeaveLinkList();
    CTopic topic;
    dialog.ApplyDefaultFormat(&topic);
    // The new box takes the list's current sort mode, and its ID is made against the existing
    // boxes.
    topic.CreateID(m_frame.boxes);
    topic.SetSort(m_frame.files.GetSortMode());
    const int index = m_frame.boxes.AddTopic(topic);
    m_frame.parts.boxes->SelectBox(index, 1, 1, 1, 1);
    m_host.RedrawBoxTabs(index);
    // The set is saved after the selection, so the stored set includes the new box.
    m_frame.boxes.SaveTopics();
}

void BoxCommands::OnRemoveBox()
{
    // The index is read first because RemoveTopic takes it after the confirmation.
    const int current = m_frame.boxes.GetCurSel();
    const CTopic *box = Current();
    if (!box)
        return;
    // The fixed-phrase file leaves the box's folder for the first box that
    // is not this one, as soon as its removal is asked for.
    QString teikei;
    __GetProfileString(kOption, kTeikeiFile, teikei);
    if (!teikei.isEmpty() && BoxFolderRules::Normalized(teikei) == BoxFolderRules::Normalized(box->GetPath())) {
        // With current 0 the setting goes to box 1, otherwise to box 0; with a single box there is
        // no such box and the setting stays. This runs before the last-box and trash checks and
        // before the question, so it happens even when the removal is refused or declined.
        if (const CTopic *first = m_frame.boxes.GetTopic(current == 0 ? 1 : 0))
            __WriteProfileString(kOption, kTeikeiFile, first->GetPath());
    }
    if (m_frame.boxes.GetCount() <= 1) {
        Prompt::Information(Window(), IDS_KEEP_LAST_BOX);
        return;
    }
    if (box->GetType() == CTopic::Trash) {
        Prompt::Information(Window(), IDS_TRASH_NOT_REMOVED);
        return;
    }
    // The "%s" in the question is replaced by the box's name.
    if (!Prompt::AskYesNo(Window(), LoadString(IDS_ASK_REMOVE_BOX).replace(QStringLiteral("%s"), box->GetName())))
        return;
    m_frame.boxes.RemoveTopic(current);
    // After the removal the first box is selected, its tab redrawn, and the set saved.
    m_frame.parts.boxes->SelectBox(0, 1, 1, 1, 1);
    m_host.RedrawBoxTabs(0);
    m_frame.boxes.SaveTopics();
}

void BoxCommands::OnBoxFormat()
{
    CTopic *box = Current();
    if (!box)
        return;
    const int current = m_frame.boxes.GetCurSel();
    // The old folder is captured before GetTopic rewrites the box's path, so the fixed-phrase
    // setting and the open paper can be rebased from it.
    const QString oldFolder = box->GetPath();
    CTopicOptionDlg dialog(m_host.Dialogs(), Window());
    dialog.SetTopic(*box);
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    // Read after the dialog let go of the folder: the pending typing was
    // saved then, and may have named the paper anew.
    const QString paper = m_frame.files.IsNewPaper() ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    bool allTabs = false;
    const int trash = m_frame.boxes.FindTrashTopic();
    // Only one box stays the trash: choosing trash here while another box is the trash turns that
    // one ordinary, and every tab is redrawn (-1).
    if (dialog.m_nType == CTopic::Trash && trash != -1 && trash != current) {
        m_frame.boxes.GetTopic(trash)->SetType(CTopic::Ordinary);
        Prompt::Information(Window(), IDS_NOW_TRASH_BOX);
        allTabs = true;
    }
    int folderChanged = 0;
    dialog.GetTopic(*box, &folderChanged);
    if (folderChanged) {
        FollowFixedPhraseFolder(oldFolder, box->GetPath());
        // A sub-box open in the moved folder stays open in its new place.
        const bool keepSubBox = box->IsSubBoxOpen() && BoxFolderRules::IsStrictlyInside(box->GetCurrentPath(), box->GetPath());
        // SelectBox's fourth argument leaves the sub-box when 1; it is 0 only when the open
        // sub-box still lies inside the box's new folder.
        m_frame.parts.boxes->SelectBox(current, 1, 1, keepSubBox ? 0 : 1, 1);
        ReopenMovedPaper(paper, oldFolder, box->GetPath());
    } else {
        // Without a folder change only the editor's format and the title bar are refreshed; the
        // folder is not read again.
        m_frame.parts.boxes->ApplyBoxFormat(current, 1);
        m_frame.host.UpdateTitleBar();
    }
    m_host.RedrawBoxTabs(allTabs ? -1 : current);
    m_frame.host.PaperListChanged(ListChange::NewCountShown);
    m_host.RefreshFolderList();
    m_frame.boxes.SaveTopics();
}

void BoxCommands::OnMakeSubBox()
{
    const CTopic *box = Current();
    if (!box)
        return;
    if (m_frame.boxes.GetCount() <= 1) {
        Prompt::Information(Window(), IDS_KEEP_LAST_BOX);
        return;
    }
    if (box->GetType() == CTopic::Trash) {
        Prompt::Information(Window(), IDS_TRASH_NOT_SUB_BOX);
        return;
    }
    CBoxMoveDlg dialog(m_host.Dialogs(), Window());
    // The dialog's result is not checked; nothing follows it here.
    Prompt::Run(dialog);
}

// ---- the sub-box folder -------------------------------------------------------------

QString BoxCommands::SubBoxCandidate(const QString &base, const QString &name, int n, const QDate &today)
{
    QString candidate;
    if (name.isEmpty()) {
        // Month and day are zero-padded to two digits. Example: an empty name on 5 March gives
        // "フォルダ(03月05日)" for n=1 and "フォルダ(03月05日)その3" for n=3.
        candidate = QStringLiteral("フォルダ(%1月%2日)").arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.day(), 2, 10, QLatin1Char('0'));
        if (n > 1)
            candidate += QStringLiteral("その%1").arg(n);
    } else {
        QString safe = name;
        PaperText::MakeSafeFileName(safe);
        // On a disk whose names Windows reads, a name Windows opens ("aux"
        // as "aux_").
        safe = WindowsName::fittedIn(base, safe);
        // A typed name gets a full-width counter from n=2 on: "name（2）".
        candidate = n > 1 ? safe + QStringLiteral("（%1）").arg(n) : safe;
    }
    // Exactly one separator joins the base and the candidate, whether or not the base ends in '/'.
    return base.endsWith(QLatin1Char('/')) ? base + candidate : base + QLatin1Char('/') + candidate;
}

void BoxCommands::OnNewSubBox()
{
    const CTopic *box = Current();
    if (!box)
        return;
    CTitleChangeDlg dialog(m_host.Dialogs(), Window());
    dialog.m_bSubBox = 1;
    dialog.m_strPath = box->GetCurrentPath();
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    const QString name = BoxFolderRules::WithoutTrailingSpace(dialog.m_strName);
    const QDate today = m_frame.files.Now().date();
    QString full;
    // Tries n = 1 to 29 and stops at the first candidate that does not exist or is 240 characters
    // or longer; if all 29 exist, full stays the 29th.
    for (int n = 1; n <= 29; ++n) {
        full = SubBoxCandidate(box->GetCurrentPath(), name, n, today);
        if (full.size() >= 240 || !QFileInfo::exists(full))
            break;
    }
    if (BoxFolderRules::IsTooLong(full, 13, 239)) {
        Prompt::Information(Window(), IDS_PATH_TOO_LONG);
        return;
    }
    // Any status other than Done counts as a failure.
    if (FileOps::makeFolder(full).status != FileOps::Status::Done) {
        Prompt::Information(Window(), IDS_NEW_FOLDER_FAILED);
        return;
    }
    // Only the folder list is refreshed; the new folder is not opened.
    m_host.RefreshFolderList();
}

void BoxCommands::OnRenameSubBox()
{
    CTopic *box = Current();
    // Only a sub-box: the box's own folder is renamed in the box format.
    if (!box || !box->IsSubBoxOpen() || !BoxFolderRules::IsStrictlyInside(box->GetCurrentPath(), box->GetPath())) {
        MessageBeep();
        return;
    }
    const QString folder = BoxFolderRules::Normalized(box->GetCurrentPath());
    CTitleChangeDlg dialog(m_host.Dialogs(), Window());
    dialog.m_bRenameFolder = 1;
    dialog.m_strName = box->GetCurrentName();
    dialog.m_strPath = folder;
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    QString name = BoxFolderRules::WithoutTrailingSpace(dialog.m_strName);
    PaperText::MakeSafeFileName(name);
    name = WindowsName::fittedIn(folder, name);
    // The renamed folder stays in the same parent; only its last part changes.
    const QString newPath = QFileInfo(folder).path() + QLatin1Char('/') + name;
    // Example: a 120-character newPath gives 2*120+13 = 253 > 239 and is refused; 113 characters
    // gives exactly 239 and passes this part of the check.
    if (2 * newPath.size() + 13 > 239 || BoxFolderRules::IsTooLong(newPath, 0, INT_MAX)) {
        Prompt::Information(Window(), IDS_PATH_TOO_LONG);
        return;
    }
    // An unchanged name ends here, after the length check and before the folder is let go of.
    if (name == QFileInfo(folder).fileName())
        return;
    const int current = m_frame.boxes.GetCurSel();
    m_host.Dialogs()->LetGoOfFolder();
    // Read after the pending typing was saved, which may have named it anew.
    const QString paper = m_frame.files.IsNewPaper() ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    const FileOps::Result renamed = FileOps::rename(folder, newPath);
    if (!renamed.done()) {
        Prompt::Warning(Window(), FileFailure::RenameFailed(renamed.errorNumber, newPath));
        // Sound 0, paper 1, sub-box kept: the old folder is selected again, which restarts its
        // watch.
        m_frame.parts.boxes->SelectBox(current, 0, 1, 0, 1); // the watch starts again
        return;
    }
    // Path and name are set before reselecting, so SelectBox reads and watches the renamed folder.
    box->SetCurrentPath(newPath);
    box->SetCurrentName(name);
    m_frame.parts.boxes->SelectBox(current, 1, 1, 0, 1);
    ReopenMovedPaper(paper, folder, newPath);
    m_host.RefreshFolderList();
}

void BoxCommands::OnDeleteSubBox()
{
    CTopic *box = Current();
    // Only a sub-box: a box's own folder is never deleted from here.
    if (!box || !box->IsSubBoxOpen() || !BoxFolderRules::IsStrictlyInside(box->GetCurrentPath(), box->GetPath())) {
        MessageBeep();
        return;
    }
    const QString folder = BoxFolderRules::Normalized(box->GetCurrentPath());
    // The question's default answer is No.
    if (!Prompt::AskYesNo(Window(), LoadString(IDS_ASK_TRASH_FOLDER).replace(QStringLiteral("%s"), QFileInfo(folder).fileName()),
                          Prompt::No))
        return;
    const int current = m_frame.boxes.GetCurSel();
    m_host.Dialogs()->LetGoOfFolder();
    FileOps::Options options;
    // Every confirmation the removal asks for is answered No.
    options.confirm = [](const FileOps::Confirmation &) {
        return FileOps::Answer::No; // a folder that cannot go to the trash stays
    };
    // QList::value(0) gives a default-constructed Result when no result came back.
    const FileOps::Result removed = FileOps::remove({folder}, true, options).value(0);
    if (!removed.done()) {
        // A failure with no error text shows no warning; in either case the box is selected again
        // so its watch starts once more.
        if (!removed.error.isEmpty())
            Prompt::Warning(Window(), removed.error);
        m_frame.parts.boxes->SelectBox(current, 0, 1, 0, 1);
        return;
    }
    // An empty parent means the deleted folder sat directly in the box's folder, so the box itself
    // is selected and the sub-box is left.
    const QString parent = BoxFolderRules::ParentWithinBox(folder, box->GetPath());
    if (!parent.isEmpty())
        m_frame.parts.paths->OpenPath(parent, FALSE);
    else
        m_frame.parts.boxes->SelectBox(current, 1, 1, 1, 1);
}

void BoxCommands::GoUpOneLevel()
{
    CTopic *box = Current();
    if (!box || !box->IsSubBoxOpen()) {
        // The box's own folder is the top: a beep alone would go unseen.
        MessageBeep();
        m_frame.parts.status->SetStatusText(LoadString(IDS_NO_UPPER_LEVEL));
        return;
    }
    // A QPointer turns null if the reselect destroys the widget, so focus is restored only to a
    // widget that still exists.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QString parent = BoxFolderRules::ParentWithinBox(box->GetCurrentPath(), box->GetPath());
    if (!parent.isEmpty()) {
        box->SetCurrentPath(parent);
        // The sub-box's name is taken from the last part of the parent path.
        box->SetCurrentName(CFileSet::GetFileNamePart(parent));
        box->SetSubBoxOpen(1);
    } else {
        box->SetSubBoxOpen(0);
    }
    // The fourth argument is 1 only when going up reaches the box's own folder, which leaves the
    // sub-box.
    m_frame.parts.boxes->SelectBox(m_frame.boxes.GetCurSel(), 1, 1, parent.isEmpty() ? 1 : 0, 1);
    if (focus)
        focus->setFocus();
}
