/*
 * Converts paper text between its disk form and the editor's without touching files. Line ends are
 * judged from the first ten breaks and brought to CR LF; Encode turns them back into the paper's
 * own and converts to its code. "[[" "]]" spans of ".txt" papers become ｢ ｣ when read and go back
 * when saved, and file names swap the characters a name cannot hold for full-width forms and back.
 */
#include "store/PaperText.h"

#include "platform/WindowsName.h"
#include "store/FileLinks.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"

namespace {

// Line-end work shared by byte text and UTF-16 text: both hold CR and LF as
// single units.
template <typename Text>
QString lineEndStyleOf(const Text &text)
{
    // Counting stops at ten line ends; a CR LF counts once, its LF skipped.
    int crlf = 0, lf = 0, cr = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && crlf + lf + cr < 10; ++i) {
        if (text[i] == '\r') {
            if (i + 1 < n && text[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (text[i] == '\n') {
            ++lf;
        }
    }
    // Ties favour CR LF, then LF: no breaks gives CR LF; counts of 3 CR LF, 5 LF, 2 CR give LF; 0,
    // 1, 4 give CR; 5, 0, 3 passes no test and falls to CR LF.
    if (crlf >= lf && lf >= cr)
        return QStringLiteral("\r\n");
    if (crlf <= lf && lf >= cr)
        return QStringLiteral("\n");
    if (crlf <= lf && lf <= cr)
        return QStringLiteral("\r");
    return QStringLiteral("\r\n");
}

template <typename Text>
Text withCrLfOf(Text text)
{
    using Unit = std::remove_cvref_t<decltype(text[0])>;
    // One CR LF anywhere leaves the whole text as it is, lone breaks included.
    if (text.contains(Text("\r\n")))
        return text;
    Text out;
    out.reserve(text.size() + text.size() / 16 + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = text[i];
        // A LF at index 0 gets no CR; "a\nb\r" becomes "a\r\nb\r\n".
        if (c == Unit('\n') && i > 0)
            out += Unit('\r');
        out += c;
        if (c == Unit('\r'))
            out += Unit('\n');
    }
    return out;
}

} // namespace

QString PaperText::LineEndStyle(QByteArrayView bytes) { return lineEndStyleOf(bytes); }
QString PaperText::LineEndStyle(QStringView text) { return lineEndStyleOf(text); }
QByteArray PaperText::WithCrLf(QByteArray bytes) { return withCrLfOf(std::move(bytes)); }
QString PaperText::WithCrLf(QString text) { return withCrLfOf(std::move(text)); }

QString PaperText::ToCrLf(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A CR LF pair becomes one CR LF, so "a\r\n\nb" gives "a\r\n\r\nb".
        if (c == u'\r' || c == u'\n') {
            out += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool PaperText::HoldsMarkers(QStringView text)
{
    return text.contains(QChar(kOpenMarker)) || text.contains(QChar(kCloseMarker));
}

QString PaperText::BracketsToMarkers(QString text)
{
    if (!text.contains(QLatin1String("[[")))
        return text;
    const auto at = [&](qsizetype i, char16_t c) { return i < text.size() && text[i] == c; };
    // Find the spans: (position of "[[", position of "]]").
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype open = -1;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        // In a run of three or more "]" only the last two close; a close with nothing open is
        // passed over.
        if (at(i, u']') && at(i + 1, u']') && !at(i + 2, u']')) {
            if (open >= 0) {
                spans.append({open, i});
                open = -1;
                ++i;
            }
        } else if (at(i, u'[') && at(i + 1, u'[') && (open < 0 || open != i - 1)) {
            open = i;
        }
    }
    if (spans.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (const auto &[start, end] : spans) {
        out += text.mid(from, start - from);
        out += QChar(kOpenMarker);
        out += text.mid(start + 2, end - start - 2);
        out += QChar(kCloseMarker);
        from = end + 2;
    }
    out += text.mid(from);
    return out;
}

QString PaperText::MarkersForSave(QString text, const QString &ext, const PaperFormat &format)
{
    if (format.ownBrackets || ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) != 0)
        return text;
    if (text.contains(QChar(kOpenMarker)))
        text.replace(QChar(kOpenMarker), QLatin1String("[["));
    if (text.contains(QChar(kCloseMarker)))
        text.replace(QChar(kCloseMarker), QLatin1String("]]"));
    return text;
}

QList<std::pair<int, int>> PaperText::FindMarkerPairs(QStringView text)
{
    QList<std::pair<int, int>> pairs;
    qsizetype from = 0;
    for (;;) {
        // An ｢ with no ｣ after it ends the search, and an ｢ inside a pair is passed over:
        // "｢a｢b｣c｣" gives only (0, 4).
        const qsizetype open = text.indexOf(QChar(kOpenMarker), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QChar(kCloseMarker), open + 1);
        if (close < 0)
            break;
        pairs.append({int(open), int(close)});
        from = close + 1;
    }
    return pairs;
}

int PaperText::CountFileLinks(QStringView text)
{
    return int(FileLinks::Parse(text, false).size());
}

void PaperText::MakeSafeFileName(QString &text)
{
    // Line breaks vanish rather than becoming blanks, so "a\r\nb" gives "ab".
    text.replace(QLatin1Char('\t'), QLatin1String("    "));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // The characters Windows refuses in names, and three more that names
    // of the program's making never hold.
    static const std::pair<char, char16_t> kOwnForms[] = {{',', u'，'}, {';', u'；'}, {'%', u'％'}};
    for (QChar &c : text)
        c = WindowsName::wideForm(c);
    for (const auto &[ascii, wide] : kOwnForms)
        text.replace(QLatin1Char(ascii), QChar(wide));
}

QString PaperText::TitleFromFileName(QString name)
{
    static const std::pair<char16_t, char> kForms[] = {
        {u'￥', '\\'}, {u'／', '/'}, {u'：', ':'}, {u'”', '"'},  {u'，', ','}, {u'；', ';'},
        {u'＊', '*'},  {u'？', '?'}, {u'＜', '<'}, {u'＞', '>'}, {u'｜', '|'},
    };
    // Every listed form is turned back wherever it stands, including full-width characters typed
    // into the name itself.
    for (const auto &[wide, ascii] : kForms)
        name.replace(QChar(wide), QLatin1Char(ascii));
    return name;
}

std::optional<QByteArray> PaperText::Encode(CTextCodeConverter &converter, QString text, const QString &charset,
                                            const PaperFormat &format, QString *unheld)
{
    // The text is taken to hold CR LF; for a "\n" paper "a\r\nb" becomes "a\nb" before conversion,
    // and unheld gets that form.
    if (format.lineEnd != QLatin1String("\r\n"))
        text.replace(QLatin1String("\r\n"), format.lineEnd);
    QByteArray bytes;
    bool complete = true;
    converter.ConvertToCharset(charset, text, bytes, &complete, &format.held);
    // A code that cannot hold what the paper shows would write "?" for it:
    // the paper is not written in it at all.
    if (!complete || (!text.isEmpty() && bytes.isEmpty())) {
        if (unheld)
            *unheld = std::move(text);
        return std::nullopt;
    }
    // Only a UTF-8 code gets the signature, and only after a complete conversion; the bom flag
    // with another code writes none.
    if (format.bom && CodeNames::isUtf8(charset))
        bytes.prepend("\xef\xbb\xbf");
    return bytes;
}
