/*
 * Tests how CTextCodeConverter names the code of a byte buffer. Byte-order marks, escapes and
 * 7-bit text decide first. Otherwise a byte scan scores UTF-8, Shift_JIS and EUC-JP. Where the
 * scores leave no answer, a platform detector is asked; FakeDetector stands in for it, and the
 * test checks that its answer is renamed and kept only if the bytes read in that code without
 * error. Further tests cover the older byte classifier and its sampled vote, charsets declared in
 * HTML and MHT text, and the option sets for the print tool, link converter and capture station,
 * which change these paths. The fixture resets two profile settings before each test because both
 * change the results.
 */
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeScan.h"

#include "platform/VopaSet.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

namespace {

// Turns hex digits into bytes for the sequences the tests spell out.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
// The input bytes come from the converter's own encoder for the named code, not from a fixed
// table.
QByteArray encoded(const char *code, const char16_t *text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    converter.ConvertToCharset(code, QString::fromUtf16(text), bytes);
    return bytes;
}

// A platform detector that answers one name and remembers what it saw.
struct FakeDetector
{
    // An empty optional makes the detector fail. An empty array is an answer that names no code,
    // and the test at 190 expects that to fail too.
    std::optional<QByteArray> answer;
    // Held by shared pointer so that the lambda handed to the converter and the FakeDetector that
    // made it add to and read the same list; the print-tool test reads it after detection.
    std::shared_ptr<QList<QByteArray>> seen = std::make_shared<QList<QByteArray>>();

    CTextCodeConverter::PlatformDetector operator()() const
    {
        // Captures copies of the answer and the pointer, so a temporary FakeDetector, as in
        // FakeDetector{...}(), may be destroyed while the converter keeps calling the lambda.
        return [a = answer, s = seen](QByteArrayView bytes) {
            s->append(bytes.toByteArray());
            return a;
        };
    }
};

// Shift_JIS and EUC-JP score alike and above UTF-8: the byte scan decides
// nothing and the platform detector is asked.
const QByteArray kUndecided = hex("e0a1");

class Detection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Profile writes outlast a test, so each test starts from these values. DefaultCharset 2
        // names neither Shift_JIS nor EUC-JP (see the undecided-vote cases), and ATLCharsetInfo 0
        // keeps the detail display off.
        __WriteProfileInt("Setting", "DefaultCharset", 2);
        __WriteProfileInt("Debug", "ATLCharsetInfo", 0);
    }
    QString detect(CTextCodeConverter &converter, const QByteArray &bytes, BOOL expected = TRUE)
    {
        // Starts as "untouched" so a case can tell a call that leaves the name alone from one that
        // sets it to "".
        QString name = "untouched";
        EXPECT_EQ(converter.DetectCharset(bytes, name), expected) << bytes.toHex().constData();
        return name;
    }
};

} // namespace

TEST_F(Detection, TheByteScanDecidesTheCommonCodes)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *name;
    } cases[] = {
        {"little-endian mark alone", hex("fffe"), "unicode"},
        {"big-endian mark", hex("feff0041"), "unicode"},
        {"one FF byte is no mark", hex("ff"), "koi8-r"},
        {"ISO-2022-JP escape", QByteArray("ab\x1b$B$\"\x1b(B"), "ISO-2022-JP"},
        {"escape after a high byte", QByteArray("\x80\x1b$B$\"\x1b(B"), "koi8-r"},
        {"plain 7-bit", QByteArray("hello, world\r\n"), "ascii"},
        // Bytes that are no UTF-8 are never read as UTF-8, whatever the
        // scores: the platform detector decides these.
        {"Latin-1 e-acute last", hex("636166e9"), "koi8-r"},
        {"Latin-1 e-acute inside", QByteArray("caf\xe9 au lait"), "koi8-r"},
        {"Shift_JIS Japanese", encoded("shift-jis", u"日本語のテキストです。"), "shift-jis"},
        {"EUC-JP Japanese", encoded("euc-jp", u"日本語のテキストです。"), "euc-jp"},
        {"UTF-8 Japanese", encoded("utf-8", u"日本語のテキストです。"), "utf-8"},
        // EF BB is no pair of Shift_JIS: the platform detector decides.
        {"UTF-8 signature over Shift_JIS bytes", hex("efbbbf") + encoded("shift-jis", u"日本語"), "koi8-r"},
        // The scan knows only Japanese: Chinese and Korean double-byte text
        // scores as EUC-JP unless a page declares its code.
        {"Chinese GBK", encoded("gb2312", u"中文文本测试"), "euc-jp"},
        {"Korean EUC-KR", encoded("euc-kr", u"한국어 문서"), "euc-jp"},
    };
    // Each case gets a new converter and a detector that answers "KOI8-R". A "koi8-r" result
    // therefore marks a case the scan left to the detector, and it also shows that the detector's
    // name is lower-cased.
    for (const auto &c : cases) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector(FakeDetector{QByteArray("KOI8-R")}());
        EXPECT_EQ(detect(converter, c.bytes), c.name) << c.what;
    }
}

TEST_F(Detection, EmptyBytesLeaveTheName)
{
    CTextCodeConverter converter;
    // Empty input returns FALSE and leaves the name as it was, whereas a failed detection sets it
    // to "" (see 194).
    EXPECT_EQ(detect(converter, QByteArray(), FALSE), "untouched");
}

TEST_F(Detection, ScoresAndMarksAreLeftInTheFields)
{
    CTextCodeConverter converter;
    // DetectCodeType returns the type and leaves the scores and marks in fields that the accessors
    // read afterwards.
    EXPECT_EQ(converter.DetectCodeType(hex("fffe")), CTextCodeConverter::CodeUtf16LE);
    EXPECT_TRUE(converter.utf16LittleEndianMark());
    // The next call starts afresh: the little-endian mark from the call before reads false
    // afterwards.
    EXPECT_EQ(converter.DetectCodeType(kUndecided), CTextCodeConverter::CodeNone);
    EXPECT_EQ(converter.sjisScore(), 2);
    EXPECT_EQ(converter.eucScore(), 2);
    EXPECT_EQ(converter.utf8Score(), 0);
    EXPECT_FALSE(converter.utf16LittleEndianMark());
    // The single scorers can be called without DetectCodeType; this one sets the signature flag
    // for EF BB BF found after a leading byte.
    EXPECT_EQ(converter.ScoreUtf8(hex("41efbbbf42")), 1);
    EXPECT_TRUE(converter.utf8Signature());
    // An unmatched high byte third from the end makes UTF-8 invalid.
    EXPECT_EQ(converter.ScoreUtf8(hex("e94142")), 0);
    // E9 followed by a blank is no Shift_JIS pair, so the score is 0.
    EXPECT_EQ(converter.ScoreSjis(hex("e920")), 0);
    EXPECT_EQ(converter.ScoreEuc(hex("8fa1a1")), 1);
    // The 2 left by DetectCodeType plus the 1 that ScoreEuc just returned: the scorer adds to the
    // field.
    EXPECT_EQ(converter.eucScore(), 3);
}

TEST_F(Detection, PlatformAnswersAreCorrected)
{
    const struct {
        const char *detector;
        const char *name;
    } cases[] = {
        {"WINDOWS-1252", "iso-8859-1"}, {"SHIFT_JIS", "shift-jis"},
        {"EUC-KR", "euc-kr"},           {"UHC", "euc-kr"},          {"GB18030", "gb2312"},
        {"BIG5", "big5"},               {"TIS-620", "dos-874"},     {"KOI8-R", "koi8-r"},
        // DOS code pages go to the sampled vote: E0 A1 classifies as EUC-JP or
        // Shift_JIS first and as ASCII from its second byte, and the first wins.
        {"IBM850", "euc-jp"},
    };
    // Several platform names fold into one converter name: EUC-KR and UHC both give euc-kr, and
    // Windows-1252 gives iso-8859-1.
    for (const auto &c : cases) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector(FakeDetector{QByteArray(c.detector)}());
        EXPECT_EQ(detect(converter, kUndecided), c.name) << c.detector;
    }
}

TEST_F(Detection, NoCandidateOrAFailingDetectorGivesFalseAndAnEmptyName)
{
    // An empty name, a name IsCharsetSupported rejects (see 429) and no answer at all: each gives
    // FALSE and an empty name.
    for (const std::optional<QByteArray> &answer : {std::optional<QByteArray>(""), std::optional<QByteArray>("HZ-GB-2312"),
                                                    std::optional<QByteArray>()}) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector(FakeDetector{answer}());
        EXPECT_EQ(detect(converter, kUndecided, FALSE), "");
    }
}

TEST_F(Detection, APlatformAnswerTheBytesAreNotValidInCountsAsNone)
{
    const struct {
        const char *detector;
        BOOL result;
        const char *name;
    } cases[] = {
        {"UTF-8", FALSE, ""},
        {"ISO-2022-JP", FALSE, ""}, // 7-bit only
        {"ASCII", FALSE, ""},
        {"EUC-KR", TRUE, "euc-kr"},
        {"SHIFT_JIS", TRUE, "shift-jis"},
    };
    // kUndecided is valid in neither UTF-8, 7-bit ISO-2022-JP nor ASCII, so those answers are
    // dropped, while EUC-KR and Shift_JIS stand.
    for (const auto &c : cases) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector(FakeDetector{QByteArray(c.detector)}());
        EXPECT_EQ(detect(converter, kUndecided, c.result), c.name) << c.detector;
    }
    // Text read by detection that tells nothing is read as UTF-8 only when
    // it is UTF-8; else as Shift_JIS.
    CTextCodeConverter converter;
    converter.SetPlatformDetector(FakeDetector{QByteArray("UTF-8")}());
    QString text;
    // "_autodetect_all" makes ConvertToUnicode detect first. Its UTF-8 answer is dropped, so the
    // two bytes are read as one Shift_JIS character.
    ASSERT_TRUE(converter.ConvertToUnicode("_autodetect_all", kUndecided, text));
    EXPECT_EQ(text, QString::fromUtf16(u"爍"));
}

// Short Shift_JIS text scores much like UTF-8 or Latin-1; its bytes are no
// UTF-8 and the detector's guesses are not taken for it.
TEST_F(Detection, ShortShiftJisTextIsShiftJisWhateverThePlatformDetectorSays)
{
    // Mostly ASCII with a few double-byte or half-width kana characters, so the scores alone lie
    // close together.
    const char16_t *texts[] = {
        u"メモ: TODO list for today",
        u"会議\r\nmeeting notes, see http://example.com/agenda for the plan",
        u"ﾃｽﾄです",
        u"ｶﾀｶﾅと漢字",
        u"memo ﾃｽﾄ",
    };
    for (const char16_t *text : texts) {
        const QByteArray bytes = encoded("shift-jis", text);
        // No detector (the converter's own, shown as "uchardet" on failure), a UTF-8 guess and a
        // Windows-1252 guess: none may change the shift-jis result.
        for (const std::optional<QByteArray> &answer :
             {std::optional<QByteArray>(), std::optional<QByteArray>("UTF-8"), std::optional<QByteArray>("WINDOWS-1252")}) {
            CTextCodeConverter converter;
            if (answer)
                converter.SetPlatformDetector(FakeDetector{answer}());
            const QString name = detect(converter, bytes);
            EXPECT_EQ(name, "shift-jis") << QString::fromUtf16(text).toStdString() << " " << answer.value_or("uchardet").constData();
            QString read;
            // Reading back with the detected name must give the text exactly.
            converter.ConvertToUnicode(name, bytes, read);
            EXPECT_EQ(read, QString::fromUtf16(text));
        }
    }
}

TEST_F(Detection, DetailDisplayShowsTheCandidateAndErrors)
{
    // Turns on the detail display, which reports through the notifier set below.
    __WriteProfileInt("Debug", "ATLCharsetInfo", 1);
    CTextCodeConverter converter;
    QStringList shown;
    // A leading "!" marks warnings, so the two kinds can be told apart in shown.
    converter.SetNotifier([&](const QString &text, bool warning) { shown << (warning ? "!" : "") + text; });
    converter.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
    detect(converter, kUndecided);
    converter.SetPlatformDetector(FakeDetector{std::nullopt}());
    detect(converter, kUndecided, FALSE);
    // One notice for each call: the candidate list from the detection that succeeded and a warning
    // from the one whose detector failed.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QString::fromUtf8("＜文字コード判定　デバッグ情報＞\nANSICodePage = 932\n"
                                          "1．shift_jis (shift_jis) (100％)(CodePage=932)\n"));
    EXPECT_EQ(shown[1], QString::fromUtf8("!ATL判定でエラーが検出されました。"));
}

TEST_F(Detection, TheRealDetectorReadsLatin1WhereTheScanCannot)
{
    // High bytes before blanks rule out Shift_JIS and EUC-JP; the one
    // third from the end rules out UTF-8.
    const QByteArray latin1 = QByteArray("Voil\xe0, la cr\xe8me br\xfbl\xe9" "e est pr\xeate, tr\xe8s bien. D\xe9j\xe0 vu, "
                                         "na\xefve caf\xe9 \xe0 la fran\xe7" "aise, d\xe9j\xe0!!");
    // No detector is set, so the converter's default platform detector reads the text and names
    // iso-8859-1.
    CTextCodeConverter converter;
    EXPECT_EQ(detect(converter, latin1), "iso-8859-1");
}

TEST_F(Detection, OlderClassifier)
{
    const struct {
        const char *bytes;
        int type;
    } cases[] = {
        {"616263", 1}, {"fffe", 8},     {"feff", 9},     {"fe41", 6},       {"1b2442", 2},   {"1b2440", 3},
        {"1b4b", 4},   {"82a0", 5},     {"8e41", 5},     {"8eb1", 7},       {"b0f0", 6},     {"b0b1", 7},
        {"b041", 5},   {"b0e082", 5},   {"b0e0fd", 6},   {"b0e03f", 7},     {"f0", 6},       {"e041", 5},
        {"e0fd", 6},   {"e0a1", 7},     {"b0", 1},       {"41e0", 1},
    };
    // The numbers are compared as ClassifyBytes returns them. "b0" and "41e0" give the same type
    // as "616263": a high byte with nothing after it does not change the result.
    for (const auto &c : cases)
        EXPECT_EQ(CTextCodeConverter::ClassifyBytes(hex(c.bytes)), c.type) << c.bytes;
}

TEST_F(Detection, SampledVoteTakesTheMostFrequentTypeAndTheFirstOnTies)
{
    CTextCodeConverter converter;
    QString name;
    // Each offset classifies the bytes from there on, and the most frequent type names the code:
    // two EUC-JP votes beat one Shift_JIS and one ASCII vote.
    EXPECT_TRUE(converter.DetectCharsetBySampling(hex("41f082a0"), name));
    // Offsets 0 and 1 classify as EUC-JP, 2 as Shift_JIS, 3 as ASCII.
    EXPECT_EQ(name, "euc-jp");
    converter.DetectCharsetBySampling(hex("f041"), name);
    EXPECT_EQ(name, "euc-jp"); // EUC-JP and ASCII once each
    // The vote's name for 7-bit text is "ASCII" in capitals, unlike "ascii" from DetectCharset.
    converter.DetectCharsetBySampling("plain", name);
    EXPECT_EQ(name, "ASCII");
}

TEST_F(Detection, LongTextsAreSampledAtRandomOffsetsInsideTheText)
{
    CTextCodeConverter converter;
    for (const qsizetype length : {qsizetype(2048), qsizetype(20000), qsizetype(400000)}) {
        // Every byte but the last is 'a', so any sampled offset can classify only by walking to
        // the end.
        QByteArray bytes(length, 'a');
        bytes[length - 1] = char(0xf0); // every sample walks on to this EUC-JP byte
        int calls = 0;
        // The random source alternates 0 and 32767, both ends of its range; euc-jp as the answer
        // shows that even the largest value gives an offset inside the text.
        converter.SetRandomSource([&] { return calls++ % 2 ? 32767 : 0; });
        QString name;
        converter.DetectCharsetBySampling(bytes, name);
        // 10 samples per full KiB, at most 100: 2048 bytes give 20, 20000 give 190 capped to 100,
        // and 400000 give 100.
        EXPECT_EQ(calls, std::min<qsizetype>(100, 10 * (length / 1024))) << length;
        EXPECT_EQ(name, "euc-jp");
    }
}

TEST_F(Detection, PrintToolAsksThePlatformFirstOnRepeatedText)
{
    CTextCodeConverter print(CodecOptions::printTool());
    FakeDetector ascii{QByteArray("ASCII")};
    print.SetPlatformDetector(ascii());
    // The print tool maps an ASCII answer to "us-ascii".
    EXPECT_EQ(detect(print, "hello"), "us-ascii");
    ASSERT_EQ(ascii.seen->size(), 1);
    // Short text is repeated to at least 2048 bytes before the platform is asked: "hello" is 5
    // bytes, 2048 / 5 + 1 = 410 copies, 2050 bytes.
    EXPECT_EQ(ascii.seen->at(0), QByteArray("hello").repeated(2048 / 5 + 1));

    // A Shift_JIS answer is voted on, and checked again on the plain text.
    print.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
    EXPECT_EQ(detect(print, hex("82a082a2")), "shift-jis");
    // With a Shift_JIS answer the result comes from the vote, so kUndecided ends in euc-jp and
    // 7-bit text in the vote's "ASCII".
    EXPECT_EQ(detect(print, kUndecided), "euc-jp");
    EXPECT_EQ(detect(print, "plain"), "ASCII");
}

TEST_F(Detection, LinkConverterVotesOnTheFirstHundredOffsets)
{
    CTextCodeConverter link(CodecOptions::linkConverter());
    link.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
    // Shift_JIS leads from the first offset; EUC-JP, more frequent, wins
    // the sampled vote but does not replace a Shift_JIS leader here.
    const QByteArray bytes = hex("82a0f0f0f0");
    QString name;
    link.DetectCharsetBySampling(bytes, name);
    EXPECT_EQ(name, "euc-jp");
    EXPECT_EQ(detect(link, bytes), "shift-jis");
    EXPECT_EQ(detect(link, kUndecided), "euc-jp");
}

TEST_F(Detection, DeclaredCodeOfHtmlFiles)
{
    CTextCodeConverter converter;
    const QByteArray sjisBody = encoded("shift-jis", u"日本語のテキストです。");
    const struct {
        const char *path;
        QByteArray bytes;
        BOOL result;
        const char *name;
    } cases[] = {
        {"a.txt", "<meta charset=utf-8>", FALSE, ""},
        {"a.html", "no declaration", FALSE, ""},
        {"a.html", "<meta Charset=utf-8>", FALSE, ""},
        {"a.HTM", "<meta content=\"text/html; charset=Shift_JIS\">" + sjisBody, TRUE, "Shift_JIS"},
        {"a.html", "<meta charset=shift_jis>", TRUE, "shift-jis"},
        {"a.mht", "<meta charset='euc-jp'>" + encoded("utf-8", u"日本語"), TRUE, "euc-jp"},
        {"a.html", "<meta charset=Shift_JIS and more words>", TRUE, "Shift_JIS"},
        {"a.html", "<meta charset=x-unknown>" + sjisBody, TRUE, "shift-jis"},
        {"a.html", "charset=utf-8 but never closed " + sjisBody, TRUE, "shift-jis"},
    };
    for (const auto &c : cases) {
        QString name = "untouched";
        // Paths other than .html, .htm (in any case) and .mht read no declaration. An unknown
        // declared name or an unclosed declaration falls back to detecting the body, while euc-jp
        // declared over UTF-8 bytes is taken as declared.
        EXPECT_EQ(converter.DetectHtmlFileCharset(c.path, c.bytes, name), c.result) << c.bytes.left(40).constData();
        EXPECT_EQ(name, c.name) << c.bytes.left(40).constData();
    }
}

TEST_F(Detection, DeclarationsReadInEachProgramsWay)
{
    const CTextCodeConverter main;
    const CTextCodeConverter older(CodecOptions::printTool());
    const CTextCodeConverter capture(CodecOptions::captureStation());
    const struct {
        const char *text;
        bool mht;
        const char *main, *older, *capture;
    } cases[] = {
        {"<meta content=\"text/html; charset=Shift_JIS\">", false, "shift_jis", "SHIFT_JIS", "SHIFT_JIS"},
        {"<meta charset=\"utf-8\" />", false, "utf-8", "UTF-8", "UTF-8"},
        {"<meta charset= utf-8>", false, "", "", ""},
        {"charset=utf-8 but no end", false, "", "", ""},
        {"Content-Type: text/html;\r\n\tcharset=\"iso-2022-jp\"\r\n", true, "iso-2022-jp", "ISO-2022-JP", "ISO-2022-JP"},
        {"CHARSET:euc-jp more\r\n<meta charset=utf-8>", false, "utf-8", "EUC-JP", "UTF-8"},
        {"CHARSET: big5", false, "", "BIG5", ""},
    };
    // Only the older reader takes the colon form "CHARSET:", even with a space after it, so it
    // finds euc-jp where the others find the meta's utf-8. A space after "=" or a value with no
    // end gives "" in all three.
    for (const auto &c : cases) {
        EXPECT_EQ(main.ReadDeclaredCharset(QString::fromLatin1(c.text), c.mht), c.main) << c.text;
        EXPECT_EQ(older.ReadDeclaredCharset(QString::fromLatin1(c.text), c.mht), c.older) << c.text;
        EXPECT_EQ(capture.ReadDeclaredCharset(QString::fromLatin1(c.text), c.mht), c.capture) << c.text;
    }
}

TEST_F(Detection, OlderFileReadersFallBackToDetectionButTheCaptureStationDoesNot)
{
    QTemporaryDir dir;
    // Writes EUC-JP bytes without a declaration to a temporary file, so GetFileCharset must read
    // them from disk.
    const QString path = dir.filePath("page.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoded("euc-jp", u"日本語のテキストです。"));
    file.close();

    CTextCodeConverter older(CodecOptions::linkConverter());
    QString name;
    // With an empty path the third argument is read as the page text, and its declaration gives
    // the upper-case name.
    older.GetFileCharset(QString(), name, "<meta charset=\"euc-jp\">");
    EXPECT_EQ(name, "EUC-JP");
    // The file declares nothing, so the link converter detects from its bytes.
    older.GetFileCharset(path, name);
    EXPECT_EQ(name, "euc-jp");

    CTextCodeConverter capture(CodecOptions::captureStation());
    // The capture station has no fallback and overwrites the earlier name with "".
    capture.GetFileCharset(path, name);
    EXPECT_EQ(name, "");
}

TEST_F(Detection, SupportedNames)
{
    // Several spellings of one code are accepted, and "_autodetect_all" counts as supported.
    for (const char *name : {"shift-jis", "shift_jis", "Shift_JIS", "euc-jp", "ISO-2022-JP", "utf-8", "iso-8859-1",
                             "gb2312", "big5", "euc-kr", "johab", "dos-874", "unicode", "_autodetect_all", "koi8-r"})
        EXPECT_TRUE(CTextCodeConverter::IsCharsetSupported(name)) << name;
    for (const char *name : {"", "x-unknown", "hz-gb-2312"})
        EXPECT_FALSE(CTextCodeConverter::IsCharsetSupported(name)) << name;
}

TEST_F(Detection, BytesThatAreNoUtf8AreNeverTakenForUtf8)
{
    // Half-width katakana in Shift_JIS ("memo ﾃｽﾄ") score as UTF-8 and
    // EUC-JP alike; read as UTF-8 they would lose a character.
    const QByteArray halfWidthKana = encoded("shift-jis", u"memo ﾃｽﾄ");
    // Each of these is invalid UTF-8 whatever its UTF-8 score, so detection may name anything but
    // utf-8.
    const QByteArray cases[] = {
        halfWidthKana,
        halfWidthKana + encoded("utf-8", u"日本"),     // valid UTF-8 outscores the rest
        hex("efbbbf") + encoded("shift-jis", u"ｱｲｳ"), // a signature does not make UTF-8 either
        hex("c0af41"),                               // overlong
        hex("eda08041"),                             // a surrogate
        // The same inside longer UTF-8 text, and a stray byte there.
        encoded("utf-8", u"日本語のテキスト") + hex("c0af") + encoded("utf-8", u"日本語のテキスト"),
        encoded("utf-8", u"日本語のテキスト") + hex("eda080") + encoded("utf-8", u"日本語のテキスト"),
        encoded("utf-8", u"日本語のテキスト") + hex("f4908080") + encoded("utf-8", u"日本語のテキスト"),
        encoded("utf-8", u"日本語のテキスト") + hex("81") + encoded("utf-8", u"日本語のテキスト"),
    };
    for (const QByteArray &bytes : cases) {
        CTextCodeConverter converter;
        // A detector's answer is taken only for bytes valid in it: this one
        // reads every byte.
        converter.SetPlatformDetector(FakeDetector{QByteArray("KOI8-R")}());
        EXPECT_NE(detect(converter, bytes), "utf-8") << bytes.toHex().constData();
    }
    // Valid UTF-8 whose sequences strict UTF-8 limits further stays UTF-8.
    for (const char16_t *text : {u"한국어 문서와 日本語", u"絵文字 😀 と ࠀ の文字列", u"\U0010FFFF を含む文字列"}) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
        EXPECT_EQ(detect(converter, encoded("utf-8", text)), "utf-8") << QString::fromUtf16(text).toStdString();
    }
    CTextCodeConverter converter;
    converter.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
    const QString name = detect(converter, halfWidthKana);
    QString text;
    // Read with the detected name, the half-width kana come back whole.
    converter.ConvertToUnicode(name, halfWidthKana, text);
    EXPECT_EQ(text, QString::fromUtf16(u"memo ﾃｽﾄ"));
}

TEST_F(Detection, AnUndecidedVoteEndsInTheCodeThatReadsTheBytes)
{
    // Each of these votes comes out undecided between EUC-JP and Shift_JIS.
    const struct {
        const char *what;
        QByteArray bytes;
        int defaultIndex;
        const char *name;     // the main program's answer
        const char *linkName; // the link converter's (its older default table)
    } cases[] = {
        {"Shift_JIS kana, odd for EUC-JP", encoded("shift-jis", u"ﾃｽﾄ"), 2, "shift-jis", "shift-jis"},
        {"EUC-JP, a lead byte left over in Shift_JIS", hex("a1e0"), 2, "euc-jp", "euc-jp"},
        {"both read it: the default code", hex("b1b2b3b4"), 0, "shift-jis", "shift-jis"},
        {"both read it, another default", hex("b1b2b3b4"), 1, "euc-jp", "euc"},
        {"both read it, the default is neither", hex("b1b2b3b4"), 2, "euc-jp", "euc-jp"},
        {"neither reads it: the default code", hex("b1b2e0"), 0, "shift-jis", "shift-jis"},
        // "表示": EUC-JP reads the lone lead byte 95 as a C1 control.
        {"Shift_JIS that EUC-JP reads only with a C1 control", hex("955c8ea6"), 2, "shift-jis", "shift-jis"},
    };
    for (const auto &c : cases) {
        // Set before the converters are made. When both codes read the bytes, or neither does, 0
        // gives shift-jis and 1 gives euc-jp (the link converter's older table names it "euc"); 2
        // names neither, and the main program then gives euc-jp.
        __WriteProfileInt("Setting", "DefaultCharset", c.defaultIndex);
        CTextCodeConverter converter;
        QString name;
        converter.DetectCharsetBySampling(c.bytes, name);
        EXPECT_EQ(name, c.name) << c.what;
        CTextCodeConverter link(CodecOptions::linkConverter());
        // With a Shift_JIS answer the link converter goes to the same vote, so its result differs
        // from the main one's only in the table name.
        link.SetPlatformDetector(FakeDetector{QByteArray("SHIFT_JIS")}());
        EXPECT_EQ(detect(link, c.bytes), c.linkName) << c.what;
    }
}

TEST_F(Detection, TheOnePassScanScoresAsTheByteByByteScorers)
{
    // Random bytes drawn from the ranges the scorers tell apart, with runs
    // of 7-bit text between, and pieces of real Japanese text.
    const QByteArray pieces[] = {
        encoded("shift-jis", u"日本語ｶﾅ"), encoded("euc-jp", u"日本語ｶﾅ"), encoded("utf-8", u"日本語ｶﾅ"),
        hex("efbbbf"), QByteArray("plain text, "), QByteArray(20, 'a'),
    };
    // Boundaries between the byte ranges the scorers tell apart; adding random() % 2 tries the
    // byte after each boundary too.
    const int edges[] = {0x00, 0x3f, 0x40, 0x7e, 0x7f, 0x80, 0x8d, 0x8e, 0x8f, 0x9f, 0xa0, 0xa1, 0xbb,
                         0xbf, 0xc0, 0xdf, 0xe0, 0xee, 0xef, 0xf0, 0xf7, 0xf8, 0xfc, 0xfd, 0xfe, 0xff};
    // A fixed seed makes any failing input repeat on the next run.
    std::mt19937 random(99);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // Now and then a long text, read in several stretches at once.
        const int parts = round % 100 == 0 ? 4000 + int(random() % 4000) : int(random() % 12);
        // Picks which of the first three pieces, Shift_JIS, EUC-JP or UTF-8 text, a long text
        // repeats.
        const int code = int(random() % 3);
        for (int p = 0; p < parts; ++p) {
            if (random() % 4 == 0)
                bytes += pieces[random() % std::size(pieces)];
            else if (parts > 12 && random() % 500 != 0)
                bytes += pieces[code]; // long texts: Japanese of one code, now and then a stray byte
            else
                bytes += char(edges[random() % std::size(edges)] + int(random() % 2));
        }
        // Two fresh converters, so the fields compared come from one path each.
        CTextCodeConverter onePass, byteByByte;
        const int type = onePass.DetectCodeType(bytes);
        // Marks, escapes and 7-bit text decide before any score.
        if (type == CTextCodeConverter::CodeUtf16LE || type == CTextCodeConverter::CodeUtf16BE
            || type == CTextCodeConverter::CodeJisNew || type == CTextCodeConverter::CodeAscii)
            continue;
        const int utf8 = byteByByte.ScoreUtf8(bytes), sjis = byteByByte.ScoreSjis(bytes), euc = byteByByte.ScoreEuc(bytes);
        const QByteArray what = bytes.size() > 64 ? QByteArray::number(bytes.size()) + " bytes" : bytes.toHex();
        ASSERT_EQ(onePass.utf8Score(), byteByByte.utf8Score()) << what.constData();
        ASSERT_EQ(onePass.sjisScore(), byteByByte.sjisScore()) << what.constData();
        ASSERT_EQ(onePass.eucScore(), byteByByte.eucScore()) << what.constData();
        ASSERT_EQ(onePass.utf8Signature(), byteByByte.utf8Signature()) << what.constData();
        // With all three scores zero, the one-pass scan must report CodeNone.
        if (!utf8 && !sjis && !euc) {
            ASSERT_EQ(type, CTextCodeConverter::CodeNone) << what.constData();
        }
        // Strict UTF-8 as the scan tells it and as a strict decoder finds it.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder(bytes);
        const bool strict = !decoder.hasError();
        ASSERT_EQ(CodeScan::isStrictUtf8(bytes), strict) << what.constData();
        const CodeScan::Strictness told = CodeScan::score(bytes).utf8Strict;
        // score may answer Unknown; only a Yes or No answer is held against the decoder.
        if (told != CodeScan::Strictness::Unknown) {
            ASSERT_EQ(told == CodeScan::Strictness::Yes, strict) << what.constData();
        }
    }
}

TEST_F(Detection, ACodeReadsBytesWithoutErrorOnlyWhereItsReadingMeetsNone)
{
    // The reading itself tells, not the shape of the bytes: EF 76 has the
    // shape of a Shift_JIS pair and is no character of it.
    const struct {
        const char *what;
        const char *code;
        QByteArray bytes;
        bool clean;
    } cases[] = {
        {"Latin-1 naïve", "shift-jis", hex("6e61ef7665"), false},
        {"Shift_JIS", "shift-jis", hex("93fa967b8cea"), true},
        {"GBK in EUC-JP: row 47 ends early", "euc-jp", hex("cfd4cabe"), false},
        {"EUC-JP cut off", "euc-jp", hex("a4a2a4"), false},
        {"EUC-JP", "euc-jp", hex("a4a2ada1"), true},
        {"ISO-2022-JP", "iso-2022-jp", QByteArray("a\x1b$B$\"\x1b(Bb"), true},
        {"ISO-2022-JP kana by escape and by shift", "iso-2022-jp", QByteArray("\x1b(I12\x1b(B\x0e" "3\x0f"), true},
        {"ISO-2022-JP with the C1 control it writes", "iso-2022-jp", QByteArray("a\x85" "b"), true},
        {"an escape to a pair that is no character", "iso-2022-jp", QByteArray("\x1b$B/!\x1b(B"), false},
        {"a lone byte in the two-byte set", "iso-2022-jp", QByteArray("\x1b$B0\r\n\x1b(B"), false},
        {"no kana in the kana set", "iso-2022-jp", QByteArray("\x1b(Ia\x1b(B"), false},
        {"a high byte in ISO-2022-JP", "iso-2022-jp", QByteArray("\x1b$B$\"\x1b(B\xe9"), false},
        {"UTF-8", "utf-8", hex("e38182"), true},
        {"UTF-8 cut off", "utf-8", hex("41e381"), false},
        {"UTF-8 overlong", "utf-8", hex("c0af"), false},
        {"UTF-8 surrogate", "utf-8", hex("eda080"), false},
        {"up to the first zero byte", "utf-8", hex("41") + QByteArray(1, '\0') + hex("ff"), true},
        {"the Western code, undefined bytes too", "iso-8859-1", hex("818d8f909dff"), true},
        {"GBK", "gb2312", hex("cfd4cabe"), true},
        {"GBK cut off", "gb2312", hex("cfd4ca"), false},
        {"a code no converter serves", "x-no-such-code", QByteArray("a"), false},
    };
    for (const auto &c : cases) {
        // The static check and ReadCleanly must agree. A clean reading stops at the first zero
        // byte, iso-8859-1 reads every byte, and a code no converter serves is never clean.
        EXPECT_EQ(CTextCodeConverter::ReadsWithoutError(QString::fromLatin1(c.code), c.bytes), c.clean) << c.what;
        CTextCodeConverter converter;
        const std::optional<QString> reading = converter.ReadCleanly(c.code, c.bytes);
        EXPECT_EQ(reading.has_value(), c.clean) << c.what;
        QString text;
        converter.ConvertToUnicode(c.code, c.bytes, text);
        if (reading) {
            // Where ReadCleanly gives a text, it is the text ConvertToUnicode gives.
            EXPECT_EQ(*reading, text) << c.what;
        }
    }
}

TEST_F(Detection, AnAnswerStandsOnlyWhereTheBytesReadInIt)
{
    const QByteArray sjis = encoded("shift-jis", u"日本語のテキストです。");
    const QByteArray badJis("\x1b$B/!\x1b(B");
    const struct {
        const char *what;
        QByteArray bytes;
        std::optional<QByteArray> detector;
        BOOL result;
        const char *name;
    } cases[] = {
        // The byte scan takes these for Shift_JIS or EUC-JP by their shapes.
        {"Latin-1, nothing else found", hex("6e61ef7665"), std::nullopt, FALSE, ""},
        {"Latin-1, the detector's answer", hex("6e61ef7665"), QByteArray("WINDOWS-1252"), TRUE, "iso-8859-1"},
        {"GBK", encoded("gb2312", u"显示中文"), QByteArray("GB18030"), TRUE, "gb2312"},
        {"Big5", encoded("big5", u"資料處理"), QByteArray("BIG5"), TRUE, "big5"},
        {"an answer that reads them no better", hex("6e61ef7665"), QByteArray("SHIFT_JIS"), FALSE, ""},
        {"ISO-2022-JP holding no character", badJis, std::nullopt, FALSE, ""},
        {"ISO-2022-JP holding no character, the detector's", badJis, QByteArray("ISO-2022-JP"), FALSE, ""},
        {"Shift_JIS", sjis, std::nullopt, TRUE, "shift-jis"},
    };
    for (const auto &c : cases) {
        CTextCodeConverter converter;
        // A nullopt answer makes the detector fail, so the scan's own candidate must stand alone.
        converter.SetPlatformDetector(FakeDetector{c.detector}());
        EXPECT_EQ(detect(converter, c.bytes, c.result), c.name) << c.what;
        // The reading that checked the answer is handed on.
        QString name;
        std::optional<QString> reading;
        // The optional third argument receives the reading that checked the answer; it holds a
        // value exactly when the result is TRUE.
        converter.DetectCharset(c.bytes, name, &reading);
        QString text;
        converter.ConvertToUnicode(name, c.bytes, text);
        EXPECT_EQ(reading.has_value(), c.result == TRUE) << c.what;
        if (reading) {
            EXPECT_EQ(*reading, text) << c.what;
        }
    }
    // Text read by detection that tells nothing is read in the code that
    // reads every byte where neither UTF-8 nor Shift_JIS does.
    CTextCodeConverter converter;
    converter.SetPlatformDetector(FakeDetector{std::nullopt}());
    QString text;
    // With no answer, the bytes are valid in neither UTF-8 nor Shift_JIS, so they are read in the
    // code that reads every byte and give "naïve".
    ASSERT_TRUE(converter.ConvertToUnicode("_autodetect_all", hex("6e61ef7665"), text));
    EXPECT_EQ(text, QString::fromUtf16(u"naïve"));
}
