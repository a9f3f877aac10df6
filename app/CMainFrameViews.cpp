// Switching the open paper between its three views: the page in the browser
// (0), the page edited in the browser (1) and the source in the editor (2).
// A text paper becomes an HTML page on its way into the browser.

#include "app/CMainFrame.h"

#include "app/CCharsetCheckDlg.h"
#include "app/CIVApp.h"
#include "app/CMainChild.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/CWebBrowser.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"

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

QString convertedPageName(const QString &title)
{
    QString name = title.left(kConvertedTitleLength);
    // Never half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name + QStringLiteral(".html");
}

} // namespace

// ---- the commands -------------------------------------------------------------

void CMainFrame::OnBrowserViewMode(int mode)
{
    if (GetViewMode(FALSE) == mode || !SetViewMode(mode))
        return;
    if (mode == ViewModes::Process)
        FocusPaperView();
    FinishViewSwitch(mode);
}

void CMainFrame::OnSourceViewMode()
{
    // Already the source: a code chosen now would only change how the text
    // is written back, not how it was read.
    if (GetViewMode(FALSE) == ViewModes::Source)
        return;
    QString defaultCharset;
    CFileSet::GetDefaultCharset(defaultCharset);
    const bool sameCode = m_strOpenCharset == defaultCharset || m_strOpenCharset == QLatin1String("shift-jis")
        || m_strOpenCharset == QLatin1String("shift_jis") || m_strOpenCharset == QLatin1String("utf-8");
    if (!m_bNoHtmlMhtQuestion && !sameCode) {
        CCharsetCheckDlg question(defaultCharset, m_strOpenCharset, this);
        Prompt::Run(question);
        if (!question.Result().isEmpty()) {
            m_strOpenCharset = question.Result();
            m_strForcedCharset = question.Result();
            m_strForcedPath = GetPaperPath(kCurrent);
        }
    }
    if (!SetViewMode(ViewModes::Source))
        return;
    FinishLoaderThreads();
    FinishViewSwitch(ViewModes::Source);
}

void CMainFrame::OnStepViewMode(BOOL forward)
{
    const int mode = NextViewMode(forward);
    if (mode < 0) {
        MessageBeep();
        return;
    }
    RouteCommand(ViewModes::CommandOf(mode));
}

void CMainFrame::FinishViewSwitch(int mode)
{
    SetHtmlView(mode, kCurrent);
    m_wndBrowserHost->RecalcLayout();
    PostWindowMessage(this, WM_SETFOCUS);
    if (m_wndStatusParent && m_bStatusBar)
        m_wndStatusParent->Bar()->ShowParts(StatusBar::SW_SHOW, mode == ViewModes::Source ? 1 : 0, GetViewMode());
}

// ---- the switch ------------------------------------------------------------------

BOOL CMainFrame::SetViewMode(int mode)
{
    if (mode == -1) {
        lastSwitch().start();
        return TRUE;
    }
    const CWebBrowser *browser = MainBrowser();
    if (browser && m_bHtmlEdit && browser->IsLoading() && switchedJustNow()) {
        MessageBeep();
        return FALSE;
    }
    lastSwitch().start();

    if (mode == ViewModes::Source) {
        ShowPaperSource();
    } else if (m_wndEdit->isVisibleTo(this)) {
        // What was just typed is written before the browser shows the file.
        FlushPendingSave();
        if (IsTextExt(GetPaperExt(kCurrent)))
            return ConvertTextPaperToHtml();
        if (!ShowEditorPaperInBrowser(mode))
            return FALSE;
    } else if (!SwitchBrowserPaper(mode)) {
        return FALSE;
    }
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_PAGE));
    UpdateButtons();
    return TRUE;
}

BOOL CMainFrame::ShowEditorPaperInBrowser(int mode)
{
    m_wndEdit->hide();
    if (RefuseBrowserEditing(mode)) {
        m_wndEdit->show();
        return FALSE;
    }
    m_wndBrowserHost->CreateControls(FALSE);
    m_wndEdit->setEnabled(false);
    m_bHtmlEdit = mode == ViewModes::Process;
    ShowFileInBrowser(GetPaperPath(kCurrent));
    return TRUE;
}

BOOL CMainFrame::SwitchBrowserPaper(int mode)
{
    if (RefuseBrowserEditing(mode))
        return FALSE;
    m_bHtmlEdit = mode == ViewModes::Process;
    if (mode == ViewModes::View) {
        m_htmlPapers.SaveEditedPage();
        if (CWebBrowser *browser = MainBrowser())
            browser->SetDesignMode(FALSE);
    }
    // Shown again: the page leaves or enters the editing state as it loads.
    ShowFileInBrowser(GetPaperPath(kCurrent));
    return TRUE;
}

BOOL CMainFrame::RefuseBrowserEditing(int mode)
{
    if (!CFileSet::IsHtmlExt(GetPaperExt(kCurrent), TRUE)) {
        m_bHtmlEdit = 0;
        UpdateButtons();
        if (Prompt::Question(this, LoadString(IDS_EDIT_WITH_DEFAULT), Prompt::YesNo, Prompt::Yes, Prompt::InformationIcon)
            == Prompt::Yes)
            QDesktopServices::openUrl(QUrl::fromLocalFile(GetPaperPath(kCurrent)));
        return TRUE;
    }
    if (mode == ViewModes::Process && IsReadOnly()) {
        m_bHtmlEdit = 0;
        Prompt::Information(this, IDS_WRITE_PROTECTED);
        return TRUE;
    }
    return FALSE;
}

void CMainFrame::ShowPaperSource()
{
    // The page edited in the browser is written first; the editor then
    // holds what the file holds.
    m_htmlPapers.SaveEditedPage();
    const QString path = GetPaperPath(kCurrent);
    if (!m_bNoBaseCharsetQuestion && !m_strForcedCharset.isEmpty() && m_strForcedPath == path)
        m_wndEdit->SetText(
            ReadPaperInCharset(path, GetPaperTitle(kCurrent), GetPaperExt(kCurrent), m_strForcedCharset));
    m_bHtmlEdit = 0;
    m_wndBrowserHost->ShowHost(false);
    BlankBrowser();
    m_wndEdit->setEnabled(!m_bNotEditable);
    m_wndEdit->show();
    UpdateTitleBar(0);
}

// ---- a text paper becomes an HTML page ---------------------------------------------

BOOL CMainFrame::ConvertTextPaperToHtml()
{
    m_wndEdit->hide();
    UpdateButtons();
    m_wndEdit->SetSlimMargin(m_wndMainChild->m_bShowSlider);
    CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_PAGE));

    CHtmlChangeDlg question(this);
    if (Prompt::Run(question) == QDialog::Accepted) {
        const HTMLCONVERTOPTIONS options = question.Options();
        if (!options.bAsNewPaper && IsReadOnly()) {
            // The atomic writer would replace a write-protected file all the
            // same: the paper is left as it is.
            Prompt::Information(this, IDS_WRITE_PROTECTED);
        } else {
            // The text paper itself becomes the page unless it is kept.
            if (!options.bAsNewPaper)
                MakeBackupCopy();
            QString name = convertedPageName(GetPaperTitle(kCurrent));
            if (RenameFromHeading(name, FALSE, &options)) {
                // The page opens for editing when the folder is read again.
                SetNextViewMode(ViewModes::Process);
                return TRUE;
            }
        }
    }
    m_wndEdit->show();
    m_wndEdit->Redraw();
    UpdateButtons();
    return FALSE;
}

// ---- helpers ----------------------------------------------------------------------

CWebBrowser *CMainFrame::MainBrowser() const
{
    return m_wndBrowserHost ? m_wndBrowserHost->GetBrowser() : nullptr;
}
