#include "common/Names.h"
#include "dadided/CMainWnd.h"
#include "dadided/DadidedCommandLine.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/DropBlocks.h"
#include "dadided/HtmlClipboardFormat.h"
#include "dadided/StationCapture.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/net/http/NetTls.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/app/StandInPrograms.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Window id of the faked source window handed to FakedStation;
// ASourceThatCannotBeBroughtToTheFrontFails expects exactly this id to be the one activated.
constexpr quint32 kEditor = 42;

// The waiting notice is told apart by its path "heart", as expectTheWaitingNoticeAfterItsWait
// checks; tests use this to skip waiting notices when they count the notices a capture ends with.
bool isWaiting(const FakeCaptureHost::Notice &notice)
{
    return notice.path == QLatin1String("heart");
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as an empty array, so a missing paper makes the
    // comparison fail instead of stopping the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The capture work with its notices and messages kept, at a moment of
// the test's.
class DatedCapture : public RecordedCapture
{
public:
    using RecordedCapture::RecordedCapture;

    // A fixed moment, so that papers without a title get a stable name: the clipping tool test
    // expects the two-digit year, month, day and then 134501 for 13:45:01.
    QDateTime Now() override { return QDateTime(QDate(2024, 5, 1), QTime(13, 45, 1)); }
};

class StationCaptureTest : public BoxListFixture
{
protected:
    // Boxes 標準 (id 1000) and 仕事 (id 7) are written before LoadTrayList reads them. FixTray 1 with
    // GetTray 1000 sends every capture straight into 標準, which is why LastFolderID reads 1000
    // afterwards; tests that check the paper's URL or TITLE appendix set GetApd to 1 themselves.
    void SetUp() override
    {
        BoxListFixture::SetUp();
        writeBoxes({{"標準", 1000}, {"仕事", 7}});
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Setting", "FixTray", 1);
        settings.writeInt("Setting", "GetTray", 1000);
        settings.writeInt("Setting", "GetApd", 0);
        settings.writeInt("Option", "IncTitle", 1);
        // FakedStation owns the station, capture, clock and desktop; the raw pointers copied below
        // stay valid only until faked.reset() in TearDown.
        faked = std::make_unique<FakedStation<DatedCapture>>(kEditor, QStringLiteral("メモ - Editor"));
        station = faked->station.get();
        capture = faked->capture;
        clock = faked->clock;
        desktop = faked->desktop;
        station->LoadTrayList();
        // A clipboard left by an earlier test would otherwise count as the change a capture waits
        // for.
        QApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // The station goes before the settings are removed and before the box folders are torn
        // down, so nothing of it still writes into them.
        faked.reset();
        VopaSet &settings = VopaSet::instance();
        // Keys individual tests set are removed so each test starts from SetUp's settings alone.
        for (const char *key : {"GetApd", "HTMLSave", "ImgAbs"})
            settings.removeValue("Setting", key);
        settings.removeValue("Option", "IncTitle");
        BoxListFixture::TearDown();
    }

    // What a program does on Ctrl+C: puts its selection on the clipboard.
    void copyOnCtrlC(const QString &text, const QString &html = {}, const QString &source = {})
    {
        // Runs when the fake desktop types the copy keys. The strings are captured by value, so
        // the lambda outlives the caller's arguments. The address goes in as UTF-8 here; the
        // Firefox ESR test writes it as UTF-16 instead.
        desktop->onCopy = [text, html, source] {
            auto *mime = new QMimeData;
            mime->setText(text);
            if (!html.isEmpty())
                mime->setHtml(html);
            if (!source.isEmpty())
                mime->setData(QStringLiteral("text/x-moz-url-priv"), source.toUtf8());
            // The clipboard takes ownership of the mime data, so it is not deleted here.
            QApplication::clipboard()->setMimeData(mime);
        };
    }

    // A wait that goes on shows the waiting notice, not a moment before.
    void expectTheWaitingNoticeAfterItsWait()
    {
        // One millisecond short of the wait nothing is shown, and the last millisecond shows
        // exactly one notice, which pins the bound on both sides.
        clock->Advance(StationCapture::kWaitingNoticeMs - 1);
        EXPECT_TRUE(capture->notices.isEmpty());
        clock->Advance(1);
        ASSERT_EQ(capture->notices.size(), 1);
        EXPECT_EQ(capture->notices[0].text, QStringLiteral("ただいま、大急ぎで探しています。\r\nお待ち下さい。"));
        EXPECT_EQ(capture->notices[0].path, QStringLiteral("heart"));
    }

    QStringList files(const char *box = "標準") const
    {
        // Only files, sorted by name; a space sorts before a dot, so "x (2).txt" is listed before
        // "x.txt" in the expected lists.
        return QDir(folderOf(box)).entryList(QDir::Files, QDir::Name);
    }
    QByteArray file(const QString &name, const char *box = "標準") const
    {
        return readFile(folderOf(box) + "/" + name);
    }

    std::unique_ptr<FakedStation<DatedCapture>> faked;
    CMainWnd *station = nullptr;
    RecordedCapture *capture = nullptr;
    FakeClock *clock = nullptr;
    FakeDesktop *desktop = nullptr;
    Prompt::Script script;
};

} // namespace

TEST_F(StationCaptureTest, TheCaptureKeyCopiesTheSelectionAndSavesItInTheFixedBox)
{
    copyOnCtrlC(QStringLiteral("選んだ文章です。\r\n二行目"));
    // The command only arms the capture; the copy keys are typed once kCopyKeysMs has passed.
    station->OnCommand(CMainWnd::ID_CAPTURE_TEXT);
    clock->Advance(StationCapture::kCopyKeysMs);
    EXPECT_EQ(desktop->keys, QStringList{"ctrl+c"});
    // The clipboard changed at once, yet the paper is written only when kTimeoutMs has passed,
    // named after the first line of the text.
    clock->Advance(StationCapture::kTimeoutMs);

    EXPECT_EQ(files(), QStringList{"選んだ文章です。.txt"});
    EXPECT_EQ(QString::fromUtf8(file("選んだ文章です。.txt")), QStringLiteral("選んだ文章です。\r\n二行目"));
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_TRUE(capture->notices[0].success);
    // The box the capture went into is remembered as the last one used.
    EXPECT_EQ(__GetProfileInt("Setting", "LastFolderID", 0), 1000);
    // Nothing was brought to the front: the source was in front already.
    EXPECT_TRUE(desktop->activated.isEmpty());
}

TEST_F(StationCaptureTest, NoChangeOrNoUsableFormatInTimeIsAFailure)
{
    // No onCopy is set, so the clipboard never changes and the capture fails for want of a
    // selection.
    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs + StationCapture::kTimeoutMs);
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_FALSE(capture->notices[0].success);
    EXPECT_EQ(capture->notices[0].text, QStringLiteral("取り込みに失敗しました。\r\n文書を選択していますか？"));

    // Only an image is offered this time: the clipboard changes, but with no format the capture
    // can save, so a different failure text is told.
    desktop->onCopy = [] {
        auto *mime = new QMimeData;
        mime->setImageData(QImage(2, 2, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(mime);
    };
    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs + StationCapture::kTimeoutMs);
    ASSERT_EQ(capture->notices.size(), 2);
    EXPECT_EQ(capture->notices[1].text, QStringLiteral("取り込みに失敗しました。\r\n扱えないデータ形式です。"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(StationCaptureTest, ASourceThatCannotBeBroughtToTheFrontFails)
{
    desktop->addWindow(7, QStringLiteral("other"));
    desktop->active = 7;
    // The source is not in front and refuses activation: the capture fails at once, and even 1000
    // ms later no key has been typed.
    desktop->canActivate = false;
    station->OnCommand(CMainWnd::ID_CAPTURE);
    EXPECT_EQ(desktop->activated, QList<quint32>{kEditor});
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_EQ(capture->notices[0].text, QStringLiteral("取り込みに失敗しました。\r\n取得元が特定できません。"));
    clock->Advance(1000);
    EXPECT_TRUE(desktop->keys.isEmpty());
}

TEST_F(StationCaptureTest, CaptureModesChooseTheKeysAndTheKind)
{
    copyOnCtrlC(QStringLiteral("whole"), QStringLiteral("<html><head><title>頁</title></head><body>whole</body></html>"));
    // The mode travels in lParam: 1 selects all before copying and saves the HTML under its title,
    // 2 copies only and keeps the text even though HTML is offered.
    capture->OnMessage(WM_VOPA_CAPTURE, 0, 1, {});
    // A mode capture waits kCaptureModeMs before its copy keys, on top of the usual copy and
    // timeout waits.
    clock->Advance(StationCapture::kCaptureModeMs + StationCapture::kCopyKeysMs + StationCapture::kTimeoutMs);
    EXPECT_EQ(desktop->keys, QStringList{"ctrl+a ctrl+c"});
    // A whole page is an HTML paper named after its title.
    EXPECT_EQ(files(), QStringList{"頁.html"});

    copyOnCtrlC(QStringLiteral("only text"), QStringLiteral("<html><body>only text</body></html>"));
    capture->OnMessage(WM_VOPA_CAPTURE, 0, 2, {});
    clock->Advance(StationCapture::kCaptureModeMs + StationCapture::kCopyKeysMs + StationCapture::kTimeoutMs);
    EXPECT_EQ(desktop->keys.last(), QStringLiteral("ctrl+c"));
    EXPECT_TRUE(files().contains(QStringLiteral("only text.txt")));
}

TEST_F(StationCaptureTest, ACancelledBoxChoiceIsTold)
{
    // With FixTray 0 the box is chosen per capture; a choice of -1 means the chooser was
    // cancelled.
    VopaSet::instance().writeInt("Setting", "FixTray", 0);
    capture->OnMessage(WM_VOPA_CAPTUREREADY, 1, -1, {});
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_EQ(capture->notices[0].text, QStringLiteral("取り込みを中断しました。"));

    // A chosen box takes the capture.
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("into box two"));
    QApplication::clipboard()->setMimeData(mime);
    // A choice of 1 saves into 仕事, the second box written in SetUp, whose id is 7, so the value is
    // not the box's id.
    capture->OnMessage(WM_VOPA_CAPTUREREADY, 1, 1, {});
    EXPECT_EQ(files("仕事"), QStringList{"into box two.txt"});
}

TEST_F(StationCaptureTest, AnHtmlSelectionKeepsItsSourceAndItsPagesDeclaration)
{
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    TestHttpsServer::Response head;
    // The page's head declares euc-jp; the saved paper must declare utf-8 instead.
    head.body = "<html><head><meta charset=\"euc-jp\"><title>元の頁</title></head><body>...";
    head.contentType = "text/html";
    server.setResponse("/a/page.html", head);
    const QString address = server.url("/a/page.html");
    // GetApd 1 makes the capture fetch the source page once and add the URL appendix to the paper.
    VopaSet::instance().writeInt("Setting", "GetApd", 1);
    copyOnCtrlC(QStringLiteral("選択部分"), QStringLiteral("<p><a href=\"next.html\">選択部分</a> &hyphen;</p>"), address);

    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs);
    ASSERT_TRUE(WaitUntil([this] { return !capture->notices.isEmpty(); }));
    EXPECT_EQ(server.requests(), QStringList{"/a/page.html"});
    EXPECT_EQ(files(), QStringList{"選択部分.html"});
    const QString page = QString::fromUtf8(file("選択部分.html"));
    // The saved-from comment carries the address length padded to four digits: a 25-character
    // address gives (0025).
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!-- saved from url=(%1)%2 -->").arg(address.size(), 4, 10, QChar('0')).arg(address)));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">")));
    // The relative next.html is resolved against the source address's folder /a/.
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"%1\">").arg(server.url("/a/next.html"))));
    // A named reference is written as its numeric form in the saved paper.
    EXPECT_TRUE(page.contains(QStringLiteral("&#8208;")));
    EXPECT_TRUE(page.contains(QStringLiteral("URL:<A HREF=\"%1\"").arg(address)));
    // Cleared so the test authority trusted above does not reach later tests.
    NetTls::SetTestCertificateAuthority({});
}

TEST_F(StationCaptureTest, DroppedFilesAreCopiedWithNamesTheBoxHasNot)
{
    QTemporaryDir outside;
    const QString first = outside.filePath("a;b.txt");
    const QString second = outside.filePath("photo[1].jpeg");
    // Two files outside any box, one with a semicolon and one with a bracketed number in its name.
    for (const QString &path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    // An empty photo.jpg already in the box, so the dropped photo must take another name.
    QFile existing(folderOf("標準") + "/photo.jpg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    // The drop goes into the box at position 0; WM_VOPA_DROPDATA with lParam 1 means files (0 is
    // text and 2 is HTML, as in the NUL test).
    station->GetSaveFolder(0);
    // gone.txt does not exist: it is skipped, and the notice counts only the two files copied.
    ASSERT_TRUE(DropBlocks::WriteFiles({first, second, outside.filePath("gone.txt")}));
    station->WindowProc(WM_VOPA_DROPDATA, 1, 1, {}, true);
    // photo[1].jpeg loses its bracketed number and its extension becomes .jpg, then collides with
    // photo.jpg and becomes photo (2).jpg; a;b.txt keeps its name.
    EXPECT_EQ(files(), (QStringList{"a;b.txt", "photo (2).jpg", "photo.jpg"}));
    EXPECT_EQ(file("photo (2).jpg"), QByteArray("content"));
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_EQ(capture->notices[0].text, QStringLiteral("a;b.txt、photo (2).jpg"));
    EXPECT_EQ(capture->notices[0].detail, QStringLiteral("Drop File  2個/標準"));
    // The shared drop block is removed once the drop is handled.
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDropDataFile));
    // The last file copied becomes the first recent entry.
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0"), QStringLiteral("photo (2).jpg"));
}

TEST_F(StationCaptureTest, ADroppedPageComesWithItsPicturesUnderTheNameItsCopyTakes)
{
    QTemporaryDir outside;
    const QString page = outside.filePath("頁.html");
    QDir().mkpath(outside.filePath("頁.files"));
    // The page refers to its pictures through its own folder name in encoded form.
    for (const auto &[path, bytes] : {std::pair{page, QByteArray(R"(<img src="%E9%A0%81.files/a.png">)")},
                                      std::pair{outside.filePath("頁.files/a.png"), QByteArray("png")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The box holds a page of its name, whose pictures are its own.
    QDir().mkpath(folderOf("標準") + "/頁.files");
    QFile existing(folderOf("標準") + "/頁.html");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    station->GetSaveFolder(0);
    ASSERT_TRUE(DropBlocks::WriteFiles({page}));
    station->WindowProc(WM_VOPA_DROPDATA, 1, 1, {}, true);
    EXPECT_EQ(QDir(folderOf("標準")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"頁 (2).files", "頁 (2).html", "頁.files", "頁.html"}));
    // The page's reference is rewritten to the new folder name, encoded; the added " (2)" shows up
    // as %20%282%29.
    EXPECT_EQ(file("頁 (2).html"), QByteArray(R"(<img src="%E9%A0%81%20%282%29.files/a.png">)"));
    EXPECT_EQ(file("頁 (2).files/a.png"), QByteArray("png"));
    // A copy: what was dropped stays as it was.
    EXPECT_EQ(readFile(page), QByteArray(R"(<img src="%E9%A0%81.files/a.png">)"));
    EXPECT_EQ(readFile(outside.filePath("頁.files/a.png")), QByteArray("png"));
}

TEST_F(StationCaptureTest, DroppedTextIsSavedAsAPaper)
{
    // Box 1 is 仕事, so the paper lands there, not in the fixed box.
    station->GetSaveFolder(1);
    ASSERT_TRUE(DropBlocks::WriteText(QStringLiteral("落とした文 é 😀"), {}, {}));
    station->WindowProc(WM_VOPA_DROPDATA, 1, 0, {}, true);
    // Non-ASCII letters and an emoji survive both in the paper's name and in its text.
    EXPECT_EQ(files("仕事"), QStringList{"落とした文 é 😀.txt"});
    EXPECT_EQ(QString::fromUtf8(file("落とした文 é 😀.txt", "仕事")), QStringLiteral("落とした文 é 😀"));
}

TEST_F(StationCaptureTest, ANulOfDroppedTextOrPageIsNeverAZeroByteAndLosesNothing)
{
    // As the drop window hands over what an X11 program dragged: the text,
    // the page's address and its HTML, each holding a NUL.
    const QString text = QStringLiteral("落とした") + QChar(0) + QStringLiteral("文");
    // The NUL sits both in an attribute and in the text, so both must come out as the replacement
    // character.
    const QString html = QStringLiteral("<p title=\"題") + QChar(0) + QStringLiteral("名\">落とした") + QChar(0)
        + QStringLiteral("文</p><p>続き</p>");
    const QString address = QStringLiteral("http://127.0.0.1:1/p.html");
    const struct
    {
        const char *road;
        QString source;
        QString html;
        const char *paper;
    } drops[] = {
        {"text", {}, {}, "落とした\xef\xbf\xbd文.txt"},
        {"text with its page's address", address, {}, "落とした\xef\xbf\xbd文 (2).txt"},
        {"page", address, html, "落とした\xef\xbf\xbd文.html"},
    };
    station->GetSaveFolder(0);
    for (const auto &drop : drops) {
        // Only the page drop carries an HTML clipboard block; lParam 2 tells the station to read
        // it, 0 that plain text was dropped.
        const QByteArray format = drop.html.isEmpty() ? QByteArray() : HtmlClipboardFormat::Build(drop.html, drop.source);
        ASSERT_TRUE(DropBlocks::WriteText(text, drop.source, format));
        // Counted before each drop so the wait below ends on this drop's own notice.
        const qsizetype told = capture->notices.size();
        station->WindowProc(WM_VOPA_DROPDATA, 1, format.isEmpty() ? 0 : 2, {}, true);
        ASSERT_TRUE(WaitUntil([&] { return capture->notices.size() > told; })) << drop.road;
        const QString paper = QString::fromUtf8(drop.paper);
        ASSERT_TRUE(files().contains(paper)) << drop.road << ": " << files().join(' ').toStdString();
        const QByteArray bytes = file(paper);
        EXPECT_FALSE(bytes.contains('\0')) << drop.road;
        if (drop.html.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(bytes), QStringLiteral("落とした\ufffd文")) << drop.road;
            continue;
        }
        const QString page = QString::fromUtf8(bytes);
        EXPECT_TRUE(page.contains(QStringLiteral("<p title=\"題\ufffd名\">落とした\ufffd文</p><p>続き</p>")))
            << page.toStdString();
        // The address is 25 characters, hence (0025).
        EXPECT_TRUE(page.startsWith(QStringLiteral("<!-- saved from url=(0025)%1 -->").arg(address)));
    }
}

TEST_F(StationCaptureTest, ANulOfACopiedPageIsTheReplacementCharacterOrItsReferenceInThePagesCode)
{
    // The page's code: UTF-8, else Shift_JIS, which has no U+FFFD.
    VopaSet::instance().writeInt("Setting", "DefaultCharset", 0);
    const QString html = QStringLiteral("<p title=\"題") + QChar(0) + QStringLiteral("名\">写した") + QChar(0)
        + QStringLiteral("頁</p><p>続き</p>");
    copyOnCtrlC(QStringLiteral("写した頁"), html);
    const struct
    {
        int savedHtml;
        const char *paper;
        const char *charset;
        const char *fragment;
    } saves[] = {
        {0, "写した頁.html", "utf-8", "<p title=\"題\xef\xbf\xbd名\">写した\xef\xbf\xbd頁</p><p>続き</p>"},
        {1, "写した頁 (2).html", "shift_jis", "<p title=\"題&#65533;名\">写した&#65533;頁</p><p>続き</p>"},
    };
    for (const auto &save : saves) {
        VopaSet::instance().writeInt("Setting", "SavedHtmlMht", save.savedHtml);
        const qsizetype told = capture->notices.size();
        station->OnCommand(CMainWnd::ID_CAPTURE);
        clock->Advance(StationCapture::kCopyKeysMs);
        ASSERT_TRUE(WaitUntil([&] { return capture->notices.size() > told; })) << save.charset;
        const QByteArray bytes = file(QString::fromUtf8(save.paper));
        EXPECT_FALSE(bytes.contains('\0')) << save.charset;
        QString page;
        CMultiLangageControl converter;
        // The bytes are decoded back in the charset the row names, so a paper saved in another
        // encoding fails here.
        ASSERT_TRUE(converter.ConvertToUnicode(QString::fromLatin1(save.charset), bytes, page)) << save.charset;
        EXPECT_TRUE(page.contains(QString::fromUtf8(save.fragment))) << page.toStdString();
    }
    for (const char *key : {"DefaultCharset", "SavedHtmlMht"})
        VopaSet::instance().removeValue("Setting", key);
}

TEST_F(StationCaptureTest, TheClippingToolsImageBecomesAJpegOrAFailure)
{
    QTemporaryDir outside;
    const QString png = outside.filePath("clip.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // The clipping tool hands over a NUL-terminated UTF-16 path through WM_COPYDATA; kChooseBoxMs
    // lets the save step run.
    const auto copyData = [this](const QString &path) {
        station->WindowProc(WM_COPYDATA, 0, 0, DropBlocks::EncodeUtf16(path + QChar(0)), true);
        clock->Advance(StationCapture::kChooseBoxMs);
    };
    copyData(png);
    copyData(png);
    // Both pictures have no title and the same fixed moment, so the second one takes (2); both are
    // saved as JPEG.
    EXPECT_EQ(files(), (QStringList{"(無題_24年05月01日_134501) (2).jpg", "(無題_24年05月01日_134501).jpg"}));
    // FF D8 is the start-of-image marker that every JPEG file begins with.
    EXPECT_TRUE(file("(無題_24年05月01日_134501).jpg").startsWith("\xff\xd8"));
    ASSERT_EQ(capture->notices.size(), 2);
    EXPECT_EQ(capture->notices[1].detail, QStringLiteral("JPG File /標準"));

    // A path that does not exist is told as an image failure and adds no file.
    copyData(outside.filePath("missing.png"));
    ASSERT_EQ(capture->notices.size(), 3);
    EXPECT_FALSE(capture->notices[2].success);
    EXPECT_EQ(capture->notices[2].text, QStringLiteral("画像の取り込みに失敗しました。"));
    EXPECT_EQ(files().size(), 2);
}

TEST_F(StationCaptureTest, AnImageAddressIsFetchedAndKeptUnderItsOwnName)
{
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    TestHttpsServer::Response jpeg;
    jpeg.body = "\xff\xd8\xff\xe0JPEGDATA";
    jpeg.contentType = "image/jpeg";
    // The address's file name has a bracketed number and a .jpeg extension.
    server.setResponse("/pics/photo[1].jpeg", jpeg);
    DadidedCommandLine command;
    command.image = true;
    command.operand = server.url("/pics/photo[1].jpeg");
    capture->StartOneShot(command);
    clock->Advance(StationCapture::kCaptureModeMs);
    ASSERT_TRUE(WaitUntil([this] { return !capture->notices.isEmpty(); }));
    // Kept as photo.jpg: the bracketed number goes and .jpeg becomes .jpg, as with dropped files.
    EXPECT_EQ(files(), QStringList{"photo.jpg"});
    EXPECT_EQ(file("photo.jpg"), QByteArray("\xff\xd8\xff\xe0JPEGDATA"));
    EXPECT_EQ(capture->notices[0].detail, QStringLiteral("Drop File  1個/標準"));

    // A path the server has no response for is told as the same image failure.
    command.operand = server.url("/pics/missing.png");
    capture->StartOneShot(command);
    clock->Advance(StationCapture::kCaptureModeMs);
    ASSERT_TRUE(WaitUntil([this] { return capture->notices.size() == 2; }));
    EXPECT_EQ(capture->notices[1].text, QStringLiteral("画像の取り込みに失敗しました。"));
    NetTls::SetTestCertificateAuthority({});
}

TEST_F(StationCaptureTest, AFetchedImageWhoseAddressGivesALongNameIsKeptUnderItCutByBytes)
{
    // A file name holds 255 bytes: the stem is cut at a character's end so
    // that it, a number and the picture's extension fit, as the page's
    // images are named.
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    const QString ascii(252, u'a');
    const QString kanji(85, u'写');
    // 242 b's, then an emoji of four UTF-8 bytes, then c.
    const QString emoji = QString(242, u'b') + QStringLiteral("😀c");
    const struct
    {
        QString stem;
        QString kept;
    } cases[] = {
        {ascii, QString(244, u'a') + ".png"},
        {ascii, QString(244, u'a') + " (2).png"}, // the same address again
        {kanji, QString(81, u'写') + ".png"},
        {emoji, QString(242, u'b') + ".png"},
    };
    TestHttpsServer::Response png;
    png.body = "\x89PNG\r\n\x1a\nPNGDATA";
    png.contentType = "image/png";
    int n = 0;
    for (const auto &c : cases) {
        const QString path = "/pics/" + c.stem + ".jpeg";
        // The server is keyed by the encoded path with its slashes kept; the capture is given the
        // path as it stands.
        server.setResponse(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), png);
        DadidedCommandLine command;
        command.image = true;
        command.operand = server.url(path);
        capture->StartOneShot(command);
        clock->Advance(StationCapture::kCaptureModeMs);
        ASSERT_TRUE(WaitUntil([&] { return capture->notices.size() > n; })) << c.kept.toStdString();
        const auto &notice = capture->notices[n++];
        EXPECT_TRUE(notice.success) << notice.text.toStdString();
        EXPECT_EQ(notice.text, c.kept);
        // Every kept name, number included, stays within the 255-byte limit.
        EXPECT_LE(c.kept.toUtf8().size(), 255);
        // The name ends in .png because the bytes are a PNG, whatever the address says.
        EXPECT_EQ(file(c.kept), png.body);
    }
    EXPECT_EQ(files().size(), 4);
    NetTls::SetTestCertificateAuthority({});
}

TEST_F(StationCaptureTest, AFetchedImageIsKeptOnlyAsAPictureNamedAsWhatItsBytesAre)
{
    // A page, a drawing with script or text under an image's address would
    // run when the paper is opened or framed in a browser.
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    const struct
    {
        const char *path;
        const char *contentType;
        QByteArray body;
        const char *kept; // empty: refused
    } cases[] = {
        {"/pics/p.html", "image/png", "<html><script>document.title='ran'</script></html>", ""},
        {"/pics/d.svg", "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>x()</script></svg>", ""},
        {"/pics/shot.html", "text/html", "\x89PNG\r\n\x1a\nPNGDATA", "shot.png"},
    };
    int n = 0;
    for (const auto &c : cases) {
        TestHttpsServer::Response response;
        response.body = c.body;
        response.contentType = c.contentType;
        server.setResponse(QString::fromUtf8(c.path), response);
        DadidedCommandLine command;
        command.image = true;
        command.operand = server.url(QString::fromUtf8(c.path));
        capture->StartOneShot(command);
        clock->Advance(StationCapture::kCaptureModeMs);
        ASSERT_TRUE(WaitUntil([&] { return capture->notices.size() > n; })) << c.path;
        const auto &notice = capture->notices[n++];
        // An empty kept name marks a row that must be refused.
        if (*c.kept == '\0') {
            EXPECT_FALSE(notice.success) << c.path;
            EXPECT_EQ(notice.text, QStringLiteral("画像の取り込みに失敗しました。"));
        } else {
            EXPECT_EQ(notice.text, QString::fromUtf8(c.kept));
            EXPECT_EQ(file(QString::fromUtf8(c.kept)), c.body);
        }
    }
    // Of the three fetches only the real picture was written into the box.
    EXPECT_EQ(files(), QStringList{"shot.png"});
    NetTls::SetTestCertificateAuthority({});
}

TEST_F(StationCaptureTest, AHotKeyRunsItsCommandOnceItsKeyIsLetGo)
{
    // While the key is held the hook program's grab would take the copy
    // keys: nothing is typed until it is let go, and its repeats are one
    // press.
    copyOnCtrlC(QStringLiteral("held key"));
    desktop->keyHeld = true;
    // Three repeats of the held key arrive while it is still down.
    for (int repeat = 0; repeat < 3; ++repeat)
        station->WindowProc(WM_VOPA_HOTKEY1, 0, 0);
    // 400 ms later, with the key still held, nothing has been typed or told.
    clock->Advance(400);
    EXPECT_TRUE(desktop->keys.isEmpty());
    EXPECT_TRUE(capture->notices.isEmpty());

    desktop->keyHeld = false;
    // Once released, the poll sees it within kKeyPollMs and the copy keys follow after
    // kCopyKeysMs, typed once for all three repeats.
    clock->Advance(StationCapture::kKeyPollMs + StationCapture::kCopyKeysMs);
    EXPECT_EQ(desktop->keys, QStringList{"ctrl+c"});
    clock->Advance(StationCapture::kTimeoutMs);
    EXPECT_EQ(files(), QStringList{"held key.txt"});

    // A key held past every bound does not keep the command waiting for
    // ever.
    desktop->keyHeld = true;
    station->WindowProc(WM_VOPA_HOTKEY1, 0, 0);
    // With the key never let go, the command still runs once kKeyReleaseWaitMs has passed, adding
    // a second key press.
    clock->Advance(StationCapture::kKeyReleaseWaitMs + StationCapture::kCopyKeysMs);
    EXPECT_EQ(desktop->keys.size(), 2);
}

TEST(StationCaptureDailyTest, TheUpdateToolStartsOncePerLocalCalendarDay)
{
    // Tokyo is nine hours ahead: its days begin at 15:00 UTC.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    QTemporaryDir programs;
    UseProgramFolder(programs.path());
    // A recorder stands in for the update tool in the program folder; started() looks for the
    // arguments file it writes.
    const QString rennow = makeRecorder(programs.filePath(QStringLiteral("rennow")));
    VopaSet::instance().writeInt("Option", "Rennowdate", 1);
    {
        auto clockOwned = std::make_unique<FakeClock>();
        FakeClock *clock = clockOwned.get();
        // 23:50 in Tokyo is 14:50 UTC.
        clock->start = QDateTime(QDate(2024, 5, 1), QTime(23, 50)); // 14:50 UTC
        CMainWnd station(false);
        // The station owns the clock from here on; the raw pointer is used only inside this block.
        station.SetCapture(std::make_unique<StationCapture>(station, std::move(clockOwned),
                                                            std::make_unique<FakeDesktop>()));
        const auto started = [&] { return QFile::exists(rennow + QStringLiteral(".args")); };

        // Past local midnight, the same UTC day: a new day.
        clock->Advance(20 * 60 * 1000);
        EXPECT_EQ(recordedArguments(rennow), QStringList{"/version:Vopadesk"});
        // Past UTC midnight (09:10 local), the same local day: no new day.
        clock->Advance(9 * 60 * 60 * 1000);
        QTest::qWait(500);
        EXPECT_FALSE(started());
    }
    VopaSet::instance().removeValue("Option", "Rennowdate");
    UseProgramFolder({});
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

TEST_F(StationCaptureTest, AnEmptyHtmlPartBesideTheTextSavesTheText)
{
    // A program that offers HTML but sends nothing (or nothing in time).
    for (const QString &empty : {QString(), QStringLiteral(" \r\n")}) {
        desktop->onCopy = [empty] {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("本文だけ\r\n次の行"));
            mime->setHtml(empty);
            QApplication::clipboard()->setMimeData(mime);
        };
        station->OnCommand(CMainWnd::ID_CAPTURE);
        clock->Advance(StationCapture::kCopyKeysMs + StationCapture::kTimeoutMs);
    }
    // The text is saved each time; the second capture collides and takes (2).
    EXPECT_EQ(files(), (QStringList{"本文だけ (2).txt", "本文だけ.txt"}));
    EXPECT_EQ(QString::fromUtf8(file("本文だけ.txt")), QStringLiteral("本文だけ\r\n次の行"));
    ASSERT_EQ(capture->notices.size(), 2);
    EXPECT_TRUE(capture->notices[0].success);
}

TEST_F(StationCaptureTest, ACopyWithoutATitleTakesItsPagesOwnNeverTheSitesTopPages)
{
    // Firefox ESR offers the origin alone as the page's address (UTF-16);
    // its site's top page is another page, with a title of its own.
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    TestHttpsServer::Response page;
    page.contentType = "text/html";
    // The site's top page has a title of its own that must never reach the paper.
    page.body = QStringLiteral("<html><head><title>サイトのトップページ</title></head><body>top</body></html>").toUtf8();
    server.setResponse("/", page);
    page.body = QStringLiteral("<html><head><title>頁一</title></head><body>p1</body></html>").toUtf8();
    server.setResponse("/dir/p1.html", page);
    VopaSet::instance().writeInt("Setting", "GetApd", 1);
    // The address without its trailing slash: an origin alone, as Firefox ESR offers it.
    const QString origin = server.url("/").chopped(1);
    const QString firefox = QStringLiteral("ページ一の題名 — Mozilla Firefox");
    const struct
    {
        const char *windowClass;
        QString windowTitle;
        QString address;
        const char *title; // of the paper's appendix
        bool pageFetched;
    } cases[] = {
        {"firefox", firefox, origin, "ページ一の題名", false},
        {"firefox-esr", firefox, origin, "ページ一の題名", false},
        // A whole address names the page: its own title is fetched.
        {"firefox-esr", firefox, server.url("/dir/p1.html"), "頁一", true},
        // Chromium's copies carry no title either: its window names the page.
        {"Chromium", QStringLiteral("ページ一の題名 - Chromium"), server.url("/dir/p1.html"), "ページ一の題名", true},
    };
    quint32 window = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.windowClass), c.address).toStdString());
        desktop->addWindow(++window, c.windowTitle, QString::fromLatin1(c.windowClass));
        desktop->active = window;
        // Each case gets a new source window with its own class and title.
        station->SetCaptureSource(window);
        const QString address = c.address;
        desktop->onCopy = [address] {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("写真の頁です。"));
            mime->setHtml(QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                                         "<p>写真の頁です。<img src=\"img/a.png\" srcset=\"img/a.png 1x, img/b.png 2x\"></p>"));
            // The address is written as raw UTF-16 bytes, size()*2 long.
            mime->setData(QStringLiteral("text/x-moz-url-priv"),
                          QByteArray(reinterpret_cast<const char *>(address.utf16()), address.size() * 2));
            QApplication::clipboard()->setMimeData(mime);
        };
        // The papers already there are noted, so the one this case adds can be picked out below.
        const QStringList papers = files();
        station->OnCommand(CMainWnd::ID_CAPTURE);
        clock->Advance(StationCapture::kCopyKeysMs);
        ASSERT_TRUE(WaitUntil([&] { return files().size() > papers.size(); }));
        QStringList added = files();
        for (const QString &paper : papers)
            added.removeOne(paper);
        ASSERT_EQ(added.size(), 1);
        const QString paper = QString::fromUtf8(file(added[0]));
        EXPECT_TRUE(paper.contains(QStringLiteral("TITLE:%1<BR>").arg(QString::fromUtf8(c.title)))) << paper.toStdString();
        EXPECT_EQ(server.requests().contains(QStringLiteral("/dir/p1.html")), c.pageFetched);
        // The origin is never taken as a page: the root is never requested.
        EXPECT_FALSE(server.requests().contains(QStringLiteral("/")));
        // The relative srcset must not turn into a host-less address.
        EXPECT_FALSE(paper.contains(QLatin1String("//img/")));
        // The next capture would be refused while this one is still fetching.
        WaitUntil([this] { return !capture->IsBusy(); });
    }
    NetTls::SetTestCertificateAuthority({});
}

TEST_F(StationCaptureTest, PicturesThatStayOnTheWebAreToldOnceThePaperIsSaved)
{
    TestHttpsServer::trustAuthority();
    TestHttpsServer server;
    TestHttpsServer::Response png;
    png.body = QByteArray("\x89PNG\r\n\x1a\n") + "PNGDATA";
    png.contentType = "image/png";
    server.setResponse("/img/a.png", png);
    const QString address = server.url("/dir/page.html");
    const struct
    {
        QString html;
        QString told; // empty: the success notice alone
    } cases[] = {
        {QStringLiteral("<p>一<img src=\"/img/a.png\"></p>"), {}},
        {QStringLiteral("<p>二<img src=\"/img/a.png\"><img src=\"/img/gone.png\"><img src=\"/img/gone2.png\"></p>"),
         QStringLiteral("取り込みました。\r\nただし画像2枚は保存できず、Web上のままです。")},
    };
    for (const auto &c : cases) {
        capture->notices.clear();
        copyOnCtrlC(QStringLiteral("本文"), c.html, address);
        station->OnCommand(CMainWnd::ID_CAPTURE);
        clock->Advance(StationCapture::kCopyKeysMs);
        ASSERT_TRUE(WaitUntil([this] { return !capture->notices.isEmpty(); }));
        // The step ends with its fetches: a notice comes only for what stayed.
        const int expected = c.told.isEmpty() ? 1 : 2;
        // A notice for pictures left on the web comes only once the fetches end, hence the wait
        // for the capture to be idle and the extra 200 ms to show that no further notice follows.
        WaitUntil([&] { return capture->notices.size() >= expected && !faked->capture->IsBusy(); }, 10000);
        QTest::qWait(200);
        ASSERT_EQ(capture->notices.size(), expected) << c.html.toStdString();
        EXPECT_TRUE(capture->notices[0].success);
        if (!c.told.isEmpty()) {
            EXPECT_FALSE(capture->notices[1].success);
            EXPECT_EQ(capture->notices[1].text, c.told);
        }
    }
    NetTls::SetTestCertificateAuthority({});
}

// What a saved page shows only from the web stays on it, its addresses
// whole, and is told: an SVG drawing's pictures (which the station leaves
// there) among the pictures, then the frames, whose contents the browsers
// never copy; the inlined styles keep their attributes whole.
TEST_F(StationCaptureTest, WhatAPaperShowsOnlyFromTheWebKeepsItsAddressesAndIsTold)
{
    // A server with no certificate; its addresses only need to be stable, and its pictures are
    // never served.
    TestHttpsServer server(TestHttpsServer::Certificate::None);
    ASSERT_TRUE(server.isListening());
    const QString origin = server.url("/").chopped(1);
    desktop->onCopy = [origin] { QApplication::clipboard()->setMimeData(ChromiumShapesCopy(origin)); };
    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs);
    // Three notices: success, then the pictures left on the web, then the frames, in that order.
    ASSERT_TRUE(WaitUntil([this] { return capture->notices.size() >= 3; }, 10000)) << capture->notices.size();
    EXPECT_TRUE(capture->notices[0].success);
    EXPECT_EQ(capture->notices[1].text, QStringLiteral("取り込みました。\r\nただし画像2枚は保存できず、Web上のままです。"));
    EXPECT_EQ(capture->notices[2].text,
              QStringLiteral("取り込みました。\r\nただしフレーム1個の中身は保存できず、Web上のままです。"));
    EXPECT_FALSE(capture->notices[2].success);

    ASSERT_EQ(files(), QStringList{"図と枠の頁です。.html"});
    const QString paper = QString::fromUtf8(file(QStringLiteral("図と枠の頁です。.html")));
    // Each address is kept whole and made absolute against the origin, and the inlined style keeps
    // all of its declarations.
    for (const QString &kept : {QStringLiteral("<image href=\"%1/dir/img/a.png\""),
                                QStringLiteral("<image xlink:href=\"%1/dir/img/b.png\""),
                                QStringLiteral("<iframe src=\"%1/dir/next.html\""),
                                QStringLiteral("color: white; background-image: url(&quot;%1/dir/img/q1.png&quot;); width: 200px; "
                                               "height: 60px;\">白い字</div>")})
        EXPECT_TRUE(paper.contains(kept.arg(origin))) << kept.toStdString() << "\n" << paper.toStdString();
}

TEST_F(StationCaptureTest, ACopyTheSourceIsStillMakingIsWaitedForAndTakenWhole)
{
    // Chromium puts its copy of a long page on the clipboard some 0.65 s
    // after the Ctrl+C; the page is selected in it meanwhile. A clipboard
    // manager that offers the copy before in the meantime is not the copy.
    desktop->selectionHeld = true;
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with a clipboard manager" : "alone");
        auto *before = new QMimeData;
        before->setText(QStringLiteral("前のコピー"));
        QApplication::clipboard()->setMimeData(before);
        const qsizetype told = capture->notices.size();
        station->OnCommand(CMainWnd::ID_CAPTURE);
        // 300 ms after the copy keys, before the copy itself comes.
        clock->Advance(StationCapture::kCopyKeysMs + 300);
        if (manager) {
            // A copy set while clipboardOfSource is false is a clipboard manager's, not the
            // source's, and must not be taken even though it is new.
            desktop->clipboardOfSource = false;
            auto *kept = new QMimeData;
            kept->setText(QStringLiteral("前のコピー"));
            QApplication::clipboard()->setMimeData(kept);
            desktop->clipboardOfSource = true;
        }
        // 300 + 350 ms after the keys, about when Chromium puts the copy on the clipboard.
        clock->Advance(350);
        QApplication::clipboard()->setMimeData(ChromiumLongCopy("http://127.0.0.1:1/long.html"));
        // The save's own waiting notices aside (a long page's clean-up
        // shows one on a busy machine), one notice, of success.
        ASSERT_TRUE(WaitUntil([&] { return capture->notices.size() > told && !isWaiting(capture->notices.last()); }));
        EXPECT_TRUE(capture->notices.last().success) << capture->notices.last().text.toStdString();
        // Every notice before the last must be a waiting notice.
        for (qsizetype n = told; n + 1 < capture->notices.size(); ++n)
            EXPECT_TRUE(isWaiting(capture->notices[n])) << capture->notices[n].text.toStdString();
    }
    EXPECT_EQ(files(), (QStringList{"長い頁 (2).html", "長い頁.html"}));
    for (const QString &paper : files()) {
        const QByteArray page = file(paper);
        // Both papers are whole: over 1.8 MB, with the page's last paragraph.
        EXPECT_GT(page.size(), 1800 * 1000) << paper.toStdString();
        EXPECT_TRUE(page.contains("<p>最後の段落です。</p>")) << paper.toStdString();
    }
}

TEST_F(StationCaptureTest, ACopyThatNeverComesIsToldAsLateWhereSomethingIsSelected)
{
    // Meanwhile the waiting notice shows; nothing selected is told at once
    // (the failure of "NoChangeOrNoUsableFormatInTimeIsAFailure").
    desktop->selectionHeld = true;
    station->OnCommand(CMainWnd::ID_CAPTURE);
    // Held selection and no copy: the waiting notice comes at kWaitingNoticeMs.
    ASSERT_NO_FATAL_FAILURE(expectTheWaitingNoticeAfterItsWait());

    // The failure comes at exactly kLateCopyMs after the command, counted from the start, hence
    // the subtraction.
    clock->Advance(StationCapture::kLateCopyMs - StationCapture::kWaitingNoticeMs - 1);
    EXPECT_EQ(capture->notices.size(), 1);
    clock->Advance(1);
    ASSERT_EQ(capture->notices.size(), 2);
    EXPECT_FALSE(capture->notices[1].success);
    EXPECT_EQ(capture->notices[1].text, QStringLiteral("取り込みに失敗しました。\r\nコピーが間に合いませんでした。"));
    EXPECT_TRUE(capture->notices[1].path.isEmpty());
    // A copy after the end is no capture's.
    QApplication::clipboard()->setMimeData(ChromiumLongCopy("http://127.0.0.1:1/long.html"));
    clock->Advance(StationCapture::kLateCopyMs);
    EXPECT_EQ(capture->notices.size(), 2);
    EXPECT_TRUE(files().isEmpty());
}

// The selection captured last, captured again: its copy is waited for as
// long as twice the time it took then. Cleared meanwhile (a browser keeps
// holding a selection it clears), nothing comes, and nothing selected is
// told once that time is over, not after the long wait.
TEST_F(StationCaptureTest, TheSelectionCapturedLastIsWaitedForAsLongAsItsCopyTookAndClearedIsToldSoon)
{
    const int took = 1500; // from the copy keys
    // The copy arrives ms after the copy keys; taking it is the capture's own work.
    const auto captureWithACopyAfter = [&](int ms) {
        station->OnCommand(CMainWnd::ID_CAPTURE);
        clock->Advance(StationCapture::kCopyKeysMs + ms);
        QApplication::clipboard()->setMimeData(ChromiumLongCopy("http://127.0.0.1:1/long.html"));
    };
    desktop->selectionHeld = true;
    // The first capture's copy takes 1500 ms.
    captureWithACopyAfter(took);
    ASSERT_TRUE(WaitUntil([&] { return files().size() == 1; }));
    desktop->selectionHeld = false;
    desktop->capturedSelectionHeld = true;
    // With capturedSelectionHeld, the same selection is captured again, and its copy takes 2250
    // ms.
    captureWithACopyAfter(took + took / 2);
    ASSERT_TRUE(WaitUntil([&] { return files().size() == 2; })) << files().join(' ').toStdString();

    const qsizetype told = capture->notices.size();
    station->OnCommand(CMainWnd::ID_CAPTURE);
    // Twice the last copy's 2250 ms plus kTimeoutMs: 4500 + kTimeoutMs.
    const int wait = 2 * (took + took / 2) + StationCapture::kTimeoutMs;
    clock->Advance(wait - 1);
    // Until then, only waiting notices.
    ASSERT_TRUE(std::all_of(capture->notices.begin() + told, capture->notices.end(), isWaiting));
    clock->Advance(1);
    ASSERT_GT(capture->notices.size(), told);
    // At that bound the capture fails as if nothing were selected, not after the late-copy wait.
    EXPECT_EQ(capture->notices.last().text, QStringLiteral("取り込みに失敗しました。\r\n文書を選択していますか？"));
    EXPECT_EQ(files().size(), 2);
}

TEST_F(StationCaptureTest, ACopyAnotherConnectionOfTheSourceMakesIsTakenOnceTheShortWaitIsOver)
{
    // A program whose clipboard is held by a connection other than its
    // window's, with nothing of it in the primary selection.
    desktop->clipboardOfSource = false;
    copyOnCtrlC(QStringLiteral("別の接続のコピー"));
    station->OnCommand(CMainWnd::ID_CAPTURE);
    // The copy is taken only once kTimeoutMs has passed, not at once.
    clock->Advance(StationCapture::kTimeoutMs - 1);
    EXPECT_TRUE(files().isEmpty());
    clock->Advance(1);
    EXPECT_EQ(files(), QStringList{"別の接続のコピー.txt"});
    ASSERT_EQ(capture->notices.size(), 1);
    EXPECT_TRUE(capture->notices[0].success);
}

TEST_F(StationCaptureTest, AWaitForThePagesHeadShowsTheWaitingNoticeAndASecondCaptureMeanwhileIsTold)
{
    TestHttpsServer::trustAuthority();
    auto server = std::make_unique<TestHttpsServer>();
    TestHttpsServer::Response held;
    // The held response keeps the head fetch open until the server goes.
    held.hold = true;
    server->setResponse("/slow.html", held);
    copyOnCtrlC(QStringLiteral("待つ頁"), QStringLiteral("<p>待つ頁</p>"), server->url("/slow.html"));
    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs);
    // The capture is now waiting on the fetch of the page's head.
    ASSERT_TRUE(WaitUntil([&] { return server->requests() == QStringList{"/slow.html"}; }));
    ASSERT_NO_FATAL_FAILURE(expectTheWaitingNoticeAfterItsWait());

    // The second press is refused, and says so while the first one waits.
    station->OnCommand(CMainWnd::ID_CAPTURE);
    clock->Advance(StationCapture::kCopyKeysMs);
    EXPECT_EQ(desktop->keys, QStringList{"ctrl+c"});
    ASSERT_EQ(capture->notices.size(), 2);
    EXPECT_EQ(capture->notices[1].text, QStringLiteral("前の取り込みの途中です。\r\n終わってから、もう一度どうぞ。"));
    EXPECT_EQ(capture->notices[1].path, QStringLiteral("heart"));

    // The page's server gone: the paper is saved, and its notice ends the
    // wait.
    server.reset();
    ASSERT_TRUE(WaitUntil([&] { return !isWaiting(capture->notices.last()); }));
    EXPECT_TRUE(capture->notices.last().success);
    // The success notice's path points at the saved paper.
    EXPECT_TRUE(capture->notices.last().path.endsWith(QStringLiteral("待つ頁.html")));
    const qsizetype told = capture->notices.size();
    // After ten more waiting intervals no waiting notice comes back.
    clock->Advance(10 * StationCapture::kWaitingNoticeMs);
    EXPECT_EQ(capture->notices.size(), told);
    EXPECT_EQ(files(), QStringList{"待つ頁.html"});
    NetTls::SetTestCertificateAuthority({});
}
