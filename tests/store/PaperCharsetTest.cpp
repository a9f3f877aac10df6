#include "store/codec/PaperCharset.h"

#include "platform/VopaSet.h"
#include "store/BatchSearch.h"
#include "store/CFileSet.h"
#include "store/PaperBackups.h"
#include "store/PaperLoader.h"
#include "store/PaperSearch.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/StrayBytes.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

class PaperRoads : public StoreFixture
{
protected:
    PaperRoads()
    {
        __WriteProfileInt("Setting", "DefaultCharset", 2);
        QDir().mkpath(box());
        QDir().mkpath(backups());
    }

    QString box() const { return path("box"); }
    QString backups() const { return path("Backup/"); }

    // The paper's name in the box and in the backup folder.
    static QString nameOf(int i) { return QStringLiteral("paper%1").arg(i); }
    static QString backupOf(int i) { return "2024-05-01-08-00-00 - " + nameOf(i) + ".bak"; }

    // The papers in the box, each with a backup of the same bytes.
    void putPapers(const QList<QByteArray> &papers)
    {
        for (int i = 0; i < papers.size(); ++i) {
            writeFile(box() + "/" + nameOf(i) + ".txt", papers[i]);
            writeFile(backups() + backupOf(i), papers[i]);
        }
    }

    // rememberedPath: a paper the window read in rememberedCharset;
    // textCharset: the code ".txt" papers open in.
    QStringList batchSearchFinds(const QString &word, const QString &rememberedPath = {},
                                 const QString &rememberedCharset = {}, const QString &textCharset = {})
    {
        CFileSet files;
        BatchSearchRequest request;
        request.folder = box();
        files.ScanFolder(request.entries, box());
        request.pattern = word;
        request.defaultCharset = QStringLiteral("utf-8");
        request.rememberedPath = rememberedPath;
        request.rememberedCharset = rememberedCharset;
        request.textCharset = textCharset;
        QStringList found;
        BatchSearch search(request);
        std::atomic<bool> stop{false};
        search.Run(stop, [&](QList<FINDDATA> rows) {
            for (const FINDDATA &row : rows) {
                if (row.nKind == FINDDATA::PaperRow)
                    found += QFileInfo(row.pszText).completeBaseName();
            }
        });
        return found;
    }
};

} // namespace

TEST_F(PaperRoads, EveryRoadReadsAShortPaperInItsOwnCode)
{
    QList<QByteArray> papers;
    for (int i = 0; i < kShortPapers.size(); ++i) {
        const ShortPaper &c = kShortPapers[i];
        papers += encodedIn(c.code, QString::fromUtf16(c.text));
        ASSERT_EQ(papers[i].size(), c.bytes) << c.code << " " << i;
    }
    putPapers(papers);
    CFileSet files;
    files.SetDefaultCharset(QStringLiteral("utf-8"));
    CTextCodeConverter converter;
    PaperLoader loader(files, converter);
    for (int i = 0; i < kShortPapers.size(); ++i) {
        const ShortPaper &c = kShortPapers[i];
        const QString text = QString::fromUtf16(c.text);
        const std::string what = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.code), text).toStdString();
        const QString file = box() + "/" + nameOf(i) + ".txt";
        const QByteArray bytes = TestFiles::readFile(file);

        // Opening.
        EXPECT_EQ(loader.LoadPaperText(file, nameOf(i), ".txt").text, nameOf(i) + "\r\n" + text) << what;
        // The batch search.
        EXPECT_TRUE(batchSearchFinds(QString::fromUtf16(c.word)).contains(nameOf(i))) << what;
        // The backup browser.
        QString charset, shown;
        ASSERT_TRUE(PaperBackups(backups()).ReadBackup(backupOf(i), converter, "utf-8", charset, shown));
        EXPECT_EQ(shown, text) << what;
        // The slider's previews, read with the frame's detection.
        QString sampleCode, sample;
        loader.DetectCharset(bytes, sampleCode);
        converter.ConvertToUnicode(sampleCode, bytes, sample);
        EXPECT_EQ(sample, text) << what;
    }
}

TEST_F(PaperRoads, BytesThatAreNoUtf8AreNeverReadAsUtf8)
{
    CTextCodeConverter converter;
    // Where the byte scan decides nothing, nothing is found.
    converter.SetPlatformDetector([](QByteArrayView) { return std::optional<QByteArray>(); });
    const QByteArray sjis = encodedIn("shift-jis", QStringLiteral("ﾃｽﾄです"));
    const struct {
        const char *what;
        QString path;
        QByteArray bytes;
        const char *defaultCharset;
        const char *code;
    } cases[] = {
        {"nothing found, the default UTF-8", "a.txt", QByteArray::fromHex("e0a1"), "utf-8", "shift-jis"},
        {"nothing found, another default", "a.txt", QByteArray::fromHex("e0a1"), "iso-8859-1", "iso-8859-1"},
        {"a page declaring UTF-8 over Shift_JIS", "a.html", "<meta charset=utf-8>" + sjis, "utf-8", "shift-jis"},
        {"a page declaring UTF-8 in UTF-8", "a.html", "<meta charset=utf-8>" + encodedIn("utf-8", "です"), "shift-jis", "utf-8"},
        {"a page declaring its code", "a.html", "<meta charset=\"Shift_JIS\">" + sjis, "utf-8", "shift-jis"},
        {"7-bit text: the setting's code", "a.txt", "plain", "shift-jis", "utf-8"},
        {"a zero byte ends the text", "a.txt", encodedIn("utf-8", "です") + QByteArray(1, '\0') + "\xff", "shift-jis", "utf-8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::Decide(converter, path(c.path), c.bytes, c.defaultCharset), c.code) << c.what;
}

TEST(PaperCharset, NamesAndMarksOfTheConvertItems)
{
    EXPECT_EQ(PaperCharset::DisplayName("shift-jis"), "Shift-JIS");
    EXPECT_EQ(PaperCharset::DisplayName("utf-8"), "UTF-8");
    EXPECT_EQ(PaperCharset::DisplayName("gb2312"), "gb2312");
    const struct
    {
        const char *item;
        const char *remembered;
        bool marked;
    } cases[] = {
        {"shift-jis", "Shift_JIS", true}, {"euc-jp", "euc_jp", true},         {"utf-8", "UTF_8", true},
        {"big5", "big-5", true},          {"johab", "x-johab", true},         {"euc-kr", "euc_kr", true},
        {"utf-8", "shift-jis", false},    {"dos-874", "dos-874", true},
        {"_autodetect_all", "dos-874", false}, {"_autodetect_all", "", true}, {"_autodetect_all", "utf-16", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::IsItemMarked(c.item, c.remembered), c.marked) << c.item << " " << c.remembered;
}

TEST(PaperCharset, DeclarationsOfTheHeadAreRewritten)
{
    const struct
    {
        const char *name;
        QString text;
        QString rewritten;
    } cases[] = {
        {"a meta tag",
         "<head><meta http-equiv=Content-Type content=\"text/html; charset=Shift_JIS\"></head><body>charset=x</body>",
         "<head><meta http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body>charset=x</body>"},
        {"a quoted value", "<meta charset=\"euc-jp\">", "<meta charset=\"utf-8\">"},
        {"two in the head", "<meta charset=a><meta CHARSET=b></head>", "<meta charset=utf-8><meta CHARSET=utf-8></head>"},
        {"stops at the body", "<meta charset=a><body><p>charset=b</p>", "<meta charset=utf-8><body><p>charset=b</p>"},
        {"plain text keeps its last character", "note charset=abc", "note charset=utf-8c"},
        {"nothing declared", "no declaration", "no declaration"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::RewriteDeclarations(c.text, "utf-8"), c.rewritten) << c.name;
}

namespace {

// Short papers (4 to 40 bytes) in codes the byte scan does not know, and
// UTF-8 with one invalid byte. By the shapes of their bytes the scan takes
// some for Shift_JIS or EUC-JP, in which they hold pairs that are no
// characters.
QList<QByteArray> foreignPapers()
{
    const std::pair<const char *, const char16_t *> texts[] = {
        {"iso-8859-1", u"naïve"},
        {"iso-8859-1", u"résumé"},
        {"iso-8859-1", u"Ça coûte cher à Noël, déjà vu."},
        {"windows-1252", u"“Smart” quotes — 5€"},
        {"gb2312", u"我们今天去公园散步"},
        {"gb2312", u"显示中文"},
        {"big5", u"繁體中文"},
        {"big5", u"資料處理"},
        {"euc-kr", u"한국어 문서입니다"},
    };
    QList<QByteArray> papers;
    for (const auto &[code, text] : texts)
        papers += encodedIn(code, QString::fromUtf16(text));
    // The last one holds 81, which windows-1252 leaves undefined.
    papers += QByteArray("caf\xc3\xa9 \xff ok");
    papers += encodedIn("utf-8", QString::fromUtf16(u"日本語のメモ")) + "\xff";
    return papers;
}

} // namespace

TEST_F(PaperRoads, EveryRoadReadsAForeignPaperInACodeThatReadsItsBytes)
{
    const QList<QByteArray> papers = foreignPapers();
    putPapers(papers);
    CFileSet files;
    files.SetDefaultCharset(QStringLiteral("utf-8"));
    CTextCodeConverter converter;
    PaperLoader loader(files, converter);
    for (int i = 0; i < papers.size(); ++i) {
        const QByteArray &bytes = papers[i];
        const std::string what = bytes.toHex().toStdString();
        const QString file = box() + "/" + nameOf(i) + ".txt";
        const QString code = PaperCharset::Decide(converter, file, bytes, "utf-8");
        QString shown;
        converter.ConvertToUnicode(code, bytes, shown);
        // A code that reads every byte as a character and writes the text
        // back as the same bytes: what is typed into the paper saves.
        EXPECT_TRUE(CTextCodeConverter::ReadsWithoutError(code, bytes)) << what << " " << code.toStdString();
        EXPECT_FALSE(shown.contains(QChar(0xfffd))) << what;
        QByteArray back;
        bool complete = false;
        converter.ConvertToCharset(code, shown, back, &complete);
        EXPECT_TRUE(complete) << what;
        EXPECT_EQ(back.toHex(), bytes.toHex()) << code.toStdString();

        // Opening.
        EXPECT_EQ(loader.LoadPaperText(file, nameOf(i), ".txt").text, nameOf(i) + "\r\n" + shown) << what;
        EXPECT_EQ(loader.m_strOpenCharset, code) << what;
        // The batch search.
        EXPECT_TRUE(batchSearchFinds(shown).contains(nameOf(i))) << what;
        // The backup browser.
        QString charset, backup;
        ASSERT_TRUE(PaperBackups(backups()).ReadBackup(backupOf(i), converter, "utf-8", charset, backup));
        EXPECT_EQ(charset, code) << what;
        EXPECT_EQ(backup, shown) << what;
    }
}

TEST_F(PaperRoads, ACodeIsTakenOnlyWhereItReadsTheBytes)
{
    const QByteArray naive("na\xefve");
    const QByteArray gbk = encodedIn("gb2312", QString::fromUtf16(u"显示中文"));
    const QByteArray cutUtf8 = encodedIn("utf-8", QString::fromUtf16(u"メモ")) + "\xff";
    const struct {
        const char *what;
        QString path;
        QByteArray bytes;
        std::optional<QByteArray> detector;
        const char *defaultCharset;
        const char *code;
        QString shown;
    } cases[] = {
        {"Latin-1 the scan takes for Shift_JIS", "a.txt", naive, std::nullopt, "utf-8", "iso-8859-1", u"naïve"_qs},
        {"the detector's answer", "a.txt", gbk, QByteArray("GB18030"), "utf-8", "gb2312", u"显示中文"_qs},
        {"a detector's answer that reads them no better", "a.txt", naive, QByteArray("SHIFT_JIS"), "utf-8",
         "iso-8859-1", u"naïve"_qs},
        {"the default code that reads them", "a.txt", gbk, std::nullopt, "gb2312", "gb2312", u"显示中文"_qs},
        {"UTF-8 with one FF byte", "a.txt", cutUtf8, std::nullopt, "utf-8", "iso-8859-1", u"ãƒ¡ãƒ¢ÿ"_qs},
        {"a declared code the bytes are not valid in", "a.html", "<meta charset=shift_jis>" + naive, std::nullopt,
         "utf-8", "iso-8859-1", u"<meta charset=shift_jis>naïve"_qs},
        {"escapes to no character of ISO-2022-JP", "a.txt", QByteArray("\x1b$B/!\x1b(B"), std::nullopt, "utf-8",
         "utf-8", u"\x1b$B/!\x1b(B"_qs},
    };
    for (const auto &c : cases) {
        CTextCodeConverter converter;
        converter.SetPlatformDetector([&c](QByteArrayView) { return c.detector; });
        const QString code = PaperCharset::Decide(converter, path(c.path), c.bytes, c.defaultCharset);
        EXPECT_EQ(code, c.code) << c.what;
        QString shown;
        converter.ConvertToUnicode(code, c.bytes, shown);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

namespace {

// Five lines of a diary, as a Japanese paper holds them.
const char16_t kDiary[] = u"今日は天気がいいので、公園まで散歩に行きました。\r\n"
                          u"桜の花がきれいに咲いていて、たくさんの人が写真を撮っていました。\r\n"
                          u"帰りに駅前の喫茶店でコーヒーを飲みました。\r\n"
                          u"明日も晴れるといいですね。\r\n"
                          u"以上、今日の日記でした。";

// A Japanese paper's bytes with something broken, the code it opens in and
// the text it shows: each stray byte its mark.
struct NearlyPaper
{
    const char *what;
    QByteArray bytes;
    const char *code;
    QString text;
};

QList<NearlyPaper> nearlyJapanesePapers()
{
    const QString diary = QString::fromUtf16(kDiary);
    const QString line2 = diary.section(u"\r\n"_qs, 1, 1);
    QByteArray sjis = encodedIn("shift-jis", diary);
    sjis.insert(encodedIn("shift-jis", diary.left(diary.indexOf(line2) + 10)).size(), "\x82\xff");
    QString sjisShown = diary;
    sjisShown.insert(diary.indexOf(line2) + 10, u"\xdc82\xdcff"_qs);
    const QString cut = u"日本語のテキスト"_qs;
    QByteArray utf8 = encodedIn("utf-8", diary);
    utf8.insert(encodedIn("utf-8", diary.left(12)).size(), '\xff');
    QString utf8Shown = diary;
    utf8Shown.insert(12, QChar(0xdcff));
    return {
        {"Shift_JIS, five lines with 82 FF", sjis, "shift-jis", sjisShown},
        {"Shift_JIS cut in its last character", encodedIn("shift-jis", cut).chopped(1), "shift-jis", u"日本語のテキス\xdc83"_qs},
        {"EUC-JP cut in its last character", encodedIn("euc-jp", cut).chopped(1), "euc-jp", u"日本語のテキス\xdca5"_qs},
        {"ISO-2022-JP with its last escape cut", encodedIn("iso-2022-jp", cut).chopped(1), "iso-2022-jp", u"日本語のテキスト\xdc1b\xdc28"_qs},
        {"UTF-8 Japanese with a stray byte", utf8, "utf-8", utf8Shown},
        {"UTF-8 cut in its last character", encodedIn("utf-8", cut).chopped(2), "utf-8", u"日本語のテキス\xdce3"_qs},
    };
}

} // namespace

TEST_F(PaperRoads, EveryRoadOpensANearlyJapanesePaperInItsCodeWithItsStrayBytesMarked)
{
    const QList<NearlyPaper> papers = nearlyJapanesePapers();
    QList<QByteArray> bytes;
    for (const NearlyPaper &paper : papers)
        bytes += paper.bytes;
    putPapers(bytes);
    CFileSet files;
    files.SetDefaultCharset(QStringLiteral("utf-8"));
    CTextCodeConverter converter;
    PaperLoader loader(files, converter);
    for (int i = 0; i < papers.size(); ++i) {
        const NearlyPaper &c = papers[i];
        const QString file = box() + "/" + nameOf(i) + ".txt";
        EXPECT_EQ(PaperCharset::Decide(converter, file, c.bytes, "utf-8"), c.code) << c.what;
        // Opening.
        EXPECT_EQ(loader.LoadPaperText(file, nameOf(i), ".txt").text, nameOf(i) + "\r\n" + c.text) << c.what;
        EXPECT_EQ(loader.m_strOpenCharset, c.code) << c.what;
        // The text, marks and all, writes back as the bytes.
        QByteArray back;
        bool complete = false;
        converter.ConvertToCharset(c.code, c.text, back, &complete);
        EXPECT_TRUE(complete) << c.what;
        EXPECT_EQ(back.toHex(' '), c.bytes.toHex(' ')) << c.what;
        // The batch search.
        EXPECT_TRUE(batchSearchFinds(u"日本語"_qs).contains(nameOf(i)) || !c.text.contains(u"日本語"_qs)) << c.what;
        EXPECT_TRUE(batchSearchFinds(u"今日は天気"_qs).contains(nameOf(i)) || !c.text.contains(u"今日は天気"_qs)) << c.what;
        // The backup browser.
        QString charset, backup;
        ASSERT_TRUE(PaperBackups(backups()).ReadBackup(backupOf(i), converter, "utf-8", charset, backup));
        EXPECT_EQ(charset, c.code) << c.what;
        EXPECT_EQ(backup, c.text) << c.what;
    }
}

namespace {

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}

// What opening shows of a paper below its title line; nullopt for data.
std::optional<QString> openedText(PaperLoader &loader, const QString &file)
{
    const QFileInfo info(file);
    const LoadedPaper paper = loader.LoadPaperText(file, info.completeBaseName(), "." + info.suffix());
    if (!paper.isText)
        return std::nullopt;
    return paper.text.mid(paper.text.indexOf(u"\r\n"_qs) + 2);
}

std::optional<QString> textOf(const std::optional<PaperCharset::Reading> &reading)
{
    return reading ? std::optional<QString>(reading->text) : std::nullopt;
}

} // namespace

// The batch search, the continuation of find, the backup browser, the
// slider's previews and the frame's other readers (the companion-link
// rewrite, the reading for a code conversion) read a paper in the code
// opening reads it in: a byte-order mark first (the box search once read
// UTF-16BE with its mark as Latin-1, "þÿ"), data as data, a zero byte the
// text test passes over as its mark with the text behind it (every road
// once stopped there), and a paper the window read in a code of the user's
// choice in that code.
TEST_F(PaperRoads, EveryRoadReadsAPaperInTheCodeOpeningReadsItIn)
{
    const QString diary = QString::fromUtf16(kDiary);
    const QString leadAndZero = QString(QChar(StrayBytes::Mark(0x82))) + QChar(StrayBytes::Mark(0));
    const NearlyPaper nearly = nearlyJapanesePapers().first();
    const QString russian = u"<meta charset=koi8-r>Привет, мир"_qs;
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QString> shown; // nullopt: data
        const char *word;
        bool backup = true; // a backup keeps no extension: no page declares its code there
    } papers[] = {
        {"le.txt", "\xff\xfe" + utf16(diary, false), diary, "公園"},
        {"be.txt", "\xfe\xff" + utf16(diary, true), diary, "公園"},
        {"le-nomark.txt", utf16(diary, false), std::nullopt, "公園"},
        {"be-nomark.txt", utf16(diary, true), std::nullopt, "公園"},
        {"signature.txt", "\xef\xbb\xbf" + encodedIn("utf-8", diary), diary, "公園"},
        {"sjis.txt", encodedIn("shift-jis", diary), diary, "公園"},
        {"euc.txt", encodedIn("euc-jp", diary), diary, "公園"},
        {"jis.txt", encodedIn("iso-2022-jp", diary), diary, "公園"},
        {"nearly.txt", nearly.bytes, nearly.text, "公園"},
        {"zero.txt", encodedIn("shift-jis", u"メモ\r\n"_qs) + QByteArray("\x82\0", 2) + encodedIn("shift-jis", diary),
         u"メモ\r\n"_qs + leadAndZero + diary, "公園"},
        {"declared.html", encodedIn("koi8-r", russian), russian, "Привет", false},
    };
    for (const auto &paper : papers) {
        writeFile(box() + "/" + paper.name, paper.bytes);
        writeFile(backups() + "2024-05-01-08-00-00 - " + paper.name + ".bak", paper.bytes);
    }
    CFileSet files;
    files.SetDefaultCharset(QStringLiteral("utf-8"));
    CTextCodeConverter converter;
    PaperLoader loader(files, converter);
    for (const auto &paper : papers) {
        const QString file = box() + "/" + paper.name;
        const std::string what = paper.name;
        // Opening.
        const std::optional<QString> shown = openedText(loader, file);
        ASSERT_EQ(shown, paper.shown) << what;
        // The batch search, and the continuation of find.
        const QString word = QString::fromUtf8(paper.word);
        PaperSearch search(word, {}, QStringLiteral("utf-8"));
        EXPECT_EQ(search.Decode(*PaperSearch::ReadBytes(file), QString(), file), shown) << what;
        EXPECT_EQ(batchSearchFinds(word).contains(QFileInfo(file).completeBaseName()), shown.has_value()) << what;
        EXPECT_EQ(search.FileContains(file, false, QString()), shown.has_value()) << what;
        // The backup browser.
        if (paper.backup) {
            QString charset, backup;
            ASSERT_TRUE(PaperBackups(backups()).ReadBackup("2024-05-01-08-00-00 - " + QString::fromUtf8(paper.name) + ".bak",
                                                           converter, "utf-8", charset, backup));
            EXPECT_EQ(charset.isEmpty() ? std::nullopt : std::optional<QString>(backup), shown) << what;
        }
        // The slider's previews and the frame's other readers.
        EXPECT_EQ(textOf(loader.ReadPaper(file, paper.bytes)), shown) << what;
    }

    // Read again in a code of the user's choice: the code remembered for it.
    const QString sjis = box() + "/sjis.txt";
    loader.m_strForcedCharset = QStringLiteral("euc-jp");
    loader.m_strForcedPath = sjis;
    const std::optional<QString> inEuc = openedText(loader, sjis);
    ASSERT_TRUE(inEuc.has_value());
    QString remembered;
    ASSERT_TRUE(files.GetRememberedCharset(sjis, remembered));
    ASSERT_EQ(remembered, "euc-jp");
    const QByteArray bytes = TestFiles::readFile(sjis);
    EXPECT_EQ(textOf(loader.ReadPaper(sjis, bytes)), inEuc);
    // Two characters of what the window shows, which its own code never reads.
    qsizetype at = 0;
    while (at + 1 < inEuc->size() && (StrayBytes::IsMarkAt(*inEuc, at) || StrayBytes::IsMarkAt(*inEuc, at + 1)))
        ++at;
    const QString word = inEuc->mid(at, 2);
    ASSERT_FALSE(diary.contains(word));
    PaperSearch search(word, {}, QStringLiteral("utf-8"));
    EXPECT_EQ(search.Decode(bytes, remembered, sjis), inEuc);
    EXPECT_TRUE(search.FileContains(sjis, false, remembered));
    EXPECT_FALSE(batchSearchFinds(word).contains("sjis"));
    EXPECT_TRUE(batchSearchFinds(word, sjis, remembered).contains("sjis"));

    // The setting that opens ".txt" papers in the default code (UTF-8
    // here): every road reads them in it, the paper the window left too.
    loader.m_nTextOpenCharset = 0;
    const QString euc = box() + "/euc.txt";
    const std::optional<QString> inUtf8 = openedText(loader, euc);
    ASSERT_TRUE(inUtf8 && StrayBytes::Contains(*inUtf8));
    openedText(loader, box() + "/declared.html");
    EXPECT_EQ(loader.ChosenCharset(euc), "utf-8");
    EXPECT_EQ(textOf(loader.ReadPaper(euc, TestFiles::readFile(euc))), inUtf8);
    const QStringList found = batchSearchFinds(u"公園"_qs, {}, {}, QStringLiteral("utf-8"));
    EXPECT_FALSE(found.contains("euc"));
    EXPECT_TRUE(found.contains("signature"));
}

TEST_F(PaperRoads, LatinChineseAndKoreanPapersOpenAsBefore)
{
    // Their bytes are nearly no Japanese code: no kana, no UTF-8 sequence.
    // Some short Chinese and Korean texts read cleanly in EUC-JP or a code
    // of one byte a character and open in it as before.
    const struct {
        const char *code;
        const char16_t *text;
        const char *opensIn;
        bool shown; // the text reads as it was written
    } cases[] = {
        {"iso-8859-1", u"naïve café", "iso-8859-1", true},
        {"iso-8859-1", u"Grüße aus Köln", "iso-8859-1", true},
        {"iso-8859-1", u"Ça coûte cher à Noël, déjà vu.", "iso-8859-1", true},
        {"iso-8859-1",
         u"L'été dernier, nous sommes allés à la mer près de Nîmes, où le café était très bon et la crème brûlée "
         u"délicieuse. Après le déjeuner, on a visité l'église et le musée; c'était très agréable.",
         "iso-8859-1", true},
        {"iso-8859-1",
         u"Die Straße führt über die Brücke zum Schloß. Häuser, Bäume und Blüten säumen den Weg; im Frühling "
         u"blühen die Gärten, und die Kinder spielen fröhlich am Ufer des Flusses. Grüße aus München.",
         "iso-8859-1", true},
        {"windows-1252", u"“Smart” quotes — 5€", "windows-1250", true},
        {"gb2312", u"显示中文", "koi8-r", false},
        {"gb2312", u"我们今天去公园散步，天气很好。", "gb2312", true},
        {"big5", u"繁體中文資料處理", "big5", true},
        {"big5", u"資料處理", "iso-8859-1", false},
        {"euc-kr", u"안녕하세요 반갑습니다", "euc-jp", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QByteArray bytes = encodedIn(c.code, text);
        CTextCodeConverter converter;
        QString shown;
        EXPECT_EQ(PaperCharset::Decide(converter, path("a.txt"), bytes, "utf-8", &shown), c.opensIn)
            << text.toStdString();
        EXPECT_FALSE(StrayBytes::Contains(shown)) << text.toStdString();
        EXPECT_EQ(shown == text, c.shown) << text.toStdString();
    }
}
