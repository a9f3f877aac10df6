// Switching the open paper between its three views: the page in the browser
// (0), the page edited in the browser (1) and the source in the editor (2).
// A text paper becomes an HTML page on its way into the browser.

#include "app/frame/ViewSwitch.h"

#include "app/editing/CCharsetCheckDlg.h"
#include "app/frame/CIVApp.h"
#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QUrl>

namespace {

// A second switch this soon, while the edited page still loads, is refused:
// repeated F5 presses must not overlap page loads.
constexpr qint64 kSwitchGapMs = 700;
// The converted page's name: the text paper's title cut to this length.
constexpr qsizetype kConvertedTitleLength = 46;

// The time of the last switch, for the whole program.
QElapsedTimer &lastSwitch()
{
    static QElapsedTimer timer;
    return timer;
}

bool switchedJustNow()
{
    return lastSwitch().isValid() && lastSwitch().elapsed() < kSwitchGapMs;
}

// The command of each mode, by mode.
constexpr UINT kModeCommands[] = {ID_VIEW_MODE_VIEW, ID_VIEW_MODE_PROCESS, ID_VIEW_MODE_SOURCE};

QString convertedPageName(const QString &title)
{
    QString name = title.left(kConvertedTitleLength);
    // Never half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name + QStringLiteral(".html");
}

} // namespace

ViewSwitch::ViewSwitch(const FrameContext &frame)
    : m_frame(frame)
{
}

PaperRoad &ViewSwitch::Papers() const
{
    return *m_frame.parts.papers;
}

CEditEx *ViewSwitch::Editor() const
{
    return m_frame.panes.editor;
}

UINT ViewSwitch::CommandOf(int mode)
{
    return kModeCommands[std::clamp(mode, int(ViewModes::View), int(ViewModes::Source))];
}

int ViewSwitch::ModeOfCommand(UINT command)
{
    const auto found = std::find(std::begin(kModeCommands), std::end(kModeCommands), command);
    return found == std::end(kModeCommands) ? -1 : int(found - std::begin(kModeCommands));
}

BOOL ViewSwitch::IsViewModeAvailable(int mode, BOOL flag) const
{
    return ViewModes::IsAvailable(Papers().ViewState(), mode, flag);
}

int ViewSwitch::NextViewMode(BOOL forward) const
{
    return ViewModes::Step(Papers().ViewState(), forward);
}

// ---- the commands -------------------------------------------------------------

void ViewSwitch::RegisterCommands(CommandTable &commands)
{
    m_commands = &commands;
    for (const auto &[mode, text] : {std::pair{ViewModes::View, "見る"}, std::pair{ViewModes::Process, "加工する"},
                                     std::pair{ViewModes::Source, "原文"}}) {
        CommandTable::Command command;
        command.text = QString::fromUtf8(text);
        command.enabled = [this, mode] { return !m_frame.settings.m_bLinkBoxMode && IsViewModeAvailable(mode, TRUE); };
        // The mode shown carries the radio mark.
        command.checked = [this, mode] { return !m_frame.settings.m_bLinkBoxMode && Papers().GetViewMode(TRUE) == mode; };
        command.radio = true;
        if (mode == ViewModes::Source) {
            command.textRule = [this] { return ViewModes::SourceCommandText(Papers().ViewState()); };
            command.run = [this] { OnSourceViewMode(); };
        } else {
            command.run = [this, mode] { OnBrowserViewMode(mode); };
        }
        commands.Add(CommandOf(mode), command);
    }
    // F5 and Shift+F5 work wherever the focus is in the window, the menu bar
    // shown or not; they beep where the paper offers no other mode.
    commands.Add(ID_VIEW_MODE_NEXT, {QStringLiteral("HTML表示を切り替える\tF5"), {QKeySequence(Qt::Key_F5)}, {}, {}, {},
                                     [this] { OnStepViewMode(TRUE); }});
    commands.Add(ID_VIEW_MODE_PREVIOUS, {QStringLiteral("逆HTML表示を切り替える\tShift+F5"),
                                         {QKeySequence(Qt::SHIFT | Qt::Key_F5)}, {}, {}, {},
                                         [this] { OnStepViewMode(FALSE); }});
}

QList<CommandTable::MenuItem> ViewSwitch::MenuLayout()
{
    return {ID_VIEW_MODE_VIEW, ID_VIEW_MODE_PROCESS, ID_VIEW_MODE_SOURCE, CommandTable::kSeparator,
            ID_VIEW_MODE_NEXT, ID_VIEW_MODE_PREVIOUS};
}

void ViewSwitch::OnBrowserViewMode(int mode)
{
    if (Papers().GetViewMode(FALSE) == mode || !SetViewMode(mode))
        return;
    if (mode == ViewModes::Process)
        m_frame.host.FocusPaperView();
    FinishViewSwitch(mode);
}

void ViewSwitch::OnSourceViewMode()
{
    // Already the source: a code chosen now would only change how the text
    // is written back, not how it was read.
    if (Papers().GetViewMode(FALSE) == ViewModes::Source)
        return;
    QString defaultCharset;
    m_frame.files.GetDefaultCharset(defaultCharset);
    PaperLoader &loader = Papers().Loader();
    const bool sameCode = loader.m_strOpenCharset == defaultCharset || loader.m_strOpenCharset == QLatin1String("shift-jis")
        || loader.m_strOpenCharset == QLatin1String("shift_jis") || loader.m_strOpenCharset == QLatin1String("utf-8");
    if (!m_frame.settings.m_bNoHtmlMhtQuestion && !sameCode) {
        CCharsetCheckDlg question(defaultCharset, loader.m_strOpenCharset, m_frame.host.Window());
        Prompt::Run(question);
        if (!question.Result().isEmpty()) {
            loader.m_strOpenCharset = question.Result();
            loader.m_strForcedCharset = question.Result();
            loader.m_strForcedPath = m_frame.files.GetPaperPath(CFileSet::kCurrent);
        }
    }
    if (!SetViewMode(ViewModes::Source))
        return;
    Papers().FinishLoaderThreads();
    FinishViewSwitch(ViewModes::Source);
}

void ViewSwitch::OnStepViewMode(BOOL forward)
{
    const int mode = NextViewMode(forward);
    if (mode < 0) {
        MessageBeep();
        return;
    }
    m_commands->Run(CommandOf(mode));
}

void ViewSwitch::FinishViewSwitch(int mode)
{
    m_frame.files.SetHtmlView(mode, CFileSet::kCurrent);
    m_frame.panes.mainHost->RecalcLayout();
    m_frame.host.PostFrameMessage(WM_SETFOCUS);
    if (m_frame.panes.statusParent && m_frame.settings.m_bStatusBar)
        m_frame.panes.statusParent->Bar()->ShowParts(StatusBar::SW_SHOW, mode == ViewModes::Source ? 1 : 0, Papers().GetViewMode());
}

// ---- the switch ------------------------------------------------------------------

BOOL ViewSwitch::SetViewMode(int mode)
{
    if (mode == -1) {
        lastSwitch().start();
        return TRUE;
    }
    const IWebBrowser *browser = Papers().MainBrowser();
    if (browser && Papers().m_bHtmlEdit && browser->IsLoading() && switchedJustNow()) {
        MessageBeep();
        return FALSE;
    }
    lastSwitch().start();

    if (mode == ViewModes::Source) {
        ShowPaperSource();
    } else if (Editor()->isVisibleTo(m_frame.host.Window())) {
        // What was just typed is written before the browser shows the file.
        Papers().FlushPendingSave();
        if (m_frame.files.IsTextExt(m_frame.files.GetPaperExt(CFileSet::kCurrent)))
            return ConvertTextPaperToHtml();
        if (!ShowEditorPaperInBrowser(mode))
            return FALSE;
    } else if (!SwitchBrowserPaper(mode)) {
        return FALSE;
    }
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_PAGE));
    m_frame.host.UpdateButtons();
    m_frame.host.UpdateViewTabs();
    return TRUE;
}

BOOL ViewSwitch::ShowEditorPaperInBrowser(int mode)
{
    Editor()->hide();
    if (RefuseBrowserEditing(mode)) {
        Editor()->show();
        return FALSE;
    }
    m_frame.panes.mainHost->CreateControls(FALSE);
    Editor()->setEnabled(false);
    Papers().m_bHtmlEdit = mode == ViewModes::Process;
    Papers().ShowFileInBrowser(m_frame.files.GetPaperPath(CFileSet::kCurrent));
    return TRUE;
}

BOOL ViewSwitch::SwitchBrowserPaper(int mode)
{
    if (RefuseBrowserEditing(mode))
        return FALSE;
    Papers().m_bHtmlEdit = mode == ViewModes::Process;
    if (mode == ViewModes::View) {
        Papers().Html().SaveEditedPage();
        if (IWebBrowser *browser = Papers().MainBrowser())
            browser->SetDesignMode(FALSE);
    }
    // Shown again: the page leaves or enters the editing state as it loads.
    Papers().ShowFileInBrowser(m_frame.files.GetPaperPath(CFileSet::kCurrent));
    return TRUE;
}

BOOL ViewSwitch::RefuseBrowserEditing(int mode)
{
    if (!m_frame.files.IsHtmlExt(m_frame.files.GetPaperExt(CFileSet::kCurrent), TRUE)) {
        Papers().m_bHtmlEdit = 0;
        m_frame.host.UpdateButtons();
        m_frame.host.UpdateViewTabs();
        if (Prompt::Question(m_frame.host.Window(), LoadString(IDS_EDIT_WITH_DEFAULT), Prompt::YesNo, Prompt::Yes,
                             Prompt::InformationIcon)
            == Prompt::Yes)
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_frame.files.GetPaperPath(CFileSet::kCurrent)));
        return TRUE;
    }
    if (mode == ViewModes::Process && m_frame.files.IsReadOnly()) {
        Papers().m_bHtmlEdit = 0;
        Prompt::Information(m_frame.host.Window(), Papers().WriteProtectedText());
        return TRUE;
    }
    return FALSE;
}

void ViewSwitch::ShowPaperSource()
{
    // The page edited in the browser is written first; the editor then
    // holds what the file holds.
    Papers().Html().SaveEditedPage();
    const QString path = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    const PaperLoader &loader = Papers().Loader();
    if (!m_frame.settings.m_bNoBaseCharsetQuestion && !loader.m_strForcedCharset.isEmpty()
        && loader.m_strForcedPath == path) {
        const LoadedPaper paper = Papers().ReadPaperInCharset(path, m_frame.files.GetPaperTitle(CFileSet::kCurrent),
                                                              m_frame.files.GetPaperExt(CFileSet::kCurrent),
                                                              loader.m_strForcedCharset);
        if (paper.tooLarge)
            Papers().RefuseTooLarge(path, false);
        else
            Editor()->SetText(paper.text);
    }
    Papers().m_bHtmlEdit = 0;
    m_frame.panes.mainHost->ShowHost(false);
    Papers().BlankBrowser();
    Editor()->setEnabled(!Papers().m_bNotEditable);
    Editor()->show();
    m_frame.host.UpdateTitleBar();
}

// ---- a text paper becomes an HTML page ---------------------------------------------

BOOL ViewSwitch::ConvertTextPaperToHtml()
{
    Editor()->hide();
    m_frame.host.UpdateButtons();
    m_frame.host.UpdateViewTabs();
    Editor()->SetSlimMargin(m_frame.panes.child->m_bShowSlider);
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_PAGE));

    CHtmlChangeDlg question(m_frame.host.Window());
    if (Prompt::Run(question) == QDialog::Accepted) {
        const HTMLCONVERTOPTIONS options = question.Options();
        // A write-protected paper is left as it is. A paper shown only makes
        // no new page either: its zero bytes would be written there.
        const bool shownOnly = m_frame.files.IsOpenPaperShownOnly();
        if (shownOnly || (!options.bAsNewPaper && m_frame.files.IsReadOnly())) {
            Prompt::Information(m_frame.host.Window(), Papers().WriteProtectedText());
        } else {
            // The text paper itself becomes the page unless it is kept.
            if (!options.bAsNewPaper)
                Papers().MakeBackupCopy();
            QString name = convertedPageName(m_frame.files.GetPaperTitle(CFileSet::kCurrent));
            if (Papers().RenameFromHeading(name, FALSE, &options)) {
                // The page opens for editing when the folder is read again.
                Papers().m_nNextViewMode = ViewModes::Process;
                return TRUE;
            }
        }
    }
    Editor()->show();
    Editor()->Redraw();
    m_frame.host.UpdateButtons();
    m_frame.host.UpdateViewTabs();
    return FALSE;
}
