/*
 * Tests for naming and writing captures: CaptureFile's name and title helpers are called directly,
 * and CaptureSaver::SaveCapture is driven through a fixture whose checks read the papers in box
 * "標準". The fixture's SetUp writes two boxes, loads them, selects box 0 and clears the settings a
 * save reads, so each test starts from the defaults and changes only what it writes with
 * __WriteProfileInt before saving. After each save a test checks the files in the box, their
 * bytes, the notices, messages and image jobs that FakeCaptureHost records, and the Recent and
 * CaptureCount settings.
 */
#include "dadided/CFolderSet.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureFile.h"
#include "dadided/CaptureSaver.h"
#include "dadided/CaptureState.h"
#include "platform/VopaSet.h"
#include "store/codec/CodeNames.h"
#include "store/codec/PaperCharset.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <QDir>
#include <QFile>

#include <string_view>

using namespace std::string_view_literals;

namespace {

// Returns an empty array when the file can't be opened, so a missing paper reads as empty; tests
// that expect an empty paper also check the name list.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CaptureSaverTest : public BoxListFixture
{
protected:
    // Removes every setting the tests below write, so values left by an earlier test never change
    // the defaults a test expects.
    void SetUp() override
    {
        BoxListFixture::SetUp();
        writeBoxes({{"標準", 1000}, {"仕事", 7}});
        boxes.LoadTrayList();
        ASSERT_TRUE(boxes.GetSaveFolder(0));
        for (const char *key : {"DefaultCharset", "SavedText", "SavedHtmlMht", "GetApd", "CaptureCount", "ImgAbs"})
            VopaSet::instance().removeValue("Setting", key);
        VopaSet::instance().removeValue("Option", "IncTitle");
        VopaSet::instance().removeSection("Recent");
    }

    // Names are sorted, so a numbered paper such as "x (2).txt" comes before "x.txt", since a
    // space sorts before a dot.
    QStringList files() const { return QDir(folderOf("標準")).entryList(QDir::Files, QDir::Name); }
    QByteArray file(const QString &name) const { return readFile(folderOf("標準") + "/" + name); }

    Dadided::CFolderSet boxes;
    CMultiLangageControl converter;
    FakeCaptureHost host;
    CaptureState state;
    // saver keeps the members declared above it and must be declared after them so that they are
    // built first.
    CaptureSaver saver{boxes, converter, host, state};
};

} // namespace

TEST(CaptureFileTest, SafeFileNames)
{
    // The table shows that the charset decides the replacement: UTF-8 takes full-width forms,
    // ISO-8859-1 has none and takes "_", and Shift_JIS turns a backslash into "￥". A tab becomes
    // four blanks, line ends are dropped, blanks before the extension's dot go, a blank-only name
    // keeps one blank and a leading dot becomes a full-width one.
    const struct {
        const char *title;
        const char *charset;
        const char *expected;
    } cases[] = {
        {"a/b:c\"d", "utf-8", "a／b：c”d"},
        {"a/b:c\"d", "iso-8859-1", "a_b_c_d"},
        {"x\\y*z?<>|%", "shift_jis", "x￥y＊z？＜＞｜％"},
        {"tab\there\r\nline", "utf-8", "tab    hereline"},
        {"ends in blanks  ", "utf-8", "ends in blanks"},
        {"name  .ext  ", "utf-8", "name.ext  "},
        {"   ", "utf-8", " "},
        {".hidden", "utf-8", "．hidden"},
    };
    for (const auto &c : cases) {
        QString title = QString::fromUtf8(c.title);
        // MakeSafeFileName changes the title in place; the charset is the code the paper will be
        // written in.
        CaptureFile::MakeSafeFileName(title, QString::fromUtf8(c.charset));
        EXPECT_EQ(title, QString::fromUtf8(c.expected)) << c.title;
    }
}

TEST(CaptureFileTest, CaptureTitles)
{
    // "!" and "#" become full-width in a title; a limit of 0 gives an empty title.
    EXPECT_EQ(CaptureFile::MakeCaptureTitle("Hello! #1 more", 45), QStringLiteral("Hello！ ＃1 more"));
    // Near the end a mark ends the title.
    EXPECT_EQ(CaptureFile::MakeCaptureTitle("abcdefgh!", 10), QStringLiteral("abcdefgh"));
    EXPECT_EQ(CaptureFile::MakeCaptureTitle("abc", 0), QString());
    // The untitled name is built from the clock: 2024-05-01 13:45:01 gives a two-digit year, month
    // and day in 年月日, then 134501.
    EXPECT_EQ(CaptureFile::UntitledName(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 1))),
              QStringLiteral("(無題_24年05月01日_134501)"));
}

TEST(CaptureFileTest, TitlesAreCutToTheFolderAndTheNameLimit)
{
    // 300 characters beside a 100-character folder and ".html" are cut to 149.
    QString title(300, QLatin1Char('a'));
    ASSERT_TRUE(CaptureFile::FitTitle(title, QString(100, 'f'), ".html"));
    EXPECT_EQ(title.size(), 149);
    // Each あ is three UTF-8 bytes, so the check counts the cut title's bytes, not its characters.
    QString wide(200, QChar(0x3042)); // three bytes each
    ASSERT_TRUE(CaptureFile::FitTitle(wide, "/box", ".txt"));
    EXPECT_LE(wide.toUtf8().size() + 4 + 7, 255);
    // A folder that leaves no room refuses, never a negative length.
    QString none = QStringLiteral("x");
    EXPECT_FALSE(CaptureFile::FitTitle(none, QString(255, 'f'), ".txt"));
}

// The title is the first line with its leading blanks dropped; a second capture with the same
// first line is numbered " (2)". Without GetApd set, an appendix is added: TITLE from the host's
// source window title and DATE from the host's clock, 2024-05-01, a Wednesday.
TEST_F(CaptureSaverTest, TextCapturesAreNamedFromTheirFirstLineAndNumbered)
{
    host.sourceTitle = QStringLiteral("メモ - Editor");
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("  見出し。です。\r\n本文の行"), {}, 0));
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("見出し。です。\r\n別の本文"), {}, 0));
    EXPECT_EQ(files(), (QStringList{"見出し。です。 (2).txt", "見出し。です。.txt"}));
    // The title line left the body; the appendix names the source window.
    EXPECT_EQ(QString::fromUtf8(file("見出し。です。.txt")),
              QStringLiteral("本文の行\r\n\r\n\r\nTITLE:メモ - Editor\r\nDATE:2024年5月1日（水）\r\n"));
    ASSERT_EQ(host.notices.size(), 2);
    EXPECT_TRUE(host.notices[1].success);
    EXPECT_EQ(host.notices[1].text, QStringLiteral("見出し。です。 (2)"));
    // A text capture's notice names the paper without its extension; the detail gives the kind and
    // the box.
    EXPECT_EQ(host.notices[1].detail, QStringLiteral("TXT File /標準"));
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0"), QStringLiteral("見出し。です。 (2).txt"));
    // CaptureCount counts both saves.
    EXPECT_EQ(__GetProfileInt("Setting", "CaptureCount", 0), 2);

    // With IncTitle the first line stays in the body.
    __WriteProfileInt("Option", "IncTitle", 1);
    __WriteProfileInt("Setting", "GetApd", 0);
    // IncTitle 1 keeps the title line in the body, and GetApd 0 leaves out the appendix.
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("一行目\r\n二行目"), {}, 0));
    EXPECT_EQ(QString::fromUtf8(file("一行目.txt")), QStringLiteral("一行目\r\n二行目"));
}

// LF-only and lone-CR line ends become CRLF, and the title line leaves the body whichever end it
// has; the second case mixes a lone CR with CRLF.
TEST_F(CaptureSaverTest, ATextPaperHasOneKindOfLineEndAndNoLeftOfTheTitleLine)
{
    // X11 programs end their lines with LF, some with CR alone.
    host.sourceTitle = QStringLiteral("メモ - Editor");
    const struct
    {
        const char *text;
        const char *paper;
    } cases[] = {
        {"一行目。\n二行目\n三行目", "一行目。.txt"},
        {"見出し\r二行目\r\n三行目", "見出し.txt"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(saver.SaveCapture(QString::fromUtf8(c.text), {}, 0));
        EXPECT_EQ(QString::fromUtf8(file(QString::fromUtf8(c.paper))),
                  QStringLiteral("二行目\r\n三行目\r\n\r\n\r\nTITLE:メモ - Editor\r\nDATE:2024年5月1日（水）\r\n"))
            << c.text;
    }
    __WriteProfileInt("Option", "IncTitle", 1);
    __WriteProfileInt("Setting", "GetApd", 0);
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("初め\n次\n"), {}, 0));
    // A trailing LF is kept, as CRLF.
    EXPECT_EQ(QString::fromUtf8(file("初め.txt")), QStringLiteral("初め\r\n次\r\n"));
}

// The whole text is the title line, so the body is empty, and GetApd 0 adds no appendix: the paper
// has no bytes.
TEST_F(CaptureSaverTest, AShortTextThatFitsTheTitleLeavesOnlyTheAppendix)
{
    __WriteProfileInt("Setting", "GetApd", 0);
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("短い文を書きました。"), {}, 0));
    EXPECT_EQ(files(), QStringList{"短い文を書きました。.txt"});
    EXPECT_TRUE(file("短い文を書きました。.txt").isEmpty());
}

TEST_F(CaptureSaverTest, TheTextCodeFollowsTheSettings)
{
    __WriteProfileInt("Setting", "GetApd", 0);
    __WriteProfileInt("Option", "IncTitle", 1);
    // A no-break space in plain text is a character, never "&nbsp;".
    ASSERT_TRUE(saver.SaveCapture(QString::fromUtf16(u"あ\u00a0い"), {}, 0));
    ASSERT_EQ(files().size(), 1);
    // UTF-8 is the default: あ, then the no-break space as c2a0, then い.
    EXPECT_EQ(file(files()[0]).toHex(), QByteArray("e38182c2a0e38184"));

    // SavedText 1 with DefaultCharset 0 writes the paper in the code that setting names instead of
    // UTF-8, two bytes per kana here.
    __WriteProfileInt("Setting", "SavedText", 1);
    __WriteProfileInt("Setting", "DefaultCharset", 0);
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("かな"), {}, 0));
    EXPECT_EQ(file("かな.txt").toHex(), QByteArray("82a982c8"));
}

TEST_F(CaptureSaverTest, AnHtmlCaptureIsAPageWithTheMarkTheAppendixAndItsCode)
{
    // captureKind 1 makes an HTML capture. The HTML starts with a clipboard header (Version,
    // SourceURL) whose address is the page's.
    state.captureKind = 1;
    const QString html = QStringLiteral(
        "Version:0.9\r\nSourceURL:http://h.example/a/p.html\r\n<html><head>"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=shift_jis\"><title>頁 &amp; 題</title></head>"
        "<body><!--StartFragment--><p><a href=\"q.html\">選択</a></p><!--EndFragment--></body></html>");
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("選択"), html, 0));
    EXPECT_EQ(files(), QStringList{"選択.html"});
    const QString page = QString::fromUtf8(file("選択.html"));
    EXPECT_TRUE(page.startsWith(QLatin1String("<!-- saved from url=(0025)http://h.example/a/p.html -->\r\n<html>")))
        << page.toStdString();
    // The page's charset declaration is rewritten to utf-8, the code it is saved in, and a
    // relative link is made absolute against SourceURL.
    EXPECT_TRUE(page.contains(QLatin1String("charset=utf-8\">")));
    EXPECT_TRUE(page.contains(QLatin1String("<a href=\"http://h.example/a/q.html\">")));
    // The appendix takes the page's title as written, "&amp;" kept, and the fragment comments are
    // gone.
    EXPECT_TRUE(page.contains(QStringLiteral("TITLE:頁 &amp; 題<BR>")));
    EXPECT_FALSE(page.contains(QLatin1String("StartFragment")));
    ASSERT_EQ(host.notices.size(), 1);
    EXPECT_EQ(host.notices[0].text, QStringLiteral("選択.html"));
    EXPECT_EQ(host.notices[0].detail, QStringLiteral("HTML File /標準"));
    ASSERT_EQ(host.imageJobs.size(), 1);
    EXPECT_EQ(host.imageJobs[0].path, folderOf("標準") + "/選択.html");
    // One image job is started for the saved page, not as an archive.
    EXPECT_FALSE(host.imageJobs[0].archive);

    // A whole page is named after its title; a web archive is an ".mht".
    state.wholePage = true;
    __WriteProfileInt("Setting", "ImgAbs", 2);
    // With wholePage the name comes from the page title with "&amp;" read as "&", and ImgAbs 2
    // makes a ".mht" whose image job is an archive; the save clears wholePage again.
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("選択"), html, 0));
    EXPECT_TRUE(files().contains(QStringLiteral("頁 & 題.mht")));
    EXPECT_TRUE(host.imageJobs[1].archive);
    EXPECT_FALSE(state.wholePage);
}

TEST_F(CaptureSaverTest, TheSavedFromMarkEndsItsLineAndTheDeclarationFollows)
{
    // Only the prologue the save moves in front of the mark stands before
    // it; a fragment handed over without a document gets the declaration
    // on the next line too.
    state.captureKind = 1;
    __WriteProfileInt("Setting", "GetApd", 0);
    const QString declaration = QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">");
    const char *cases[][2] = {
        {"x<b>y</b>", "<!-- saved from url=(0014)about:internet -->\r\n@x<b>y</b>"},
        {"\r\n  x<b>y</b>", "<!-- saved from url=(0014)about:internet -->\r\n\r\n  @x<b>y</b>"},
        {"<!-- c -->x", "<!-- saved from url=(0014)about:internet -->\r\n<!-- c -->@x"},
        {"<!DOCTYPE html>\r\n<html><body>x</body></html>",
         "<!DOCTYPE html>\r\n<!-- saved from url=(0014)about:internet -->\r\n<html>@<body>x</body></html>"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own title so its paper gets its own name.
        const QString title = QStringLiteral("page %1").arg(++n);
        ASSERT_TRUE(saver.SaveCapture(title, QString::fromUtf8(c[0]), 0));
        EXPECT_EQ(QString::fromUtf8(file(title + ".html")), QString::fromUtf8(c[1]).replace(QLatin1Char('@'), declaration))
            << c[0];
    }
}

TEST_F(CaptureSaverTest, ANonUnicodeCodeKeepsEveryCharacterOfAPageAsAReference)
{
    state.captureKind = 1;
    // SavedHtmlMht 1 with DefaultCharset 0 saves the page in Shift_JIS, as the bytes are read back
    // below. 日本 and 我 are written as characters; 们 and the emoji are written as decimal code point
    // references, the emoji as one reference, not two UTF-16 halves.
    __WriteProfileInt("Setting", "SavedHtmlMht", 1);
    __WriteProfileInt("Setting", "DefaultCharset", 0);
    __WriteProfileInt("Setting", "GetApd", 0);
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("t"), QStringLiteral("<html><body>日本 我们 😀</body></html>"), 0));
    const QByteArray bytes = file(files().value(0));
    QString page;
    converter.ConvertToUnicode("shift_jis", bytes, page);
    EXPECT_TRUE(page.contains(QStringLiteral("日本 我&#20204; &#128512;"))) << page.toStdString();
}

TEST_F(CaptureSaverTest, ANulOfCapturedTextIsTheCharacterTheMainProgramReadsInItsPlace)
{
    // A NUL in another program's text is never a zero byte of the paper
    // (which the main program would show only, or take for data): it is
    // what the main program puts in its place in a paper of that code, in
    // the body and in the name, and the main program reads the paper as
    // that text.
    __WriteProfileInt("Setting", "SavedText", 1);
    __WriteProfileInt("Setting", "GetApd", 0);
    __WriteProfileInt("Option", "IncTitle", 1);
    const struct
    {
        int defaultCharset;
        std::u16string_view text; // NULs and all
        const char16_t *name;     // from its first line
        const char16_t *paper;
    } cases[] = {
        {2, u"今日の\0予定\n会議は午後三時から。\0"sv, u"今日の\ufffd予定", u"今日の\ufffd予定\r\n会議は午後三時から。\ufffd"},
        {0, u"明日の\0予定\n会議は午前十時から。\0"sv, u"明日の〓予定", u"明日の〓予定\r\n会議は午前十時から。〓"},
        {1, u"昨日の\0予定\n会議は午後一時まで。"sv, u"昨日の〓予定", u"昨日の〓予定\r\n会議は午後一時まで。"},
        {3, u"Caf\u00e9 menu\nsoup\0 of the day"sv, u"Café menu", u"Café menu\r\nsoup? of the day"},
    };
    for (const auto &c : cases) {
        __WriteProfileInt("Setting", "DefaultCharset", c.defaultCharset);
        // The length is passed, so the embedded NULs are kept instead of the text ending at the
        // first one.
        const QString text = QString::fromUtf16(c.text.data(), c.text.size());
        ASSERT_TRUE(saver.SaveCapture(text, {}, 0));
        const QString name = QString::fromUtf16(c.name) + ".txt";
        ASSERT_TRUE(files().contains(name)) << files().join(' ').toStdString();
        const QByteArray bytes = file(name);
        EXPECT_FALSE(bytes.contains('\0')) << bytes.toHex().toStdString();

        // The paper is read back the way the main program reads it, with that program's default
        // code for the same setting, and must show no zeros and the expected text.
        const QString charset = CodeNames::defaultName(c.defaultCharset, CodeNames::DefaultTable::Main);
        CTextCodeConverter mainProgram;
        const auto opened = PaperCharset::Read(mainProgram, folderOf("標準") + "/" + name, bytes, charset);
        ASSERT_TRUE(opened) << name.toStdString();
        EXPECT_FALSE(opened->zeros);
        EXPECT_EQ(opened->text, QString::fromUtf16(c.paper)) << charset.toStdString() << " read as " << opened->code.toStdString();
    }
}

TEST_F(CaptureSaverTest, NothingCapturedIsAFailureAndCountsNothing)
{
    // An empty capture fails with one failure notice, leaves CaptureCount at 0 and writes no file.
    EXPECT_FALSE(saver.SaveCapture({}, {}, 0));
    ASSERT_EQ(host.notices.size(), 1);
    EXPECT_FALSE(host.notices[0].success);
    EXPECT_EQ(host.notices[0].text, QStringLiteral("取り込みを中断しました。\r\n文字がありません。"));
    EXPECT_EQ(__GetProfileInt("Setting", "CaptureCount", 0), 0);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(CaptureSaverTest, TheDroppedCharsetMarkerLeavesTheText)
{
    __WriteProfileInt("Setting", "GetApd", 0);
    __WriteProfileInt("Option", "IncTitle", 1);
    // The DROPCHARSET line is taken out; the paper holds only "本文".
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("本文\r\nDROPCHARSET=euc-jp\r\n"), {}, 0));
    EXPECT_EQ(QString::fromUtf8(file("本文.txt")), QStringLiteral("本文"));
}

TEST_F(CaptureSaverTest, AMissingBoxFolderOrNoRoomForANameWritesNothing)
{
    // With the box folder gone the save fails with message 61279 and shows no notice.
    QDir(folderOf("標準")).removeRecursively();
    EXPECT_FALSE(saver.SaveCapture(QStringLiteral("text"), {}, 0));
    EXPECT_EQ(host.messages, QList<int>{61279});
    EXPECT_TRUE(host.notices.isEmpty());

    // A box folder so deep that no name fits beside it.
    QString deep = folderOf("深い");
    // Path segments are added until the folder path has at least 262 characters.
    while (deep.size() < 262)
        deep += QStringLiteral("/abcdefghij");
    ASSERT_TRUE(QDir().mkpath(deep));
    VopaSet::instance().writeString("Tray\\1", "Path", deep);
    // GetSaveFolder reads the new path of box 0 again before the save.
    ASSERT_TRUE(boxes.GetSaveFolder(0));
    EXPECT_FALSE(saver.SaveCapture(QStringLiteral("text"), {}, 0));
    EXPECT_EQ(host.messages, (QList<int>{61279, 61266}));
    // Hidden files are listed as well, so the check finds anything the failed save might have
    // left.
    EXPECT_TRUE(QDir(deep).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CaptureSaverTest, APageIsNamedSoThatItsPicturesFolderIsItsOwn)
{
    // A "<name>.files" someone else left or planted (a folder, a link)
    // would be taken for the page's own: the page takes the next number.
    state.captureKind = 1;
    const QString html = QStringLiteral("Version:0.9\r\nSourceURL:http://h.example/p.html\r\n<html><body><p>頁</p></body></html>");
    const QDir box(folderOf("標準"));
    // "頁.files" is a folder and "頁 (2).files" a link, so both numbers are taken and the page
    // becomes "頁 (3).html".
    ASSERT_TRUE(box.mkdir(QStringLiteral("頁.files")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp"), box.filePath(QStringLiteral("頁 (2).files"))));
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("頁"), html, 0));
    EXPECT_EQ(files(), QStringList{"頁 (3).html"});
    ASSERT_EQ(host.notices.size(), 1);
    EXPECT_EQ(host.notices[0].text, QStringLiteral("頁 (3).html"));

    // A text paper has no such folder.
    state.captureKind = 0;
    // A text paper has no ".files" folder, so the folders left above don't count and the paper
    // keeps the plain name "頁.txt".
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("頁"), {}, 0));
    EXPECT_TRUE(files().contains(QStringLiteral("頁.txt")));
}
