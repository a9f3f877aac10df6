#pragma once

#include <QByteArray>
#include <QString>

class CaptureHost;
class CMultiLangageControl;
struct CaptureState;

namespace Dadided {
class CFolderSet;
}

// SaveCapture and SaveTextFile: the text and the HTML a capture delivered
// become one paper in the target box, an HTML page (".html", or ".mht" when
// its images go into a web archive) when a document was asked for and HTML
// is there, else a text file. The page is cleaned (CapturedHtml), the
// result written in the code the settings choose, under a new name made
// from the capture's title; the user is told, and the file goes on top of
// the recent papers.
class CaptureSaver
{
public:
    CaptureSaver(Dadided::CFolderSet &boxes, CMultiLangageControl &converter, CaptureHost &host,
                 CaptureState &state);

    // The charsets of saving (Setting/DefaultCharset, SavedHtmlMht,
    // SavedText), read again before every save. A page is written only in
    // a code browsers read (PageCharset::BrowserReads), else in UTF-8.
    void ReloadCharsetSettings();
    QString HtmlCharset() const;
    QString TextCharset() const;

    // Nonzero when a file was written. fetchedTitle: the title of the page
    // fetched again (a capture from Firefox, whose copy has none).
    int SaveCapture(QString text, QString html, int wholePage, const QString &fetchedTitle = {});
    // Writes the bytes as a new file of the target box; 1 when written.
    // title becomes the final title (without a number).
    int SaveTextFile(QString &title, const QString &extension, const QByteArray &data, QString *savedPath,
                     const QString &charset);

    // The page in a code that lacks some of its characters: those as
    // decimal references, so that none is lost.
    static QString PageForCharset(const QString &page, const QString &charset, CMultiLangageControl &converter);
    // The bytes a cleaned page is written as. They are read back as a
    // browser reads the file and cleaned once more: a page that is not as
    // it was is cleaned again (a few rounds), and one that still changes is
    // written as text, its markup shown. page becomes the page as written.
    static QByteArray PageBytes(QString &page, const QString &charset, CMultiLangageControl &converter);

private:
    QString TitleFromText(QString &text, int n, bool &cut) const;
    static QString PageAddress(const QString &html, bool rss);
    static void CutToDocument(QString &html);
    QString TextAppendix(const QString &pageTitle, const QString &address) const;
    QString DateText() const;

    Dadided::CFolderSet &m_boxes;
    CMultiLangageControl &m_converter;
    CaptureHost &m_host;
    CaptureState &m_state;
    QString m_strDefaultCharsetName;
    int m_nSavedHtmlMht = 0;
    int m_nSavedText = 0;
};
