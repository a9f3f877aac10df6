/*
 * Answers the browser side's requests to the main frame by forwarding each one to the CMainFrame
 * held by reference, or to one of its parts: Papers() with its Loader() and Html(), Strips(),
 * Status(), Settings(), Paths() and the Editor(). Most methods are single delegations. The rest
 * turn an absent editor or topic, or a new paper, into an empty string or a skipped call. Only
 * IsAttached joins two of the methods, parsing EditorText against OpenPaperPath, and the host
 * keeps no state apart from the frame reference.
 */
#include "app/hosts/BrowserHost.h"

#include "app/boxes/PathOpener.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/PaperStatus.h"
#include "app/papers/PaperStrips.h"
#include "editors/CEditEx.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/FileLinks.h"

void BrowserHost::PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is queued for the frame's window rather than handled now, so its effect comes
    // only after control returns to the event loop.
    PostWindowMessage(&m_frame, message, wParam, lParam);
}

bool BrowserHost::IsForeground()
{
    return m_frame.isActiveWindow();
}

void BrowserHost::ShowMessage(const QString &text)
{
    Prompt::Information(&m_frame, text);
}

bool BrowserHost::AskYesNo(const QString &text)
{
    return Prompt::AskYesNo(&m_frame, text);
}

int BrowserHost::GetViewMode()
{
    return m_frame.Papers().GetViewMode();
}

bool BrowserHost::IsHtmlEdit()
{
    return m_frame.Papers().m_bHtmlEdit;
}

void BrowserHost::SetHtmlEdit(bool on)
{
    // Writes the same Papers() flag that IsHtmlEdit reads.
    m_frame.Papers().m_bHtmlEdit = on;
}

CWBParent *BrowserHost::MainHost()
{
    return m_frame.MainHost();
}

void BrowserHost::ShowFileInBrowser(const QString &pathOrUrl)
{
    m_frame.Papers().ShowFileInBrowser(pathOrUrl);
}

void BrowserHost::UpdateButtons()
{
    // The browser calls when the page's view changed (its editing state
    // failed, or a feed's article took the paper's place).
    m_frame.Strips().UpdateButtons();
    m_frame.Strips().UpdateViewTabs();
}

void BrowserHost::UpdateStatusInfo()
{
    // The browser side has no flag of its own, so 0 is passed; EditorHost::UpdateStatusInfo
    // forwards its caller's flag instead.
    m_frame.Status().UpdateStatusInfo(0);
}

void BrowserHost::UpdateTitleBar()
{
    m_frame.UpdateTitleBar(0);
}

bool BrowserHost::HasStatusBar()
{
    return m_frame.Settings().m_bStatusBar;
}

void BrowserHost::ShowStatusParts(bool show)
{
    m_frame.Status().ShowStatusParts(show);
}

void BrowserHost::SetStatusText(const QString &text)
{
    m_frame.Status().SetStatusText(text);
}

QString BrowserHost::CurrentBoxName()
{
    const CTopic *topic = m_frame.GetTopic(CFileSet::kCurrent);
    // GetTopic can yield no topic for the current box; the name is then an empty string.
    return topic ? topic->GetCurrentName() : QString();
}

CommandTable &BrowserHost::Commands()
{
    return m_frame.Commands();
}

QString BrowserHost::OpenPaperPath()
{
    // For a new paper the frame is not asked for a path and an empty string comes back; IsAttached
    // passes this result as the base path for parsing links.
    return m_frame.IsNewPaper() ? QString() : m_frame.GetPaperPath(CFileSet::kCurrent);
}

bool BrowserHost::OpenPath(const QString &path, bool asNewBox)
{
    return m_frame.OpenPath(path, asNewBox);
}

bool BrowserHost::HasBoxFor(const QString &path)
{
    return m_frame.Paths().HasBoxFor(path);
}

void BrowserHost::NewPaper(bool updateList, bool focus)
{
    m_frame.NewPaper(updateList, focus);
}

void BrowserHost::ReopenPaper()
{
    m_frame.ReloadCurrentPaper();
}

void BrowserHost::TrackMhtEdit(bool add, const QString &path)
{
    m_frame.Papers().Html().TrackMhtEdit(add, path);
}

bool BrowserHost::IsOfficeExt(const QString &ext)
{
    return CFileSet::IsOfficeExt(ext);
}

bool BrowserHost::IsHtmlExt(const QString &ext)
{
    return CFileSet::IsHtmlExt(ext, TRUE);
}

bool BrowserHost::EncodeText(const QString &charset, QStringView text, QByteArray &out)
{
    // An archive's page is written back in the forms its file held.
    return m_frame.ConvertToCharset(charset, text, out, nullptr, &m_frame.Papers().Loader().m_heldForms);
}

bool BrowserHost::DecodeText(const QString &charset, const QByteArray &bytes, QString &out)
{
    return m_frame.ConvertToUnicode(charset, bytes, out);
}

QString BrowserHost::OpenCharset()
{
    return m_frame.Papers().Loader().m_strOpenCharset;
}

QString BrowserHost::CurrentCharset()
{
    QString name;
    m_frame.GetCurrentCharset(name);
    return name;
}

QString BrowserHost::DefaultCharset()
{
    QString name;
    // The qualified call runs CFileSet's own GetDefaultCharset, bypassing any override or hiding
    // name in CMainFrame.
    m_frame.CFileSet::GetDefaultCharset(name);
    return name;
}

void BrowserHost::MakeBackupCopy()
{
    m_frame.Papers().MakeBackupCopy();
}

bool BrowserHost::SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset)
{
    return m_frame.Papers().SavePaperText(text, path, updateTime, charset);
}

bool BrowserHost::WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                                  bool updateTime)
{
    return m_frame.Papers().WritePaperBytes(path, bytes, charset, updateTime);
}

QByteArray BrowserHost::ReadPaperBytes(const QString &path)
{
    // Only the bytes of the read result are returned; anything else it carries is dropped here.
    return m_frame.CFileSet::ReadPaperToRewrite(path).bytes;
}

void BrowserHost::KeepDateEntry(const QString &path)
{
    m_frame.Papers().KeepDateEntry(path);
}

QString BrowserHost::EditorText()
{
    // With no editor the text is empty, which also leaves IsAttached with no links to find.
    return m_frame.Editor() ? m_frame.Editor()->GetWindowText() : QString();
}

void BrowserHost::SetEditorText(const QString &text)
{
    if (m_frame.Editor())
        m_frame.Editor()->SetText(text);
}

void BrowserHost::InsertIntoEditor(int position, const QString &text)
{
    CEditEx *editor = m_frame.Editor();
    if (!editor)
        return;
    // A selection from position to position is empty, so ReplaceSel inserts the text there without
    // removing any; position 5 puts it before the sixth character.
    editor->SetSel(position, position, FALSE);
    editor->ReplaceSel(text);
    editor->Redraw();
}

void BrowserHost::ClearAndHideEditor()
{
    CEditEx *editor = m_frame.Editor();
    if (!editor)
        return;
    editor->SetText(QString());
    editor->setEnabled(false);
    editor->hide();
}

bool BrowserHost::IsAttached(const QString &path)
{
    // The page's source in the editor holds its links.
    return FileLinks::Parse(EditorText(), true, OpenPaperPath()).contains(path);
}
