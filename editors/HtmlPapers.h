#pragma once

#include "common/WinTypes.h"
#include "store/MhtParts.h"

#include <QString>
#include <QStringList>

class IBrowserFrame;

// What the main frame does around the HTML and MHT papers the browser shows
// and edits: it keeps the open MHT paper cut around its HTML part, writes an
// edited page back into its paper (in the paper's code, inside the MHT frame
// for archives), keeps the list of MHT papers saved since the browser last
// loaded them, closes archives whose final delimiter is missing and hands a
// file to the browser or the document pane. CMainFrame holds one and answers
// its operations of these names through it.
class HtmlPapers
{
public:
    explicit HtmlPapers(IBrowserFrame *frame);

    // Cuts the open MHT paper's bytes; FALSE leaves the parts as they were.
    BOOL SplitMhtHtmlPart(const QByteArray &file);
    void ClearMhtParts() { m_mht.clear(); }
    // Rebuilds the open MHT paper around html and writes it. html receives
    // the whole new text of the file.
    BOOL SaveMhtHtmlPart(QString &html);
    // Adds the paper (the open one when path is empty) to the list of saved
    // MHT papers, or removes it and has the browser load the page again.
    void TrackMhtEdit(BOOL add, const QString &path = {});
    const QStringList &SavedMhtPapers() const { return m_savedMht; }
    // Makes the last delimiter line of the archive at path its closing
    // delimiter, keeping the file's last-write time; with reopen the current
    // paper is opened again afterwards.
    void FixMhtClosingBoundary(const QString &path, const QByteArray &boundary, BOOL reopen);
    // The check that follows the opening of an MHT paper.
    void OnReadPendingMht();

    // Shows a file in the browser (or, with useViewer, in the document pane
    // unless the web view shows its kind itself). Always TRUE.
    BOOL ShowFileInBrowser(const QString &path, BOOL useViewer = FALSE);

    // Writes the open paper back when it is an HTML-family paper edited in
    // the browser and changed; 1 when it is edited in the browser (saved or
    // not), else 0. Either way the paper's date entry is kept right.
    int SaveCurrentPaper();
    // Writes the page the browser shows back into the open paper when it
    // changed since it was loaded or last saved; the hidden editor then holds
    // the paper's new source. True when written.
    bool SaveEditedPage();

private:
    IBrowserFrame *m_frame;
    MhtParts m_mht;
    QStringList m_savedMht;
};
