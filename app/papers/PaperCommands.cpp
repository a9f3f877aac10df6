// The paper commands: registration, going from paper to paper, the trash,
// renaming, write protection, tags and labels. Opening files, the desktop's
// programs, pasting and drops are in PaperCommandsOpen.cpp.

#include "app/papers/PaperCommands.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/PathOpener.h"
#include "app/frame/CIVApp.h"
#include "app/frame/FrameSettings.h"
#include "app/frame/ViewCommands.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/CLabelOptionDlg.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/WaitUnlockThread.h"
#include "common/CommandIds.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "panes/CPageSlideBox.h"
#include "panes/CTitleChangeDlg.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/PaperLoader.h"

#include <QGuiApplication>

namespace {

// The longest path a rename gives a paper, in characters as the program
// always counted them; a name also stays within the file system's bytes.
constexpr qsizetype kMaxPathLength = 260;
// Checked against the UTF-8 byte count of title plus extension, so a name of 100 three-byte
// characters (300 bytes) is refused even though its 100 characters fit within kMaxPathLength.
constexpr qsizetype kMaxNameBytes = 255;

// The kinds SlideInstead hands to the slider's Slide: PreviousPaper passes 0 and NextPaper passes
// 1.
constexpr int kSlidePrevious = 0;
constexpr int kSlideNext = 1;

} // namespace

// m_commands stays null until RegisterCommands runs, and PreviousPaper and OpenNewestPaper call
// through it, so registration must come before either command runs; dialogs is held by reference
// and must outlive this object.
PaperCommands::PaperCommands(const FrameContext &frame, BoxDialogHost &dialogs, std::function<void()> createTrashBox)
    : m_frame(frame)
    , m_dialogs(dialogs)
    , m_createTrashBox(std::move(createTrashBox))
{
}

PaperCommands::~PaperCommands() = default;

// The frame's window, used as the parent of every prompt and dialog these commands show.
QWidget *PaperCommands::Window() const
{
    return m_frame.host.Window();
}

// Used as an enable rule: the commands that act on the paper list are off while the frame is in
// link box mode.
bool PaperCommands::LinkListOff() const
{
    return !m_frame.settings.m_bLinkBoxMode;
}

bool PaperCommands::NewPaperShown() const
{
    return m_frame.files.IsNewPaper();
}

// Switches the mode off only when it is on, so the many commands that call this first do nothing
// extra in the usual case.
void PaperCommands::LeaveLinkList()
{
    if (m_frame.settings.m_bLinkBoxMode)
        m_frame.parts.viewCommands->SetLinkBoxMode(FALSE);
}

// ---- the commands ---------------------------------------------------------------------

void PaperCommands::RegisterCommands(CommandTable &commands)
{
    // Kept so that commands can run other commands by id, as PreviousPaper does with
    // ID_UP_ONE_LEVEL and OpenNewestPaper with ID_REPAIR_BOX.
    m_commands = &commands;
    // Enable rules shared by several commands below: a real paper is shown, or a real paper is
    // shown and the link list is off.
    const auto paperShown = [this] { return !NewPaperShown(); };
    const auto paperAndList = [this] { return !NewPaperShown() && LinkListOff(); };
    const auto key = [](int k) { return QKeySequence(k); };

    // The braces fill the command's text, its shortcuts, an enable rule, a checked rule and, last,
    // its action; empty braces leave a field unset. A new paper needs the box's folder to exist.
    commands.Add(ID_NEW_PAPER, {QStringLiteral("新しい紙\tCtrl+N"), {key(Qt::CTRL | Qt::Key_N)},
                                [this] { return !m_frame.files.IsFolderMissing(); }, {}, {}, [this] { OnNewPaper(); }});
    commands.Add(ID_CLEAR_PAPER_VIEW, {{}, {}, {}, {}, {}, [this] { ClearPaperView(); }});
    commands.Add(ID_OPEN_FILE, {QStringLiteral("開く...\tCtrl+O"), {key(Qt::CTRL | Qt::Key_O)}, {}, {}, {},
                                [this] { OnOpenFile(false); }});
    commands.Add(ID_OPEN_INTO_BOX, {QStringLiteral("現在の箱に開く..."), {}, [this] { return LinkListOff(); }, {}, {},
                                    [this] { OnOpenFile(true); }});
    // Enabled only once a path has been remembered; PaperRoad stores it whenever a paper that is
    // not the new paper is left.
    commands.Add(ID_PAPER_BEFORE, {QStringLiteral("直前の紙へ\tCtrl+U"), {key(Qt::CTRL | Qt::Key_U)},
                                   [this] { return !m_frame.parts.papers->m_strPathBefore.isEmpty(); }, {}, {},
                                   [this] { OpenPaperBefore(); }});
    // The current paper goes into the recent list under its box's id, or -1 when no box is
    // current.
    commands.Add(ID_ADD_RECENT, {{}, {}, paperShown, {}, {}, [this] {
                                     const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
                                     m_frame.recent.AddRecent(m_frame.files.GetPaperPath(CFileSet::kCurrent),
                                                              box ? box->GetID() : -1);
                                 }});
    // True only while a slider exists and is paging; then next and previous page the slider
    // instead of the list.
    const auto sliding = [this] { return m_frame.panes.slider && m_frame.panes.slider->IsSliding(); };
    // Uses the same NeighbourPaper search as NextPaper, so the command is enabled exactly when it
    // has something to do.
    commands.Add(ID_NEXT_PAPER, {QStringLiteral("次の紙に進む\tAlt+→"), {key(Qt::ALT | Qt::Key_Right)},
                                 [this, sliding] { return sliding() || NeighbourPaper(true) >= 0; }, {}, {},
                                 [this] { NextPaper(); }});
    // A selection past the first row, or an open sub-box that PreviousPaper can climb out of,
    // enables going back.
    commands.Add(ID_PREVIOUS_PAPER, {QStringLiteral("前の紙に戻る\tAlt+←"), {key(Qt::ALT | Qt::Key_Left)},
                                     [this, sliding] {
                                         const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
                                         return sliding() || m_frame.files.GetCurSel() > 0
                                             || (box && box->IsSubBoxOpen());
                                     },
                                     {}, {}, [this] { PreviousPaper(); }});

    // The menu text is worked out each time it is shown: the repair item when the folder is
    // missing, today's paper for a box with a schedule, and otherwise the newest; OpenNewestPaper
    // follows the same first case.
    CommandTable::Command newest;
    newest.text = LoadString(IDS_OPEN_NEWEST);
    newest.textRule = [this] {
        const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        if (m_frame.files.IsFolderMissing())
            return LoadString(IDS_REPAIR_BOX_ITEM);
        return LoadString(box && box->GetSchedule() ? IDS_OPEN_TODAY : IDS_OPEN_NEWEST);
    };
    newest.run = [this] { OpenNewestPaper(); };
    commands.Add(ID_NEWEST_PAPER, newest);

    // Trashing is off for the new paper, in link box mode, and while the trash box itself is
    // selected.
    commands.Add(ID_TRASH_PAPER, {QStringLiteral("ゴミ箱へ捨てる\tCtrl+D"),
                                  {key(Qt::CTRL | Qt::Key_D), key(Qt::CTRL | Qt::Key_Delete)},
                                  [this] {
                                      return !NewPaperShown() && LinkListOff()
                                          && m_frame.boxes.GetCurSel() != m_frame.boxes.FindTrashTopic();
                                  },
                                  {}, {}, [this] { TrashCurrentPaper(); }});
    // Enabled while the folder exists and GetPaperCount(TRUE) reports at least one paper.
    commands.Add(ID_DELETE_BOX_PAPERS, {{}, {}, [this] {
                                            return !m_frame.files.IsFolderMissing() && m_frame.files.GetPaperCount(TRUE) > 0;
                                        },
                                        {}, {}, [this] { DeleteBoxPapers(); }});
    commands.Add(ID_RENAME, {QStringLiteral("名前を変更\tCtrl+Shift+S"), {key(Qt::SHIFT | Qt::CTRL | Qt::Key_S)},
                             paperAndList, {}, {}, [this] { OnRename(); }});
    // A paper shown only stays write-protected whatever its file's mode.
    const auto protectable = [this, paperAndList] {
        return paperAndList() && !m_frame.files.IsOpenPaperShownOnly();
    };
    // Shown checked while the current paper's file is read-only.
    commands.Add(ID_WRITE_PROTECT, {QStringLiteral("書き込みを禁止"), {}, protectable,
                                    [this] { return !NewPaperShown() && m_frame.files.IsReadOnly(); }, {},
                                    [this] { ToggleWriteProtect(); }});
    commands.Add(ID_ADD_TAG, {QStringLiteral("しおりを作る\tCtrl+T"), {key(Qt::CTRL | Qt::Key_T)}, paperAndList, {}, {},
                              [this] { AddTag(); }});
    // One radio command per label; its index is id minus ID_LABEL_FIRST, so ID_LABEL_FIRST + 2
    // stands for label 2 and is checked when the current paper carries label 2. Running one only
    // repaints the window.
    for (UINT id = ID_LABEL_FIRST; id <= ID_LABEL_LAST; ++id) {
        CommandTable::Command label;
        label.textRule = [this, id] { return m_frame.files.GetLabelName(int(id - ID_LABEL_FIRST)); };
        label.checked = [this, id] {
            return !NewPaperShown() && m_frame.files.GetPaperLabel(CFileSet::kCurrent) == int(id - ID_LABEL_FIRST);
        };
        label.run = [this] { Window()->update(); };
        label.radio = true;
        commands.Add(id, label);
    }
    commands.Add(ID_LABEL_DIALOG, {QStringLiteral("重要度の項目..."), {}, {}, {}, {}, [this] { ShowLabelDialog(); }});
    commands.Add(ID_OPEN_WITH_SHELL, {{}, {key(Qt::CTRL | Qt::Key_1)}, paperShown, {}, {},
                                      [this] { OpenCurrentWithShell(); }});
    commands.Add(ID_PASTE_FILES, {QStringLiteral("ここに貼り付け"), {}, [this] {
                                      return !m_frame.files.IsFolderMissing() && ClipboardHasFiles();
                                  },
                                  {}, {}, [this] { PasteFiles(); }});
}

QList<CommandTable::MenuItem> PaperCommands::OpenMenuLayout()
{
    return {ID_NEW_PAPER, ID_OPEN_FILE, ID_OPEN_INTO_BOX};
}

QList<CommandTable::MenuItem> PaperCommands::PaperMenuLayout()
{
    // ID_MOVE_PAPER is listed here but registered elsewhere; kSeparator puts a line before the
    // paste item.
    return {ID_MOVE_PAPER, ID_RENAME, ID_WRITE_PROTECT, ID_TRASH_PAPER, CommandTable::kSeparator, ID_PASTE_FILES};
}

// ---- from paper to paper ----------------------------------------------------------------

void PaperCommands::OnNewPaper()
{
    // Another window is wanted when the MultiWnd option is 1 or Shift is held at the moment the
    // command runs.
    const bool otherWindow = OtherWindowWanted() || (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    // The paper the window holds is left before its code gives way: a user
    // who stays keeps it as it was.
    if (!otherWindow && !m_frame.parts.papers->MayLeavePaper())
        return;
    // The default charset is put back, so the next paper read starts from it and not from the code
    // of the paper before.
    QString charset;
    m_frame.files.GetDefaultCharset(charset);
    m_frame.parts.papers->Loader().m_strOpenCharset = charset;
    if (otherWindow) {
        const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        // The other program starts in the current box's folder, or with an empty path when no box
        // is current.
        CIVApp::StartProgram(VopaNames::kVopaProgram,
                             {box ? box->GetCurrentPath() : QString(), VopaSwitches::kOtherWindow});
        return;
    }
    LeaveLinkList();
    // Updates the list and takes the focus; NewPaper asks MayLeavePaper once more and may defer
    // itself behind the browser.
    m_frame.parts.papers->NewPaper(TRUE, TRUE);
}

// The order matters: the editor is emptied and the browser blanked and waited for before the
// loader threads stop, so that no late result fills a view just cleared.
void PaperCommands::ClearPaperView()
{
    PaperRoad &papers = *m_frame.parts.papers;
    m_frame.files.GetDefaultCharset(papers.Loader().m_strOpenCharset);
    CWBParent *host = m_frame.panes.mainHost;
    if (host && host->GetBrowser())
        host->ShowHost(false);
    if (m_frame.panes.editor)
        m_frame.panes.editor->SetText(QString());
    if (host)
        host->NavigateBlankAndWait();
    papers.StopLoaderThreads();
    LeaveLinkList();
}

// OpenPath is given FALSE, and the focus returns to the paper view after the sound.
void PaperCommands::OpenPaperBefore()
{
    LeaveLinkList();
    m_frame.parts.paths->OpenPath(m_frame.parts.papers->m_strPathBefore, FALSE);
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_RECENT));
    m_frame.host.FocusPaperView();
}

// Steps from the selection over folder entries. With 5 rows, the selection on row 1 and rows 2 and
// 3 folders, forward returns 4 and backward returns 0; from the last row forward returns -1.
int PaperCommands::NeighbourPaper(bool forward) const
{
    const CFileSet &files = m_frame.files;
    const int count = files.GetPaperCount();
    const int step = forward ? 1 : -1;
    for (int index = files.GetCurSel() + step; index >= 0 && index < count; index += step) {
        if (!files.IsFolderEntry(index))
            return index;
    }
    return -1;
}

// The link list is left even when the slider is not paging, so the list command that follows acts
// on the paper list.
bool PaperCommands::SlideInstead(int kind)
{
    LeaveLinkList();
    CPageSlideBox *slider = m_frame.panes.slider;
    if (!slider || !slider->IsSliding())
        return false;
    slider->Slide(kind, FALSE, nullptr);
    return true;
}

void PaperCommands::OpenNeighbour(bool forward)
{
    const int index = NeighbourPaper(forward);
    if (index < 0)
        return;
    m_frame.parts.papers->OpenPaper(index, TRUE, FALSE);
    m_frame.host.FocusPaperView();
}

void PaperCommands::NextPaper()
{
    if (!SlideInstead(kSlideNext))
        OpenNeighbour(true);
}

// On the new paper inside an open sub-box, going back climbs one level instead of opening a paper.
void PaperCommands::PreviousPaper()
{
    if (SlideInstead(kSlidePrevious))
        return;
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    if (NewPaperShown() && box && box->IsSubBoxOpen()) {
        m_commands->Run(ID_UP_ONE_LEVEL);
        return;
    }
    OpenNeighbour(false);
}

// A missing folder runs the repair command instead; the latest paper opens only when it is not
// already selected, and the focus moves to the paper view either way.
void PaperCommands::OpenNewestPaper()
{
    if (m_frame.files.IsFolderMissing()) {
        m_commands->Run(ID_REPAIR_BOX);
        return;
    }
    const int index = m_frame.files.GetLatestPaperIndex();
    if (index >= 0 && index != m_frame.files.GetCurSel())
        m_frame.parts.papers->OpenPaper(index, TRUE, FALSE);
    m_frame.host.FocusPaperView();
}

// ---- to the trash ----------------------------------------------------------------------------

BOOL PaperCommands::MoveCurrentPaperToTrash()
{
    // FALSE only when no trash box exists; otherwise TRUE once the move has been asked for,
    // whatever MovePaperToBox then did.
    const int trash = m_frame.boxes.FindTrashTopic();
    if (trash < 0)
        return FALSE;
    m_frame.parts.papers->MovePaperToBox(trash, FALSE, TRUE);
    return TRUE;
}

void PaperCommands::TrashCurrentPaper()
{
    // Without a trash box the user is asked to make one; declining is told that trashing failed
    // and nothing moves.
    if (m_frame.boxes.FindTrashTopic() < 0) {
        if (!Prompt::AskYesNo(Window(), IDS_ASK_MAKE_TRASH_BOX)) {
            Prompt::Information(Window(), IDS_TRASH_FAILED);
            return;
        }
        m_createTrashBox();
    }
    // The question names the paper: its title replaces the %s of the string.
    const QString text = LoadString(IDS_ASK_TRASH).replace(QStringLiteral("%s"),
                                                            m_frame.files.GetPaperTitle(CFileSet::kCurrent, TRUE));
    if (Prompt::Question(Window(), text, Prompt::OkCancel, Prompt::Ok, Prompt::InformationIcon,
                         LoadString(IDS_TRASH_CAPTION))
        != Prompt::Ok)
        return;
    // The move takes the date entry with the paper once the file has really
    // gone; a move that failed leaves it.
    MoveCurrentPaperToTrash();
}

void PaperCommands::DeleteBoxPapers()
{
    // Pending typing and the open page are written first, so that no later write recreates a file
    // deleted here. Folder entries and rows without a path are skipped.
    m_frame.parts.papers->SettleOpenPaper();
    QStringList paths;
    const CFileSet &files = m_frame.files;
    for (int i = 0; i < files.GetPaperCount(); ++i) {
        if (!files.IsFolderEntry(i) && !files.GetPaperPath(i).isEmpty())
            paths.append(files.GetPaperPath(i));
    }
    m_frame.files.DeletePapers(paths, FALSE);
    // The box's papers are gone, so its entries in the recent list go too.
    if (const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent))
        m_frame.recent.RemoveRecentOfBox(box->GetID());
}

// ---- the open paper --------------------------------------------------------------------------

void PaperCommands::OnRename()
{
    // The naming dialog in its rename mode, with the paper's title and path.
    // The user names the paper while its write behind the window goes on;
    // the rename itself waits for it. A name left as it was shown renames
    // nothing, whatever the pending typing's heading does meanwhile.
    CTitleChangeDlg dialog(&m_dialogs, Window());
    // Remembered so that an unchanged name can be told apart from a new one after the dialog.
    const QString shown = m_frame.files.GetPaperTitle(CFileSet::kCurrent);
    dialog.m_strName = shown;
    dialog.m_strPath = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    if (Prompt::Run(dialog) != QDialog::Accepted || dialog.m_strName == shown)
        return;
    RenamePaper(dialog.m_strName);
}

// Settles the open paper before comparing, so the title compared is the one after the pending
// save.
BOOL PaperCommands::RenamePaper(const QString &titleIn)
{
    PaperRoad &papers = *m_frame.parts.papers;
    papers.SettleOpenPaper();
    CFileSet &files = m_frame.files;
    QString title = titleIn;
    if (title == files.GetPaperTitle(CFileSet::kCurrent))
        return FALSE;
    PaperLoader::MakeSafeFileName(title);
    const QString ext = files.GetPaperExt(CFileSet::kCurrent);
    // The folder is the path without its last segment; with a 200-character folder and a
    // 60-character name, 200 + 1 + 60 = 261 exceeds 260 and the rename is refused.
    const QString folder = files.GetPaperPath(CFileSet::kCurrent).section(QLatin1Char('/'), 0, -2);
    const QString name = title + ext;
    // Too long: nothing is renamed, and the message says so.
    if (folder.size() + 1 + name.size() > kMaxPathLength || name.toUtf8().size() > kMaxNameBytes) {
        Prompt::Information(Window(), IDS_NAME_TOO_LONG);
        return FALSE;
    }
    // A copy, since RenameFromHeading takes the heading by reference.
    QString heading = name;
    return papers.RenameFromHeading(heading, TRUE, nullptr) ? TRUE : FALSE;
}

// The new mode is the opposite of the current one; if the file's mode cannot be set, the editor,
// the title bar and the list are left as they are.
void PaperCommands::ToggleWriteProtect()
{
    m_frame.parts.papers->SettleOpenPaper();
    CFileSet &files = m_frame.files;
    const BOOL readOnly = !files.IsReadOnly();
    if (!files.SetReadOnly(readOnly))
        return;
    if (m_frame.panes.editor)
        m_frame.panes.editor->SetReadOnlyFlag(readOnly);
    m_frame.host.UpdateTitleBar();
    m_frame.host.PaperListChanged(ListChange::Selection);
}

// The tag records the current paper's path and its box's id, or -1 without a box.
void PaperCommands::AddTag()
{
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    m_frame.tags.AddTag(m_frame.files.GetPaperPath(CFileSet::kCurrent), box ? box->GetID() : -1, 0);
}

// Only an accepted dialog refreshes the buttons, the list's counts and the tags, since the labels
// may have changed.
void PaperCommands::ShowLabelDialog()
{
    CLabelOptionDlg dialog(m_frame.files, Window());
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    m_frame.host.UpdateButtons();
    m_frame.host.PaperListChanged(ListChange::NewCount);
    m_frame.tags.NotifyTagsChanged();
}
