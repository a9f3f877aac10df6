#include "store/codec/CTextCodeConverter.h"
#include "store/codec/Cp932.h"
#include "store/codec/HeldForms.h"

#include "platform/VopaSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

struct Pair
{
    const char *code;
    const char16_t *text;
    const char *bytes; // hex
};

// One character or two of each code, in both directions.
const Pair kPairs[] = {
    {"shift-jis", u"あ", "82a0"},
    {"Shift_JIS", u"abc", "616263"},
    {"shift-jis", u"①～", "87408160"},
    {"euc-jp", u"あ", "a4a2"},
    {"euc-jp", u"ｱ", "8eb1"},
    {"euc-jp", u"～①", "a1c1ada1"},
    {"iso-2022-jp", u"aあb", "611b244224221b284262"},
    {"ISO-2022-JP", u"あ\r\nい", "1b244224221b28420d0a1b244224241b2842"},
    {"iso-2022-jp", u"①ｱ", "1b24422d211b284931" "1b2842"},
    {"utf-8", u"あé", "e38182c3a9"},
    {"iso-8859-1", u"é€", "e980"},
    {"gb2312", u"中文", "d6d0cec4"},
    {"big5", u"中", "a4a4"},
    {"big-5", u"中", "a4a4"},
    {"euc-kr", u"한", "c7d1"},
    {"euc_kr", u"한", "c7d1"},
    {"johab", u"한", "d065"},
    {"dos-874", u"ก", "a1"},
    {"unicode", u"Aあ", "fffe41004230"},
    {"unicodeFFFE", u"Aあ", "feff00413042"},
};

class Conversion : public ::testing::Test
{
protected:
    void SetUp() override { __WriteProfileInt("Setting", "DefaultCharset", 2); }
    CTextCodeConverter converter;
};

} // namespace

TEST_F(Conversion, EveryCodeOfTheProgramsInBothDirections)
{
    for (const Pair &p : kPairs) {
        const QString text = QString::fromUtf16(p.text);
        QByteArray bytes;
        EXPECT_TRUE(converter.ConvertToCharset(p.code, text, bytes)) << p.code;
        EXPECT_EQ(bytes.toHex(), QByteArray(p.bytes)) << p.code << " " << text.toStdString();
        QString back;
        EXPECT_TRUE(converter.ConvertToUnicode(p.code, hex(p.bytes), back)) << p.code;
        EXPECT_EQ(back, text) << p.code;
    }
}

TEST_F(Conversion, CharactersACodeLacksBecomeQuestionMarksOneByOne)
{
    const struct {
        const char *code;
        const char16_t *text;
        const char *bytes;
    } cases[] = {
        {"shift-jis", u"aéb", "613f62"},
        {"iso-8859-1", u"aあい", "613f3f"},
        {"euc-kr", u"x😀y", "783f79"},
        {"iso-2022-jp", u"あ€", "1b244224221b28423f"},
        {"gb2312", u"\xd55c", "3f"},
    };
    for (const auto &c : cases) {
        QByteArray bytes;
        EXPECT_TRUE(converter.ConvertToCharset(c.code, QString::fromUtf16(c.text), bytes));
        EXPECT_EQ(bytes.toHex(), QByteArray(c.bytes)) << c.code;
    }
}

TEST_F(Conversion, NoBreakSpacesAreWrittenAsThemselvesWhereTheCodeHoldsThem)
{
    // A blank stands in only where the code has no such character, so that
    // no save is refused for it: Shift_JIS too, where no byte reads as one.
    const struct {
        const char *code;
        const char *bytes; // hex of "a", U+00A0, "b"
        bool complete;
    } cases[] = {
        {"utf-8", "61c2a062", true},      {"iso-8859-1", "61a062", true}, {"windows-1252", "61a062", true},
        {"windows-1255", "61a062", true}, {"koi8-r", "619a62", true},     {"unicode", "fffe6100a0006200", true},
        {"euc-jp", "612062", true},       {"iso-2022-jp", "612062", true}, {"shift-jis", "612062", true},
    };
    for (const auto &c : cases) {
        QByteArray bytes;
        bool complete = !c.complete;
        converter.ConvertToCharset(c.code, u"a\u00a0b", bytes, &complete);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.bytes)) << c.code;
        EXPECT_EQ(complete, c.complete) << c.code;
    }
    // The blank never stands for a byte a Shift_JIS file held: no byte and
    // no pair reads as U+00A0.
    QByteArray every;
    for (int lead = 1; lead < 256; ++lead) {
        for (int trail = 1; trail < 256; ++trail)
            every += QByteArray(1, char(lead)) + char(trail) + '\n';
    }
    QString text;
    ASSERT_TRUE(converter.ConvertToUnicode("shift-jis", every, text, StrayRead::Mark));
    EXPECT_FALSE(text.contains(QChar(0xa0)));
}

TEST_F(Conversion, ReadingStopsAtTheFirstZeroByteExceptForUtf16)
{
    QString text;
    EXPECT_TRUE(converter.ConvertToUnicode("utf-8", QByteArray("ab\0cd", 5), text));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(converter.ConvertToUnicode("unicode", hex("fffe410000004200"), text));
    EXPECT_EQ(text.size(), 3);
}

TEST_F(Conversion, Utf16IsReadThroughItsByteOrderMarkAndWrittenWithOne)
{
    QString text;
    // A big-endian file under the name "unicode" still reads right.
    EXPECT_TRUE(converter.ConvertToUnicode("unicode", hex("feff00410042"), text));
    EXPECT_EQ(text, "AB");
    EXPECT_TRUE(converter.ConvertToUnicode("unicode", hex("41004200"), text));
    EXPECT_EQ(text, "AB");
    QByteArray bytes;
    EXPECT_TRUE(converter.ConvertToCharset("unicode", QString(), bytes));
    EXPECT_EQ(bytes.toHex(), "fffe");
}

TEST_F(Conversion, InvalidBytesAreReadAsReplacementCharacters)
{
    QString text;
    EXPECT_TRUE(converter.ConvertToUnicode("shift-jis", hex("41a0ff42"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\xfffd\xfffd" u"B"));
    EXPECT_TRUE(converter.ConvertToUnicode("utf-8", hex("41ff42"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\xfffd" u"B"));
    // A sequence cut off by the end is no character either (it was left
    // out, and the next save lost it).
    EXPECT_TRUE(converter.ConvertToUnicode("utf-8", hex("41e381"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\xfffd\xfffd"));
}

TEST_F(Conversion, UnknownNamesFailAndLeaveTheOutput)
{
    QString text = "kept";
    EXPECT_FALSE(converter.ConvertToUnicode("x-no-such-code", "abc", text));
    EXPECT_EQ(text, "kept");
    QByteArray bytes = "kept";
    EXPECT_FALSE(converter.ConvertToCharset("x-no-such-code", u"abc", bytes));
    EXPECT_TRUE(bytes.isEmpty());
    // The Shift_JIS road needs no lookup at all.
    EXPECT_TRUE(converter.ConvertToCharset("SHIFT-JIS", u"abc", bytes));
    EXPECT_EQ(bytes, "abc");
}

TEST_F(Conversion, WindowsIso2022JpWithNecCharactersAndKanaReads)
{
    QString text;
    EXPECT_TRUE(converter.ConvertToUnicode("iso-2022-jp", hex("1b24422d211b2842" "0e31320f" "1b2428442230" "1b2842"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"①ｱｲˇ"));
}

TEST_F(Conversion, AutodetectReadsByDetectionAndWritesUtf8)
{
    QString text;
    EXPECT_TRUE(converter.ConvertToUnicode("_autodetect_all", hex("93fa967b8cea82cc"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"日本語の"));
    QByteArray bytes;
    EXPECT_TRUE(converter.ConvertToCharset("_autodetect_all", u"あ", bytes));
    EXPECT_EQ(bytes.toHex(), "e38182");
}

TEST_F(Conversion, CaptureStationKeepsNoBreakSpacesBothWays)
{
    // The "&nbsp;" rule of captured pages is the station's own, for HTML
    // only; plain text and other codes keep the bytes C2 A0 as they are.
    CTextCodeConverter capture(CodecOptions::captureStation());
    QString text;
    EXPECT_TRUE(capture.ConvertToUnicode("utf-8", hex("41c2a042"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u00a0B"));
    EXPECT_TRUE(capture.ConvertToUnicode("iso-8859-1", hex("41c2a042"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u00c2\u00a0B"));
    QByteArray bytes;
    EXPECT_TRUE(capture.ConvertToCharset("utf-8", u"A\u00a0B", bytes));
    EXPECT_EQ(bytes.toHex(), "41c2a042");
}

TEST_F(Conversion, SjisToEucMapsPairsKanaAndPairsOutsideJis)
{
    EXPECT_EQ(CTextCodeConverter::SjisToEuc(hex("82a0")).toHex(), "a4a2");
    EXPECT_EQ(CTextCodeConverter::SjisToEuc(hex("b1")).toHex(), "8eb1");
    EXPECT_EQ(CTextCodeConverter::SjisToEuc(hex("41f04042")).toHex(), "41808042");
    EXPECT_EQ(CTextCodeConverter::SjisToEuc(hex("8140817e8180889f")).toHex(), "a1a1a1dfa1e0b0a1");
}

TEST_F(Conversion, ByteLengths)
{
    EXPECT_EQ(CTextCodeConverter::GetAnsiByteLength(u"aあ"), 4);
    EXPECT_EQ(CTextCodeConverter::GetAnsiByteLength(QStringView(u"ab\0cd", 5)), 4);
    EXPECT_EQ(CTextCodeConverter::GetMbcsByteLength(QByteArray("ab\0cd", 5)), 2);
    EXPECT_EQ(CTextCodeConverter::GetMbcsByteLength("abc"), 3);
}

TEST_F(Conversion, DefaultCodeFollowsTheSettingInEachProgramsTable)
{
    const CTextCodeConverter capture(CodecOptions::captureStation());
    const CTextCodeConverter older(CodecOptions::printTool());
    const struct {
        int setting; // -1: not set
        const char *main, *capture, *older;
    } cases[] = {
        {-1, "utf-8", "utf-8", "shift-jis"}, {0, "shift-jis", "shift-jis", "shift-jis"},
        {1, "euc-jp", "euc-jp", "euc"},      {5, "big5", "big-5", "big-5"},
        {9, "_autodetect_all", "_autodetect_all", "_autodetect_all"},
        {12, "utf-8", "utf-8", "shift-jis"},
    };
    for (const auto &c : cases) {
        if (c.setting < 0)
            VopaSet::instance().removeValue("Setting", "DefaultCharset");
        else
            __WriteProfileInt("Setting", "DefaultCharset", c.setting);
        QString name;
        converter.GetDefaultCharset(name);
        EXPECT_EQ(name, c.main) << c.setting;
        capture.GetDefaultCharset(name);
        EXPECT_EQ(name, c.capture) << c.setting;
        older.GetDefaultCharset(name);
        EXPECT_EQ(name, c.older) << c.setting;
    }
}

TEST_F(Conversion, AsciiNamesResolveToTheDefaultCode)
{
    __WriteProfileInt("Setting", "DefaultCharset", 1);
    const CTextCodeConverter capture(CodecOptions::captureStation());
    const struct {
        const char *name, *main, *capture;
    } cases[] = {
        {"US-ASCII", "euc-jp", "euc-jp"},
        {"ascii", "euc-jp", "ascii"},
        {"asciix", "asciix", "asciix"},
        {"utf-8", "utf-8", "utf-8"},
    };
    for (const auto &c : cases) {
        QString name = c.name;
        converter.ResolveAsciiCharset(name);
        EXPECT_EQ(name, c.main);
        name = c.name;
        capture.ResolveAsciiCharset(name);
        EXPECT_EQ(name, c.capture);
    }
}

TEST_F(Conversion, DisplayNames)
{
    EXPECT_EQ(CodeNames::displayName("shift-jis"), "Shift-JIS");
    EXPECT_EQ(CodeNames::displayName("big5"), QString::fromUtf8("繁体中国語(big-5)"));
    EXPECT_EQ(CodeNames::displayName("koi8-r"), "koi8-r");
}

TEST_F(Conversion, RoundTripsOfMixedJapaneseText)
{
    const QString text = QString::fromUtf16(u"見出し\r\n本文：①～ｶﾀｶﾅ「テスト」髙﨑\r\nabc ~\\");
    for (const char *code : {"shift-jis", "euc-jp", "iso-2022-jp", "utf-8", "unicode"}) {
        QByteArray bytes;
        ASSERT_TRUE(converter.ConvertToCharset(code, text, bytes)) << code;
        QString back;
        ASSERT_TRUE(converter.ConvertToUnicode(code, bytes, back)) << code;
        EXPECT_EQ(back, text) << code;
        QByteArray again;
        converter.ConvertToCharset(code, back, again);
        EXPECT_EQ(again, bytes) << code;
    }
}

TEST_F(Conversion, ControlsAndLeadingByteOrderMarksSurviveTheRoundTrip)
{
    // C1 controls in ISO-2022-JP once took the next character with them
    // (or were dropped at the end); a U+FEFF at the start of UTF-8 text was
    // read as a signature and dropped.
    const struct {
        const char *code;
        QString text;
    } cases[] = {
        {"iso-2022-jp", QString::fromUtf16(u"a\u0085b漢\u0090字ｱ\u0080ｲ\u009f")},
        {"iso-2022-jp", QString::fromUtf16(u"\u009c")},
        {"utf-8", QString::fromUtf16(u"\uFEFFabc")},
        {"utf-8", QString::fromUtf16(u"\uFEFF\uFEFF日本")},
    };
    for (const auto &c : cases) {
        QByteArray bytes;
        ASSERT_TRUE(converter.ConvertToCharset(c.code, c.text, bytes)) << c.code;
        QString back;
        ASSERT_TRUE(converter.ConvertToUnicode(c.code, bytes, back)) << c.code;
        EXPECT_EQ(back, c.text) << c.code << " " << bytes.toHex().constData();
    }
}

TEST_F(Conversion, TheWesternCodeReadsEveryByteAndWritesItBack)
{
    // The last code a paper may be read in: each byte is a character, the
    // five that windows-1252 leaves undefined the C1 controls of their
    // value, and the text writes back as the same bytes.
    QByteArray every; // byte b at b - 1: a zero byte would end the text
    for (int b = 1; b < 256; ++b)
        every += char(b);
    for (const char *code : {"iso-8859-1", "windows-1252", "latin1"}) {
        QString text;
        ASSERT_TRUE(converter.ConvertToUnicode(code, every, text)) << code;
        ASSERT_EQ(text.size(), every.size()) << code;
        EXPECT_FALSE(text.contains(QChar(0xfffd))) << code;
        EXPECT_EQ(text.mid(0x7f - 1, 3), QString::fromUtf16(u"\u007f€\u0081")) << code;
        EXPECT_EQ(text.mid(0x8c - 1, 5), QString::fromUtf16(u"Œ\u008dŽ\u008f\u0090")) << code;
        EXPECT_EQ(text.mid(0xe9 - 1, 2), QString::fromUtf16(u"éê")) << code;
        // No-break space aside, which the main program writes as a blank.
        QByteArray back;
        bool complete = false;
        ASSERT_TRUE(converter.ConvertToCharset(code, text.remove(0xa0 - 1, 1), back, &complete)) << code;
        EXPECT_TRUE(complete) << code;
        EXPECT_EQ(back.toHex(), QByteArray(every).remove(0xa0 - 1, 1).toHex()) << code;
    }
    QByteArray bytes;
    bool complete = true;
    converter.ConvertToCharset("iso-8859-1", u"a\u0100😀b", bytes, &complete);
    EXPECT_EQ(bytes, "a??b");
    EXPECT_FALSE(complete);
}

TEST_F(Conversion, EveryReadingEndsWithTheLettersACodeHeldBack)
{
    // windows-1255 and 1258 hold a letter back in case a combining mark
    // follows; a reading without the last call lost the last letter.
    const struct {
        const char *code;
        const char *bytes;
        const char16_t *text;
    } cases[] = {
        {"windows-1255", "f9ecfa", u"שלת"},
        {"windows-1255", "e0", u"א"},
        {"windows-1258", "ec4242", u"\u0301BB"},
        {"windows-1258", "41", u"A"},
    };
    for (const auto &c : cases) {
        QString text;
        ASSERT_TRUE(converter.ConvertToUnicode(c.code, hex(c.bytes), text)) << c.code;
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.code << " " << c.bytes;
        EXPECT_EQ(converter.ReadCleanly(c.code, hex(c.bytes)), QString::fromUtf16(c.text)) << c.code << " " << c.bytes;
    }
}

TEST_F(Conversion, AnEscapeThatIsNotWholeIsNoCleanIso2022Jp)
{
    // "ESC $" before "ESC ( J" once read as the characters ESC $ @, which
    // were written back as a real escape.
    for (const QByteArray &bytes : {QByteArray("a\x1b$\x1b(J@b"), QByteArray("\x1b$B$\"\x1b("), QByteArray("x\x1b")}) {
        EXPECT_FALSE(converter.ReadCleanly("iso-2022-jp", bytes).has_value()) << bytes.toHex().constData();
        EXPECT_FALSE(CTextCodeConverter::ReadsWithoutError(u"iso-2022-jp", bytes)) << bytes.toHex().constData();
    }
}

namespace {

// Every code the program offers: the default-code table, the code question
// and the charset commands, and the codes the platform detector names.
const char *const kOfferedCodes[] = {
    "shift-jis",    "euc-jp",       "utf-8",        "iso-8859-1",   "gb2312",       "big5",
    "euc-kr",       "johab",        "dos-874",      "iso-2022-jp",  "windows-1250", "windows-1251",
    "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
    "windows-1258", "iso-8859-2",   "iso-8859-5",   "iso-8859-7",   "iso-8859-8",   "iso-8859-9",
    "iso-8859-15",  "koi8-r",       "cp866",        "ibm855",       "ibm852",       "x-mac-cyrillic",
    "x-euc-tw",     "unicode",      "unicodefffe",
};

// Random bytes from a fixed seed, rich in what codes treat specially: high
// bytes, the no-break space, escapes and shifts, line ends, and the second
// forms of characters some codes hold twice.
QByteArray randomBytes(std::mt19937 &random)
{
    static const char kSpecial[] = {'\x1b', '$', '(', 'B', 'J', '@', 'I', '\x0e', '\x0f', '\xa0', '\r', '\n', '!'};
    static const char *const kPieces[] = {
        "\xed\x40", "\x87\x9a",     "\xfa\x4a", "\xfa\x54", "\xad\xf0",     "\x8f\xf3\xfd",     "\xf9\xf9",
        "\xa2\xcc", "\x8e\xa1\xa4\xa4", "\x1b$B", "\x1b$@", "\x1b&@\x1b$B", "\x1b(J",           "\x1b(I",
        "\x1b$(D", "-p",           "0!",       "\xb1",
    };
    QByteArray bytes;
    const int length = 1 + int(random() % 12);
    for (int i = 0; i < length; ++i) {
        const unsigned pick = random() % 5;
        if (pick == 0)
            bytes += kSpecial[random() % sizeof kSpecial];
        else if (pick == 1)
            bytes += kPieces[random() % std::size(kPieces)];
        else
            bytes += char(1 + random() % 255);
    }
    return bytes;
}

// Whether clean ISO-2022-JP bytes have their escapes where the writing puts
// them: each escape or shift changes the set and stands right before a
// character of the new set (or, back to ASCII, at the end), a control or
// blank stands in ASCII, the kana set is left by SI where SO took the text
// there, and each set is chosen one way throughout.
bool escapesWhereTheWritingPutsThem(QByteArrayView bytes)
{
    enum Set { Ascii, Kana, Jis0208, Jis0212 };
    static const std::pair<QByteArrayView, Set> kEscapes[] = {
        {"\x1b&@\x1b$B", Jis0208}, {"\x1b$(D", Jis0212}, {"\x1b$(B", Jis0208}, {"\x1b$(@", Jis0208},
        {"\x1b$B", Jis0208},       {"\x1b$@", Jis0208},  {"\x1b(B", Ascii},    {"\x1b(J", Ascii},
        {"\x1b(I", Kana},
    };
    Set set = Ascii, beforeShiftOut = Ascii;
    bool shiftedOut = false;
    bool pending = false;   // a change no character has needed yet
    bool shiftedIn = false; // that change an SI, which an escape may follow
    QByteArrayView ways[4];
    const auto change = [&](Set to, QByteArrayView way) {
        if (to == set || (pending && !shiftedIn) || (!ways[to].isEmpty() && ways[to] != way))
            return false;
        ways[to] = way;
        set = to;
        pending = true;
        shiftedIn = false;
        return true;
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = uchar(bytes[i]);
        if (b == 0x1b) {
            const auto *e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [&](const auto &e) { return bytes.sliced(i).startsWith(e.first); });
            if (e == std::end(kEscapes) || shiftedOut || !change(e->second, e->first))
                return false;
            i += e->first.size();
        } else if (b == 0x0e) {
            const Set from = set;
            if (!change(Kana, "\x0e"))
                return false;
            beforeShiftOut = from;
            shiftedOut = true;
            ++i;
        } else if (b == 0x0f) {
            if (!shiftedOut || pending)
                return false;
            set = beforeShiftOut;
            shiftedOut = false;
            pending = shiftedIn = true;
            ++i;
        } else if (b >= 0x80) {
            // C1 controls and eight-bit kana stand in any set.
            if (pending || (b >= 0xa1 && !ways[Kana].isEmpty() && ways[Kana] != "8"))
                return false;
            if (b >= 0xa1)
                ways[Kana] = "8";
            ++i;
        } else {
            if ((b <= 0x20 || b == 0x7f) && set != Ascii)
                return false;
            pending = false;
            i += set == Jis0208 || set == Jis0212 ? 2 : 1;
        }
    }
    return !pending || (set == Ascii && !shiftedOut);
}

// Nearly ISO-2022-JP made of clean bytes: strays at their end, a character
// cut off (one byte of a pair) or an escape cut off, and a character cut
// just before the escape that takes the text back to ASCII at the end.
QList<QByteArray> strayEndsOf(const QByteArray &bytes, std::mt19937 &random)
{
    static const char *const kCutEscapes[] = {"\x1b", "\x1b$", "\x1b(", "\x1b$(", "\x1b&@"};
    const char cut = char(0x21 + random() % 0x5e);
    const QByteArray back = bytes.contains("\x1b(J") ? "\x1b(J" : "\x1b(B";
    QList<QByteArray> nearly = {bytes + cut, bytes + kCutEscapes[random() % std::size(kCutEscapes)],
                                bytes + cut + back};
    if (bytes.endsWith(back))
        nearly += bytes.first(bytes.size() - back.size()) + cut + back;
    return nearly;
}

} // namespace

// Every code keeps the bytes it read cleanly, with the forms of what it
// holds twice that the bytes held; ISO-2022-JP keeps them where its escapes
// stand where the writing puts them, and reads back as it was otherwise.
// Nearly ISO-2022-JP, with strays at its end, keeps its bytes too.
TEST_F(Conversion, EveryCodeTheProgramOffersWritesBackWhatItReadCleanly)
{
    int strayEnds = 0;
    std::mt19937 cuts(59);
    for (const char *code : kOfferedCodes) {
        const bool iso2022Jp = QByteArrayView(code) == "iso-2022-jp";
        std::mt19937 random(20240501);
        int clean = 0, kept = 0;
        for (int n = 0; n < 6000; ++n) {
            // UTF-16 is written with its byte-order mark.
            const QByteArray mark = QByteArrayView(code) == "unicode" ? "\xff\xfe"
                : QByteArrayView(code) == "unicodefffe"             ? "\xfe\xff"
                                                                    : "";
            const QByteArray bytes = mark + randomBytes(random);
            const std::optional<QString> text = converter.ReadCleanly(code, bytes);
            if (!text)
                continue;
            ++clean;
            const HeldForms held = CTextCodeConverter::FindHeldForms(code, bytes, *text);
            QByteArray written;
            bool complete = false;
            ASSERT_TRUE(converter.ConvertToCharset(code, *text, written, &complete, &held)) << code;
            const std::string what = std::string(code) + " " + bytes.toHex(' ').toStdString();
            EXPECT_TRUE(complete) << what;
            QString again;
            converter.ConvertToUnicode(code, written, again);
            EXPECT_EQ(again, *text) << what;
            if (iso2022Jp && !escapesWhereTheWritingPutsThem(bytes))
                continue;
            ++kept;
            EXPECT_EQ(written.toHex(' '), bytes.toHex(' ')) << what;
            for (const QByteArray &nearly : iso2022Jp ? strayEndsOf(bytes, cuts) : QList<QByteArray>()) {
                QString marked;
                converter.ConvertToUnicode(code, nearly, marked, StrayRead::Mark);
                if (!StrayBytes::Contains(marked))
                    continue;
                ++strayEnds;
                const HeldForms heldThere = CTextCodeConverter::FindHeldForms(code, nearly, marked);
                ASSERT_TRUE(converter.ConvertToCharset(code, marked, written, &complete, &heldThere));
                EXPECT_TRUE(complete) << nearly.toHex(' ').toStdString();
                EXPECT_EQ(written.toHex(' ').toStdString(), nearly.toHex(' ').toStdString());
            }
        }
        EXPECT_GT(clean, 100) << code;
        EXPECT_GT(kept, iso2022Jp ? 100 : clean - 1) << code;
    }
    EXPECT_GT(strayEnds, 200);
}

TEST_F(Conversion, CharactersHeldTwiceAreWrittenInTheFormTheCodeWrites)
{
    // As Windows writes them: the NEC-selected IBM row as the IBM row, the
    // NEC row's signs that JIS holds as JIS's; ISO-2022-JP's older escapes
    // as ESC $ B and ESC ( B.
    const struct {
        const char *code;
        QByteArray bytes, written;
    } cases[] = {
        {"shift-jis", hex("ed40"), hex("fa5c")},
        {"shift-jis", hex("879a"), hex("81e6")},
        {"euc-jp", hex("adf5"), hex("a2e5")},
        {"iso-2022-jp", QByteArray("\x1b$@0!\x1b(J"), QByteArray("\x1b$B0!\x1b(B")},
    };
    for (const auto &c : cases) {
        const std::optional<QString> text = converter.ReadCleanly(c.code, c.bytes);
        ASSERT_TRUE(text.has_value()) << c.code;
        QByteArray written;
        converter.ConvertToCharset(c.code, *text, written);
        EXPECT_EQ(written.toHex(' '), c.written.toHex(' ')) << c.code;
    }
}

namespace {

// The bytes written of text read from bytes in code and then edited, with
// the forms the bytes held.
QByteArray writtenAfterEdit(CTextCodeConverter &converter, const char *code, const QByteArray &bytes,
                            const std::function<QString(QString)> &edit)
{
    const std::optional<QString> text = converter.ReadCleanly(code, bytes);
    EXPECT_TRUE(text.has_value()) << code << " " << bytes.toHex(' ').constData();
    const HeldForms held = CTextCodeConverter::FindHeldForms(code, bytes, text.value_or(QString()));
    QByteArray written;
    bool complete = false;
    converter.ConvertToCharset(code, edit(text.value_or(QString())), written, &complete, &held);
    EXPECT_TRUE(complete) << code << " " << bytes.toHex(' ').constData();
    return written;
}

} // namespace

// A character its code holds in two forms comes back in the form the bytes
// held, after an edit elsewhere too; the same character typed takes that
// form, the paper's. Held in both forms it is written in the code's own.
TEST_F(Conversion, CharactersHeldInASecondFormAreWrittenAsTheBytesHeldThem)
{
    const struct {
        const char *code;
        QByteArray held, own; // the second form, and the one the code writes
    } cases[] = {
        {"shift-jis", hex("ed40"), hex("fa5c")},      // NEC-selected IBM 纊
        {"shift-jis", hex("879a"), hex("81e6")},      // NEC row 13 ∵
        {"shift-jis", hex("fa4a"), hex("8754")},      // IBM Ⅰ
        {"shift-jis", hex("fa54"), hex("81ca")},      // IBM ¬
        {"euc-jp", hex("adf0"), hex("a2e2")},         // ≒
        {"euc-jp", hex("8ff3fd"), hex("adb5")},       // IBM Ⅰ
        {"euc-jp", hex("8fa2b7"), hex("a1c1")},       // JIS X 0212's ～
        {"big5", hex("f9f9"), hex("a2a4")},           // ═
        {"big5", hex("a2cc"), hex("a451")},           // 十
        {"x-euc-tw", hex("8ea1a4a4"), hex("a4a4")},   // plane 1 in four bytes
        {"iso-2022-jp", QByteArray("\x1b$B-p\x1b(B"), QByteArray("\x1b$B\"b\x1b(B")},
        {"iso-2022-jp", QByteArray("\x1b$(Ds}\x1b(B"), QByteArray("\x1b$B-5\x1b(B")},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = "a" + c.held + "b";
        const auto same = [](QString text) { return text; };
        EXPECT_EQ(writtenAfterEdit(converter, c.code, bytes, same).toHex(' '), bytes.toHex(' ')) << c.code;
        // Typed far from it, and the character itself typed again.
        const auto typed = [](QString text) { return "x" + text + text.mid(1, text.size() - 2); };
        EXPECT_EQ(writtenAfterEdit(converter, c.code, bytes, typed).toHex(' '), ("x" + bytes + c.held).toHex(' '))
            << c.code;
        // Held both ways: as the code writes it.
        const std::optional<QString> both = converter.ReadCleanly(c.code, c.held + c.own);
        QByteArray own;
        converter.ConvertToCharset(c.code, both.value_or(QString()), own);
        EXPECT_EQ(both.value_or(QString()).size(), 2) << c.code;
        EXPECT_EQ(writtenAfterEdit(converter, c.code, c.held + c.own, same).toHex(' '), own.toHex(' ')) << c.code;
        // Another code writes its own forms.
        const std::optional<QString> text = converter.ReadCleanly(c.code, c.held);
        const HeldForms held = CTextCodeConverter::FindHeldForms(c.code, c.held, text.value_or(QString()));
        QByteArray utf8;
        converter.ConvertToCharset("utf-8", text.value_or(QString()), utf8, nullptr, &held);
        EXPECT_EQ(utf8, text.value_or(QString()).toUtf8()) << c.code;
    }
}

// An ISO-2022-JP text comes back in the ways its bytes chose their sets,
// also after an edit far from them, and what is typed chooses its sets the
// same ways.
TEST_F(Conversion, Iso2022JpIsWrittenInTheWaysItsBytesChoseTheirSets)
{
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray typed; // "漢ｶ\r\n" written in front
    } cases[] = {
        {"JIS C 6226 and JIS Roman", "\x1b$@0!\x1b(J abc", "\x1b$@4A\x1b(I6\x1b(J\r\n"},
        {"JIS X 0208 and JIS Roman", "a\x1b$B0!\x1b(Jb", "\x1b$B4A\x1b(I6\x1b(J\r\n"},
        {"JIS X 0208 of 1990", "\x1b&@\x1b$B0!\x1b(B", "\x1b&@\x1b$B4A\x1b(I6\x1b(B\r\n"},
        {"ending in kanji", "a\x1b$B0!", "\x1b$B4A\x1b(I6\x1b(B\r\n"},
        {"kana by SO and SI", "a\x0e" "12\x0f" "b\x1b$B0!\x0e" "3\x0f" "0!\x1b(B", "\x1b$B4A\x0e" "6\x0f\x1b(B\r\n"},
        {"eight-bit kana", "a\xb1\xb2\x1b$B0!\xb3\x1b(B", "\x1b$B4A\xb6\x1b(B\r\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(writtenAfterEdit(converter, "iso-2022-jp", c.bytes, [](QString text) { return text; }), c.bytes)
            << c.what;
        EXPECT_EQ(writtenAfterEdit(converter, "iso-2022-jp", c.bytes, [](QString text) { return u"漢ｶ\r\n"_qs + text; }),
                  c.typed + c.bytes)
            << c.what;
    }
    // What cannot be kept without its place: an escape that changes nothing
    // or that no character uses, a line break in a set other than ASCII, a
    // set chosen two ways.
    const std::pair<QByteArray, QByteArray> normal[] = {
        {"\x1b(Ba\x1b$B\x1b(Bb", "ab"},
        {"\x1b$B0!\r\n0!\x1b(B", "\x1b$B0!\x1b(B\r\n\x1b$B0!\x1b(B"},
        {"\x1b$@0!\x1b(B \x1b$B0!\x1b(B", "\x1b$B0!\x1b(B \x1b$B0!\x1b(B"},
    };
    for (const auto &[bytes, written] : normal)
        EXPECT_EQ(writtenAfterEdit(converter, "iso-2022-jp", bytes, [](QString text) { return text; }), written);
}
