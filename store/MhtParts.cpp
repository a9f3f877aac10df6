/*
 * Splits an MHTML archive around its first text/html part so that the page can be replaced. split
 * keeps everything up to that part's delimiter as head, the part's headers as typeBlock (with a
 * final Content-Location line set apart as location) and everything from the next delimiter on as
 * tail, and drops the old body. rebuild puts new HTML between them, encoded as the part's
 * Content-Transfer-Encoding says. The boundary helpers check for, and add, the closing "--".
 */
#include "store/MhtParts.h"

namespace {

// A case-insensitive byte search; it returns -1 when the needle does not fit in what is left.
qsizetype indexOfIgnoringCase(const QByteArray &text, QByteArrayView needle, qsizetype from = 0)
{
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = qMax<qsizetype>(from, 0); i <= last; ++i) {
        if (qstrnicmp(text.constData() + i, needle.data(), needle.size()) == 0)
            return i;
    }
    return -1;
}

// The header lines that start at pos, up to (not including) the line break
// before the blank line that ends them; -1 when no blank line comes before
// limit.
qsizetype headerBlockEnd(const QByteArray &file, qsizetype pos, qsizetype limit)
{
    // Example: for "A: 1\r\nB: 2\r\n\r\n" from 0 it returns 10, the CR that ends "B: 2"; a blank
    // line right at pos returns pos, an empty block.
    qsizetype lineStart = pos;
    while (lineStart < limit) {
        const qsizetype newline = file.indexOf('\n', lineStart);
        if (newline < 0 || newline >= limit)
            return -1;
        const qsizetype contentEnd = newline > lineStart && file.at(newline - 1) == '\r' ? newline - 1 : newline;
        if (contentEnd == lineStart) {
            // The blank line: the headers end before the previous line break.
            if (lineStart == pos)
                return pos;
            return lineStart >= 2 && file.at(lineStart - 2) == '\r' ? lineStart - 2 : lineStart - 1;
        }
        lineStart = newline + 1;
    }
    return -1;
}

bool startsLine(const QByteArray &text, qsizetype i)
{
    return i == 0 || text.at(i - 1) == '\n';
}

void encodeQuotedPrintableLine(QByteArray &out, QByteArrayView line, const QByteArray &eol)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line.at(i));
        const bool blank = c == ' ' || c == '\t';
        // '=' is always escaped, since it starts an escape; a blank is literal only inside the
        // line, and a trailing one is escaped.
        const bool literal = (c >= 33 && c <= 126 && c != '=') || (blank && i + 1 < line.size());
        const int width = literal ? 1 : 3;
        // Soft line breaks keep every encoded line within 76 characters.
        if (column + width > 75) {
            // The break comes before a unit that would pass column 75, leaving room for the "=":
            // at column 74, an escape of width 3 moves to the next line.
            out += '=';
            out += eol;
            column = 0;
        }
        if (literal) {
            out += char(c);
        } else {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
        column += width;
    }
}

} // namespace

std::optional<MhtParts> MhtParts::split(const QByteArray &file)
{
    // The first "boundary" anywhere in the file is taken, and its value is the next quoted string;
    // values of 1 to 98 bytes are accepted.
    const qsizetype keyword = indexOfIgnoringCase(file, "boundary");
    if (keyword < 0)
        return std::nullopt;
    const qsizetype open = file.indexOf('"', keyword);
    const qsizetype close = open < 0 ? -1 : file.indexOf('"', open + 1);
    if (close < 0 || close - open < 2 || close - open >= 100)
        return std::nullopt;
    const QByteArray delimiter = "--" + file.mid(open + 1, close - open - 1);

    // The first part whose stretch up to the next delimiter names text/html.
    qsizetype start = -1;
    qsizetype next = -1;
    // Each round tests one part, from a delimiter to the next, and the first "text/html" after
    // start must fall before next. A part with no delimiter after it ends the search with nothing.
    for (qsizetype from = 0;; from = start + delimiter.size()) {
        start = file.indexOf(delimiter, from);
        next = start < 0 ? -1 : file.indexOf(delimiter, start + delimiter.size());
        if (next < 0)
            return std::nullopt;
        const qsizetype html = indexOfIgnoringCase(file, "text/html", start);
        if (html >= 0 && html < next)
            break;
    }

    const qsizetype delimiterEnd = start + delimiter.size();
    const qsizetype newline = file.indexOf('\n', delimiterEnd);
    if (newline < 0 || newline >= next)
        return std::nullopt;
    const qsizetype headerStart = newline + 1;
    const qsizetype headerEnd = headerBlockEnd(file, headerStart, next);
    if (headerEnd < 0)
        return std::nullopt;

    MhtParts parts;
    parts.eol = newline > delimiterEnd && file.at(newline - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
    parts.head = file.left(delimiterEnd);
    // The old body between the headers and the next delimiter is not kept.
    parts.tail = file.mid(next);
    const QByteArray headers = file.mid(headerStart, headerEnd - headerStart);
    qsizetype location = -1;
    for (qsizetype from = 0; (location = indexOfIgnoringCase(headers, "Content-Location", from)) >= 0;
         from = location + 1) {
        if (startsLine(headers, location))
            break;
    }
    // Content-Location is split off only when it begins the last header line, so typeBlock ends
    // with the line break before it.
    const bool locationIsLastLine = location >= 0 && headers.indexOf('\n', location) < 0
                                    && headers.indexOf('\r', location) < 0;
    if (locationIsLastLine) {
        parts.typeBlock = headers.left(location);
        parts.location = headers.mid(location);
    } else {
        parts.typeBlock = headers;
    }
    return parts;
}

QByteArray MhtParts::transferEncoding() const
{
    const QByteArray headers = typeBlock + location;
    static constexpr QByteArrayView kName = "Content-Transfer-Encoding:";
    const qsizetype at = indexOfIgnoringCase(headers, kName);
    if (at < 0)
        return {};
    qsizetype end = at + kName.size();
    while (end < headers.size() && headers.at(end) != '\r' && headers.at(end) != '\n')
        ++end;
    // The value runs to the end of its line and is trimmed and lowercased; it is empty when the
    // header is absent.
    return headers.mid(at + kName.size(), end - at - kName.size()).trimmed().toLower();
}

QByteArray MhtParts::rebuild(const QByteArray &html) const
{
    const QByteArray encoding = transferEncoding();
    QByteArray body;
    if (encoding == "quoted-printable")
        body = encodeQuotedPrintable(html, eol);
    else if (encoding == "base64")
        body = encodeBase64Lines(html, eol);
    else
        body = html;
    // After head's delimiter come a line break, the headers, one break ending them and one for the
    // blank line, then the body and two more breaks before the next delimiter.
    return head + eol + typeBlock + location + eol + eol + body + eol + eol + tail;
}

QByteArray MhtParts::declaredBoundary(const QByteArray &file)
{
    // Only the exact form boundary=" matches here, whereas split takes any quote after the word.
    static constexpr QByteArrayView kParameter = "boundary=\"";
    const qsizetype at = indexOfIgnoringCase(file, kParameter);
    if (at < 0)
        return {};
    const qsizetype valueStart = at + kParameter.size();
    const qsizetype quote = file.indexOf('"', valueStart);
    return quote < 0 ? QByteArray() : file.mid(valueStart, quote - valueStart);
}

bool MhtParts::lacksClosingDelimiter(const QByteArray &file, const QByteArray &boundary)
{
    return !boundary.isEmpty() && !file.contains("--" + boundary + "--");
}

std::optional<QByteArray> MhtParts::closeLastDelimiter(const QByteArray &file, const QByteArray &boundary)
{
    if (!lacksClosingDelimiter(file, boundary))
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Searches backwards for the last delimiter that starts a line; the at > 0 test keeps
    // lastIndexOf from getting -1, which would search from the end again.
    for (qsizetype at = file.lastIndexOf(delimiter); at >= 0; at = at > 0 ? file.lastIndexOf(delimiter, at - 1) : -1) {
        if (startsLine(file, at)) {
            QByteArray patched = file;
            patched.insert(at + delimiter.size(), "--");
            return patched;
        }
    }
    return std::nullopt;
}

QByteArray MhtParts::encodeQuotedPrintable(const QByteArray &data, const QByteArray &eol)
{
    // Each line break of the page becomes the archive's own; a CR LF pair
    // counts as one only in a CR LF archive. Every other CR is text and is
    // written escaped, so that it reads back as it was.
    const bool crLfBreaks = eol == "\r\n";
    QByteArray out;
    out.reserve(data.size() + data.size() / 8);
    qsizetype start = 0;
    for (;;) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline;
        // Example in a CR LF archive: "a\r\nb" gives "a", the archive's break, then "b"; in an LF
        // archive the CR stays in the line and is written as =0D.
        const bool pair = crLfBreaks && newline > start && data.at(newline - 1) == '\r';
        const qsizetype contentEnd = pair ? end - 1 : end;
        encodeQuotedPrintableLine(out, QByteArrayView(data).sliced(start, contentEnd - start), eol);
        // A page with no final line break gets none here either.
        if (newline < 0)
            return out;
        out += eol;
        start = newline + 1;
    }
}

QByteArray MhtParts::encodeBase64Lines(const QByteArray &data, const QByteArray &eol)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Output is split into 76-character lines with no break after the last one; 100 bytes give 136
    // characters, in lines of 76 and 60.
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0)
            out += eol;
        out += encoded.mid(i, 76);
    }
    return out;
}
