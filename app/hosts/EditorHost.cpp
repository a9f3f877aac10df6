/*
 * Answers the text editor's requests from the main frame: facts about the open paper, its charset
 * and date, the frame's settings and status, the papers the editor can link to, and the opening of
 * links, files and programs. Methods forward to the frame or its parts, mostly Papers(),
 * Settings(), Status() and MainChild(). Several look at the open paper first, and a new paper
 * yields no path, no link targets and no attachment flag. GetLinkTargets and OpenLinkTarget work
 * as a pair, and the target's list index is checked against its path before it is reused.
 */
#include "app/hosts/EditorHost.h"

#include "app/frame/CMainChild.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/PaperStatus.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "platform/WholeFile.h"
#include "store/BoxFolderRules.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"
#include "store/PaperText.h"
#include "store/PathParts.h"
#include "store/codec/PaperCharset.h"

#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QUrl>

QString EditorHost::GetOpenPaperExt() const
{
    return m_frame.Papers().OpenPaperExt();
}

bool EditorHost::GetOpenPaperWriteDate(QDate &date) const
{
    // No date is given for a new paper or a placeholder entry; date is then left as it was and
    // false is returned.
    const FILEDATA *paper = m_frame.IsNewPaper() ? nullptr : m_frame.GetFileData(CFileSet::kCurrent);
    if (!paper || paper->placeholder)
        return false;
    // The stored write time is turned into local date and time, and only the day is kept.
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
    // The editor asks at the first change of the paper.
    m_frame.Papers().BackUpAtFirstChange();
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

void EditorHost::TellWriteProtected()
{
    // When the box folder is present the paper's write-protection text is shown; otherwise
    // ReachText chooses among the missing-folder, missing-drive and missing-share strings from the
    // box's path, which is empty if there is no topic.
    if (!m_frame.IsFolderMissing()) {
        m_frame.Status().SetStatusText(m_frame.Papers().WriteProtectedText());
        return;
    }
    const CTopic *box = m_frame.GetTopic(CFileSet::kCurrent);
    m_frame.Status().SetStatusText(LoadString(FileFailure::ReachText(box ? box->GetCurrentPath() : QString(),
                                                                     IDS_NO_BOX_FOLDER, IDS_NO_BOX_DRIVE,
                                                                     IDS_NO_BOX_SHARE)));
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
    // If no charset is detected in the bytes the default charset is used; the conversion's own
    // result is not checked, so the text is whatever ConvertToUnicode left in it.
    if (!loader.DetectCharset(bytes, charset))
        m_frame.CFileSet::GetDefaultCharset(charset);
    QString text;
    m_frame.ConvertToUnicode(charset, bytes, text);
    return text;
}

QString EditorHost::GetOpenPaperCharset() const
{
    return m_frame.Papers().OpenCharset();
}

bool EditorHost::KeepsStrayMarks(const QString &code, const QString &path, int start, int end,
                                 const QString &text) const
{
    const PaperRoad &papers = m_frame.Papers();
    // A charset other than the open paper's gives false at once, and the open paper's own path
    // gives true.
    if (!PaperCharset::IsSameCode(code, papers.OpenCharset()))
        return false;
    if (path == GetOpenPaperPath())
        return true;
    // For another path the edit is applied to a copy of the editor's text and the result is
    // tested: replacing start 2 to end 4 of abcdef with X tests abXef.
    QString after = m_frame.Editor()->GetWindowText();
    after.replace(start, end - start, text);
    return papers.OpensAsShown(after);
}

QChar EditorHost::GetMarkStandIn() const
{
    return PaperCharset::MarkStandIn(m_frame, GetOpenPaperCharset());
}

QList<CEditFrame::LinkTarget> EditorHost::GetLinkTargets() const
{
    QList<LinkTarget> targets;
    // A new paper gets no targets at all.
    if (m_frame.IsNewPaper())
        return targets;
    const QString own = m_frame.GetPaperPath(CFileSet::kCurrent);
    const int count = m_frame.GetPaperCount();
    for (int i = 0; i < count; ++i) {
        const FILEDATA *entry = m_frame.GetFileData(i);
        // A schedule day without its paper names nothing yet.
        if (!entry || entry->placeholder || entry->path == own)
            continue;
        // Each target keeps its list index i, which OpenLinkTarget checks against the path before
        // reusing it.
        targets.append({entry->title, entry->path, i, entry->isFolder != 0});
    }
    return targets;
}

void EditorHost::OpenLinkTarget(const LinkTarget &target)
{
    // Folder targets are opened by path and never by list index.
    if (target.folder) {
        m_frame.OpenPath(target.path, FALSE);
        return;
    }
    // The list may have changed since the link was found: the paper is
    // looked for by its path.
    const int index = m_frame.GetPaperPath(target.index) == target.path
                          ? target.index
                          : m_frame.FindPaper(PathParts::FileName(target.path));
    if (index >= 0)
        m_frame.OpenPaper(index, TRUE, FALSE);
}

void EditorHost::SetEditLink(bool on)
{
    m_frame.Settings().m_bEditLink = on;
}

void EditorHost::LaunchOutside(const NavigationPolicy::Launch &launch)
{
    // The results of openUrl and startDetached are not checked; a None launch does nothing.
    switch (launch.kind) {
    case NavigationPolicy::Launch::Desktop:
        QDesktopServices::openUrl(launch.url);
        break;
    case NavigationPolicy::Launch::Program:
        QProcess::startDetached(launch.program, launch.arguments);
        break;
    case NavigationPolicy::Launch::None:
        break;
    }
}

bool EditorHost::IsNewPaper() const
{
    return m_frame.IsNewPaper();
}

QString EditorHost::GetOpenPaperPath() const
{
    return m_frame.IsNewPaper() ? QString() : m_frame.GetPaperPath(CFileSet::kCurrent);
}

bool EditorHost::IsTextExt(const QString &ext) const
{
    return m_frame.CFileSet::IsTextExt(ext);
}

bool EditorHost::IsHtmlExt(const QString &ext) const
{
    return CFileSet::IsHtmlExt(ext, TRUE);
}

void EditorHost::OpenPath(const QString &path)
{
    m_frame.OpenPath(path, FALSE);
}

bool EditorHost::IsInBox(const QString &path) const
{
    // Every box is checked in turn and the first whose folder holds the path gives true; boxes
    // with no topic are skipped.
    for (int i = 0; i < m_frame.CFolderSet::GetCount(); ++i) {
        const CTopic *box = m_frame.GetTopic(i);
        if (box && BoxFolderRules::Holds(box->GetPath(), path))
            return true;
    }
    return false;
}

void EditorHost::OpenWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool EditorHost::ReadTextFile(const QString &path, QString &text) const
{
    const WholeFile::Bytes read = WholeFile::read(path);
    // A file that cannot be read gives false and leaves text untouched.
    if (!read.read())
        return false;
    const QByteArray &bytes = read.bytes;
    // As opening would read it, stray bytes marked; data brings no text, and
    // the file can still be opened, linked or named.
    std::optional<PaperCharset::Reading> reading = m_frame.Papers().Loader().ReadPaper(path, bytes);
    // When ReadPaper yields no reading the text is emptied but true is still returned; otherwise
    // the text goes through PaperText::WithCrLf.
    text = reading ? PaperText::WithCrLf(std::move(reading->text)) : QString();
    return true;
}

bool EditorHost::GetAttachmentFlag() const
{
    // A new paper reports no attachment flag without asking the frame.
    return !m_frame.IsNewPaper() && m_frame.GetAttachmentFlag(CFileSet::kCurrent);
}

void EditorHost::SetAttachmentFlag(bool on)
{
    // Nothing is stored for a new paper; the flag is kept as 1 or 0.
    if (!m_frame.IsNewPaper())
        m_frame.CFileSet::SetAttachmentFlag(CFileSet::kCurrent, on ? 1 : 0);
}

void EditorHost::LayoutPaperArea(bool hasLinks)
{
    // The setting is recorded, the attachment strip, if the child has one, is shown or hidden to
    // match, and only then is the paper area laid out.
    m_frame.Settings().m_bAttachShown = hasLinks;
    if (QWidget *strip = m_frame.MainChild()->GetPane(CMainChild::AttachmentStrip))
        strip->setVisible(hasLinks);
    m_frame.MainChild()->LayoutPaperArea(hasLinks, FALSE);
}

void EditorHost::RecalcLayout()
{
    m_frame.MainChild()->RecalcLayout();
}

int EditorHost::GetAttachAline() const
{
    return m_frame.Settings().m_nAttachAline;
}

QString EditorHost::LoadLangString(int id) const
{
    return CMainFrame::LoadLangString(UINT(id));
}

bool EditorHost::IsFrameCommandEnabled(UINT id) const
{
    return m_frame.Commands().IsEnabled(id);
}

void EditorHost::RunFrameCommand(UINT id)
{
    m_frame.RouteCommand(id);
}
