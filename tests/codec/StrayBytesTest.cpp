#include "store/codec/StrayBytes.h"

#include "platform/VopaSet.h"
#include "store/codec/CTextCodeConverter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
QString u(const char16_t *text) { return QString::fromUtf16(text); }

// Up to ten random bytes, one in four of them from special.
QByteArray randomBytes(std::mt19937 &random, QByteArrayView special)
{
    QByteArray bytes;
    for (int length = 1 + int(random() % 10); length > 0; --length)
        bytes += char(random() % 4 ? 1 + random() % 255 : special[random() % special.size()]);
    return bytes;
}

class StrayBytesTest : public ::testing::Test
{
protected:
    void SetUp() override { __WriteProfileInt("Setting", "DefaultCharset", 2); }

    // The bytes read with their marks, and what writing that text gives.
    std::pair<QString, QByteArray> readAndWrite(const char *code, const QByteArray &bytes, bool *complete = nullptr)
    {
        QString text;
        EXPECT_TRUE(converter.ConvertToUnicode(code, bytes, text, StrayRead::Mark)) << code;
        QByteArray written;
        EXPECT_TRUE(converter.ConvertToCharset(code, text, written, complete)) << code;
        return {text, written};
    }

    CTextCodeConverter converter;
};

} // namespace

TEST_F(StrayBytesTest, EachStrayByteReadsAsItsMarkAndIsWrittenBackAsItWas)
{
    const struct {
        const char *what;
        const char *code;
        QByteArray bytes;
        const char16_t *text;
        QByteArray written; // where not the bytes themselves
    } cases[] = {
        {"a byte no pair ends with", "shift-jis", hex("82a082ff0d0a"), u"あ\xdc82\xdcff\r\n"},
        {"a pair cut by the end", "shift-jis", hex("82a082"), u"あ\xdc82"},
        {"a pair that is no character", "shift-jis", hex("854041"), u"\xdc85@A"},
        {"EUC-JP cut by the end", "euc-jp", hex("a4a2a4"), u"あ\xdca4"},
        {"EUC-JP three bytes cut", "euc-jp", hex("a4a28fa1"), u"あ\xdc8f\xdca1"},
        {"EUC-JP bad byte", "euc-jp", hex("a4a2ff41"), u"あ\xdcff" u"A"},
        {"UTF-8 stray byte", "utf-8", hex("e38182ff41"), u"あ\xdcff" u"A"},
        {"UTF-8 cut by the end", "utf-8", hex("41e381"), u"A\xdce3\xdc81"},
        {"UTF-8 broken sequence", "utf-8", hex("e38141"), u"\xdce3\xdc81" u"A"},
        {"UTF-8 overlong", "utf-8", hex("c0af"), u"\xdcc0\xdcaf"},
        {"UTF-8 surrogate", "utf-8", hex("eda080"), u"\xdced\xdca0\xdc80"},
        {"GBK cut", "gb2312", hex("cfd4ca"), u"显\xdcca"},
        {"a byte windows-1253 leaves undefined", "windows-1253", hex("e1aa"), u"α\xdcaa"},
        {"an escape cut by the end", "iso-2022-jp", QByteArray("\x1b$B$\"\x1b("), u"あ\xdc1b\xdc28"},
        {"a high byte in ISO-2022-JP", "iso-2022-jp", QByteArray("\x1b$B$\"\xff$$\x1b(B"), u"あ\xdcffい"},
        // ISO-2022-JP's escapes are written where the writing needs them:
        // after a stray ESC the next character's set is chosen anew.
        {"an escape that is none", "iso-2022-jp", QByteArray("a\x1b$\x1b(J@"), u"a\xdc1b$@",
         QByteArray("a\x1b\x1b(B$@")},
        {"a lone byte in a two-byte set", "iso-2022-jp", QByteArray("\x1b$B$\"$\r\n\x1b(B"), u"あ\xdc24\r\n",
         QByteArray("\x1b$B$\"$\x1b(B\r\n")},
    };
    for (const auto &c : cases) {
        bool complete = false;
        const auto [text, written] = readAndWrite(c.code, c.bytes, &complete);
        EXPECT_EQ(text, u(c.text)) << c.what;
        EXPECT_EQ(written.toHex(' '), (c.written.isEmpty() ? c.bytes : c.written).toHex(' ')) << c.what;
        EXPECT_TRUE(complete) << c.what;
    }
    // A reading for display keeps its replacement characters.
    QString shown;
    converter.ConvertToUnicode("shift-jis", hex("82a082ff"), shown);
    EXPECT_EQ(shown, u"あ\xfffd\xfffd");
}

TEST_F(StrayBytesTest, AnyBytesOfEveryCodeReadWithMarksWriteBackAsTheyWere)
{
    // Apart from the forms Shift_JIS, EUC-JP and Big5 write otherwise
    // (ConversionTest), whose text stays as it was; ISO-2022-JP also writes
    // its escapes where it needs them, and a stray its shift made one may
    // read as a character there: such text is not written whole.
    const char *const codes[] = {"shift-jis", "euc-jp",       "utf-8",        "iso-8859-1",   "gb2312",
                                 "big5",      "euc-kr",       "johab",        "dos-874",      "iso-2022-jp",
                                 "koi8-r",    "windows-1253", "windows-1255", "windows-1258", "x-euc-tw"};
    for (const char *code : codes) {
        const QByteArrayView name(code);
        const bool oneForm = name == "shift-jis" || name == "euc-jp" || name == "big5" || name == "iso-2022-jp";
        std::mt19937 random(7);
        for (int n = 0; n < 3000; ++n) {
            const QByteArray bytes = randomBytes(random, "\x1b$(BJ\x0e\xa0");
            bool complete = false;
            const auto [text, written] = readAndWrite(code, bytes, &complete);
            const std::string what = std::string(code) + " " + bytes.toHex(' ').toStdString();
            EXPECT_TRUE(complete || name == "iso-2022-jp") << what;
            if (!oneForm) {
                EXPECT_EQ(written.toHex(' '), bytes.toHex(' ')) << what;
            } else if (complete) {
                QString again;
                converter.ConvertToUnicode(code, written, again, StrayRead::Mark);
                EXPECT_EQ(again, text) << what;
            }
        }
    }
}

// A stray byte of ISO-2022-JP is written back in the set that made it one,
// as it stood where it can; where it would join what is beside it, apart
// in a set of its own. Either way the text is written whole, so no save is
// refused for it.
TEST_F(StrayBytesTest, Iso2022JpStraysAreWrittenWhereTheyStayStrays)
{
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray written; // where not the bytes themselves
    } cases[] = {
        {"a byte its shift made a stray", "abc\x0e" "a\x0f" "def", {}},
        {"a lone byte chosen by its escape", "abc\x1b$B0\x1b(Bdef", {}},
        {"an escape that is none", "a\x1bx\x1b$B0!\x1b(B", {}},
        {"a pair JIS X 0212 lacks", "\x1b$(D!!\x1b(B", "\x1b$B!\x1b$B!"},
        // Strays at the end: the return to ASCII after them stays, and an
        // escape cut off where ASCII stands stays as it was.
        {"a character cut before the return to ASCII", "ab\x1b$B$\"&0&\x1b(B", {}},
        {"an escape cut by the end in ASCII", "abc\x1b$", {}},
    };
    for (const auto &c : cases) {
        QString text;
        ASSERT_TRUE(converter.ConvertToUnicode("iso-2022-jp", c.bytes, text, StrayRead::Mark));
        ASSERT_TRUE(StrayBytes::Contains(text)) << c.what;
        const HeldForms held = CTextCodeConverter::FindHeldForms("iso-2022-jp", c.bytes, text);
        for (const HeldForms *forms : {&held, static_cast<const HeldForms *>(nullptr)}) {
            QByteArray written;
            bool complete = false;
            converter.ConvertToCharset("iso-2022-jp", text, written, &complete, forms);
            EXPECT_TRUE(complete) << c.what;
            if (forms)
                EXPECT_EQ(written.toHex(' '), (c.written.isEmpty() ? c.bytes : c.written).toHex(' ')) << c.what;
        }
    }
    std::mt19937 random(11);
    for (int n = 0; n < 3000; ++n) {
        const QByteArray bytes = randomBytes(random, "\x1b$(BJ\x0e\x0f!@I");
        bool complete = false;
        const auto [text, written] = readAndWrite("iso-2022-jp", bytes, &complete);
        EXPECT_TRUE(complete) << bytes.toHex(' ').constData();
    }
}

TEST_F(StrayBytesTest, AMarkThatWouldNotReadBackMakesTheWritingIncomplete)
{
    const struct {
        const char *what;
        const char *code;
        QString text;
        const char *bytes;
        bool complete;
    } cases[] = {
        // Into another code: the byte is written, and where it reads as a
        // mark again, that is whole.
        {"a Shift_JIS byte in UTF-8", "utf-8", u"あ\xdc82\xdcff"_qs, "e38182" "82ff", true},
        {"a Shift_JIS byte in Latin-1's undefined place", "windows-1253", u"a\xdcaa"_qs, "61aa", true},
        // Where the byte reads as a character of its own.
        {"a C1 control in EUC-JP", "euc-jp", u"\xdc82"_qs, "82", false},
        {"ASCII in UTF-8", "utf-8", u"\xdc1b"_qs, "1b", false},
        // Where it joins what was typed beside it.
        {"a cut lead byte and a letter", "shift-jis", u"あ\xdc82" u"a"_qs, "82a08261", false},
        {"marks that make a character", "utf-8", u"\xdce3\xdc81\xdc82"_qs, "e38182", false},
        // UTF-16 writes every unit as it is: a mark is a unit there.
        {"UTF-16", "unicode", u"a\xdc82"_qs, "fffe610082dc", true},
    };
    for (const auto &c : cases) {
        QByteArray bytes;
        bool complete = !c.complete;
        converter.ConvertToCharset(c.code, c.text, bytes, &complete);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.bytes)) << c.what;
        EXPECT_EQ(complete, c.complete) << c.what;
    }
}

TEST(StrayBytes, AMarkIsALoneLowSurrogateOnly)
{
    const QString text = u"a\xdc41😀\xdcff"_qs; // 😀 is D83D DE00
    EXPECT_TRUE(StrayBytes::IsMarkAt(text, 1));
    EXPECT_FALSE(StrayBytes::IsMarkAt(text, 0));
    EXPECT_FALSE(StrayBytes::IsMarkAt(u"\xd83d\xdc41"_qs, 1)); // 🐁's low half
    EXPECT_EQ(StrayBytes::Find(text), 1);
    EXPECT_EQ(StrayBytes::Find(text, 2), 4);
    EXPECT_EQ(StrayBytes::Find(QString(200, u'x') + QChar(0xdc00)), 200);
    EXPECT_EQ(StrayBytes::Without(text), u"a😀"_qs);
    EXPECT_EQ(StrayBytes::ByteOf(text[4].unicode()), 0xff);
}
