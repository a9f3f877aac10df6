/*
 * Decides which character code a paper's bytes are in, reads them, and holds the smaller rules the
 * charset commands use. Read rejects data through IsTextContent and takes zero bytes out before
 * the code is chosen. It then reads in the chosen code or in Decide's, and reads again around the
 * zeros. Decide tries a declared code, detection, the default and a fallback in turn, each taken
 * only where ReadCleanly accepts the bytes. OpensAsWritten and the messages compare such readings
 * with what a save writes.
 */
#include "store/codec/PaperCharset.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "store/codec/Cp932.h"
#include "store/codec/StrayBytes.h"

#include <QStringList>

#include <cstring>
#include <optional>

namespace {

// A detected or declared name as the paper roads speak it.
QString normalised(CTextCodeConverter &converter, QString code)
{
    // ResolveAsciiCharset may rewrite the name in place. The underscore spelling of Shift_JIS
    // becomes the hyphenated one that items and DisplayName use.
    code = code.toLower();
    converter.ResolveAsciiCharset(code);
    return code == QLatin1String("shift_jis") ? QStringLiteral("shift-jis") : code;
}

struct Item
{
    const char *code;
    QStringList names; // the remembered names that mark it
};

const QList<Item> &items()
{
    static const QList<Item> list = {
        {"shift-jis", {QStringLiteral("shift-jis"), QStringLiteral("shift_jis")}},
        {"euc-jp", {QStringLiteral("euc-jp"), QStringLiteral("euc_jp")}},
        {"utf-8", {QStringLiteral("utf-8"), QStringLiteral("utf_8")}},
        {"iso-8859-1", {QStringLiteral("iso-8859-1")}},
        {"gb2312", {QStringLiteral("gb2312")}},
        {"big5", {QStringLiteral("big5"), QStringLiteral("big-5")}},
        {"euc-kr", {QStringLiteral("euc-kr"), QStringLiteral("euc_kr")}},
        {"johab", {QStringLiteral("x-johab"), QStringLiteral("johab")}},
        {"dos-874", {QStringLiteral("dos-874")}},
    };
    return list;
}

// The first few marks of text, as the bytes they stand for in hex.
QString strayBytesOf(const QString &text)
{
    // Each mark becomes two hex digits. Past eight, only the first eight stay and an ellipsis
    // follows, so ten marks show eight pairs and "…".
    constexpr int kShown = 8;
    QStringList marks;
    StrayBytes::ForEachRun(
        text, [](QStringView) {}, [&marks](std::uint8_t byte) { marks += QString::asprintf("%02X", byte); });
    if (marks.size() > kShown) {
        marks = marks.mid(0, kShown);
        marks += QStringLiteral("…");
    }
    return marks.join(u' ');
}

// Each run of bytes between zero bytes read in code, each zero byte its
// mark: nothing behind a zero is hidden.
QString readAroundZeros(CTextCodeConverter &converter, const QString &code, const QByteArray &bytes)
{
    QString text;
    bool first = true;
    // QByteArray::split keeps empty runs, so a zero at the end or two zeros in a row still get a
    // mark each: "ab\0" reads as "ab" and one mark. Each run is read on its own.
    for (const QByteArray &run : bytes.split('\0')) {
        if (!first)
            text += QChar(StrayBytes::Mark(0));
        first = false;
        QString read;
        converter.ConvertToUnicode(code, run, read, StrayRead::Mark);
        text += read;
    }
    return text;
}

} // namespace

bool PaperCharset::IsTextContent(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Most papers hold no zero byte at all.
    if (n < 3 || !std::memchr(bytes.data(), 0, size_t(n - 2)))
        return true;
    for (qsizetype i = 0; i < n - 2; ++i) {
        const auto c = uchar(bytes[i]);
        // A lead byte takes the next byte with it, so a zero right after one is never tested.
        // "A\0BC" fails, while a lead byte, a zero, then "AB" passes.
        if (Cp932::isLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == 0 && bytes[i + 1] != 0)
            return false;
    }
    return true;
}

QString PaperCharset::DisplayName(const QString &code)
{
    if (code == u"shift-jis")
        return QStringLiteral("Shift-JIS");
    if (code == u"euc-jp")
        return QStringLiteral("EUC-JP");
    if (code == u"utf-8")
        return QStringLiteral("UTF-8");
    return code;
}

QString PaperCharset::CannotHoldMessage(CTextCodeConverter &converter, const QString &text, const QString &charset)
{
    // Stray bytes are blamed only when the text without its marks converts completely; the message
    // then lists them in hex with the code's display name. Otherwise a fixed message says the
    // character conversion failed.
    if (StrayBytes::Contains(text)) {
        QByteArray bytes;
        bool complete = false;
        converter.ConvertToCharset(charset, StrayBytes::Without(text), bytes, &complete);
        if (complete)
            return LoadString(IDS_STRAY_BYTES_NOT_HELD).arg(strayBytesOf(text), DisplayName(charset));
    }
    return QStringLiteral("文字変換に失敗したため、保存出来ませんでした。");
}

QString PaperCharset::NotOpenedMessage(const QString &text, const QString &charset)
{
    return LoadString(IDS_STRAY_BYTES_NOT_OPENED).arg(strayBytesOf(text), DisplayName(charset));
}

bool PaperCharset::OpensAsWritten(CTextCodeConverter &converter, const QString &path, const QByteArray &laidOut,
                                  const QString &charset, const QString &defaultCharset, const QString &forced)
{
    // UTF-16 is read through its byte-order mark, unit for unit.
    if (CodeNames::code(charset).utf16)
        return true;
    QString written, opened;
    // Bytes that charset itself cannot convert never count as opening as written.
    if (!converter.ConvertToUnicode(charset, laidOut, written, StrayRead::Mark))
        return false;
    // A forced code is the one the next opening uses; otherwise Decide chooses as opening would,
    // with the same default. The two readings must match with their marks included.
    if (!forced.isEmpty())
        converter.ConvertToUnicode(forced, laidOut, opened, StrayRead::Mark);
    else
        Decide(converter, path, laidOut, defaultCharset, &opened);
    return opened == written;
}

bool PaperCharset::IsSameCode(const QString &a, const QString &b)
{
    const CodeNames::Code x = CodeNames::code(a), y = CodeNames::code(b);
    // Spelling is not compared, only the iconv, isoJis and autodetect fields of the two names'
    // codes.
    return x.iconv == y.iconv && x.isoJis == y.isoJis && x.autodetect == y.autodetect;
}

QChar PaperCharset::MarkStandIn(CTextCodeConverter &converter, const QString &charset)
{
    // A candidate counts only if charset writes it completely and reads those bytes back cleanly
    // as the same character. U+FFFD is tried before U+3013.
    for (const QChar c : {QChar(QChar::ReplacementCharacter), QChar(0x3013)}) {
        QByteArray bytes;
        bool complete = false;
        converter.ConvertToCharset(charset, QString(c), bytes, &complete);
        if (complete && converter.ReadCleanly(charset, bytes) == QString(c))
            return c;
    }
    return QLatin1Char('?');
}

QString PaperCharset::ForeignText(QString text, QChar standIn, bool keepMarks)
{
    text.replace(QChar(0), standIn);
    return keepMarks ? text : StrayBytes::LoneAs(std::move(text), standIn);
}

QString PaperCharset::PageText(QString page)
{
    return page.replace(QChar(0), QChar(QChar::ReplacementCharacter));
}

bool PaperCharset::IsItemMarked(const QString &itemCode, const QString &remembered)
{
    // Remembered names are lowered to match the lower-case item names. An itemCode that is neither
    // an item nor "_autodetect_all" is never marked.
    const QString lower = remembered.toLower();
    if (itemCode == u"_autodetect_all") {
        return std::none_of(items().begin(), items().end(),
                            [&lower](const Item &item) { return item.names.contains(lower); });
    }
    for (const Item &item : items()) {
        if (itemCode == QLatin1String(item.code))
            return item.names.contains(lower);
    }
    return false;
}

QString PaperCharset::RewriteDeclarations(QString text, const QString &target)
{
    static const QString key = QStringLiteral("charset=");
    qsizetype from = 0;
    bool first = true;
    for (qsizetype hit = text.indexOf(key, 0, Qt::CaseInsensitive); hit >= 0;
         hit = text.indexOf(key, from, Qt::CaseInsensitive)) {
        // The first "charset=" is rewritten wherever it stands. A later one is rewritten only if
        // it comes before the first "</head>" and before any "<body" found after the last rewrite.
        if (!first) {
            // Declarations stand in the head only.
            const qsizetype headEnd = text.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
            const qsizetype body = text.indexOf(QLatin1String("<body"), from, Qt::CaseInsensitive);
            if ((headEnd >= 0 && headEnd < hit) || (body >= 0 && body < hit))
                break;
        }
        first = false;
        // The value starts after an optional double quote and ends at the first space, double
        // quote or apostrophe before the closing '>'. In <meta charset="shift_jis"> only shift_jis
        // is replaced.
        qsizetype start = hit + key.size();
        if (start < text.size() && text[start] == u'"')
            ++start;
        const qsizetype close = text.indexOf(u'>', start);
        qsizetype end = close < 0 ? text.size() - 1 : close;
        if (close >= 0) {
            for (const QChar stop : {QChar(u' '), QChar(u'"'), QChar(u'\'')}) {
                const qsizetype at = text.indexOf(stop, start);
                if (at >= 0 && at < end)
                    end = at;
            }
        }
        if (end > start)
            text.replace(start, end - start, target);
        // The search resumes after the inserted target, so a target holding "charset=" is not
        // rewritten again.
        from = end > start ? start + target.size() : end;
    }
    return text;
}

std::optional<PaperCharset::Reading> PaperCharset::Read(CTextCodeConverter &converter, const QString &path,
                                                        const QByteArray &bytes, const QString &defaultCharset,
                                                        const QString &chosen)
{
    // Only a UTF-16 byte-order mark spares bytes the text test, since its zero bytes belong to
    // characters.
    const bool utf16 = !ByteOrderMarkCharset(bytes).isEmpty();
    if (!utf16 && !IsTextContent(bytes))
        return std::nullopt;
    Reading reading;
    // Zero bytes the text test passes over end every code's reading: the
    // code is decided on the bytes around them.
    reading.zeros = !utf16 && bytes.contains('\0');
    // Decide and the chosen-code tries see the bytes without zeros; the full bytes are read again
    // afterwards.
    const QByteArray readable = reading.zeros ? QByteArray(bytes).removeIf([](char c) { return c == '\0'; }) : bytes;
    if (utf16 || chosen.isEmpty()) {
        reading.code = Decide(converter, path, readable, defaultCharset, &reading.text);
    } else {
        reading.code = chosen;
        converter.ResolveAsciiCharset(reading.code);
        // A code no converter serves would show an empty paper that the
        // next save writes over.
        for (const QString &code : {reading.code, defaultCharset, QStringLiteral("utf-8")}) {
            if (converter.ConvertToUnicode(code, readable, reading.text, StrayRead::Mark)) {
                reading.code = code;
                break;
            }
        }
    }
    // The reading around the zeros replaces the one made without them, in the code just settled.
    if (reading.zeros)
        reading.text = readAroundZeros(converter, reading.code, bytes);
    // The signature is tested on the raw bytes, and the first character of the reading, which it
    // produced, is dropped.
    reading.signature = CodeNames::isUtf8(reading.code) && bytes.startsWith("\xef\xbb\xbf");
    if (reading.signature)
        reading.text.remove(0, 1);
    return reading;
}

QByteArray PaperCharset::ReadablePart(const QByteArray &bytes)
{
    // After a byte-order mark every byte is kept, zero bytes included; otherwise only the bytes
    // before the first zero are kept.
    const qsizetype zero = ByteOrderMarkCharset(bytes).isEmpty() ? bytes.indexOf('\0') : -1;
    return zero < 0 ? bytes : bytes.left(zero);
}

PaperCharset::Reading PaperCharset::ReadAsMainProgram(const QByteArray &readable, const QString &path,
                                                      const QString &chosen)
{
    CTextCodeConverter converter(CodecOptions::mainProgram());
    QString defaultCharset;
    converter.GetDefaultCharset(defaultCharset);
    // Bytes without a zero byte are never data.
    return Read(converter, path, readable, defaultCharset, chosen).value_or(Reading());
}

QString PaperCharset::ByteOrderMarkCharset(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return QStringLiteral("unicode");
    if (bytes.startsWith("\xfe\xff"))
        return QStringLiteral("unicodefffe");
    return {};
}

QString PaperCharset::Decide(CTextCodeConverter &converter, const QString &path, const QByteArray &bytes,
                             const QString &defaultCharset, QString *reading)
{
    // A byte-order mark leaves no doubt, and its zero bytes end nothing.
    if (const QString utf16 = ByteOrderMarkCharset(bytes); !utf16.isEmpty()) {
        if (reading)
            converter.ConvertToUnicode(utf16, bytes, *reading, StrayRead::Mark);
        return utf16;
    }
    // Detection reads the bytes up to the first zero byte, as the
    // conversions do; the readings are of all of them (UTF-16 reads on).
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    std::optional<QString> read;
    // A code is taken only where the bytes read in it without an error.
    const auto reads = [&](const QString &code) {
        read = converter.ReadCleanly(code, bytes);
        return read.has_value();
    };
    // The declaration is looked for only in the bytes before the first zero. A declared code that
    // does not read all the bytes cleanly gives way to detection.
    QString code = normalised(converter, CTextCodeConverter::DeclaredHtmlCharset(path, text).value_or(QString()));
    if (code.isEmpty() || !reads(code)) {
        // A reading handed back by DetectCharset is taken without a ReadCleanly test. When "ascii"
        // is resolved to the setting's code, that reading is dropped and the code is tried anew.
        converter.DetectCharset(text, code, &read);
        // "ascii" becomes the setting's code, which reads the bytes anew.
        if (converter.ResolveAsciiCharset(code))
            read.reset();
        code = normalised(converter, code);
        if (!read && (code.isEmpty() || !reads(code))) {
            code = defaultCharset.toLower();
            if (!reads(code)) {
                // The fallback is taken whatever its reading gives. If ReadCleanly fails there,
                // read stays empty and reading receives an empty text.
                code = CTextCodeConverter::FallbackCharset(bytes);
                reads(code);
            }
        }
    }
    if (reading)
        *reading = std::move(read).value_or(QString());
    return code;
}
