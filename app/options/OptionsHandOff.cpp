/*
 * Carries accepted options into the running window through two entry points. AfterOptionsWritten
 * moves the data root when it changed and moves the fixed-phrase backup. It also reloads the
 * window's flags, the date timer and the standard charset. AfterOptionsAccepted applies the
 * display options and starts or ends the capture station. Values are read back from the settings
 * store by section and stored name, not taken from the dialog's controls.
 */
#include "app/options/OptionsHandOff.h"

#include "app/boxes/BoxSwitch.h"
#include "app/options/OptionNotices.h"
#include "app/papers/PaperStrips.h"
#include "app/papers/PaperRoad.h"
#include "app/frame/CIVApp.h"
#include "app/frame/CMainChild.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "app/frame/WindowState.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CTopicBox.h"
#include "platform/AtomicFile.h"
#include "platform/gui/Prompt.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "store/CFileSet.h"
#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/DataRootMove.h"
#include "store/codec/CodeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");

// Where the strip's tag icon stands, as Option/SelectTab says.
const QRect kTagIcon(QPoint(140, 18), QPoint(160, 43));
const QRect kTagIconAtLabel(QPoint(431, 18), QPoint(450, 43));

// key must be the stored spelling, such as F4OLD, not the enum id's name.
int option(const QString &section, const char *key, int defaultValue)
{
    return __GetProfileInt(section, QLatin1String(key), defaultValue);
}

QString optionString(const char *key)
{
    QString value;
    __GetProfileString(kOption, QLatin1String(key), value);
    return value;
}

} // namespace

void OptionsHandOff::AfterOptionsAccepted()
{
    ApplyOptions();
    SyncCaptureStation();
}

void OptionsHandOff::ApplyOptions()
{
    FrameSettings &settings = m_frame.settings;
    CMainChild *child = m_frame.panes.child;
    settings.m_bTopMost = option(kSetting, "TopMost", 0);
    m_frame.parts.window->ApplyTopMost();
    child->m_bShowMenu = option(kSetting, "ShowMenu", 1);
    if (CMenuBox *strip = m_frame.panes.menuBox) {
        strip->SetTagIconRect(option(kOption, "SelectTab", 0) ? kTagIconAtLabel : kTagIcon);
        strip->LoadTabStyle();
    }
    settings.m_bIncTitle = option(kOption, "IncTitle", 0);
    const int slider = option(kOption, "Tumami", 0);
    // ShowSlider runs only when the stored value differs from the child's current one.
    if (slider != child->m_bShowSlider)
        m_frame.parts.strips->ShowSlider(slider != 0);
    child->RecalcLayout();
    m_frame.host.UpdateButtons();
    m_frame.host.PaperListChanged(ListChange::CurrentRow);
    m_frame.host.UpdateTitleBar();
    m_frame.parts.boxes->ApplyBoxFormat(m_frame.boxes.GetCurSel(), TRUE);
    if (m_frame.panes.editor)
        m_frame.panes.editor->LoadEditOptions();
    // Posted, not sent, so the frame handles it after this method has returned.
    m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
}

void OptionsHandOff::AfterOptionsWritten(const OptionChanges &changes)
{
    // Read after the keys were written, so a difference from oldDataRoot means this OK changed the
    // data root.
    const QString newRoot = m_frame.boxes.GetDataRoot(FALSE);
    if (newRoot != changes.oldDataRoot)
        RelocateDataRoot(changes.oldDataRoot, newRoot);
    MoveFixedPhraseBackup(changes.oldTeikei);

    FrameSettings &settings = m_frame.settings;
    settings.m_bEditLink = option(kOption, "EditLink", 0);
    settings.m_bDisplayCharset = option(kOption, "DisplayCharsetToTitleBar", 0);
    settings.m_bF4Old = option(kOption, "F4OLD", 1);
    settings.m_bNoBaseCharsetQuestion = option(kOption, "BASECHARSET_NOTEQUAL_NOMESSAGE", 0);
    settings.m_bNoHtmlMhtQuestion = option(kOption, "HTMLMHT_NOTEQUAL_NOMESSAGE", 0);
    settings.m_bNoReloadQuestion = option(kOption, "CHARSET_RELOAD_NOMESSAGE", 0);
    m_frame.parts.papers->Loader().m_nTextOpenCharset = option(kOption, "TEXT_OPEN_CHARSET", 1);

    if (CTopicBox *tabs = m_frame.panes.tabs) {
        tabs->SetPopup(option(kOption, "Popup", 0));
        tabs->SetMenuFileFlags(option(kOption, "Jokyu", 0), option(kOption, "System", 0));
        tabs->repaint();
    }
    // The timer is killed first, so turning Rennowdate off stops it and turning it on restarts a
    // 60-second period.
    m_frame.host.KillTimer(FrameHost::kDateTimer);
    if (option(kOption, "Rennowdate", 1))
        m_frame.host.SetTimer(FrameHost::kDateTimer, 60000);

    const int charset = option(kSetting, "DefaultCharset", 2);
    // The stored number, 2 when absent, is mapped through the main table to the charset name the
    // file set uses.
    m_frame.files.SetDefaultCharset(CodeNames::defaultName(charset, CodeNames::DefaultTable::Main));
    // The unsaved new paper takes the standard charset now chosen.
    if (m_frame.files.IsNewPaper())
        m_frame.parts.papers->NewPaper(1, 1);
}

void OptionsHandOff::RelocateDataRoot(const QString &oldRoot, const QString &newRoot)
{
    const bool updateToolRan = OptionNotices::CloseUpdateTool();
    const QString source = QDir(oldRoot).filePath(DataRootMove::kFolderName);
    const CTopic *current = m_frame.boxes.GetTopic(m_frame.boxes.GetCurSel());
    // Decided before the move: whether the current box's folder lies inside the moving folder.
    // This picks between reselecting the box and reopening the paper afterwards.
    const bool boxMoves = current && BoxFolderRules::Holds(source, BoxFolderRules::Normalized(current->GetPath()));
    // What was typed is written before any folder moves.
    m_frame.parts.papers->SettleOpenPaper();

    // A failed move reports where it stopped, the target and the error. A move that moved nothing
    // reopens nothing.
    const DataRootMove::Outcome outcome = DataRootMove::Move(m_frame.boxes, oldRoot, newRoot, FileOps::Options());
    if (outcome.failed) {
        Prompt::Warning(m_frame.host.Window(), LoadString(IDS_DATA_ROOT_NOT_MOVED)
                                                   .arg(outcome.movedFrom, newRoot, outcome.error));
    } else if (outcome.moved) {
        if (boxMoves)
            m_frame.parts.boxes->SelectBox(m_frame.boxes.GetCurSel(), 0, 1, 1, 1);
        else
            m_frame.parts.papers->OpenPaper(m_frame.files.GetCurSel(), TRUE, TRUE);
    }
    // Runs on every path, failed or not, so a tool closed above is started again.
    OptionNotices::RestartUpdateTool(updateToolRan);
}

void OptionsHandOff::SyncCaptureStation()
{
    const WindowId station = NamedBlock::readWindowId(VopaNames::kDadidedMap);
    // StayTask defaults to 1, so with the key absent the station is kept or started.
    const bool resident = option(kOption, "StayTask", 1) != 0;
    if (resident && !station)
        CIVApp::StartProgram(VopaNames::kDadidedProgram);
    else if (!resident && station)
        PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
}

// ---- the fixed-phrase file's backup -----------------------------------------------------

QString OptionsHandOff::FixedPhraseBackupPath(const QString &folderSetting, const QString &defaultFolder)
{
    const QString name = LoadString(IDS_FIXED_PHRASE_FILE);
    const QString folder = folderSetting.isEmpty() ? defaultFolder : folderSetting;
    // A top-level folder gets the file name appended directly; any other folder gets a slash in
    // between.
    return CFileSet::IsTopLevelPath(folder) ? folder + name : folder + QLatin1Char('/') + name;
}

void OptionsHandOff::MoveFixedPhraseBackup(const QString &oldSetting)
{
    const QString defaultFolder = m_frame.boxes.GetDefaultDataFolder(FALSE);
    const QString working = optionString("TeikeiFile") + QLatin1Char('/') + LoadString(IDS_FIXED_PHRASE_FILE);
    const QString oldBackup = FixedPhraseBackupPath(oldSetting, defaultFolder);
    const QString newBackup = FixedPhraseBackupPath(optionString("Teikei"), defaultFolder);
    // Nothing happens when the working file is absent or both backup paths are equal, e.g. both
    // settings empty and falling back to the default folder.
    if (!QFileInfo::exists(working) || newBackup == oldBackup)
        return;
    // A failed copy returns before the removal, so the old backup stays.
    if (!AtomicFile::copyOwn(working, newBackup, true))
        return;
    // Only a backup that is surely the old one goes.
    if (QFileInfo(oldBackup).isAbsolute() && oldBackup != working)
        QFile::remove(oldBackup);
}
