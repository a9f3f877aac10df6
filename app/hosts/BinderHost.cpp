/*
 * Answers the paper list's CBinderFrame requests by delegating each to the CMainFrame. The frame
 * itself serves as the file and folder sets, and its action objects and panes do the work.
 */
#include "app/hosts/BinderHost.h"

#include "app/boxes/ListCommands.h"
#include "app/frame/CIVApp.h"
#include "app/frame/CMainFrame.h"
#include "app/papers/PaperCommands.h"
#include "app/papers/PaperRoad.h"
#include "panes/CPageSlideBox.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"

CFileSet &BinderHost::BinderFileSet()
{
    // CMainFrame is itself a CFileSet (and a CFolderSet below), so the frame reference converts
    // directly.
    return m_frame;
}

CFolderSet &BinderHost::BinderFolderSet()
{
    return m_frame;
}

void BinderHost::OpenPaper(int index, BOOL)
{
    // The caller's flag is ignored; the paper always opens with TRUE, FALSE.
    m_frame.OpenPaper(index, TRUE, FALSE);
}

void BinderHost::OpenPath(const QString &path, BOOL asNewBox)
{
    m_frame.OpenPath(path, asNewBox);
}

void BinderHost::OpenWithShell(const QString &path, const QString &ext)
{
    m_frame.PaperActions().OpenWithShell(path, ext);
}

void BinderHost::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void BinderHost::SetSortMode(int mode)
{
    m_frame.ListActions().SetSortMode(mode);
}

void BinderHost::SendCommand(UINT id)
{
    m_frame.RouteCommand(id);
}

void BinderHost::ShowMessage(const QString &text)
{
    Prompt::Information(&m_frame, text);
}

CDropRoadHost &BinderHost::Drops()
{
    return m_frame.Drops();
}

int BinderHost::LeaveBrowserView(int action, int *blank)
{
    return m_frame.LeaveBrowserView(action, blank);
}

void BinderHost::ShowOpenPaperInBrowser()
{
    // Shows the current paper's file, taken from the frame, not a path the list passes.
    m_frame.Papers().ShowFileInBrowser(m_frame.GetPaperPath(CFileSet::kCurrent));
}

void BinderHost::ShowLabelDialog()
{
    // Posted, so the dialog opens from the frame's message queue after the caller returns.
    PostWindowMessage(&m_frame, WM_VOPA_LABELDIALOG);
}

void BinderHost::LabelsChanged(const QString &path)
{
    // The tag change goes out first, then the caption is rebuilt so it shows the new label name.
    m_frame.NotifyTagChanged(path);
    m_frame.UpdateTitleBar(0);
}

void BinderHost::RepaintSlider()
{
    // The slider is optional; without one nothing is drawn.
    if (CPageSlideBox *slider = m_frame.Panes().slider)
        slider->Draw();
}

void BinderHost::UpdatePaperNumberMenu()
{
    m_frame.UpdatePaperNumberMenu();
}

void BinderHost::PlaySoundEffect(const QString &name)
{
    CIVApp::PlaySoundEffect(name);
}
