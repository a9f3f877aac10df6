#include "dadided/CMultiLangageControl.h"

#include <algorithm>
#include <array>

namespace {

// Characters written as numeric references: each has a named entity that
// older viewers of the saved pages knew only by number.
constexpr std::array<char16_t, 70> kEntityTable = {
    160,  164,  188,  189,  190,  191,  338,  339,  352,  353,  376,  402,  710,  732,  962,  977,  978,  982,
    8194, 8195, 8201, 8204, 8205, 8206, 8207, 8211, 8212, 8218, 8222, 8226, 8249, 8250, 8254, 8260, 8364, 8465,
    8472, 8476, 8482, 8501, 8596, 8629, 8656, 8657, 8659, 8709, 8713, 8719, 8722, 8727, 8764, 8773, 8776, 8804,
    8805, 8836, 8853, 8855, 8901, 8968, 8969, 8970, 8971, 9001, 9002, 9674, 9824, 9827, 9829, 9830};

bool inEntityTable(char16_t unit)
{
    return std::binary_search(kEntityTable.cbegin(), kEntityTable.cend(), unit);
}

struct ByteReplacement
{
    QByteArray found;
    QByteArray replacement;
};

const std::array<ByteReplacement, 5> &byteReplacements()
{
    // "&hyphen;" names U+2010; the reference keeps that character (an
    // underscore in its place would change the text).
    static const std::array<ByteReplacement, 5> table = {{
        {QByteArrayLiteral("\xc2\xbb"), QByteArrayLiteral(">>")},
        {QByteArrayLiteral("&horbar;"), QByteArrayLiteral("&#045;")},
        {QByteArrayLiteral("&period;"), QByteArrayLiteral("&#046;")},
        {QByteArrayLiteral("&hyphen;"), QByteArrayLiteral("&#8208;")},
        {QByteArrayLiteral("&colon;"), QByteArrayLiteral("&#058;")},
    }};
    return table;
}

QByteArrayView upToFirstZero(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

bool isContinuation(uchar byte)
{
    return (byte & 0xc0) == 0x80;
}

// The number of continuation bytes a lead byte asks for; -1 for a byte that
// starts no character.
int continuationCount(uchar lead)
{
    if (lead >= 0xc2 && lead <= 0xdf)
        return 1;
    if (lead >= 0xe0 && lead <= 0xef)
        return 2;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 3;
    return -1;
}

} // namespace

CMultiLangageControl::CMultiLangageControl() : CTextCodeConverter(CodecOptions::captureStation()) {}

void CMultiLangageControl::CleanHtmlFormat(QByteArray &text)
{
    for (const ByteReplacement &row : byteReplacements())
        text.replace(row.found, row.replacement);
    const QString decoded = QString::fromUtf8(upToFirstZero(text));
    QString cleaned;
    cleaned.reserve(decoded.size() + decoded.size() / 16);
    for (QChar c : decoded) {
        if (c.unicode() == 0xa0)
            cleaned += QLatin1String("&nbsp;");
        else if (inEntityTable(c.unicode()))
            cleaned += QStringLiteral("&#%1;").arg(int(c.unicode()));
        else
            cleaned += c;
    }
    text = cleaned.toUtf8();
}

bool CMultiLangageControl::ConvertHtmlToUnicode(const QString &charset, const QByteArray &bytes, QString &out)
{
    if (!ConvertToUnicode(charset, bytes, out))
        return false;
    if (CodeNames::code(charset).iconv == "UTF-8")
        out.replace(QChar(0xa0), QLatin1String("&nbsp;"));
    return true;
}

bool CMultiLangageControl::Utf8ToUnicode(const QByteArray &bytes, QString &out)
{
    out = QString::fromUtf8(upToFirstZero(bytes));
    return true;
}

QString CMultiLangageControl::DecodeLogUtf8(QByteArrayView bytes)
{
    bytes = upToFirstZero(bytes);
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n + n / 8);
    for (qsizetype i = 0; i < n;) {
        const uchar lead = p[i];
        if (lead < 0x80) {
            const bool lineEnd = (lead == '\n' && (i == 0 || p[i - 1] != '\r'))
                || (lead == '\r' && (i + 1 >= n || p[i + 1] != '\n'));
            out += lineEnd ? QStringLiteral("\r\n") : QString(QChar(lead));
            ++i;
            continue;
        }
        const int more = continuationCount(lead);
        bool whole = more > 0 && i + more < n;
        for (int k = 1; whole && k <= more; ++k)
            whole = isContinuation(p[i + k]);
        if (!whole) {
            ++i; // a byte out of place: left out
            continue;
        }
        char32_t code = lead & (0x3f >> more);
        for (int k = 1; k <= more; ++k)
            code = (code << 6) | (p[i + k] & 0x3f);
        i += more + 1;
        const bool valid = code >= (more == 1 ? 0x80u : more == 2 ? 0x800u : 0x10000u) && code <= 0x10ffff
            && !(code >= 0xd800 && code <= 0xdfff);
        if (valid)
            out += code == 0xa0 ? QStringView(u" ") : QStringView(QChar::fromUcs4(code));
    }
    return out;
}

bool CMultiLangageControl::IsWideCharset(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.isEmpty())
        return false;
    return lower == QLatin1String("utf-8") || lower == QLatin1String("gb2312") || lower == QLatin1String("big5")
        || lower == QLatin1String("johab") || lower.contains(QLatin1String("jis"))
        || lower.contains(QLatin1String("euc"));
}
