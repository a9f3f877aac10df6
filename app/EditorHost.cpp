#include "app/EditorHost.h"

#include "app/CMainFrame.h"
#include "app/FrameSettings.h"
#include "app/PaperRoad.h"
#include "app/PaperStatus.h"
#include "common/FileTime.h"

QString EditorHost::GetOpenPaperExt() const
{
    return m_frame.Papers().OpenPaperExt();
}

bool EditorHost::GetOpenPaperWriteDate(QDate &date) const
{
    const FILEDATA *paper = m_frame.IsNewPaper() ? nullptr : m_frame.GetFileData(CFileSet::kCurrent);
    if (!paper || paper->placeholder)
        return false;
    date = FileTime::localToDateTime(paper->lastWrite).date();
    return true;
}

bool EditorHost::IsEditLink() const
{
    return m_frame.Settings().m_bEditLink;
}

bool EditorHost::IsLinkBoxMode() const
{
    return m_frame.Settings().m_bLinkBoxMode;
}

int EditorHost::GetViewMode() const
{
    return m_frame.Papers().GetViewMode();
}

void EditorHost::MakeBackupCopy()
{
    m_frame.Papers().MakeBackupCopy();
}

void EditorHost::ArmSaveTimer(int milliseconds)
{
    m_frame.SetTimer(FrameHost::kAutoSaveTimer, milliseconds);
}

void EditorHost::StopLoaderThreads()
{
    m_frame.Papers().StopLoaderThreads();
}

void EditorHost::UpdateStatusInfo(int flag)
{
    m_frame.Status().UpdateStatusInfo(flag);
}

void EditorHost::ShowStatusParts()
{
    m_frame.Status().ShowStatusParts(true);
}

QString EditorHost::FormatDateString() const
{
    return m_frame.FormatDateString();
}

QString EditorHost::GetDataRoot() const
{
    return m_frame.CFolderSet::GetDataRoot(FALSE);
}

QString EditorHost::DecodeText(const QByteArray &bytes) const
{
    PaperLoader &loader = m_frame.Papers().Loader();
    QString charset;
    if (!loader.DetectCharset(bytes, charset))
        m_frame.CFileSet::GetDefaultCharset(charset);
    QString text;
    m_frame.ConvertToUnicode(charset, bytes, text);
    return text;
}
