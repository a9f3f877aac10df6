#include "app/BinderHost.h"

#include "app/CMainFrame.h"
#include "app/ListCommands.h"
#include "app/PaperCommands.h"
#include "platform/gui/Prompt.h"

CFileSet &BinderHost::BinderFileSet()
{
    return m_frame;
}

CFolderSet &BinderHost::BinderFolderSet()
{
    return m_frame;
}

void BinderHost::OpenPaper(int index, BOOL)
{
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
