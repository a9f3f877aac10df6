#include "store/codec/CTextCodeConverter.h"

#include "platform/VopaSet.h"
#include "store/codec/CodeNames.h"
#include "store/codec/CodeScan.h"
#include "store/codec/Cp1252.h"
#include "store/codec/Cp932.h"
#include "store/codec/EucJp.h"
#include "store/codec/Iconv.h"
#include "store/codec/Iso2022Jp.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace {

// The Western code, read and written through its own table.
const QByteArray kWestern = QByteArrayLiteral("CP1252");

QByteArrayView upToFirstZero(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

// UTF-16 is read through its byte-order mark; without one in the byte order
// the name gives. Every unit is kept, so the text writes back byte for byte.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype n = bytes.size();
    if (n >= 2 && ((p[0] == 0xff && p[1] == 0xfe) || (p[0] == 0xfe && p[1] == 0xff))) {
        bigEndian = p[0] == 0xfe;
        p += 2;
        n -= 2;
    }
    QString text(n / 2 + (n % 2), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i + 1 < n; i += 2)
        *out++ = QChar(bigEndian ? qFromBigEndian<quint16>(p + i) : qFromLittleEndian<quint16>(p + i));
    if (n % 2)
        *out = QChar(0xfffd); // a lone last byte
    return text;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    p[0] = bigEndian ? 0xfe : 0xff;
    p[1] = bigEndian ? 0xff : 0xfe;
    p += 2;
    for (QChar c : text) {
        if (bigEndian)
            qToBigEndian<quint16>(c.unicode(), p);
        else
            qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
    return bytes;
}

// Shift_JIS pair to its JIS X 0208 code; 0 for a pair outside JIS X 0208.
int sjisToJis(int lead, int trail)
{
    const bool trailOk = (trail >= 0x40 && trail <= 0x7e) || (trail >= 0x80 && trail <= 0xfc);
    if (!trailOk || lead > 0xef)
        return 0;
    const int row = (lead >= 0xe0 ? lead - 0x40 : lead) - 0x81;
    if (trail >= 0x9f)
        return ((row * 2 + 0x22) << 8) | (trail - 0x7e);
    return ((row * 2 + 0x21) << 8) | (trail - (trail >= 0x80 ? 0x20 : 0x1f));
}

// EUC-JP with the Microsoft characters; where iconv lacks that code, through
// Shift_JIS and the own transcoder. The reading is EucJp's.
QByteArray encodeEuc(QStringView text, bool *complete)
{
    if (auto bytes = Iconv::encode(EucJp::kIconvCode, text, complete))
        return *bytes;
    return CTextCodeConverter::SjisToEuc(Cp932::encode(text, complete));
}

// A U+FEFF at the start is text: whoever reads a signature takes it off
// before (QString::fromUtf8 would drop it). Stateless: a sequence cut off by
// the end is read as U+FFFD rather than left out.
QStringDecoder utf8Decoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
}

// The reading of a code that is no automatic choice, only where every byte
// reads as a character of the code. UTF-16 keeps every unit and the Western
// code reads every byte: they read anything.
std::optional<QString> readCleanly(const CodeNames::Code &code, QByteArrayView bytes)
{
    if (code.utf16)
        return decodeUtf16(bytes, code.bigEndian);
    const QByteArrayView source = upToFirstZero(bytes);
    if (code.iconv == "UTF-8") {
        QStringDecoder decoder = utf8Decoder();
        QString text = decoder(source);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    if (code.eucJp)
        return EucJp::decodeStrict(source);
    if (code.isoJis) {
        bool clean = false;
        const QByteArray euc = Iso2022Jp::toEuc(source, &clean);
        return clean ? EucJp::decodeStrict(euc) : std::nullopt;
    }
    if (code.iconv == kWestern)
        return Cp1252::decode(source);
    return Iconv::decodeStrict(code.iconv, source);
}

} // namespace

CodecOptions CodecOptions::captureStation()
{
    CodecOptions o;
    o.declaration = Declaration::Capture;
    o.readDebugKeys = false;
    o.defaultTable = CodeNames::DefaultTable::Capture;
    o.resolveAscii = false;
    o.blankForNoBreakSpace = false;
    return o;
}

CodecOptions CodecOptions::printTool()
{
    CodecOptions o;
    o.ownScan = false;
    o.repeatShortText = 2048;
    o.corrections = Corrections::PrintTool;
    o.declaration = Declaration::Older;
    o.readDebugKeys = false;
    o.defaultTable = CodeNames::DefaultTable::Older;
    o.defaultIndex = 0;
    return o;
}

CodecOptions CodecOptions::linkConverter()
{
    CodecOptions o = printTool();
    o.repeatShortText = 0;
    o.corrections = Corrections::LinkConverter;
    return o;
}

CTextCodeConverter::CTextCodeConverter(const CodecOptions &options) : m_options(options)
{
    if (m_options.readDebugKeys)
        m_nDetailDisplay = __GetProfileInt(QStringLiteral("Debug"), QStringLiteral("ATLCharsetInfo"), 0);
}

CTextCodeConverter::~CTextCodeConverter() = default;

void CTextCodeConverter::SetRandomSource(RandomSource source) { m_random = std::move(source); }
void CTextCodeConverter::SetPlatformDetector(PlatformDetector detector) { m_detector = std::move(detector); }
void CTextCodeConverter::SetNotifier(Notifier notifier) { m_notifier = std::move(notifier); }

bool CTextCodeConverter::ConvertToCharset(const QString &name, QStringView text, QByteArray &out, bool *complete)
{
    if (complete)
        *complete = true;
    // The ANSI road: CP932, nothing else done to the text.
    if (CodeNames::isShiftJis(name)) {
        out = Cp932::encode(text, complete);
        return true;
    }
    out.clear();
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return false;
    QString prepared = text.toString();
    if (m_options.blankForNoBreakSpace)
        prepared.replace(QChar(0xa0), QLatin1Char(' '));
    if (code.utf16) {
        out = encodeUtf16(prepared, code.bigEndian);
        return true;
    }
    if (code.iconv == "UTF-8") {
        out = prepared.toUtf8();
        return true;
    }
    if (code.eucJp || code.isoJis) {
        out = encodeEuc(prepared, complete);
        if (code.isoJis)
            out = Iso2022Jp::fromEuc(out);
        return true;
    }
    if (code.iconv == kWestern) {
        out = Cp1252::encode(prepared, complete);
        return true;
    }
    auto bytes = Iconv::encode(code.iconv, prepared, complete);
    if (!bytes)
        return false;
    out = std::move(*bytes);
    return true;
}

bool CTextCodeConverter::ConvertToUnicode(const QString &name, const QByteArray &bytes, QString &out)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return false;
    if (code.utf16) {
        out = decodeUtf16(bytes, code.bigEndian);
        return true;
    }
    const QByteArrayView source = upToFirstZero(bytes);
    if (code.autodetect) {
        const QByteArray text = source.toByteArray();
        QString detected;
        std::optional<QString> reading;
        DetectCharset(text, detected, &reading);
        if (reading) {
            out = std::move(*reading);
            return true;
        }
        ResolveAsciiCharset(detected);
        if (detected.isEmpty() || CodeNames::code(detected).autodetect)
            detected = FallbackCharset(source);
        return ConvertToUnicode(detected, text, out);
    }
    if (code.iconv == "UTF-8") {
        QStringDecoder decoder = utf8Decoder();
        out = decoder(source);
        return true;
    }
    if (code.eucJp || code.isoJis) {
        out = EucJp::decode(code.isoJis ? QByteArrayView(Iso2022Jp::toEuc(source)) : source);
        return true;
    }
    if (code.iconv == kWestern) {
        out = Cp1252::decode(source);
        return true;
    }
    auto text = Iconv::decode(code.iconv, source);
    if (!text) {
        out.clear();
        return false;
    }
    out = std::move(*text);
    return true;
}

bool CTextCodeConverter::ReadsWithoutError(QStringView name, QByteArrayView bytes)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return false;
    // Detection reads them in a code that reads them.
    if (code.autodetect)
        return true;
    // The byte scan tells it without a reading.
    if (code.iconv == "UTF-8")
        return CodeScan::isStrictUtf8(upToFirstZero(bytes));
    return readCleanly(code, bytes).has_value();
}

std::optional<QString> CTextCodeConverter::ReadCleanly(const QString &name, const QByteArray &bytes)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return std::nullopt;
    if (code.autodetect) {
        QString text;
        ConvertToUnicode(name, bytes, text);
        return text;
    }
    return readCleanly(code, bytes);
}

QString CTextCodeConverter::FallbackCharset(QByteArrayView bytes)
{
    if (ReadsWithoutError(u"utf-8", bytes))
        return QStringLiteral("utf-8");
    if (ReadsWithoutError(u"shift-jis", bytes))
        return QStringLiteral("shift-jis");
    return QStringLiteral("iso-8859-1");
}

void CTextCodeConverter::GetDefaultCharset(QString &name) const
{
    const int index = __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"),
                                      m_options.defaultIndex);
    name = CodeNames::defaultName(index, m_options.defaultTable);
}

BOOL CTextCodeConverter::ResolveAsciiCharset(QString &name) const
{
    const bool usAscii = name.compare(QLatin1String("us-ascii"), Qt::CaseInsensitive) == 0;
    const bool ascii = m_options.resolveAscii && name.compare(QLatin1String("ascii"), Qt::CaseInsensitive) == 0;
    if (!usAscii && !ascii)
        return FALSE;
    GetDefaultCharset(name);
    return TRUE;
}

QByteArray CTextCodeConverter::SjisToEuc(const QByteArray &sjis)
{
    QByteArray euc;
    euc.reserve(sjis.size() + sjis.size() / 8);
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        const auto c = uchar(sjis[i]);
        if (Cp932::isLeadByte(c) && i + 1 < sjis.size()) {
            const int jis = sjisToJis(c, uchar(sjis[++i]));
            euc += char((jis >> 8) | 0x80);
            euc += char((jis & 0xff) | 0x80);
        } else if (Cp932::isKanaByte(c)) {
            euc += char(0x8e);
            euc += char(c);
        } else {
            euc += char(c);
        }
    }
    return euc;
}

int CTextCodeConverter::IsLeadByte(BYTE byte) { return Cp932::isLeadByte(byte) ? 1 : 0; }
int CTextCodeConverter::IsKanaByte(BYTE byte) { return Cp932::isKanaByte(byte) ? 1 : 0; }

int CTextCodeConverter::GetAnsiByteLength(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return int(nul < 0 ? text.size() : nul) * 2;
}

int CTextCodeConverter::GetMbcsByteLength(const QByteArray &bytes)
{
    return int(upToFirstZero(bytes).size());
}

void CTextCodeConverter::GetFileCharset(const QString &path, QString &name, QByteArray bytes)
{
    name.clear();
    if (bytes.isEmpty() && !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    bytes = upToFirstZero(bytes).toByteArray();
    if (bytes.isEmpty())
        return;
    const bool mht = path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive);
    // The declaration is plain ASCII; reading the bytes as Latin-1 finds it
    // wherever the ANSI reading would.
    name = ReadDeclaredCharset(QString::fromLatin1(bytes), mht);
    if (name.isEmpty() && m_options.declaration == CodecOptions::Declaration::Older)
        DetectCharset(bytes, name);
}
