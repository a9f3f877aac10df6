#include "app/BinderHost.h"

#include "app/CMainFrame.h"
#include "platform/gui/Prompt.h"

#include <QDesktopServices>
#include <QUrl>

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

void BinderHost::OpenWithShell(const QString &path, const QString &)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void BinderHost::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void BinderHost::SetSortMode(int mode)
{
    if (CTopic *topic = m_frame.GetTopic(CFileSet::kCurrent)) {
        topic->SetSort(mode);
        m_frame.SaveTopics();
    }
    m_frame.SetSortModeAndReload(mode);
    emit m_frame.paperListChanged(ListChange::NewCount);
}

void BinderHost::SendCommand(UINT id)
{
    m_frame.RouteCommand(id);
}

void BinderHost::ShowMessage(const QString &text)
{
    Prompt::Information(&m_frame, text);
}
