/*
 * Checks PaperCharset's text test and PaperText's helpers: line-end detection and CRLF filling,
 * turning bracket pairs into markers and back, finding marker pairs, safe file names and the
 * titles read back from them, and encoding. Most tests are tables of input and expected result
 * that are run through each helper in turn. The encoding tests use a fresh CTextCodeConverter and
 * check both the bytes it writes and whether it refuses text at all.
 */
#include "store/PaperText.h"

#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns the char16_t literals in the tables into QStrings, since they hold characters outside
// Latin-1.
QString u(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

// IsTextContent gives false only when a zero byte has more data after it. Two trailing zeros still
// count as text, and so does an empty array.
TEST(PaperText, TextTestLooksForAZeroFollowedByData)
{
    const struct {
        QByteArray bytes;
        bool text;
    } cases[] = {
        {QByteArray("\x41\x00\x42\x43\x44", 5), false},
        {QByteArray("\x41\x00\x42", 3), true},   // the last two bytes are not looked at
        {QByteArray("\x41\x42\x00\x00", 4), true},
        {QByteArray("\x82\x00\x41\x42\x43", 5), true}, // a lead byte takes its next byte along
        {QByteArray(), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::IsTextContent(c.bytes), c.text) << c.bytes.toHex().constData();
}

// A text with only bare line feeds gives "\n", and one with only bare carriage returns gives "\r".
// Mixed ends, or no line end at all, give "\r\n". WithCrLf changes a text only when its style is a
// bare end. In "\na\nb" the leading line feed stays bare, so only the later one gains its "\r".
TEST(PaperText, LineEndStyleAndMissingCarriageReturns)
{
    const struct {
        const char *text;
        const char *style;
        const char *withCrLf;
    } cases[] = {
        {"a\nb\nc", "\n", "a\r\nb\r\nc"},
        {"\na\nb", "\n", "\na\r\nb"},
        {"a\rb\r", "\r", "a\r\nb\r\n"},
        {"a\r\nb\r\nc\r\n", "\r\n", "a\r\nb\r\nc\r\n"},
        {"a\r\nb\r\nc\r\nd\re\rf\rg\rh\r", "\r\n", "a\r\nb\r\nc\r\nd\re\rf\rg\rh\r"},
        {"one line", "\r\n", "one line"},
        {"a\r\nb\nc", "\r\n", "a\r\nb\nc"},
    };
    // The QByteArray and QString overloads are held to the same table, so both must agree on every
    // case.
    for (const auto &c : cases) {
        EXPECT_EQ(PaperText::LineEndStyle(QByteArray(c.text)), QString::fromLatin1(c.style)) << c.text;
        EXPECT_EQ(PaperText::LineEndStyle(QString::fromLatin1(c.text)), QString::fromLatin1(c.style)) << c.text;
        EXPECT_EQ(PaperText::WithCrLf(QByteArray(c.text)), QByteArray(c.withCrLf)) << c.text;
        EXPECT_EQ(PaperText::WithCrLf(QString::fromLatin1(c.text)), QString::fromLatin1(c.withCrLf)) << c.text;
    }
    // Only the first ten line ends count.
    EXPECT_EQ(PaperText::LineEndStyle(QByteArray("\r\n").repeated(10) + QByteArray("\n").repeated(20)), "\r\n");
}

// Only one span is open at a time. In "[[a[[b]]c]]" the inner pair becomes markers and the outer
// brackets stay as they are. In "[[[x]]]" the first two and the last two brackets of each run
// become the markers. A close with nothing open stays a close, and an open that is never closed
// stays an open.
TEST(PaperText, BracketsBecomeMarkersOnceWithOneOpenSpan)
{
    const struct {
        const char16_t *text;
        const char16_t *shown;
    } cases[] = {
        {u"x[[a]]y", u"x｢a｣y"},         {u"[[a[[b]]c]]", u"[[a｢b｣c]]"}, {u"[[[x]]]", u"｢[x]｣"},
        {u"[[x]]]", u"｢x]｣"},            {u"]]a[[", u"]]a[["},          {u"[[a", u"[[a"},
        {u"[[a]] [[b]]", u"｢a｣ ｢b｣"}, {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperText::BracketsToMarkers(u(c.text)), u(c.shown)) << u(c.text).toStdString();
}

// Only a ".txt" extension turns markers back into brackets, and the match ignores case.
TEST(PaperText, MarkersAreBracketsOnlyInTextPapers)
{
    EXPECT_EQ(PaperText::MarkersForSave(u(u"x｢a｣y"), ".txt"), "x[[a]]y");
    EXPECT_EQ(PaperText::MarkersForSave(u(u"x｢a｣y"), ".TXT"), "x[[a]]y");
    // Other papers keep them: nothing of the text is lost on saving.
    EXPECT_EQ(PaperText::MarkersForSave(u(u"x｢a｣y"), ".html"), u(u"x｢a｣y"));
    EXPECT_EQ(PaperText::MarkersForSave(u(u"x｢a｣y"), ".md"), u(u"x｢a｣y"));
}

// Pairs are UTF-16 indexes of the open and close markers. In "｢a｢b｣｣" the first open pairs with
// the first close, giving {0, 4}. The inner open and the last close are left unpaired.
TEST(PaperText, MarkerPairsOfTheEditorText)
{
    using Pairs = QList<std::pair<int, int>>;
    EXPECT_EQ(PaperText::FindMarkerPairs(u"a｢b｣c｢d｣"), (Pairs{{1, 3}, {5, 7}}));
    EXPECT_EQ(PaperText::FindMarkerPairs(u"｢a｢b｣｣"), (Pairs{{0, 4}}));
    EXPECT_EQ(PaperText::FindMarkerPairs(u"｣a｢b"), Pairs{});
}

TEST(PaperText, SafeFileNamesAndTheirTitleLines)
{
    // Each unsafe character becomes a fullwidth form, the tab becomes four blanks, the backslash
    // becomes ￥, and the CR and LF are dropped.
    QString name = QString::fromUtf8("a/b:c\t\"d\",e;f*g?h<i>j|k%l\\m\r\n");
    PaperText::MakeSafeFileName(name);
    EXPECT_EQ(name, u(u"a／b：c    ”d”，e；f＊g？h＜i＞j｜k％l￥m"));
    // The title turns the fullwidth forms back into plain characters, except ％. The four blanks
    // from the tab stay blanks.
    EXPECT_EQ(PaperText::TitleFromFileName(name), u(u"a/b:c    \"d\",e;f*g?h<i>j|k％l\\m"));
}

// The text's "\r\n" ends are rewritten to the chosen line end. The second field asks for a
// signature.
TEST(PaperText, EncodingWritesTheLineEndsAndSignatureAndRefusesNothing)
{
    CTextCodeConverter converter;
    const QString text = u(u"あ\r\nい\r\n");
    EXPECT_EQ(PaperText::Encode(converter, text, "shift-jis", {"\n", false}).value().toHex(), "82a00a82a20a");
    EXPECT_EQ(PaperText::Encode(converter, text, "shift-jis", {"\r", false}).value().toHex(), "82a00d82a20d");
    EXPECT_EQ(PaperText::Encode(converter, text, "utf-8", {"\r\n", true}).value().toHex(), "efbbbfe381820d0ae381840d0a");
    EXPECT_EQ(PaperText::Encode(converter, text, "unicode", {"\n", false}).value().toHex(), "fffe42300a0044300a00");
    // The signature belongs to UTF-8 only.
    EXPECT_EQ(PaperText::Encode(converter, "a", "euc-jp", {"\r\n", true}).value(), "a");
    // An unknown code refuses any text that has characters in it. Empty text still gives empty
    // bytes.
    EXPECT_FALSE(PaperText::Encode(converter, text, "x-no-such-code", {}).has_value());
    EXPECT_EQ(PaperText::Encode(converter, QString(), "x-no-such-code", {}).value(), QByteArray());
}

// Encode gives no value when the code cannot hold every character, and U+FFFD counts as one it
// cannot hold.
TEST(PaperText, TextACodeCannotHoldIsNotEncodedInIt)
{
    CTextCodeConverter converter;
    const struct {
        const char16_t *text;
        const char *code;
        bool written;
    } cases[] = {
        {u"caf\u00e9 日本語", "iso-8859-1", false},
        {u"絵文字 😀", "shift-jis", false},
        {u"絵文字 😀", "euc-jp", false},
        {u"読めない\ufffd", "shift-jis", false},
        {u"한국어", "iso-2022-jp", false},
        {u"絵文字 😀", "utf-8", true},
        {u"caf\u00e9", "iso-8859-1", true},
        // The no-break space is written as a blank on purpose.
        {u"a\u00a0b", "euc-jp", true},
        {u"①～ｶﾅ", "shift-jis", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PaperText::Encode(converter, u(c.text), c.code, {}).has_value(), c.written)
            << c.code << " " << u(c.text).toStdString();
    }
}
