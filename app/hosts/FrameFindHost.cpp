/*
 * Gives the find dialog the main frame's window, editor, page finder and paper and box sets, and
 * forwards view changes, opening, box selection, highlighting and charset lookups to the frame or
 * its Papers() part. PageFinder and SaveBrowserPage both go through the main browser host, but
 * only PageFinder requires that host to be visible.
 */
#include "app/hosts/FrameFindHost.h"

#include "app/frame/CIVApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ViewCommands.h"
#include "app/papers/PaperRoad.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"

QWidget *FrameFindHost::Window()
{
    return &m_frame;
}

CEditEx *FrameFindHost::Editor()
{
    return m_frame.Editor();
}

IPageFind *FrameFindHost::PageFinder()
{
    CWBParent *host = m_frame.MainHost();
    // A hidden browser host gives no finder, as does a missing host or browser.
    IWebBrowser *browser = host && host->isVisible() ? host->GetBrowser() : nullptr;
    return browser ? browser->Finder() : nullptr;
}

CFileSet &FrameFindHost::Papers()
{
    return m_frame;
}

CFolderSet &FrameFindHost::Boxes()
{
    return m_frame;
}

int FrameFindHost::GetViewMode()
{
    return m_frame.GetViewMode();
}

void FrameFindHost::SetViewMode(int mode)
{
    m_frame.SetViewMode(mode);
}

void FrameFindHost::SetNextViewMode(int mode)
{
    m_frame.SetNextViewMode(mode);
}

void FrameFindHost::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void FrameFindHost::LeaveLinkBoxMode()
{
    // Does nothing outside link box mode; otherwise the mode is switched off first and a new paper
    // is begun.
    if (!m_frame.Settings().m_bLinkBoxMode)
        return;
    m_frame.ViewActions().SetLinkBoxMode(FALSE);
    m_frame.NewPaper(TRUE, TRUE);
}

bool FrameFindHost::OpenPaper(int index)
{
    return m_frame.OpenPaper(index, TRUE, FALSE);
}

bool FrameFindHost::OpenPath(const QString &path)
{
    return m_frame.OpenPath(path, FALSE);
}

void FrameFindHost::SelectBox(int box)
{
    m_frame.SelectBox(box, TRUE, TRUE, TRUE, TRUE);
}

void FrameFindHost::PlaySound(const QString &name)
{
    CIVApp::PlaySoundEffect(name);
}

void FrameFindHost::SetFindHighlight(const FindPattern &pattern, bool dateRange)
{
    if (CEditEx *editor = m_frame.Editor())
        editor->SetFindHighlight(pattern, dateRange);
}

QString FrameFindHost::FileCharset(const QString &path)
{
    return m_frame.Papers().Loader().ChosenCharset(path);
}

QString FrameFindHost::TextOpenCharset()
{
    QString charset;
    m_frame.Papers().Loader().GetTextOpenCharset(charset);
    return charset;
}

bool FrameFindHost::SaveBrowserPage()
{
    CWBParent *host = m_frame.MainHost();
    IWebBrowser *browser = host ? host->GetBrowser() : nullptr;
    if (!browser)
        return false;
    // The page is marked as changed by the program before the edited page is saved; with no
    // browser nothing is marked and false is returned.
    browser->m_bModifiedByProgram = 1;
    return m_frame.Papers().Html().SaveEditedPage();
}
