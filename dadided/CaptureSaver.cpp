/*
 * Turns the text and HTML a capture delivered into one saved paper in the current tray.
 * SaveCapture normalizes line ends and chooses an HTML or a text save from CaptureState. It builds
 * a title from the text, or from the page's title for a whole page, cleans the HTML through
 * CapturedHtml, and hands the bytes to SaveTextFile. SaveTextFile makes the name safe and numbered
 * and tells the host. PageBytes and PageForCharset make the written bytes read back as the same
 * page in the chosen charset.
 */
#include "dadided/CaptureSaver.h"

#include "common/StringTable.h"
#include "dadided/ActiveContent.h"
#include "dadided/CFolderSet.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureFile.h"
#include "dadided/CaptureHost.h"
#include "dadided/CaptureState.h"
#include "dadided/CapturedHtml.h"
#include "dadided/DadidedRecentList.h"
#include "dadided/HtmlText.h"
#include "dadided/PageCharset.h"
#include "dadided/PageImages.h"
#include "platform/ChosenDate.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "store/codec/PaperCharset.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace {

const QString kSetting = QStringLiteral("Setting");

// How often a page that its written bytes read otherwise is cleaned again.
constexpr int kCleaningRounds = 3;

// Where a title may end: the end of its last sentence mark.
constexpr std::array<QLatin1String, 6> kAsciiMarks = {QLatin1String(" "), QLatin1String(". "), QLatin1String(","),
                                                     QLatin1String(";"), QLatin1String("!"), QLatin1String("?")};
constexpr std::array<char16_t, 6> kWideMarks = {u'、', u'。', u'，', u'？', u'！', u'る'};

// The longest title that the whole of is taken from a line.
constexpr qsizetype kSentenceEnd = 12;

qsizetype lastMarkEnd(const QString &title)
{
    // Returns the position just after the latest mark of either list, or -1 when there is none.
    // Since a blank is a mark, "abc def. ghi" gives 9, the end of ". ".
    qsizetype end = -1;
    for (const QLatin1String &mark : kAsciiMarks) {
        const qsizetype at = title.lastIndexOf(mark);
        if (at >= 0)
            end = qMax(end, at + mark.size());
    }
    for (char16_t mark : kWideMarks) {
        const qsizetype at = title.lastIndexOf(QChar(mark));
        if (at >= 0)
            end = qMax(end, at + 1);
    }
    return end;
}

// A paper has one kind of line end, the appendix's: CR LF for every LF,
// CR or CR LF of the capture (X11 programs give LF).
QString crLfLineEnds(const QString &text)
{
    // LF, CR and CR LF each become one CR LF, so "a\rb\nc\r\nd" gives four lines with no line end
    // doubled.
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            out += c;
            continue;
        }
        out += QLatin1String("\r\n");
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    return out;
}

bool isLeadingBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('-') || c == QLatin1Char('\r')
        || c == QLatin1Char('\n');
}

// The code a file is written in: "_autodetect_all" names no code of its
// own and writes UTF-8, so it is declared as that.
QString writtenCharset(const QString &charset)
{
    return CodeNames::code(charset).autodetect ? QStringLiteral("utf-8") : charset;
}

bool holdsEveryCharacter(const QString &charset)
{
    // These codes can write every Unicode character, so PageForCharset leaves the page as it is.
    const CodeNames::Code code = CodeNames::code(charset);
    return code.utf16 || code.iconv == "UTF-8" || code.iconv.startsWith("UTF-") || code.iconv == "GB18030";
}

// The page read from its bytes as a browser reads the file: false when the
// file's first bytes name another code than it was written in.
bool readAsBrowser(const QByteArray &bytes, const QString &charset, CMultiLangageControl &converter, QString &page)
{
    // When the first bytes declare a code with another iconv name, a browser would read the page
    // in that code, so false is returned. A failed conversion also gives false.
    const QString named = PageCharset::DeclaredInFirstBytes(bytes);
    if (!named.isEmpty() && CodeNames::code(named).iconv != CodeNames::code(charset).iconv)
        return false;
    return converter.ConvertToUnicode(charset, bytes, page);
}

// A page that does not settle, as text: the saved-from mark in front when
// it is one whole comment, the declaration, and all else escaped.
QString shownAsText(const QString &page, const QString &declaration)
{
    // The saved-from comment is kept only when the first "--" after its opening starts "-->". The
    // whole page, that comment included, is still escaped inside the pre element.
    const QLatin1String opening("<!-- saved from url=(");
    const qsizetype mark = page.indexOf(opening);
    const qsizetype close = mark < 0 ? -1 : page.indexOf(QLatin1String("--"), mark + opening.size());
    const bool whole = close >= 0 && page.mid(close, 3) == QLatin1String("-->");
    const QString kept = whole ? page.mid(mark, close + 3 - mark) + QLatin1String("\r\n") : QString();
    return kept + declaration + QLatin1String("<pre>") + HtmlText::Escape(page) + QLatin1String("</pre>");
}

} // namespace

CaptureSaver::CaptureSaver(Dadided::CFolderSet &boxes, CMultiLangageControl &converter, CaptureHost &host,
                           CaptureState &state)
    : m_boxes(boxes)
    , m_converter(converter)
    , m_host(host)
    , m_state(state)
{
    ReloadCharsetSettings();
}

void CaptureSaver::ReloadCharsetSettings()
{
    // Profile defaults: charset index 2, and HTML and text both written in UTF-8.
    const int index = __GetProfileInt(kSetting, QStringLiteral("DefaultCharset"), 2);
    m_strDefaultCharsetName = writtenCharset(CodeNames::defaultName(index, CodeNames::DefaultTable::Main));
    m_nSavedHtmlMht = __GetProfileInt(kSetting, QStringLiteral("SavedHtmlMht"), 0);
    m_nSavedText = __GetProfileInt(kSetting, QStringLiteral("SavedText"), 0);
}

QString CaptureSaver::HtmlCharset() const
{
    // A page is written in the default charset only when SavedHtmlMht is 1 and browsers read that
    // code; any other case writes UTF-8.
    return m_nSavedHtmlMht == 1 && PageCharset::BrowserReads(m_strDefaultCharsetName) ? m_strDefaultCharsetName
                                                                                       : QStringLiteral("utf-8");
}

QString CaptureSaver::TextCharset() const
{
    return m_nSavedText != 0 ? m_strDefaultCharsetName : QStringLiteral("utf-8");
}

QString CaptureSaver::DateText() const
{
    return ChosenDate::FormatDateString(m_host.Now(), DateFormat::Names::Japanese);
}

QString CaptureSaver::TitleFromText(QString &text, int n, bool &cut) const
{
    // Leading blanks, tabs, dashes and line ends are dropped, but the last character always stays.
    qsizetype lead = 0;
    while (lead < text.size() - 1 && isLeadingBlank(text[lead]))
        ++lead;
    text.remove(0, lead);
    QString title = CaptureFile::MakeCaptureTitle(text, n);
    cut = false;
    if (text.isEmpty())
        return title;
    // The title ends at its first CR and at its first LF, whichever comes sooner.
    for (QChar lineEnd : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = title.indexOf(lineEnd);
        if (at >= 0) {
            title.truncate(at);
            cut = true;
        }
    }
    const qsizetype end = lastMarkEnd(title);
    // A title longer than 12 characters ends after its last mark when more follows that mark. A
    // mark ending at 20 in a 30-character title keeps 20 characters.
    if (end > kSentenceEnd && end < title.size()) {
        title.truncate(end);
        cut = true;
    }
    // cut also holds when the title covers all of the text. A title cut only by n leaves cut
    // false, so its text stays in the body.
    if (text.size() <= title.size())
        cut = true;
    return title;
}

QString CaptureSaver::PageAddress(const QString &html, bool rss)
{
    QString address;
    // The address runs from after "SourceURL:" (10 characters) to the next CR LF, or to the end of
    // the HTML.
    const qsizetype key = html.indexOf(QLatin1String("SourceURL:"));
    if (key >= 0) {
        const qsizetype end = html.indexOf(QLatin1String("\r\n"), key);
        address = html.mid(key + 10, end < 0 ? -1 : end - key - 10);
    }
    if (!rss)
        return address;
    // For a feed capture, the quoted address of the LOCATION comment replaces it when a closing
    // quote is found.
    const QLatin1String location("<!-- LOCATION: \"");
    const qsizetype start = html.indexOf(location);
    const qsizetype end = start <= 0 ? -1 : html.indexOf(QLatin1Char('"'), start + location.size());
    return end > 0 ? html.mid(start + location.size(), end - start - location.size()) : address;
}

void CaptureSaver::CutToDocument(QString &html)
{
    // Searched in an ASCII lower-case copy. Everything before the html tag, or before an earlier
    // doctype or XML declaration, is cut, and the fragment markers are removed. HTML with no html
    // tag is left whole.
    const QString lower = HtmlText::AsciiLower(html);
    const qsizetype document = lower.indexOf(QLatin1String("<html"));
    if (document < 0)
        return;
    qsizetype start = document;
    for (const char *prologue : {"<!doctype", "<?xml"}) {
        const qsizetype at = lower.indexOf(QLatin1String(prologue));
        if (at >= 0 && at < start)
            start = at;
    }
    html.remove(0, start);
    html.remove(QLatin1String("<!--StartFragment-->"));
    html.remove(QLatin1String("<!--EndFragment-->"));
}

QString CaptureSaver::TextAppendix(const QString &pageTitle, const QString &address) const
{
    // Three CR LFs set the appendix apart from the text. The page title comes first, else the
    // source window's title cut to 1024 characters. The TITLE line is left out when both are
    // empty.
    QString appendix = QStringLiteral("\r\n\r\n\r\n");
    const QString title = !pageTitle.isEmpty() ? pageTitle : m_host.SourceTitle().left(1024);
    if (!title.isEmpty())
        appendix += QLatin1String("TITLE:") + title + QLatin1String("\r\n");
    appendix += QLatin1String("DATE:") + DateText() + QLatin1String("\r\n");
    if (!address.isEmpty())
        appendix += QLatin1String("URL:") + address + QLatin1String("\r\n");
    return appendix;
}

QString CaptureSaver::PageForCharset(const QString &page, const QString &charset, CMultiLangageControl &converter)
{
    if (holdsEveryCharacter(charset))
        return page;
    // For each code point, held records whether the character survives a round trip through the
    // charset, so each distinct character is converted once.
    QHash<char32_t, bool> held;
    QString out;
    out.reserve(page.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QChar c = page[i];
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < page.size() && page[i + 1].isLowSurrogate();
        const QString character = pair ? page.mid(i, 2) : QString(c);
        const char32_t code = pair ? QChar::surrogateToUcs4(c, page[i + 1]) : c.unicode();
        auto found = held.constFind(code);
        if (found == held.cend()) {
            QByteArray bytes;
            QString back;
            const bool ok = converter.ConvertToCharset(charset, character, bytes)
                && converter.ConvertToUnicode(charset, bytes, back) && back == character;
            found = held.insert(code, ok);
        }
        // A character that does not come back the same becomes a decimal reference: é in a code
        // without it becomes "&#233;", and a surrogate pair becomes one reference of its code
        // point.
        out += *found ? character : QStringLiteral("&#%1;").arg(uint(code));
        if (pair)
            ++i;
    }
    return out;
}

QByteArray CaptureSaver::PageBytes(QString &page, const QString &charset, CMultiLangageControl &converter)
{
    const QString declaration = PageCharset::DeclarationOf(charset).trimmed();
    QByteArray bytes;
    // Each round writes the page, reads it back as a browser would and strips active content
    // again. A page that the strip leaves unchanged is final, and its bytes are returned. A failed
    // read-back ends the rounds at once.
    for (int round = 0; round < kCleaningRounds; ++round) {
        converter.ConvertToCharset(charset, PageForCharset(page, charset, converter), bytes);
        QString read;
        if (!readAsBrowser(bytes, charset, converter, read))
            break;
        QString cleaned = read;
        ActiveContent::Strip(cleaned, declaration);
        if (cleaned == read) {
            page = std::move(read);
            return bytes;
        }
        page = std::move(cleaned);
    }
    // Reached after three rounds that each changed the page, or after a failed read-back. The page
    // is then written as escaped text, so its markup is shown rather than read as markup.
    page = shownAsText(page, declaration);
    converter.ConvertToCharset(charset, PageForCharset(page, charset, converter), bytes);
    return bytes;
}

int CaptureSaver::SaveCapture(QString text, QString html, int wholePage, const QString &fetchedTitle)
{
    text = crLfLineEnds(text);
    // The DROPCHARSET line is removed together with the CR LF before it and the CR LF after it.
    const qsizetype marker = text.indexOf(QLatin1String("\r\nDROPCHARSET="), 0, Qt::CaseInsensitive);
    const qsizetype markerEnd = marker < 0 ? -1 : text.indexOf(QLatin1String("\r\n"), marker + 2);
    if (markerEnd >= 0)
        text.remove(marker, markerEnd + 2 - marker);
    ReloadCharsetSettings();

    // A whole page forces an HTML save even with captureKind 0 or empty HTML. Otherwise HTML is
    // saved only for a document capture that brought HTML.
    const bool htmlSave = (m_state.captureKind != 0 && !html.isEmpty()) || m_state.wholePage;
    const QString charset = htmlSave ? HtmlCharset() : TextCharset();
    // A NUL another program's text may hold is never a zero byte of the
    // paper: it is the character the main program puts in its place in a
    // paper of that code, and the title follows the text.
    text = PaperCharset::ForeignText(std::move(text), PaperCharset::MarkStandIn(m_converter, charset));
    if (text.isEmpty() && html.isEmpty()) {
        m_host.ShowNotice(false, LoadString(61309));
        return 0;
    }
    if (m_state.wholePage) {
        wholePage = 1;
        m_state.wholePage = false;
    }

    QString folder;
    QString box;
    m_boxes.GetCurrentTray(folder, box);
    // The title length comes from the folder's length and lies between 0 and 45: a folder of 220
    // characters gives 29, one of 100 gives 45.
    const int n = qBound(0, 249 - int(folder.size()), 45);
    bool cut = false;
    QString title = TitleFromText(text, n, cut);
    // Kept before a page title can replace title, because the text branch removes this many
    // characters of the first title from the body.
    const qsizetype titleLength = title.size();

    const QString address = PageAddress(html, m_state.rssCapture);
    CutToDocument(html);
    QString pageTitle;
    QString page;
    QString base = address;
    if (!html.isEmpty()) {
        CapturedHtml::Options options;
        options.pageAddress = address;
        options.rssCapture = m_state.rssCapture;
        options.appendix = __GetProfileInt(kSetting, QStringLiteral("GetApd"), 1) != 0;
        options.dateText = DateText();
        options.fetchedTitle = fetchedTitle;
        options.charset = htmlSave ? charset : QString();
        QElapsedTimer clock;
        clock.start();
        // CapturedHtml gets the time elapsed since this point and a way to show the waiting
        // notice, with the text of string 61319 only when firstHalf is true.
        options.elapsedMs = [&clock] { return clock.elapsed(); };
        options.waitingNotice = [this](bool firstHalf) {
            m_host.ShowNotice(true, firstHalf ? LoadString(61319) : QString(), {}, QStringLiteral("heart"));
        };
        const CapturedHtml::Result cleaned = CapturedHtml::FixCapturedHtml(html, options);
        page = cleaned.page;
        pageTitle = cleaned.title;
        base = cleaned.base;
        if (wholePage == 1 && !pageTitle.isEmpty())
            title = CaptureFile::MakeCaptureTitle(pageTitle, n);
    }
    // The capture count rises before the write, whether or not the save then succeeds.
    __WriteProfileInt(kSetting, QStringLiteral("CaptureCount"),
                      __GetProfileInt(kSetting, QStringLiteral("CaptureCount"), 0) + 1);

    if (htmlSave) {
        const int imageStorage = __GetProfileInt(kSetting, QStringLiteral("ImgAbs"), 0);
        const QString extension = imageStorage == 2 ? QStringLiteral(".mht") : QStringLiteral(".html");
        // PageBytes may rewrite page, so the images job gets the page as written along with its
        // bytes.
        const QByteArray bytes = PageBytes(page, charset, m_converter);
        QString path;
        if (!SaveTextFile(title, extension, bytes, &path, charset))
            return 0;
        m_host.StartPageImages({path, page, charset, address, imageStorage == 2, bytes, base});
        m_state.firefoxTitle = m_state.firefoxClass = false;
        return 1;
    }

    // With IncTitle 0, a cut title is taken off the body together with one CR LF after it;
    // otherwise the title stays in the body.
    if (cut && __GetProfileInt(QStringLiteral("Option"), QStringLiteral("IncTitle"), 0) == 0) {
        text.remove(0, titleLength);
        if (text.startsWith(QLatin1String("\r\n")))
            text.remove(0, 2);
    }
    if (__GetProfileInt(kSetting, QStringLiteral("GetApd"), 1) != 0)
        text += TextAppendix(pageTitle, address);
    QByteArray bytes;
    m_converter.ConvertToCharset(charset, text, bytes);
    const int saved = SaveTextFile(title, QStringLiteral(".txt"), bytes, nullptr, charset);
    m_state.firefoxTitle = m_state.firefoxClass = false;
    return saved;
}

int CaptureSaver::SaveTextFile(QString &title, const QString &extension, const QByteArray &data, QString *savedPath,
                               const QString &charset)
{
    QString folder;
    QString box;
    m_boxes.GetCurrentTray(folder, box);
    // A missing tray folder, or one that is not a directory, ends with message 61279 before any
    // name is made.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_host.ShowMessage(61279);
        return 0;
    }
    // The title is made safe again after the leading blanks go, because removing them can expose a
    // leading dot: " .x" becomes ".x" and then "．x". A title of blanks only keeps its blanks.
    CaptureFile::MakeSafeFileName(title, charset);
    qsizetype blanks = 0;
    while (blanks < title.size() && title[blanks] == QLatin1Char(' '))
        ++blanks;
    if (blanks > 0 && blanks < title.size())
        title.remove(0, blanks);
    CaptureFile::MakeSafeFileName(title, charset);
    bool fits = CaptureFile::FitTitle(title, folder, extension);
    // A title emptied by cleaning gets the dated untitled name, fitted the same way.
    if (fits && title.isEmpty()) {
        title = CaptureFile::UntitledName(m_host.Now());
        fits = CaptureFile::FitTitle(title, folder, extension);
    }
    QString path;
    // A page's pictures go into "<name>.files": a name whose folder some
    // other hand made is not the page's.
    const bool page = extension.compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0;
    const int number = !fits ? 0
        : page               ? CaptureFile::WritePage(folder, title, extension, data, path)
                             : CaptureFile::Write(folder, title, extension, data, path);
    if (number == 0) {
        m_host.ShowMessage(61266);
        return 0;
    }
    if (savedPath)
        *savedPath = path;
    if (m_state.rssCapture)
        return 1;

    const bool text = extension.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
    // The name as written, which a disk Windows reads may have fitted.
    const QString written = QFileInfo(path).fileName();
    const QString display = text ? written.left(written.size() - extension.size()) : written;
    // A page that its code would not let browsers read is in UTF-8: told.
    const bool inUtf8Instead = !text && m_nSavedHtmlMht == 1 && charset != m_strDefaultCharsetName;
    // The detail reads like "HTML File (UTF-8) /box" and is cut to 49 characters. The UTF-8 mark
    // shows when a page setting asked for the default charset but another was used. A text file's
    // name is shown without its extension.
    const QString detail = QStringLiteral("%1 File%2 /%3")
                               .arg(extension.mid(1).toUpper(), inUtf8Instead ? QStringLiteral(" (UTF-8)") : QString(), box)
                               .left(49);
    m_host.ShowNotice(true, display, detail, path);
    DadidedRecentList().AddRecent(path, -1);
    // The host is told to read the recent papers again only when that file is in the program
    // folder.
    if (QFileInfo::exists(ProgramFolder() + QStringLiteral("/vopacustom.dll")))
        m_host.PostRecentChanged();
    return 1;
}
