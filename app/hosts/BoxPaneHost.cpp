/*
 * Serves the box tabs, the ancestor-box strip and the list dock through one object, mapping each
 * request onto the CMainFrame. Optional panes such as the tab strip, the slider, the hint and the
 * dock are checked for null before use.
 */
#include "app/hosts/BoxPaneHost.h"

#include "app/boxes/ListCommands.h"
#include "app/frame/CIVApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ViewCommands.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/PaperStrips.h"
#include "panes/CHintDlg.h"
#include "panes/CMyDockBar.h"
#include "panes/CPageSlideBox.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"

CFileSet &BoxPaneHost::TabFileSet()
{
    // The frame itself is the file set; the strip's getters below return it the same way.
    return m_frame;
}

CFolderSet &BoxPaneHost::TabFolderSet()
{
    return m_frame;
}

CDropRoadHost &BoxPaneHost::Drops()
{
    return m_frame.Drops();
}

CommandTable &BoxPaneHost::Commands()
{
    return m_frame.Commands();
}

void BoxPaneHost::SelectBox(int box)
{
    // Tabs select with every flag TRUE, then the tab strip is repainted if it exists.
    m_frame.SelectBox(box, TRUE, TRUE, TRUE, TRUE);
    if (CTopicBox *tabs = m_frame.TabStrip())
        tabs->update();
}

void BoxPaneHost::OpenPath(const QString &path)
{
    m_frame.OpenPath(path, FALSE);
}

void BoxPaneHost::RefreshStrip()
{
    if (CRankBox *strip = m_frame.Strip())
        strip->Refresh();
}

bool BoxPaneHost::IsDateView()
{
    return m_frame.Settings().m_bDateView;
}

// The showList argument is ignored: date view is cleared and the dock relaid out.
void BoxPaneHost::LeaveDateView(bool)
{
    m_frame.Settings().m_bDateView = 0;
    if (CMyDockBar *dock = m_frame.ListDock())
        dock->RecalcLayout();
}

void BoxPaneHost::SetLinkBoxMode(bool on)
{
    m_frame.ViewActions().SetLinkBoxMode(on);
}

void BoxPaneHost::NewPaper()
{
    m_frame.NewPaper(TRUE, TRUE);
}

void BoxPaneHost::BeginSliderDrag()
{
    if (CPageSlideBox *slider = m_frame.Panes().slider)
        slider->BeginDrag();
}

void BoxPaneHost::ShowHint(const QString &text)
{
    if (CHintDlg *hint = m_frame.Hint())
        hint->ShowHint(text);
}

void BoxPaneHost::ShowPaperIndexList(const QPoint &at, int width)
{
    m_frame.Strips().ShowPaperIndexAt(at, width);
}

void BoxPaneHost::PlaySoundEffect(const QString &name)
{
    CIVApp::PlaySoundEffect(name);
}

CFileSet &BoxPaneHost::StripFileSet()
{
    return m_frame;
}

CFolderSet &BoxPaneHost::StripFolderSet()
{
    return m_frame;
}

COLORREF BoxPaneHost::TrayColor()
{
    // With no tab strip a fixed colour is returned.
    return m_frame.TabStrip() ? m_frame.TabStrip()->GetTrayColor() : 0xA56E3A;
}

void BoxPaneHost::SelectBox(int box, BOOL leaveSubBox)
{
    // Like the tabs' SelectBox, but the strip decides whether the sub-box is left; no tab repaint
    // follows.
    m_frame.SelectBox(box, TRUE, TRUE, leaveSubBox, TRUE);
}

void BoxPaneHost::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void BoxPaneHost::SetStripSize(int height)
{
    if (CMyDockBar *dock = m_frame.ListDock())
        dock->SetStripSize(height);
}

void BoxPaneHost::RefreshPaperList()
{
    m_frame.RefreshPaperList();
}

void BoxPaneHost::SetLabelFilter(int filter)
{
    m_frame.ListActions().SetLabelFilter(filter);
}

void BoxPaneHost::CommitComposition()
{
    m_frame.Papers().CommitComposition();
}

int BoxPaneHost::SortMode()
{
    return m_frame.GetSortMode();
}

void BoxPaneHost::SetSortMode(int mode)
{
    m_frame.ListActions().SetSortMode(mode);
}

bool BoxPaneHost::IsLinkBoxMode()
{
    return m_frame.Settings().m_bLinkBoxMode;
}
