/*
 * Takes a page that the browser extension or the feed reader wrote to a fixed folder and puts it
 * into the capture. CaptureFromBrowserLog picks the file by the capture state, reads it only when
 * it is a plain file, cuts it at its first NUL byte and cleans it. A feed log is then decoded by
 * DecodeFeedLog and replaces the html. An extension log is decoded as UTF-8 and either merged by
 * MergeLog or taken whole. The helpers only scan with indexOf and do not parse.
 */
#include "dadided/BrowserLog.h"

#include "dadided/HtmlText.h"
#include "dadided/StationCapture.h"
#include "platform/VopaSet.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kFeedLog = QStringLiteral("vopa-rss.ini");
const QString kExtensionLog = QStringLiteral("firefox.log");

// The text between the ">" of the first opening and the first closing.
QString elementText(const QString &text, const QString &lower, QLatin1String open, QLatin1String close)
{
    // Offsets found in lower are used to cut text, so both strings must have the same length. For
    // "<title lang=x>Hi</title>", the tag is at 0, gt is 13, end is 16, and the result is mid(14,
    // 2) = "Hi".
    const qsizetype tag = lower.indexOf(open);
    const qsizetype gt = tag < 0 ? -1 : lower.indexOf(QLatin1Char('>'), tag);
    const qsizetype end = gt < 0 ? -1 : lower.indexOf(close, gt);
    return end < 0 ? QString() : text.mid(gt + 1, end - gt - 1);
}

// Behind the ">" that closes the first tag beginning with open; -1 when
// there is none.
qsizetype behindTag(const QString &html, QLatin1String open)
{
    const qsizetype tag = html.indexOf(open);
    const qsizetype gt = tag < 0 ? -1 : html.indexOf(QLatin1Char('>'), tag);
    return gt < 0 ? -1 : gt + 1;
}

} // namespace

QString BrowserLog::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vopa Data/BrowserLog");
}

QString BrowserLog::DecodeFeedLog(const QByteArray &raw, const QByteArray &cleaned)
{
    const QString lower = QString::fromLatin1(cleaned).toLower();
    const qsizetype key = lower.indexOf(QLatin1String("charset"));
    // With charset="euc-jp" the value starts after the quote, at key+9, and runs to the next
    // quote. Unquoted, it starts at "charset" itself, so "charset=utf-8" up to a closing quote is
    // read. With no charset at all, everything before the first quote is searched.
    qsizetype start = qMax<qsizetype>(key, 0);
    // A quoted value (charset="...") is read up to its own closing quote.
    if (key >= 0 && lower.mid(key + 7, 2) == QLatin1String("=\""))
        start = key + 9;
    const qsizetype quote = lower.indexOf(QLatin1Char('"'), start);
    const QString declared = quote < 0 ? QString() : lower.mid(start, quote - start);
    CMultiLangageControl converter;
    QString html;
    if (declared.contains(QLatin1String("euc"))) {
        // A failed euc-jp conversion leaves an empty result. Anything that names neither "euc" nor
        // "utf" is read as shift_jis. The raw bytes are converted, and cleaned is used only to
        // find the declaration.
        if (!converter.ConvertHtmlToUnicode(QStringLiteral("euc-jp"), raw, html))
            html.clear();
    } else if (declared.contains(QLatin1String("utf"))) {
        CMultiLangageControl::Utf8ToUnicode(raw, html);
    } else {
        converter.ConvertToUnicode(QStringLiteral("shift_jis"), raw, html);
    }
    // Everything after the first "</html>" is dropped; 7 is that tag's length.
    const qsizetype end = html.indexOf(QLatin1String("</html>"), 0, Qt::CaseInsensitive);
    if (end >= 0)
        html.truncate(end + 7);
    return html;
}

void BrowserLog::MergeLog(QString &html, const QString &log)
{
    const QString lower = HtmlText::AsciiLower(log);
    const QString title = elementText(log, lower, QLatin1String("<title"), QLatin1String("</title"));
    QString head;
    const qsizetype headStart = lower.indexOf(QLatin1String("<head"));
    // The head is taken up to and including its "</head>" (7 characters).
    const qsizetype headEnd = headStart < 0 ? -1 : lower.indexOf(QLatin1String("</head>"), headStart);
    if (headEnd >= 0)
        head = log.mid(headStart, headEnd + 7 - headStart);
    QString prefix;
    const qsizetype document = lower.indexOf(QLatin1String("<html"));
    if (document >= 0) {
        qsizetype start = -1;
        // The prefix starts at whichever of a doctype or an XML prologue comes earliest before
        // "<html", and ends at "<html".
        for (const char *prologue : {"<!doctype", "<?xml"}) {
            const qsizetype at = lower.indexOf(QLatin1String(prologue));
            if (at >= 0 && at < document && (start < 0 || at < start))
                start = at;
        }
        if (start >= 0)
            prefix = log.mid(start, document - start);
    }

    qsizetype anchor = behindTag(html, QLatin1String("<head"));
    if (anchor < 0)
        anchor = behindTag(html, QLatin1String("<html"));
    if (head.isEmpty()) {
        // Without a head in the log, only its title is inserted: behind the page's head tag, else
        // behind its html tag, else at 0.
        html.insert(anchor < 0 ? 0 : anchor, QStringLiteral("<title>") + title + QStringLiteral("</title>"));
    } else {
        const qsizetype behindHtml = behindTag(html, QLatin1String("<html"));
        // The log's whole head goes behind the page's html tag, or at 0 when the page has no head
        // or html tag.
        html.insert(anchor < 0 || behindHtml < 0 ? 0 : behindHtml, head);
    }
    if (prefix.isEmpty())
        return;
    // Only "<HTML" or "<html" is found. In any other case the prefix is not inserted.
    qsizetype document2 = html.indexOf(QLatin1String("<HTML"));
    if (document2 < 0)
        document2 = html.indexOf(QLatin1String("<html"));
    if (document2 >= 0)
        html.insert(document2, prefix);
}

void BrowserLog::CaptureFromBrowserLog(QString &, QString &html)
{
    CaptureState &state = m_capture.State();
    // A feed capture takes the whole page, and the clipboard html is cleared first, so it stays
    // empty if no log can be read.
    if (state.rssCapture) {
        state.captureKind = 1;
        state.wholePage = true;
        html.clear();
    }
    const QString path = Folder() + QLatin1Char('/') + (state.rssCapture ? kFeedLog : kExtensionLog);
    // Only a plain file of this user is read (and removed), never a link.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = file.readAll();
    file.close();
    // For example, raw "ab\0cd" becomes "ab".
    QByteArray cleaned = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
    CMultiLangageControl::CleanHtmlFormat(cleaned);

    if (state.rssCapture) {
        html = DecodeFeedLog(raw, cleaned);
        // A feed log is always removed once read.
        file.remove();
        return;
    }
    const QString log = CMultiLangageControl::DecodeLogUtf8(cleaned);
    // A selection capture merges the log. A whole-page capture of a nonzero kind replaces the
    // html, and one of kind 0 keeps it.
    if (!state.wholePage)
        MergeLog(html, log);
    else if (state.captureKind != 0)
        html = log;
    html.remove(QLatin1String("<WBR>"));
    html.remove(QLatin1String("<wbr>"));
    // The extension log is removed unless the Debug setting is 0; its default is 1.
    if (__GetProfileInt(QStringLiteral("Debug"), QStringLiteral("DadidedDeleteFirefoxLog"), 1) != 0)
        file.remove();
}
