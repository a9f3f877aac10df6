#include "store/PaperLoader.h"

#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

using namespace StoreTest;

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

QByteArray encoded(const char *code, const QString &text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    converter.ConvertToCharset(code, text, bytes);
    return bytes;
}

} // namespace

class PaperLoaderTest : public StoreFixture
{
protected:
    PaperLoaderTest()
    {
        __WriteProfileInt("Setting", "DefaultCharset", 2);
        QDir().mkpath(path("box"));
    }

    // Writes a paper into the box and makes it the current paper.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString file = path("box/" + name);
        writeFile(file, bytes);
        files.Reload(path("box"));
        files.SetCurSel(files.FindPaper(name));
        return file;
    }

    LoadedPaper load(const QString &file)
    {
        const QFileInfo info(file);
        return loader.LoadPaperText(file, info.completeBaseName(), "." + info.suffix().toLower());
    }

    // What the editor's text is saved as: without the title line, with the
    // marks as the paper's kind keeps them.
    BOOL saveBack(const LoadedPaper &paper, const QString &ext)
    {
        const QString text = paper.text.mid(paper.text.indexOf("\r\n") + 2);
        return files.SavePaperText(PaperText::MarkersForSave(text, ext, loader.OpenFormat()), QString(), TRUE, QString(),
                                   loader.OpenFormat());
    }

    CFileSet files;
    CTextCodeConverter converter;
    PaperLoader loader{files, converter};
};

TEST_F(PaperLoaderTest, TitleLineAboveTheText)
{
    // The first line repeats the title: shown once.
    LoadedPaper paper = load(put("memo.txt", "memo\r\nbody"));
    EXPECT_EQ(paper.text, "memo\r\nbody");
    EXPECT_TRUE(paper.isTxt);
    EXPECT_EQ(paper.charCount, 10);
    paper = load(put("memo.txt", "memo2\r\nbody"));
    EXPECT_EQ(paper.text, "memo\r\nmemo2\r\nbody");
    // An untitled paper has no title line, only its line end.
    paper = load(put(u(u"(無題_24年05月01日_153012).txt"), "text"));
    EXPECT_EQ(paper.text, "\r\ntext");
    // Other papers show their file name, with the full-width forms turned back.
    paper = load(put(u(u"a／b.html"), "<p>x</p>"));
    EXPECT_EQ(paper.text, "a/b.html\r\n<p>x</p>");
    EXPECT_FALSE(paper.isTxt);
}

TEST_F(PaperLoaderTest, DataIsRefusedAndMissingFilesAreNotOpened)
{
    LoadedPaper paper = load(put("data.txt", QByteArray("\x41\x00\x42\x43\x44", 5)));
    EXPECT_TRUE(paper.opened);
    EXPECT_FALSE(paper.isText);
    EXPECT_TRUE(paper.text.isEmpty());
    EXPECT_FALSE(load(path("box/missing.txt")).opened);
}

namespace {

// Paper-like bytes from a fixed seed: ASCII words, CR LF line ends,
// Shift_JIS pairs and kana, and lead bytes standing alone.
QByteArray paperLikeBytes(std::mt19937 &random)
{
    static const char *const kPieces[] = {"abc", "def ", "B", "\r\n", "\x82\xa0", "\x93\xfa", "\xb1", "\x82", "\xe0"};
    QByteArray bytes;
    for (int n = 1 + int(random() % 12); n > 0; --n)
        bytes += kPieces[random() % std::size(kPieces)];
    return bytes;
}

// The bytes with a zero where the text test passes over it (in the last
// byte, the one before it, right after a lead byte, at the end of a run of
// zeros) or anywhere.
QByteArray withZero(QByteArray bytes, int place, std::mt19937 &random)
{
    switch (place) {
    case 0: return bytes + '\0';
    case 1: return bytes + '\0' + "B";
    case 2: return bytes.insert(qsizetype(random() % (bytes.size() + 1)), QByteArray("\x82\0", 2));
    case 3: return bytes + QByteArray(1 + int(random() % 3), '\0');
    default: return bytes.insert(qsizetype(random() % (bytes.size() + 1)), '\0');
    }
}

} // namespace

// No byte behind a zero byte is ever lost. A paper shown as text shows every
// byte of its file, a zero byte the text test passes over as its mark (the
// reading once stopped there); saved as it is or with an "x" typed at the
// end of its first line, it is written as its bytes (with the "x"), or not
// at all with a message: a paper that shows zero bytes is shown only.
TEST_F(PaperLoaderTest, AZeroByteNeverCutsAPaperAtItsSave)
{
    std::mt19937 random(59);
    const QString file = put("z.txt", {});
    int shown = 0, shownOnly = 0;
    for (int n = 0; n < 100; ++n) {
        const QByteArray base = paperLikeBytes(random);
        for (int place = -1; place < 5; ++place) {
            const QByteArray original = place < 0 ? base : withZero(base, place, random);
            const std::string what = original.toHex(' ').toStdString();
            writeFile(file, original);
            LoadedPaper paper = load(file);
            ASSERT_TRUE(paper.opened) << what;
            if (!paper.isText) {
                EXPECT_TRUE(original.contains('\0')) << what;
                continue;
            }
            ++shown;
            const bool zeros = original.contains('\0');
            shownOnly += zeros;
            // The editor's text without its title line; its first line ends
            // where the file's first CR LF is.
            const QString body = paper.text.mid(paper.text.indexOf("\r\n") + 2);
            // Every byte shows: the text, its marks written as their bytes,
            // is the file with its line ends laid out as the editor shows them.
            QByteArray showing;
            converter.ConvertToCharset(loader.m_strOpenCharset, body, showing);
            EXPECT_EQ(showing.toHex(' ').toStdString(), PaperText::WithCrLf(original).toHex(' ').toStdString()) << what;
            for (const bool typed : {false, true}) {
                QString text = body;
                QByteArray expected = original;
                if (typed) {
                    const qsizetype end = text.indexOf("\r\n");
                    text.insert(end < 0 ? text.size() : end, u'x');
                    const qsizetype byteEnd = original.indexOf("\r\n");
                    expected.insert(byteEnd < 0 ? expected.size() : byteEnd, 'x');
                }
                QString error;
                if (files.SavePaperText(text, QString(), TRUE, QString(), loader.OpenFormat(), &error)) {
                    EXPECT_FALSE(zeros) << what;
                    EXPECT_EQ(readFile(file).toHex(' ').toStdString(), expected.toHex(' ').toStdString()) << typed;
                    writeFile(file, original);
                } else {
                    EXPECT_FALSE(error.isEmpty()) << what;
                    EXPECT_EQ(readFile(file).toHex(' ').toStdString(), what);
                }
            }
        }
    }
    EXPECT_GT(shown, 80);
    EXPECT_GT(shownOnly, 80);
}

TEST_F(PaperLoaderTest, LineEndsAreRecordedAndShownAsCrLf)
{
    LoadedPaper paper = load(put("lines.txt", "a\nb\nc"));
    EXPECT_EQ(loader.m_strLineEnd, "\n");
    EXPECT_EQ(paper.text, "lines\r\na\r\nb\r\nc");
    paper = load(put("mixed.txt", "a\r\nb\r\nc\r\nd\re\rf\rg\rh"));
    EXPECT_EQ(loader.m_strLineEnd, "\r\n");
    EXPECT_EQ(paper.text, "mixed\r\na\r\nb\r\nc\r\nd\re\rf\rg\rh");
}

TEST_F(PaperLoaderTest, MarkersInTextPapersOnly)
{
    EXPECT_EQ(load(put("m.txt", "x[[a]]y")).text, u(u"m\r\nx｢a｣y"));
    EXPECT_EQ(load(put("m.html", "x[[a]]y")).text, "m.html\r\nx[[a]]y");
}

// A file that holds ｢ or ｣ itself (in its text or its name) shows every
// bracket and every "[[" "]]" as the character it is, and is written back as
// it was, with what was typed; a file of "[[" "]]" marks alone shows them
// as ｢ ｣ and writes them as marks again.
TEST_F(PaperLoaderTest, BracketsAFileHoldsComeBackAsTheyWere)
{
    const auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); };
    const struct
    {
        const char16_t *name;
        const char *code;
        QByteArray bytes;
        const char16_t *shown;
    } cases[] = {
        {u"quote", "shift-jis", encoded("shift-jis", u(u"｢引用｣ と ｢ﾃｽﾄ｣")), u"｢引用｣ と ｢ﾃｽﾄ｣"},
        {u"utf8", "utf-8", encoded("utf-8", u(u"｢括弧｣ の紙\r\n二行目")), u"｢括弧｣ の紙\r\n二行目"},
        {u"both", "shift-jis", encoded("shift-jis", u(u"[[x]] と ｢自前｣")), u"[[x]] と ｢自前｣"},
        {u"｢名｣", "shift-jis", encoded("shift-jis", u(u"[[x]] の紙")), u"[[x]] の紙"},
        {u"marks", "shift-jis", encoded("shift-jis", u(u"[[x]] の紙")), u"｢x｣ の紙"},
        // Chinese GBK text read as Shift-JIS: its punctuation holds the byte A3 (｣).
        {u"gbk", "shift-jis", QByteArray::fromHex("c4e3bac3a3accac0bde7a1a3"), nullptr},
    };
    for (const auto &c : cases) {
        const QString name = u(c.name);
        const QString file = put(name + ".txt", c.bytes);
        loader.m_strForcedCharset = QString::fromLatin1(c.code);
        loader.m_strForcedPath = file;
        LoadedPaper paper = load(file);
        ASSERT_EQ(loader.m_strOpenCharset, c.code) << name.toStdString();
        if (c.shown)
            EXPECT_EQ(paper.text, name + "\r\n" + u(c.shown)) << name.toStdString();
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(hex(readFile(file)), hex(c.bytes)) << name.toStdString();
        paper.text += "x";
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(hex(readFile(file)), hex(c.bytes + "x")) << name.toStdString();
    }
}

// A file holding characters in the second form its code has for them, or
// choosing ISO-2022-JP's sets its own ways, is written back as it was, and
// with what was typed in front of them, on the save of its paper; LF line
// ends too.
TEST_F(PaperLoaderTest, FormsAFileHeldComeBackAsTheyWere)
{
    const auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); };
    const struct
    {
        const char *code;
        QByteArray bytes;
    } cases[] = {
        // 纊 of the NEC-selected IBM rows, ∵ of NEC row 13, IBM's Ⅰ
        {"shift-jis", QByteArray::fromHex("ed40879afa4a0d0a82a082a2")},
        {"euc-jp", QByteArray::fromHex("adf08ff3fd0aa4a2")},
        {"big5", QByteArray::fromHex("f9f9a2cc0d0aa4a4")},
        {"iso-2022-jp", "\x1b$@0!\x1b(J abc\r\n\x0e" "12\x0f" "def\r\n\x1b$@-p"},
        {"iso-2022-jp", "a\xb1\xb2\x1b$B0!\xb3\x1b(J\nb\n"},
    };
    for (const auto &c : cases) {
        const QString file = put("forms.txt", c.bytes);
        loader.m_strForcedCharset = QString::fromLatin1(c.code);
        loader.m_strForcedPath = file;
        LoadedPaper paper = load(file);
        ASSERT_EQ(loader.m_strOpenCharset, c.code);
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(hex(readFile(file)), hex(c.bytes)) << c.code;
        paper.text.insert(paper.text.indexOf("\r\n") + 2, "x");
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(hex(readFile(file)), hex("x" + c.bytes)) << c.code;
    }
}

TEST_F(PaperLoaderTest, CodeChoice)
{
    const QString japanese = u(u"日本語のテキストです。");
    load(put("sjis.txt", encoded("shift-jis", japanese)));
    EXPECT_EQ(loader.m_strOpenCharset, "shift-jis");
    QString remembered;
    EXPECT_TRUE(files.GetRememberedCharset(path("box/sjis.txt"), remembered));
    EXPECT_EQ(remembered, "shift-jis");

    // A declared code wins over detection.
    LoadedPaper paper = load(put("page.html", "<meta charset=euc-jp>" + encoded("euc-jp", japanese)));
    EXPECT_EQ(loader.m_strOpenCharset, "euc-jp");
    EXPECT_TRUE(paper.text.endsWith(japanese));

    // 7-bit text is read in the setting's code.
    __WriteProfileInt("Setting", "DefaultCharset", 1);
    load(put("plain.txt", "plain"));
    EXPECT_EQ(loader.m_strOpenCharset, "euc-jp");

    // TEXT_OPEN_CHARSET 0 reads text papers in the default code, signature or not.
    files.SetDefaultCharset("shift-jis");
    loader.m_nTextOpenCharset = 0;
    load(put("signed.txt", "\xef\xbb\xbf" + encoded("utf-8", japanese)));
    EXPECT_EQ(loader.m_strOpenCharset, "shift-jis");
    EXPECT_TRUE(loader.m_strForcedCharset.isEmpty());
}

TEST_F(PaperLoaderTest, ForcedCodeServesItsPathAndSurvivesOneLoadOnReload)
{
    const QString file = put("f.txt", encoded("utf-8", u(u"日本語のテキスト")));
    loader.m_strForcedCharset = "euc-jp";
    loader.m_strForcedPath = file;
    loader.m_bForcedReload = 1;
    load(file);
    EXPECT_EQ(loader.m_strOpenCharset, "euc-jp");
    EXPECT_EQ(loader.m_strForcedCharset, "euc-jp");
    EXPECT_EQ(loader.m_bForcedReload, 0);
    load(file);
    EXPECT_EQ(loader.m_strOpenCharset, "euc-jp");
    EXPECT_TRUE(loader.m_strForcedCharset.isEmpty());
    load(file);
    EXPECT_EQ(loader.m_strOpenCharset, "utf-8");

    // A load of another path clears the pair.
    loader.m_strForcedCharset = "euc-jp";
    loader.m_strForcedPath = file;
    load(put("other.txt", "x"));
    EXPECT_TRUE(loader.m_strForcedPath.isEmpty());
}

TEST_F(PaperLoaderTest, Utf16PapersAreReadThroughTheirByteOrderMark)
{
    LoadedPaper paper = load(put("le.txt", QByteArray::fromHex("fffe4100420043000a004400")));
    EXPECT_TRUE(paper.isText);
    EXPECT_EQ(loader.m_strOpenCharset, "unicode");
    EXPECT_EQ(loader.m_strLineEnd, "\n");
    EXPECT_EQ(paper.text, "le\r\nABC\r\nD");
    paper = load(put("be.html", QByteArray::fromHex("feff00410042")));
    EXPECT_EQ(loader.m_strOpenCharset, "unicodefffe");
    EXPECT_EQ(paper.text, "be.html\r\nAB");
}

TEST_F(PaperLoaderTest, Utf8SignatureIsKeptAsPartOfTheFormat)
{
    LoadedPaper paper = load(put("s.txt", "\xef\xbb\xbfhead\r\nbody"));
    EXPECT_TRUE(loader.m_bOpenBom);
    EXPECT_EQ(paper.text, "s\r\nhead\r\nbody");
    load(put("n.txt", "head"));
    EXPECT_FALSE(loader.m_bOpenBom);
}

// A paper loaded and saved unchanged is the same on disk, byte for byte.
TEST_F(PaperLoaderTest, RoundTripsForEveryCodeAndLineEnd)
{
    const QString text = u(u"第一行 ①～ｶﾀｶﾅ\r\n［重要］ [[印]] の文\r\n\r\nlast 行");
    const QString html = u(u"<p>第一行 ①～｢印｣</p>\r\n<p>二行目</p>\r\n");
    for (const char *lineEnd : {"\r\n", "\n", "\r"}) {
        for (const char *code : {"shift-jis", "euc-jp", "iso-2022-jp", "utf-8", "utf-8 bom", "unicode"}) {
            const bool bom = QByteArray(code).endsWith(" bom");
            const char *name = bom ? "utf-8" : code;
            for (const auto &[file, content] : {std::pair{QStringLiteral("rt.txt"), text}, std::pair{QStringLiteral("rt.html"), html}}) {
                QString laidOut = content;
                laidOut.replace("\r\n", QString::fromLatin1(lineEnd));
                const QByteArray original = (bom ? QByteArray("\xef\xbb\xbf") : QByteArray()) + encoded(name, laidOut);
                const QString paperPath = put(file, original);
                const LoadedPaper paper = load(paperPath);
                ASSERT_TRUE(paper.isText) << code;
                EXPECT_EQ(loader.m_strOpenCharset, name) << code << " " << file.toStdString();
                ASSERT_TRUE(saveBack(paper, "." + QFileInfo(file).suffix())) << code;
                EXPECT_EQ(readFile(paperPath).toHex(), original.toHex())
                    << code << " " << file.toStdString() << " " << QByteArray(lineEnd).toHex().constData();
            }
        }
    }
}

// A short paper opened and saved, unchanged or with a word typed, is read
// and written in its own code: its bytes are what that code makes of the
// text, and nothing is lost.
TEST_F(PaperLoaderTest, ShortJapanesePapersSaveBackInTheirOwnCode)
{
    const QString word = u(u"追記");
    for (const ShortPaper &c : kShortPapers) {
        const QString text = QString::fromUtf16(c.text);
        const QByteArray original = encodedIn(c.code, text);
        const QString file = put("short.txt", original);
        LoadedPaper paper = load(file);
        EXPECT_EQ(loader.m_strOpenCharset, c.code) << c.code << " " << text.toStdString();
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(readFile(file).toHex(), original.toHex()) << c.code << " " << text.toStdString();
        paper.text += word;
        ASSERT_TRUE(saveBack(paper, ".txt"));
        EXPECT_EQ(readFile(file).toHex(), encodedIn(c.code, text + word).toHex()) << c.code << " " << text.toStdString();
    }
}

// A paper is never written in a code that cannot hold what it shows: the
// save fails and the file stays as it was.
TEST_F(PaperLoaderTest, TextItsCodeCannotHoldIsNotWritten)
{
    const QByteArray latin1 = "Voil\xe0, la cr\xe8me br\xfbl\xe9" "e est pr\xeate, tr\xe8s bien. D\xe9j\xe0 vu, "
                              "na\xefve caf\xe9 \xe0 la fran\xe7" "aise, d\xe9j\xe0!!";
    const QString file = put("latin.txt", latin1);
    LoadedPaper paper = load(file);
    ASSERT_EQ(loader.m_strOpenCharset, "iso-8859-1");
    paper.text += u(u" 日本語");
    EXPECT_FALSE(saveBack(paper, ".txt"));
    EXPECT_EQ(readFile(file), latin1);
}

TEST_F(PaperLoaderTest, FileCharsetFromDeclarationMemoryOrDetection)
{
    const QString page = put("p.html", "<meta content=\"text/html; charset=Shift_JIS\">");
    QString name;
    loader.GetFileCharset(page, name);
    EXPECT_EQ(name, "shift_jis");
    QString remembered;
    files.GetRememberedCharset(page, remembered);
    EXPECT_EQ(remembered, "shift_jis");

    // No declaration: the remembered code of the path.
    const QString text = put("t.txt", "plain");
    files.RememberCharset(text, "euc-jp");
    loader.GetFileCharset(text, name);
    EXPECT_EQ(name, "euc-jp");
    // A remembered code the paper cannot have is detected again.
    files.RememberCharset(text, "utf-16");
    __WriteProfileInt("Setting", "DefaultCharset", 0);
    loader.GetFileCharset(text, name);
    EXPECT_EQ(name, "shift-jis");
    // A given text is read, never the file.
    loader.GetFileCharset(path("box/none.mht"), name, "Content-Type: text/html; charset=\"utf-8\"\r\n");
    EXPECT_EQ(name, "utf-8");
    loader.GetFileCharset(path("box/none.txt"), name);
    EXPECT_EQ(name, "");
}

TEST(PaperLoaderNames, CharsetFamiliesAndSupportedNames)
{
    EXPECT_TRUE(PaperLoader::IsSameCharsetFamily("Shift_JIS", "shift-jis"));
    EXPECT_TRUE(PaperLoader::IsSameCharsetFamily("euc-jp", "EUC-KR"));
    EXPECT_TRUE(PaperLoader::IsSameCharsetFamily("utf-8", "UTF-8"));
    EXPECT_FALSE(PaperLoader::IsSameCharsetFamily("shift_jis", "euc-jp"));
    EXPECT_FALSE(PaperLoader::IsSameCharsetFamily("utf-8", "shift-jis"));
    for (const char *name : {"ISO-2022-JP", "x-euc-tw", "big5-hkscs", "iso-8859-1", "_autodetect_all"})
        EXPECT_TRUE(PaperLoader::IsSupportedCharset(name)) << name;
    for (const char *name : {"", "us-ascii", "utf-16", "windows-1252", "unicode"})
        EXPECT_FALSE(PaperLoader::IsSupportedCharset(name)) << name;
    QString heading = "a/b:c\td";
    PaperLoader::MakeSafeFileName(heading);
    EXPECT_EQ(heading, u(u"a／b：c    d"));
}

TEST_F(PaperLoaderTest, APaperOfTheLargestSizeIsReadAndOneByteMoreIsTooLarge)
{
    QByteArray text(kLargestPaperBytes, 'x');
    for (qsizetype at = 62; at < text.size(); at += 64) {
        text[at] = '\r';
        text[at + 1] = '\n';
    }
    LoadedPaper paper = load(put("largest.txt", text));
    EXPECT_TRUE(paper.opened);
    EXPECT_FALSE(paper.tooLarge);
    EXPECT_TRUE(paper.isText);
    EXPECT_EQ(paper.text.size(), QString("largest\r\n").size() + kLargestPaperBytes);

    // One byte more, which its size tells before anything is read.
    const QString larger = path("box/larger.txt");
    QFile file(larger);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kLargestPaperBytes + 1));
    file.close();
    paper = load(larger);
    EXPECT_TRUE(paper.opened);
    EXPECT_TRUE(paper.tooLarge);
    EXPECT_FALSE(paper.isText);
    EXPECT_TRUE(paper.text.isEmpty());
}
