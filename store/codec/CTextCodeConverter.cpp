#include "store/codec/CTextCodeConverter.h"

#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "store/codec/CodeNames.h"
#include "store/codec/CodeScan.h"
#include "store/codec/Cp932.h"
#include "store/codec/EucJp.h"
#include "store/codec/Iconv.h"
#include "store/codec/Iso2022Jp.h"
#include "store/codec/SingleByte.h"
#include "store/codec/Utf8.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QtEndian>

namespace {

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

// The bytes the writing of UTF-16 gives back as they are: its own byte-order
// mark, then whole units.
bool isWrittenUtf16(QByteArrayView bytes, bool bigEndian)
{
    return bytes.startsWith(bigEndian ? "\xfe\xff" : "\xff\xfe") && bytes.size() % 2 == 0;
}

// Every unit as it is, a lone surrogate too: a UTF-16 paper's units are its
// characters, so no unit of it is taken for a mark.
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

// The reading of a code that is no automatic choice.
std::optional<QString> readIn(const CodeNames::Code &code, QByteArrayView bytes, StrayRead strays, StrayTally *tally)
{
    if (code.utf16) {
        if (strays == StrayRead::Fail && !isWrittenUtf16(bytes, code.bigEndian))
            return std::nullopt;
        return decodeUtf16(bytes, code.bigEndian);
    }
    if (code.iconv == "UTF-8")
        return Utf8::read(bytes, strays, tally);
    if (code.eucJp)
        return EucJp::read(bytes, strays, tally);
    if (code.isoJis)
        return Iso2022Jp::read(bytes, strays, tally);
    if (const SingleByte *table = SingleByte::Of(code.iconv))
        return table->Read(bytes, strays, tally);
    return Iconv::read(code.iconv, bytes, strays, tally);
}

// A run of text without marks through encode, in the forms the paper's
// file held where they are the code's.
template <typename Encode>
QByteArray writeHeld(const HeldForms *held, QStringView run, Encode encode, bool *complete)
{
    return held ? held->Write(run, encode, complete) : encode(run, complete);
}

// A run of text without marks in a code without shift states.
QByteArray writeRun(const CodeNames::Code &code, QStringView run, const HeldForms *held, bool *complete)
{
    if (code.iconv == "UTF-8")
        return run.toUtf8();
    if (code.eucJp)
        return writeHeld(held, run, &encodeEuc, complete);
    if (const SingleByte *table = SingleByte::Of(code.iconv))
        return table->Write(run, complete);
    return writeHeld(
        held, run,
        [&](QStringView part, bool *whole) { return Iconv::encode(code.iconv, part, whole).value_or(QByteArray()); },
        complete);
}

// Whether bytes written from text read as the text again: a mark written
// as its byte may join the character beside it into another one.
bool readsBack(const CodeNames::Code &code, QByteArrayView bytes, QStringView text)
{
    const std::optional<QString> again = readIn(code, bytes, StrayRead::Mark, nullptr);
    return again && *again == text;
}

QByteArray writeIso2022Jp(QStringView text, const HeldForms *held, Iso2022Jp::Strays strays, bool *complete)
{
    Iso2022Jp::Writer writer(held ? held->Escapes() : Iso2022Jp::Style(), strays);
    StrayBytes::ForEachRun(
        text,
        [&](QStringView run) {
            bool whole = true;
            writer.Text(writeHeld(held, run, &encodeEuc, &whole));
            if (complete && !whole)
                *complete = false;
        },
        [&](std::uint8_t byte) { writer.Stray(byte); });
    return writer.Finish();
}

// The writing of a code that is no automatic choice: each mark as its byte,
// the characters of a form held in that form.
QByteArray writeIn(const CodeNames::Code &code, QStringView text, const HeldForms *held, bool *complete)
{
    if (complete)
        *complete = true;
    if (code.utf16)
        return encodeUtf16(text, code.bigEndian);
    if (code.isoJis) {
        using Strays = Iso2022Jp::Strays;
        // A stray written as it stands may read as a character there, or
        // join what is beside it: each next way is tried then.
        QByteArray bytes;
        for (const Strays strays : {Strays::AsTheyStand, Strays::WhereTheyStray, Strays::Apart}) {
            bytes = writeIso2022Jp(text, held, strays, complete);
            if (strays == Strays::Apart || !StrayBytes::Contains(text) || readsBack(code, bytes, text))
                break;
        }
        return bytes;
    }
    return StrayBytes::Write(
        text, [&](QStringView run, bool *whole) { return writeRun(code, run, held, whole); }, complete);
}

// Whether the code writes U+00A0 as itself, asked of the code once.
bool holdsNoBreakSpace(const CodeNames::Code &code)
{
    static QMutex mutex;
    static QHash<QByteArray, bool> holds;
    const QByteArray key = code.iconv + (code.isoJis ? "/jis" : "") + (code.utf16 ? "/16" : "");
    const QMutexLocker lock(&mutex);
    const auto it = holds.constFind(key);
    if (it != holds.constEnd())
        return *it;
    const QString space(QChar(0xa0));
    bool complete = false;
    const QByteArray bytes = writeIn(code, space, nullptr, &complete);
    const bool ok = complete && readIn(code, bytes, StrayRead::Fail, nullptr) == space;
    holds.insert(key, ok);
    return ok;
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

bool CTextCodeConverter::ConvertToCharset(const QString &name, QStringView text, QByteArray &out, bool *complete,
                                          const HeldForms *held)
{
    // The ANSI road: CP932.
    const bool ansi = CodeNames::isShiftJis(name);
    const CodeNames::Code code = CodeNames::code(ansi ? QStringView(u"cp932") : QStringView(name));
    if (held && !held->IsOf(code))
        held = nullptr;
    if (code.iconv.isEmpty()) {
        if (complete)
            *complete = true;
        out.clear();
        return false;
    }
    // A code that cannot hold the no-break space (Shift_JIS among them: no
    // byte of it reads as one) writes a blank for it, which is no loss.
    QString blanks;
    if (m_options.blankForNoBreakSpace && text.contains(QChar(0xa0)) && !holdsNoBreakSpace(code)) {
        blanks = text.toString();
        blanks.replace(QChar(0xa0), QLatin1Char(' '));
        text = blanks;
    }
    bool whole = true;
    out = ansi ? StrayBytes::Write(
                     text, [&](QStringView run, bool *w) { return writeHeld(held, run, &Cp932::encode, w); }, &whole)
               : writeIn(code, text, held, &whole);
    if (whole && StrayBytes::Contains(text))
        whole = readsBack(code, out, text);
    if (complete)
        *complete = whole;
    return true;
}

bool CTextCodeConverter::ConvertToUnicode(const QString &name, const QByteArray &bytes, QString &out, StrayRead strays)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return false;
    const QByteArrayView source = code.utf16 ? QByteArrayView(bytes) : upToFirstZero(bytes);
    if (code.autodetect) {
        const QByteArray text = source.toByteArray();
        QString detected;
        std::optional<QString> reading;
        DetectCharset(text, detected, &reading);
        // Detection's reading marks the strays of a paper it took for
        // nearly Japanese.
        if (reading && (strays == StrayRead::Mark || !StrayBytes::Contains(*reading))) {
            out = std::move(*reading);
            return true;
        }
        ResolveAsciiCharset(detected);
        if (detected.isEmpty() || CodeNames::code(detected).autodetect)
            detected = FallbackCharset(source);
        return ConvertToUnicode(detected, text, out, strays);
    }
    std::optional<QString> text = readIn(code, source, strays, nullptr);
    if (!text) {
        out.clear();
        return false;
    }
    out = std::move(*text);
    return true;
}

std::optional<QString> CTextCodeConverter::Read(const QString &name, QByteArrayView bytes, StrayRead strays,
                                                StrayTally *tally)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty() || code.autodetect)
        return std::nullopt;
    return readIn(code, code.utf16 ? bytes : upToFirstZero(bytes), strays, tally);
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
    return readIn(code, code.utf16 ? bytes : upToFirstZero(bytes), StrayRead::Fail, nullptr).has_value();
}

std::optional<QString> CTextCodeConverter::ReadCleanly(const QString &name, const QByteArray &bytes)
{
    const CodeNames::Code code = CodeNames::code(name);
    if (code.iconv.isEmpty())
        return std::nullopt;
    // Detection reads them in a code that reads them, or marks the few
    // strays of nearly Japanese.
    if (code.autodetect) {
        QString text;
        ConvertToUnicode(name, bytes, text, StrayRead::Mark);
        return text;
    }
    return Read(name, bytes, StrayRead::Fail);
}

QString CTextCodeConverter::FallbackCharset(QByteArrayView bytes)
{
    if (ReadsWithoutError(u"utf-8", bytes))
        return QStringLiteral("utf-8");
    if (ReadsWithoutError(u"shift-jis", bytes))
        return QStringLiteral("shift-jis");
    return QStringLiteral("iso-8859-1");
}

HeldForms CTextCodeConverter::FindHeldForms(const QString &name, QByteArrayView bytes, QStringView text)
{
    const CodeNames::Code code = CodeNames::code(name);
    return HeldForms::Find(code, code.utf16 ? bytes : upToFirstZero(bytes), text);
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
    if (bytes.isEmpty() && !path.isEmpty())
        bytes = WholeFile::read(path).bytes;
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
