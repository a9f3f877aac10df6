#include "linkconv/ImageLinkScanner.h"

#include "store/codec/CodeNames.h"
#include "store/codec/Iconv.h"

#include <algorithm>
#include <cstring>

class ImageLinkScanner::Walker
{
public:
    Walker(const ImageLinkScanner &scanner, QByteArrayView bytes)
        : m_s(&scanner), m_bytes(bytes), m_bigEndian(scanner.m_bigEndian)
    {
        // UTF-16 is read through its byte-order mark.
        if (m_s->m_layout == Layout::Utf16 && bytes.size() >= 2) {
            const auto b0 = uchar(bytes[0]);
            const auto b1 = uchar(bytes[1]);
            if ((b0 == 0xff && b1 == 0xfe) || (b0 == 0xfe && b1 == 0xff)) {
                m_bigEndian = b0 == 0xfe;
                m_pos = 2;
            }
        }
        Settle();
    }

    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    qsizetype Pos() const { return m_pos; }
    // The ASCII character here; -1 for any other character.
    int Ascii() const { return m_ascii; }

    void Advance()
    {
        m_pos += m_length;
        Settle();
    }

    void SkipSpaces()
    {
        while (!AtEnd() && IsSpace(m_ascii))
            Advance();
    }

    // Whether the ASCII text follows here (any case); steps over it if so.
    bool Take(const char *text)
    {
        Walker probe = *this;
        for (const char *p = text; *p; ++p) {
            if (probe.AtEnd() || probe.Lower() != *p)
                return false;
            probe.Advance();
        }
        *this = probe;
        return true;
    }

    int Lower() const { return m_ascii >= 'A' && m_ascii <= 'Z' ? m_ascii + 32 : m_ascii; }

    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
    // A character of a tag or attribute name; other characters than ASCII
    // count as one.
    bool AtNameChar() const
    {
        if (AtEnd())
            return false;
        const int c = m_ascii;
        return c == -1 || (c != '=' && c != '>' && c != '/' && c != '"' && c != '\'' && !IsSpace(c));
    }
    bool BigEndian() const { return m_bigEndian; }

private:
    int Byte(qsizetype i) const { return i < m_bytes.size() ? uchar(m_bytes[i]) : -1; }

    bool IsLead(int byte) const
    {
        for (const LeadRange &r : m_s->m_leads) {
            if (byte >= r.low && byte <= r.high)
                return true;
        }
        return false;
    }

    // Reads the character at m_pos: its length and whether it is ASCII. A
    // character the page's end cuts short (half a UTF-16 unit, the start of
    // an escape sequence) ends with the page, so no position passes it.
    void Settle()
    {
        if (AtEnd()) {
            m_ascii = -1;
            m_length = 0;
            return;
        }
        SettleCharacter(Byte(m_pos));
        m_length = int(std::min<qsizetype>(m_length, m_bytes.size() - m_pos));
    }

    void SettleCharacter(int b)
    {
        switch (m_s->m_layout) {
        case Layout::Ascii:
            m_length = 1;
            m_ascii = b < 0x80 ? b : -1;
            return;
        case Layout::LeadByte:
            m_length = IsLead(b) && m_pos + 1 < m_bytes.size() ? 2 : 1;
            m_ascii = m_length == 1 && b < 0x80 ? b : -1;
            return;
        case Layout::Utf16: {
            m_length = 2;
            const int other = Byte(m_pos + 1);
            const int unit = other < 0 ? 0xfffd : m_bigEndian ? (b << 8 | other) : (other << 8 | b);
            m_ascii = unit < 0x80 ? unit : -1;
            return;
        }
        case Layout::Iso2022:
            SettleIso2022(b);
            return;
        }
    }

    void SettleIso2022(int b)
    {
        if (b == 0x1b) {
            m_length = EscapeLength();
            m_ascii = -1;
            return;
        }
        if (b == '\r' || b == '\n') // a line ends in ASCII
            m_twoBytes = m_otherSet = false;
        const bool ascii = !m_twoBytes && !m_otherSet;
        m_length = m_twoBytes && b >= 0x21 && b <= 0x7e && m_pos + 1 < m_bytes.size() ? 2 : 1;
        m_ascii = ascii && b < 0x80 ? b : -1;
    }

    // Reads the escape sequence at m_pos, switching the character set.
    int EscapeLength()
    {
        const int b1 = Byte(m_pos + 1);
        const int b2 = Byte(m_pos + 2);
        if (b1 == '(') {
            m_twoBytes = false;
            m_otherSet = b2 == 'I'; // half-width katakana
            return 3;
        }
        if (b1 == '$') {
            m_twoBytes = true;
            m_otherSet = false;
            return b2 == '(' || b2 == ')' ? 4 : 3;
        }
        return 1;
    }

    const ImageLinkScanner *m_s;
    QByteArrayView m_bytes;
    bool m_bigEndian;
    qsizetype m_pos = 0;
    int m_length = 0;
    int m_ascii = -1;
    bool m_twoBytes = false; // ISO-2022: a two-byte set is in use
    bool m_otherSet = false; // ISO-2022: a one-byte set other than ASCII
};

namespace {

// A code that iconv serves one byte per character with ASCII as it is.
bool isSingleByteAscii(const QByteArray &iconv)
{
    QByteArray high(128, Qt::Uninitialized);
    for (int i = 0; i < 128; ++i)
        high[i] = char(0x80 + i);
    QByteArray ascii;
    for (int c = 0x20; c < 0x7f; ++c)
        ascii += char(c);
    const std::optional<QString> highText = Iconv::decode(iconv, high);
    const std::optional<QString> asciiText = Iconv::decode(iconv, ascii);
    return highText && highText->size() == 128 && asciiText && *asciiText == QString::fromLatin1(ascii);
}

} // namespace

std::optional<ImageLinkScanner> ImageLinkScanner::ForCharset(const QString &charset)
{
    const CodeNames::Code code = CodeNames::code(charset);
    if (code.iconv.isEmpty() || code.autodetect)
        return std::nullopt;
    if (code.utf16)
        return ImageLinkScanner(Layout::Utf16, {}, code.bigEndian);
    if (code.isoJis)
        return ImageLinkScanner(Layout::Iso2022);
    if (code.iconv == "CP932")
        return ImageLinkScanner(Layout::LeadByte, {{0x81, 0x9f}, {0xe0, 0xfc}});
    if (code.iconv == "GBK" || code.iconv == "CP950" || code.iconv == "CP949")
        return ImageLinkScanner(Layout::LeadByte, {{0x81, 0xfe}});
    if (code.iconv == "JOHAB")
        return ImageLinkScanner(Layout::LeadByte, {{0x84, 0xd3}, {0xd8, 0xf9}});
    if (code.eucJp || code.iconv == "UTF-8" || code.iconv == "EUC-TW" || code.iconv == "US-ASCII")
        return ImageLinkScanner(Layout::Ascii);
    if (isSingleByteAscii(code.iconv))
        return ImageLinkScanner(Layout::Ascii);
    return std::nullopt;
}

ImageLinkScanner::Result ImageLinkScanner::Scan(QByteArrayView bytes) const
{
    Result result;
    Walker w(*this, bytes);
    result.utf16 = m_layout == Layout::Utf16;
    result.bigEndian = w.BigEndian();
    while (!w.AtEnd()) {
        if (w.Ascii() != '<') {
            w.Advance();
            continue;
        }
        w.Advance();
        if (w.Take("!--")) {
            while (!w.AtEnd() && !w.Take("-->"))
                w.Advance();
            continue;
        }
        const int first = w.Lower();
        if (first < 'a' || first > 'z')
            continue;
        QByteArray tag;
        while (w.AtNameChar()) {
            tag += char(w.Lower());
            w.Advance();
        }
        if (tag == "html")
            result.htmlTag = true;
        // The tag's attributes, up to its ">".
        for (;;) {
            w.SkipSpaces();
            if (w.AtEnd())
                break;
            if (w.Ascii() == '>') {
                w.Advance();
                break;
            }
            if (!w.AtNameChar()) {
                w.Advance();
                continue;
            }
            QByteArray name;
            while (w.AtNameChar()) {
                name += char(w.Lower());
                w.Advance();
            }
            w.SkipSpaces();
            if (w.Ascii() != '=')
                continue;
            w.Advance();
            w.SkipSpaces();
            Link value;
            const int quote = w.Ascii();
            if (quote == '"' || quote == '\'') {
                w.Advance();
                value.start = w.Pos();
                while (!w.AtEnd() && w.Ascii() != quote)
                    w.Advance();
                value.end = w.Pos();
                w.Advance();
            } else {
                value.start = w.Pos();
                while (!w.AtEnd() && w.Ascii() != '>' && !Walker::IsSpace(w.Ascii()))
                    w.Advance();
                value.end = w.Pos();
            }
            if (name == "src" || name == "background")
                result.links.push_back(value);
        }
    }
    return result;
}

QByteArray ImageLinkScanner::Result::Encode(const QByteArray &ascii) const
{
    if (!utf16)
        return ascii;
    QByteArray out;
    out.reserve(ascii.size() * 2);
    for (char c : ascii) {
        if (bigEndian) {
            out += '\0';
            out += c;
        } else {
            out += c;
            out += '\0';
        }
    }
    return out;
}
