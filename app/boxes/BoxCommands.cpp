// The box commands: registration, switching and ordering boxes, the
// capture target, the trash box, the schedule switch, the first run and
// the default boxes' move.

#include "app/boxes/BoxCommands.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/PathOpener.h"
#include "app/boxes/TrashEmptying.h"
#include "app/frame/CIVApp.h"
#include "app/hosts/BoxHost.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CaptureTarget.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CIFColorDlg.h"
#include "panes/CPubDocFileMoveDlg.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTopic.h"
#include "store/DefaultBoxMigration.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kSetting = QStringLiteral("Setting");

} // namespace

BoxCommands::BoxCommands(const FrameContext &frame, BoxHost &host)
    : m_frame(frame)
    , m_host(host)
    , m_emptying(std::make_unique<TrashEmptying>(frame))
{
}

BoxCommands::~BoxCommands() = default;

CTopic *BoxCommands::Current() const
{
    return m_frame.boxes.GetTopic(CFileSet::kCurrent);
}

bool BoxCommands::CurrentFolderExists() const
{
    const CTopic *box = Current();
    return box && QFileInfo(box->GetCurrentPath()).isDir();
}

QWidget *BoxCommands::Window() const
{
    return m_frame.host.Window();
}

void BoxCommands::RegisterCommands(CommandTable &commands)
{
    const auto linkListOff = [this] { return !m_host.IsLinkListShown(); };
    const auto folderShown = [this] { return CurrentFolderExists() && !m_host.IsLinkListShown(); };
    commands.Add(ID_OPEN_FOLDER, {QStringLiteral("フォルダを開く\tF6"), {Qt::Key_F6}, folderShown, {}, {},
                                      [this] { OnOpenFolder(); }});
    commands.Add(ID_OPEN_SUBFOLDER, {QStringLiteral("フォルダを開く"), {}, {}, {}, {}, [this] { OnOpenFolder(); }});
    const auto manyBoxes = [this] { return m_frame.boxes.GetCount() > 1; };
    commands.Add(ID_NEXT_BOX, {QStringLiteral("箱を切り替え\tF2"), {Qt::Key_F2, QKeySequence(Qt::ALT | Qt::Key_Down)},
                               manyBoxes, {}, {}, [this] { OnNextBox(); }});
    commands.Add(ID_PREVIOUS_BOX, {QStringLiteral("前の箱"), {QKeySequence(Qt::SHIFT | Qt::Key_F2), QKeySequence(Qt::ALT | Qt::Key_Up)},
                                   manyBoxes, {}, {}, [this] { OnPreviousBox(); }});
    commands.Add(ID_BOX_UP, {QStringLiteral("箱を上へ"), {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageUp)},
                             [this] { return m_frame.boxes.GetCurSel() > 0; }, {}, {}, [this] { OnMoveBox(-1); }});
    commands.Add(ID_BOX_DOWN, {QStringLiteral("箱を下へ"), {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageDown)},
                               [this] { return m_frame.boxes.GetCurSel() < m_frame.boxes.GetCount() - 1; }, {}, {},
                               [this] { OnMoveBox(1); }});
    commands.Add(ID_FOLDER_AS_BOX, {QStringLiteral("箱に追加"), {}, {}, {}, {}, [this] { OnAddAsBox(); }});
    commands.Add(ID_TAKE_INTO_BOX,
                 {QStringLiteral("この箱を取込先に指定"), {},
                  [this] { return Current() && Current()->GetType() != CTopic::Temporary && CurrentFolderExists()
                               && !m_host.IsLinkListShown(); },
                  [this] { return IsCaptureTarget(); }, {}, [this] { OnCaptureTarget(); }});
    commands.Add(ID_CAPTURE_OPTIONS, {QStringLiteral("取り込みの設定..."), {}, {}, {}, {}, [this] { OnCaptureSettings(); }});
    commands.Add(ID_EMPTY_TRASH, {QStringLiteral("ゴミ箱を空にする"), {},
                                  [this, folderShown] { return folderShown() && !IsEmptyingTrash(); }, {}, {},
                                  [this] { OnEmptyTrash(); }});
    commands.Add(ID_SCHEDULE_BOX, {QStringLiteral("予定表として使う"), {}, folderShown,
                                   [this] { return Current() && Current()->GetSchedule(); }, {},
                                   [this] { OnScheduleSwitch(); }});
    commands.Add(ID_REMOVE_BOX, {QStringLiteral("箱を捨てる"), {QKeySequence(Qt::CTRL | Qt::Key_F2)},
                                 [this] { return Current() && Current()->GetType() != CTopic::Trash; }, {}, {},
                                 [this] { OnRemoveBox(); }});
    commands.Add(ID_MAKE_SUB_BOX, {QStringLiteral("小箱にする"), {}, folderShown, {}, {}, [this] { OnMakeSubBox(); }});
    commands.Add(ID_NEW_SUB_BOX, {QStringLiteral("小箱を作る"), {}, linkListOff, {}, {}, [this] { OnNewSubBox(); }});
    commands.Add(ID_DELETE_SUBFOLDER, {QStringLiteral("削除"), {}, {}, {}, {}, [this] { OnDeleteSubBox(); }});
    commands.Add(ID_RENAME_SUBFOLDER, {QStringLiteral("名前を変更"), {}, {}, {}, {}, [this] { OnRenameSubBox(); }});
    commands.Add(ID_UP_ONE_LEVEL, {QStringLiteral("上の階層へ\tShift+BS,Alt+←"), {QKeySequence(Qt::SHIFT | Qt::Key_Backspace)},
                                   linkListOff, {}, {}, [this] { GoUpOneLevel(); }});
    commands.Add(ID_NEW_BOX, {QStringLiteral("新しい箱を作る..."), {}, {}, {}, {}, [this] { OnNewBox(); }});
    commands.Add(ID_BOX_FORMAT, {QStringLiteral("箱の書式..."), {Qt::Key_F9}, {}, {}, {}, [this] { OnBoxFormat(); }});
    commands.Add(ID_INTERFACE_COLORS, {QStringLiteral("色彩の変更..."), {}, {}, {}, {}, [this] { OnInterfaceColors(); }});
}

// ---- switching and ordering -------------------------------------------------

int BoxCommands::NextBox(int current, int count, bool alt)
{
    if (count <= 0)
        return -1;
    const int next = current + 1;
    if (next < count)
        return next;
    return alt ? -1 : 0;
}

int BoxCommands::PreviousBox(int current, int count, bool alt)
{
    if (count <= 0)
        return -1;
    const int previous = current - 1;
    if (previous >= 0)
        return previous;
    return alt ? -1 : count - 1;
}

void BoxCommands::OnNextBox()
{
    m_host.LeaveLinkList();
    const bool alt = m_host.IsAltHeld();
    const int next = NextBox(m_frame.boxes.GetCurSel(), m_frame.boxes.GetCount(), alt);
    if (next < 0)
        return;
    m_frame.parts.boxes->SelectBox(next, 1, 1, 1, 1);
    if (alt)
        m_host.SlideToCurrentPaper();
    m_host.RedrawBoxTabs(next);
}

void BoxCommands::OnPreviousBox()
{
    const bool alt = m_host.IsAltHeld();
    const int previous = PreviousBox(m_frame.boxes.GetCurSel(), m_frame.boxes.GetCount(), alt);
    if (previous < 0)
        return;
    m_frame.parts.boxes->SelectBox(previous, 1, 1, 1, 1);
    if (alt)
        m_host.SlideToCurrentPaper();
    m_host.RedrawBoxTabs(previous);
}

void BoxCommands::OnMoveBox(int step)
{
    const int current = m_frame.boxes.GetCurSel();
    const int target = current + step;
    if (current < 0 || target < 0 || target >= m_frame.boxes.GetCount())
        return;
    m_frame.boxes.MoveTopic(current, target);
    m_host.RedrawBoxTabs(target);
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_MOVE));
    m_frame.boxes.SaveTopics();
}

void BoxCommands::OnOpenFolder()
{
    const CTopic *box = Current();
    if (!box)
        return;
    // Without a file manager the desktop opens nothing: the user is told.
    const QString folder = box->GetCurrentPath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        Prompt::Information(Window(), QStringLiteral("フォルダを開くプログラムが見つかりません。\n%1").arg(folder));
}

void BoxCommands::OnAddAsBox()
{
    if (const CTopic *box = Current())
        m_frame.parts.paths->OpenPath(box->GetCurrentPath(), TRUE);
}

// ---- the capture target ------------------------------------------------------

QString BoxCommands::CaptureKey()
{
    return __GetProfileInt(kSetting, QStringLiteral("FixTray"), 0) == 1 ? QStringLiteral("GetTray")
                                                                         : QStringLiteral("LastFolderID");
}

bool BoxCommands::IsCaptureTarget() const
{
    const CTopic *box = Current();
    return box && box->GetID() == __GetProfileInt(kSetting, CaptureKey(), kDefaultCaptureBoxId);
}

void BoxCommands::OnCaptureTarget()
{
    const CTopic *box = Current();
    if (!box)
        return;
    __WriteProfileInt(kSetting, CaptureKey(), box->GetID());
    m_host.RedrawBoxTabs(-1);
}

void BoxCommands::OnCaptureSettings()
{
    if (m_host.IsLinkListShown()) {
        m_host.LeaveLinkList();
        m_frame.parts.papers->NewPaper(1, 1);
    }
    m_host.ShowOptionsDialog(3);
}

// ---- the trash box and the schedule switch ------------------------------------

void BoxCommands::OnEmptyTrash()
{
    const int trash = m_frame.boxes.FindTrashTopic();
    if (trash < 0) {
        Prompt::Information(Window(), IDS_NO_TRASH_BOX);
        return;
    }
    if (trash == m_frame.boxes.GetCurSel())
        m_frame.parts.papers->NewPaper(1, 1);
    else
        m_frame.parts.boxes->SelectBox(trash, 1, 1, 1, 1);
    if (Prompt::AskBeforeLosing(Window(), LoadString(IDS_ASK_EMPTY_TRASH), Prompt::YesNo, Prompt::QuestionIcon)
        != Prompt::Yes)
        return;
    // The boxes may have changed while the question stood.
    if (m_frame.boxes.FindTrashTopic() != trash || trash != m_frame.boxes.GetCurSel())
        return;
    const QString folder = m_frame.boxes.GetTopic(trash)->GetCurrentPath();
    // A box of many papers still being read behind the window lists only
    // what was read so far: the emptying reads the whole folder itself.
    if (m_frame.parts.boxes->ReadsBehind()) {
        // Read once: the list is read again when the emptying is over.
        m_frame.parts.boxes->StopReadingBehind();
        m_emptying->StartReading(trash, m_frame.files.TermsOf(folder));
        return;
    }
    QStringList paths;
    for (int i = 0; i < m_frame.files.GetPaperCount(); ++i) {
        const FILEDATA *paper = m_frame.files.GetFileData(i);
        if (paper && !paper->placeholder)
            paths.append(paper->path);
    }
    // A trash box that looks empty may still hold the picture folders of
    // pages gone before: they go too.
    const QStringList pictures = {QLatin1Char('*') + kPictureFolderSuffix};
    if (paths.isEmpty() && QDir(folder).entryList(pictures, QDir::Dirs | QDir::Hidden | QDir::CaseSensitive).isEmpty())
        return;
    m_emptying->Start(trash, folder, paths);
}

bool BoxCommands::IsEmptyingTrash() const
{
    return m_emptying->IsRunning();
}

void BoxCommands::OnScheduleSwitch()
{
    CTopic *box = Current();
    if (!box)
        return;
    box->SetSchedule(!box->GetSchedule());
    m_host.RefreshFolderList();
    m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
    m_frame.boxes.SaveTopics();
}

// ---- the first run and the default boxes ----------------------------------------

void BoxCommands::CreateDefaultBoxes(BOOL bTrashOnly)
{
    QString notice;
    const QString root = m_frame.boxes.GetDataRoot(TRUE, &notice);
    if (!notice.isEmpty())
        Prompt::Information(Window(), notice);
    auto make = [&](int nameId, int color, COLORREF tray, int type, int edit, COLORREF keiko, int id) {
        CTopic topic;
        topic.SetName(LoadString(nameId));
        topic.SetPath(root + QLatin1Char('/') + topic.GetName());
        topic.SetColor(color);
        topic.SetTrayColor(tray);
        topic.SetType(type);
        topic.SetEditColor(edit);
        topic.SetKeikoColor(keiko);
        topic.SetID(id);
        if (type == CTopic::Trash)
            topic.SetFontSize(11);
        if (!CFolderSet::CreateFolderTree(topic.GetPath()))
            Prompt::Warning(Window(), IDS_FOLDER_NOT_MADE);
        m_frame.boxes.AddTopic(topic);
    };
    if (!bTrashOnly)
        make(IDS_STANDARD_BOX, 0, 0x00FF00, CTopic::Ordinary, 0, 0xC080FF, 1000);
    make(IDS_TRASH_BOX, 10, 0x808080, CTopic::Trash, 9, 0x00FFFF, 2000);
    m_frame.boxes.SaveTopics();
}

void BoxCommands::MigrateDefaultBoxes()
{
    QString shared, documents;
    if (!CFolderSet::GetSpecialFolder(shared, CSIDL_COMMON_DOCUMENTS)
        || !CFolderSet::GetSpecialFolder(documents, CSIDL_PERSONAL))
        return;
    const DefaultBoxMigration::Outcome outcome =
        DefaultBoxMigration::Run(shared, documents, QDate::currentDate(), [this] {
            CPubDocFileMoveDlg dialog(Window());
            Prompt::Run(dialog);
            return dialog.m_nChoice;
        });
    for (const QString &warning : outcome.warnings)
        Prompt::Warning(Window(), warning);
    if (!outcome.notice.isEmpty())
        Prompt::Information(Window(), outcome.notice);
    if (outcome.reload) {
        m_frame.boxes.RemoveAllTopics();
        m_frame.boxes.LoadTopics();
        m_host.RedrawBoxTabs(-1);
    }
}

void BoxCommands::OnInterfaceColors()
{
    CIFColorDlg dialog(m_host.Colors(), Window());
    Prompt::Run(dialog);
}
