/*
 * Saves and tidies the HTML and MHT papers the browser shows, reaching the frame only through the
 * IBrowserFrame given at construction. SplitMhtHtmlPart keeps the open archive's parts in m_mht.
 * SaveMhtHtmlPart needs those parts: it encodes the edited page, rebuilds the archive around it,
 * writes it and records the path in m_savedMht. Taking a path off that list makes the main browser
 * reload. SaveCurrentPaper goes through SaveEditedPage, which writes the browser's page either as
 * an MHT archive or as plain text. OnReadPendingMht and FixMhtClosingBoundary close archives whose
 * closing delimiter is missing.
 */
#include "editors/HtmlPapers.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CJsViewx.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/IBrowserFrame.h"
#include "platform/WholeFile.h"
#include "store/FileFailure.h"
#include "store/HtmlSaveText.h"
#include "store/PaperText.h"

#include <QFile>

#include <cerrno>

namespace {

bool isMht(const QString &ext)
{
    return ext.compare(u".mht", Qt::CaseInsensitive) == 0;
}

// Kinds the document pane would show on Windows but the web view shows here.
bool shownByWebView(const QString &ext)
{
    // The match ignores case, so ".PDF" counts as well.
    for (const char16_t *kind : {u".pdf", u".jpg", u".jpeg", u".gif", u".png"}) {
        if (ext.compare(QStringView(kind), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HtmlPapers::HtmlPapers(IBrowserFrame *frame)
    : m_frame(frame)
{
}

BOOL HtmlPapers::SplitMhtHtmlPart(const QByteArray &file)
{
    auto parts = MhtParts::split(file);
    // When the split fails, m_mht keeps whatever parts it held before.
    if (!parts)
        return FALSE;
    m_mht = std::move(*parts);
    return TRUE;
}

BOOL HtmlPapers::SaveMhtHtmlPart(QString &html)
{
    // Without parts from an earlier successful split there is no archive to rebuild, so the save
    // stops with a message.
    if (m_mht.isEmpty()) {
        m_frame->ShowMessage(LoadString(IDS_MHT_SAVE_FAILED));
        return FALSE;
    }
    const QString path = m_frame->OpenPaperPath();
    const QString charset = m_frame->CurrentCharset();
    QByteArray page;
    // If EncodeText fails, or non-empty html encodes to no bytes, the conversion counts as failed.
    if (!m_frame->EncodeText(charset, html, page) || (page.isEmpty() && !html.isEmpty())) {
        m_frame->ShowMessage(LoadString(IDS_CONVERSION_FAILED));
        return FALSE;
    }
    const QByteArray file = m_mht.rebuild(page);
    // errno is read straight after the failed write, which sets it.
    if (!m_frame->WritePaperBytes(path, file, charset, true)) {
        m_frame->ShowMessage(FileFailure::WriteFailed(errno, path));
        return FALSE;
    }
    QString text;
    // If decoding fails, html keeps the page alone instead of the whole file's text.
    if (m_frame->DecodeText(charset, file, text))
        html = text;
    TrackMhtEdit(TRUE);
    return TRUE;
}

void HtmlPapers::TrackMhtEdit(BOOL add, const QString &path)
{
    const QString target = path.isEmpty() ? m_frame->OpenPaperPath() : path;
    // Only ".mht" paths, in any case, are tracked. Other paths are ignored both when adding and
    // when removing.
    if (target.isEmpty() || !isMht(CWBParent::ExtensionOf(target)))
        return;
    if (add) {
        // The contains check keeps each path in the list at most once.
        if (!m_savedMht.contains(target))
            m_savedMht.append(target);
        return;
    }
    // The browser reloads only when the path was actually in the list.
    if (!m_savedMht.removeOne(target))
        return;
    // The browser may still hold the archive as it was before the save.
    if (CWBParent *host = m_frame->MainHost(); host && host->GetBrowser())
        host->GetBrowser()->Refresh();
}

void HtmlPapers::FixMhtClosingBoundary(const QString &path, const QByteArray &boundary, BOOL reopen)
{
    if (path.isEmpty() || boundary.isEmpty())
        return;
    const auto fixed = MhtParts::closeLastDelimiter(m_frame->ReadPaperBytes(path), boundary);
    if (!fixed)
        return;
    // Closed in place: the archive keeps its last-write time.
    if (!m_frame->WritePaperBytes(path, *fixed, QString(), false))
        return;
    // The paper is reopened only after a successful write.
    if (reopen)
        m_frame->ReopenPaper();
}

void HtmlPapers::OnReadPendingMht()
{
    const QString path = m_frame->OpenPaperPath();
    if (path.isEmpty() || !isMht(CWBParent::ExtensionOf(path)))
        return;
    const QByteArray file = ReadWholeFile(path);
    const QByteArray boundary = MhtParts::declaredBoundary(file);
    // The repair, with reopen, runs only when the file lacks the closing delimiter of the boundary
    // it declares.
    if (MhtParts::lacksClosingDelimiter(file, boundary))
        FixMhtClosingBoundary(path, boundary, TRUE);
}

BOOL HtmlPapers::ShowFileInBrowser(const QString &path, BOOL useViewer)
{
    CWBParent *host = m_frame->MainHost();
    // The document pane is used only when useViewer is set and the kind is not one the web view
    // shows. For example, ".pdf" with useViewer still goes to the web view.
    if (useViewer && !shownByWebView(CWBParent::ExtensionOf(path))) {
        host->ShowFileInViewer(path);
        host->BringControlToTop(TRUE);
        return TRUE;
    }
    // If no browser comes back, nothing is navigated, but the result is still TRUE. The path loads
    // only into an empty or blank view.
    if (IWebBrowser *browser = host->NavigateBlankAndWait()) {
        const QString location = browser->GetLocationURL();
        // A page too large for a paper stays unread: the web view would
        // read it whole (pictures and PDF documents come with useViewer).
        if (!path.isEmpty() && (location.isEmpty() || location == u"about:blank")
            && (useViewer || !WholeFile::isTooLarge(path)))
            browser->Navigate(path);
    }
    host->BringControlToTop(FALSE);
    return TRUE;
}

int HtmlPapers::SaveCurrentPaper()
{
    const QString path = m_frame->OpenPaperPath();
    const QString ext = CWBParent::ExtensionOf(path);
    // View mode 1 means the paper is being edited in the browser.
    const bool edited = !path.isEmpty() && m_frame->IsHtmlExt(ext) && m_frame->GetViewMode() == 1;
    if (edited)
        SaveEditedPage();
    // The date entry is kept whether or not a save ran or succeeded.
    if (!path.isEmpty())
        m_frame->KeepDateEntry(path);
    // The result is 1 for an edited paper even when SaveEditedPage wrote nothing.
    return edited ? 1 : 0;
}

bool HtmlPapers::SaveEditedPage()
{
    const QString path = m_frame->OpenPaperPath();
    const QString ext = CWBParent::ExtensionOf(path);
    CWBParent *host = m_frame->MainHost();
    IWebBrowser *browser = host ? host->GetBrowser() : nullptr;
    QString page;
    // GetHtmlForSave appends to page, which starts empty. An unmodified page returns here, before
    // any backup is made.
    if (path.isEmpty() || !browser || !browser->GetHtmlForSave(page) || !browser->IsModified())
        return false;
    // The backup is taken before anything is written.
    m_frame->MakeBackupCopy();
    // The editor holds the file's text below its title line.
    QString source = m_frame->EditorText();
    // For example, "Title\r\n<html>…" leaves "<html>…". Text with no CR LF is kept whole.
    const qsizetype titleEnd = source.indexOf(u"\r\n");
    if (titleEnd >= 0)
        source.remove(0, titleEnd + 2);
    bool saved;
    // For MHT, SaveMhtHtmlPart replaces page with the whole decoded archive, so the editor then
    // shows the full file.
    if (isMht(ext)) {
        HtmlSaveText::RestoreHtmlPrologue(page, source, true);
        saved = SaveMhtHtmlPart(page);
    } else {
        HtmlSaveText::RestoreHtmlPrologue(page, source, false);
        saved = m_frame->SavePaperText(page, path, true, QString());
    }
    if (!saved)
        return false;
    // The page counts as saved only once the write has succeeded.
    browser->ClearModified();
    // The source view shows the file as it is now, under its title line.
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    m_frame->SetEditorText(PaperText::TitleFromFileName(fileName) + QStringLiteral("\r\n") + PaperText::WithCrLf(page));
    return true;
}
