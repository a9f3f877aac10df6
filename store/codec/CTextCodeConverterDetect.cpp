// Detection half of CTextCodeConverter: the byte scan, the sampled vote,
// the platform detector with its corrections, and the declared codes.

#include "store/codec/CTextCodeConverter.h"

#include "store/codec/CharsetDetector.h"
#include "store/codec/CodeScan.h"
#include "store/codec/Iconv.h"
#include "store/codec/SingleByte.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = QByteArrayView;

inline int byteAt(Bytes b, qsizetype i) { return i < b.size() ? uchar(b[i]) : -1; }
inline bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }

struct Tally
{
    struct Entry
    {
        int type;
        int count;
    };
    std::vector<Entry> entries;

    Entry &add(int type)
    {
        for (Entry &e : entries) {
            if (e.type == type) {
                ++e.count;
                return e;
            }
        }
        entries.push_back({type, 1});
        return entries.back();
    }
};

QString typeName(int type)
{
    QString name;
    CTextCodeConverter::GetCodeTypeName(type, name);
    return name;
}

// Removes every occurrence of each of the texts.
void removeAll(QString &value, std::initializer_list<const char *> texts, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char *t : texts)
        value.remove(QLatin1String(t), cs);
}

// How well a code reads bytes. A reading with C1 controls is worse than
// one without: no paper holds them, and EUC-JP takes a lone Shift_JIS lead
// byte for one without an error.
enum class Reading { None, WithControls, Clean };

Reading readingOf(QStringView code, QByteArrayView bytes)
{
    const std::optional<QString> text = Iconv::decodeStrict(CodeNames::code(code).iconv, bytes);
    if (!text)
        return Reading::None;
    const bool controls = std::any_of(text->cbegin(), text->cend(),
                                      [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9f; });
    return controls ? Reading::WithControls : Reading::Clean;
}

// The characters that only a Japanese code makes of the bytes of a paper:
// UTF-8's of two bytes or more (no other code's bytes form them but by rare
// chance), and for Shift_JIS, EUC-JP and ISO-2022-JP kana, which no Latin,
// Chinese or Korean text holds, whose pairs Latin-1 bytes never form.
qsizetype japaneseCharacters(QStringView text, bool utf8)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (utf8)
            count += unit >= 0x80 && !QChar::isLowSurrogate(unit) && !StrayBytes::IsMarkAt(text, i);
        else
            count += unit >= 0x3041 && unit <= 0x30ff;
    }
    return count;
}

// The places of stray bytes in a reading, each a run of marks, before the
// marks of a character cut off by the end.
qsizetype strayPlaces(QStringView text, qsizetype cut)
{
    qsizetype places = 0;
    bool inRun = false;
    const QStringView before = text.first(text.size() - cut);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool mark = StrayBytes::IsMarkAt(before, i);
        places += mark && !inRun;
        inRun = mark;
    }
    return places;
}

void cutAt(QString &value, QStringView at)
{
    const qsizetype i = value.indexOf(at);
    if (i >= 0)
        value.truncate(i);
}

} // namespace

// --- Byte scan -------------------------------------------------------------

int CTextCodeConverter::CheckBom(Bytes b)
{
    m_bUtf16LE = m_bUtf16BE = 0;
    if (b.size() < 2)
        return 0;
    if (uchar(b[0]) == 0xff && uchar(b[1]) == 0xfe)
        m_bUtf16LE = 1;
    else if (uchar(b[0]) == 0xfe && uchar(b[1]) == 0xff)
        m_bUtf16BE = 1;
    return m_bUtf16LE || m_bUtf16BE;
}

int CTextCodeConverter::HasJisEscape(Bytes b)
{
    return CodeScan::hasJisEscape(b) ? 1 : 0;
}

int CTextCodeConverter::IsAsciiText(Bytes b)
{
    return CodeScan::firstHighByte(b) == b.size() ? 1 : 0;
}

int CTextCodeConverter::ScoreUtf8(Bytes b)
{
    m_nUtf8Score = 0;
    bool signature = false;
    const bool valid = CodeScan::scoreUtf8From(b, 0, m_nUtf8Score, signature);
    m_bUtf8Signature = signature;
    return valid ? 1 : 0;
}

int CTextCodeConverter::ScoreSjis(Bytes b)
{
    m_nSjisScore = 0;
    return CodeScan::scoreSjisFrom(b, 0, m_nSjisScore) ? 1 : 0;
}

int CTextCodeConverter::ScoreEuc(Bytes b)
{
    m_nEucScore = 0;
    return CodeScan::scoreEucFrom(b, 0, m_nEucScore) ? 1 : 0;
}

int CTextCodeConverter::DetectCodeType(Bytes b)
{
    if (CheckBom(b))
        return m_bUtf16LE ? CodeUtf16LE : CodeUtf16BE;
    if (HasJisEscape(b))
        return CodeJisNew;
    if (IsAsciiText(b))
        return CodeAscii;
    // One pass gives the three scores.
    const CodeScan::Scores scores = CodeScan::score(b);
    m_nUtf8Score = scores.utf8;
    m_nSjisScore = scores.sjis;
    m_nEucScore = scores.euc;
    m_bUtf8Signature = scores.utf8Signature;
    if (!scores.utf8Valid && !scores.sjisValid && !scores.eucValid)
        return CodeNone;
    const int u = m_nUtf8Score, s = m_nSjisScore, e = m_nEucScore;
    if (m_bUtf8Signature || (u >= e && u >= s)) {
        // Bytes that are no UTF-8 would lose characters in its reading: they
        // are never taken for UTF-8, whatever the scores say, and its score
        // stands in the way of no Japanese code that reads them.
        const bool strict = scores.utf8Strict == CodeScan::Strictness::Unknown
            ? CodeScan::isStrictUtf8(b)
            : scores.utf8Strict == CodeScan::Strictness::Yes;
        if (strict)
            return CodeUtf8;
        if (const int japanese = JapaneseCodeType(b); japanese != CodeNone)
            return japanese;
    }
    if (e > s && e > u)
        return CodeEuc;
    if (s > e && s > u)
        return CodeSjis;
    return CodeNone;
}

int CTextCodeConverter::JapaneseCodeType(Bytes b) const
{
    // The one of Shift_JIS and EUC-JP that reads the bytes cleanly (without
    // an error or a C1 control); when both do, the higher score, and on a
    // tie Shift_JIS, the default Japanese code; when neither does, none.
    const bool sjis = readingOf(u"shift-jis", b) == Reading::Clean;
    const bool euc = readingOf(u"euc-jp", b) == Reading::Clean;
    if (sjis != euc)
        return sjis ? CodeSjis : CodeEuc;
    if (!sjis)
        return CodeNone;
    return m_nEucScore > m_nSjisScore ? CodeEuc : CodeSjis;
}

void CTextCodeConverter::GetCodeTypeName(int type, QString &name)
{
    switch (type) {
    case CodeNone: name.clear(); return;
    case CodeAscii: name = QStringLiteral("ASCII"); return;
    case CodeJisNew:
    case CodeJisOld:
    case CodeJisNec: name = QStringLiteral("JIS"); return;
    case CodeSjis: name = QStringLiteral("shift-jis"); return;
    case CodeEuc: name = QStringLiteral("euc-jp"); return;
    case CodeEucOrSjis: name = QStringLiteral("EUCorSJIS"); return;
    case CodeUtf16LE:
    case CodeUtf16BE: name = QStringLiteral("UNICODE"); return;
    default: name = QStringLiteral("utf-8"); return;
    }
}

// --- The older classifier and the votes --------------------------------------

int CTextCodeConverter::ClassifyBytes(Bytes b)
{
    int result = CodeAscii;
    qsizetype i = 0;
    // Every byte a test reads is consumed; beyond the end reads as -1.
    const auto next = [&] { return byteAt(b, i++); };
    while ((result == CodeAscii || result == CodeEucOrSjis) && i < b.size()) {
        const int c = next();
        int d = -1;
        if (c == 0xff && (d = next()) == 0xfe) {
            result = CodeUtf16LE;
        } else if (c == 0xfe && (d = next()) == 0xff) {
            result = CodeUtf16BE;
        } else if (c == 0x1b) {
            d = next();
            if (d == '$') {
                d = next();
                if (d == 'B')
                    result = CodeJisNew;
                else if (d == '@')
                    result = CodeJisOld;
            } else if (d == 'K') {
                result = CodeJisNec;
            }
        } else if (in(c, 0x81, 0x8d) || in(c, 0x8f, 0x9f)) {
            result = CodeSjis;
        } else if (c == 0x8e) {
            d = next();
            if (in(d, 0x40, 0x7e) || in(d, 0x80, 0xa0) || in(d, 0xe0, 0xfc))
                result = CodeSjis;
            else if (in(d, 0xa1, 0xdf))
                result = CodeEucOrSjis;
        } else if (in(c, 0xa1, 0xdf)) {
            d = next();
            if (in(d, 0xf0, 0xfe)) {
                result = CodeEuc;
            } else if (in(d, 0xa1, 0xdf)) {
                result = CodeEucOrSjis;
            } else if (in(d, 0xe0, 0xef)) {
                result = CodeEucOrSjis;
                while (d >= 0x40 && result == CodeEucOrSjis) {
                    if (in(d, 0x81, 0x8d) || in(d, 0x8f, 0x9f))
                        result = CodeSjis;
                    else if (in(d, 0xfd, 0xfe))
                        result = CodeEuc;
                    d = next();
                }
            } else if (in(d, 0, 0x9f)) {
                result = CodeSjis;
            }
        } else if (in(c, 0xf0, 0xfe)) {
            result = CodeEuc;
        } else if (in(c, 0xe0, 0xef)) {
            d = next();
            if (in(d, 0x40, 0x7e) || in(d, 0x80, 0xa0))
                result = CodeSjis;
            else if (in(d, 0xfd, 0xfe))
                result = CodeEuc;
            else if (in(d, 0xa1, 0xfc))
                result = CodeEucOrSjis;
        }
    }
    return result;
}

BOOL CTextCodeConverter::DetectCharsetBySampling(const QByteArray &bytes, QString &name)
{
    RandomSource random = m_random;
    if (!random) {
        // Reseeded from the clock at every vote, as rand() was.
        auto engine = std::make_shared<std::minstd_rand>(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
        random = [engine] { return int((*engine)()); };
    }
    const qsizetype length = bytes.size();
    Tally tally;
    const auto sample = [&](qsizetype offset) { tally.add(ClassifyBytes(Bytes(bytes).sliced(offset))); };
    if (length <= 1024) {
        for (qsizetype offset = 0; offset < length; ++offset)
            sample(offset);
    } else {
        const qsizetype count = qMin<qsizetype>(100, 10 * (length / 1024));
        for (qsizetype k = 0; k < count; ++k) {
            // Short texts: a random offset modulo the length. Longer ones:
            // spread over the whole text, so a long paper's later parts vote too.
            const qsizetype r = random() & 0x7fff;
            sample(length <= 32767 ? r % length : qsizetype((qint64(r) * length) / 32768));
        }
    }
    int winner = CodeNone, best = 0;
    for (const Tally::Entry &e : tally.entries) {
        if (e.count > best) {
            best = e.count;
            winner = e.type;
        }
    }
    name = winner == CodeEucOrSjis ? decideEucOrSjis(bytes) : typeName(winner);
    return TRUE;
}

QString CTextCodeConverter::voteFirstHundred(Bytes bytes) const
{
    Tally tally;
    int leader = -1, leaderCount = 0;
    for (qsizetype offset = 0; offset < qMin<qsizetype>(bytes.size(), 100); ++offset) {
        const Tally::Entry &e = tally.add(ClassifyBytes(bytes.sliced(offset)));
        if (leader < 0)
            leader = e.type;
        if (e.type == leader)
            leaderCount = e.count;
        else if (e.type == CodeEuc && e.count > leaderCount && leader != CodeSjis) {
            leader = e.type;
            leaderCount = e.count;
        }
    }
    if (leader == CodeEucOrSjis)
        return decideEucOrSjis(bytes);
    return leader < 0 ? QString() : typeName(leader);
}

QString CTextCodeConverter::decideEucOrSjis(QByteArrayView bytes) const
{
    // An undecided vote is no code: the one of the two that reads the bytes
    // better. When both read them alike, the default code if it is one of
    // them, else EUC-JP, as an undecided vote was always read; when neither
    // does, the default code.
    const Reading sjis = readingOf(u"shift-jis", bytes);
    const Reading euc = readingOf(u"euc-jp", bytes);
    if (sjis != euc)
        return sjis > euc ? QStringLiteral("shift-jis") : QStringLiteral("euc-jp");
    QString name;
    GetDefaultCharset(name);
    if (sjis != Reading::None && !CodeNames::isShiftJis(name) && !CodeNames::code(name).eucJp)
        name = QStringLiteral("euc-jp");
    return name;
}

// --- Detection ---------------------------------------------------------------

BOOL CTextCodeConverter::DetectCharset(const QByteArray &bytes, QString &name, std::optional<QString> *reading)
{
    if (reading)
        reading->reset();
    if (bytes.isEmpty())
        return FALSE;
    if (m_options.ownScan) {
        const int type = DetectCodeType(bytes);
        GetCodeTypeName(type, name);
        if (!name.isEmpty()) {
            name = name.toLower();
            if (name == QLatin1String("jis"))
                name = QStringLiteral("ISO-2022-JP");
            // The scan goes by the bytes' shapes: a pair of Shift_JIS's shape
            // may be no character of it. Its Japanese answers stand where
            // the bytes read in them; its UTF-8 is strict already.
            const bool shapeOnly = type == CodeSjis || type == CodeEuc || type == CodeJisNew;
            if (!shapeOnly)
                return TRUE;
            if (std::optional<QString> text = ReadCleanly(name, bytes)) {
                if (reading)
                    *reading = std::move(text);
                return TRUE;
            }
        }
    }
    bool ok = false;
    name = detectByPlatform(bytes, &ok, reading);
    // A code of one byte a character reads any bytes; what only a Japanese
    // code makes of them tells more.
    if (m_options.ownScan && (!ok || IsSingleByteCode(name))) {
        std::optional<QString> nearly;
        const QString japanese = NearlyJapaneseCharset(bytes, &nearly);
        if (!japanese.isEmpty()) {
            name = japanese;
            if (reading)
                *reading = std::move(nearly);
            return TRUE;
        }
    }
    return ok ? TRUE : FALSE;
}

QString CTextCodeConverter::NearlyJapaneseCharset(QByteArrayView bytes, std::optional<QString> *reading)
{
    // A few: a character cut off by the end, and one place of stray bytes
    // for every 32 characters only the code makes of the bytes; and at
    // least two of those. A short Latin-1 text gives none.
    constexpr qsizetype kLeast = 2;
    constexpr qsizetype kPerStray = 32;
    struct Candidate
    {
        QString code;
        QString text;
        qsizetype strays = 0;
    };
    std::optional<Candidate> best;
    for (const char *code : {"utf-8", "shift-jis", "euc-jp", "iso-2022-jp"}) {
        const bool iso = code[0] == 'i';
        if (iso && !CodeScan::hasJisEscape(bytes))
            continue;
        StrayTally tally;
        std::optional<QString> text = Read(QLatin1String(code), bytes, StrayRead::Mark, &tally);
        if (!text || (tally.inside == 0 && tally.cut == 0))
            continue;
        const qsizetype japanese = japaneseCharacters(*text, code[0] == 'u');
        const qsizetype places = strayPlaces(*text, tally.cut);
        if (japanese < kLeast || japanese < kPerStray * places)
            continue;
        const qsizetype strays = places + (tally.cut ? 1 : 0);
        if (!best || strays < best->strays)
            best = Candidate{QLatin1String(code), std::move(*text), strays};
    }
    if (!best)
        return {};
    *reading = std::move(best->text);
    return best->code;
}

bool CTextCodeConverter::IsSingleByteCode(const QString &name)
{
    return SingleByte::Of(CodeNames::code(name).iconv) != nullptr;
}

QString CTextCodeConverter::detectByPlatform(const QByteArray &bytes, bool *ok, std::optional<QString> *reading)
{
    // The print tool lets the detector see at least a few kilobytes.
    QByteArray seen = bytes;
    if (m_options.repeatShortText > 0 && bytes.size() < m_options.repeatShortText)
        seen = bytes.repeated(m_options.repeatShortText / bytes.size() + 1);
    const std::optional<QByteArray> answer = m_detector ? m_detector(seen) : CharsetDetector::detect(seen);
    if (!answer) {
        if (m_nDetailDisplay && m_notifier)
            m_notifier(QStringLiteral("ATL判定でエラーが検出されました。"), true);
        *ok = false;
        return {};
    }
    const QString web = CodeNames::fromDetector(answer->constData());
    if (web.isEmpty()) {
        *ok = false;
        return {};
    }
    showDetails(web);
    const QString name = correctPlatformAnswer(web, bytes, seen);
    *ok = true;
    if (!m_options.ownScan)
        return name;
    // Where the own scan runs, an answer the bytes are not written in counts
    // as none: reading them in it would lose characters.
    std::optional<QString> text = ReadCleanly(name, bytes);
    *ok = text.has_value();
    if (reading)
        *reading = std::move(text);
    return *ok ? name : QString();
}

void CTextCodeConverter::showDetails(const QString &webName)
{
    if (!m_nDetailDisplay || !m_notifier)
        return;
    QString text = QStringLiteral("＜文字コード判定　デバッグ情報＞\nANSICodePage = 932\n");
    text += QStringLiteral("%1．%2 (%3) (%4％)(CodePage=%5)\n")
                .arg(1)
                .arg(webName, webName)
                .arg(100)
                .arg(CodeNames::codePage(webName));
    m_notifier(text, false);
}

QString CTextCodeConverter::correctPlatformAnswer(QString name, const QByteArray &original, const QByteArray &seen)
{
    switch (m_options.corrections) {
    case CodecOptions::Corrections::Main:
        if (name == QLatin1String("ibm850") || name == QLatin1String("dos"))
            DetectCharsetBySampling(original, name);
        if (name == QLatin1String("shift_jis"))
            name = QStringLiteral("shift-jis");
        if (name == QLatin1String("Windows-1252"))
            name = QStringLiteral("iso-8859-1");
        name = name.toLower();
        if (name == QLatin1String("jis"))
            name = QStringLiteral("ISO-2022-JP");
        return name;
    case CodecOptions::Corrections::PrintTool:
        if (name == QLatin1String("ibm850") || name == QLatin1String("shift_jis") || name == QLatin1String("shift-jis")
            || name == QLatin1String("dos")) {
            DetectCharsetBySampling(seen, name);
            if (name == QLatin1String("shift-jis") && seen.size() != original.size())
                DetectCharsetBySampling(original, name);
        }
        return name;
    case CodecOptions::Corrections::LinkConverter:
        name = name.toLower();
        if (name == QLatin1String("shift_jis"))
            name = QStringLiteral("shift-jis");
        if (name == QLatin1String("shift-jis") || name == QLatin1String("dos"))
            name = voteFirstHundred(original);
        return name;
    }
    return name;
}

// --- Declared codes ----------------------------------------------------------

std::optional<QString> CTextCodeConverter::DeclaredHtmlCharset(const QString &path, const QByteArray &bytes)
{
    const QString ext = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String(".htm") && ext != QLatin1String(".html") && ext != QLatin1String(".mht"))
        return std::nullopt;
    // The declaration is ASCII: it is found in the bytes where it stands in
    // their UTF-8 reading.
    const qsizetype at = bytes.indexOf("charset=");
    if (at < 0)
        return std::nullopt;
    const qsizetype close = bytes.indexOf('>', at);
    QString declared = close < 0 ? QString() : QString::fromUtf8(bytes.mid(at, close - at));
    removeAll(declared, {"charset=", "\"", "'", ">", "/"});
    cutAt(declared, u" ");
    cutAt(declared, u"\r\n");
    if (!declared.isEmpty() && !IsCharsetSupported(declared))
        declared.clear();
    return declared;
}

BOOL CTextCodeConverter::DetectHtmlFileCharset(const QString &path, const QByteArray &bytes, QString &name)
{
    name.clear();
    const std::optional<QString> declaration = DeclaredHtmlCharset(path, bytes);
    if (!declaration)
        return FALSE;
    QString declared = *declaration;
    // Detection matters only where nothing usable is declared.
    if (declared.isEmpty()) {
        QString detected;
        DetectCharset(bytes, detected);
        if (!IsCharsetSupported(detected))
            detected.clear();
        if (detected != QLatin1String("ibm850"))
            declared = detected;
    }
    name = declared == QLatin1String("shift_jis") ? QStringLiteral("shift-jis") : declared;
    return TRUE;
}

bool CTextCodeConverter::IsCharsetSupported(const QString &name)
{
    if (name == QLatin1String("shift-jis") || name == QLatin1String("shift_jis"))
        return true;
    return CodeNames::isKnown(name);
}

QString CTextCodeConverter::ReadDeclaredCharset(QStringView text, bool mht) const
{
    using Declaration = CodecOptions::Declaration;
    const Declaration style = m_options.declaration;
    QString value;
    const qsizetype colon = style == Declaration::Older ? text.indexOf(QLatin1String("CHARSET:"), 0, Qt::CaseInsensitive) : -1;
    if (colon >= 0) {
        // "CHARSET:" runs to the end of its line and may hold blanks.
        const qsizetype start = colon + 8;
        const qsizetype end = text.indexOf(QLatin1String("\r\n"), start);
        value = text.mid(start, end < 0 ? -1 : end - start).toString().toUpper();
        value.remove(QLatin1Char('"'));
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank > 0)
            value.truncate(blank);
        value.remove(QLatin1Char(' '));
    } else {
        const qsizetype key = text.indexOf(QLatin1String("CHARSET="), 0, Qt::CaseInsensitive);
        if (key < 0)
            return {};
        const qsizetype start = key + 8;
        const qsizetype end = mht ? text.indexOf(QLatin1String("\r\n"), start) : text.indexOf(QLatin1Char('>'), start);
        if (end < 0)
            return {};
        value = text.mid(start, end - start).toString().toUpper();
        // The value also ends at its first blank; the capture station's
        // reader finds nothing where the blank comes first.
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank == 0 && style == Declaration::Capture)
            return {};
        if (blank >= 0)
            value.truncate(blank);
        value.remove(QLatin1Char('"'));
    }
    removeAll(value, {"\n", "/", "<BR>", "'"});
    cutAt(value, u"<");
    return style == Declaration::Main ? value.toLower() : value;
}
