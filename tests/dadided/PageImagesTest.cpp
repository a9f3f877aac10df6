/*
 * Exercises PageImages, which fetches the pictures a saved page's img tags name through a
 * PageFetcher once the page is on disk. It keeps them in a "<stem>.files" folder beside the page,
 * or packs page and pictures into a web archive, and rewrites the page to point at what it kept.
 * When it is done it emits finished with the page's path and counts of what stayed on the web.
 * Each test serves replies from a local HTTPS server whose authority is trusted for the test,
 * writes the page with save, starts the job and waits until a finished path is recorded. The cases
 * cover which replies count as pictures, how names are cleaned and cut, labels on an exFAT stick,
 * and folders or links someone else planted.
 */
#include "common/FileTime.h"
#include "dadided/CaptureFile.h"
#include "dadided/PageImages.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "platform/net/http/NetTls.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/FirstRead.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestMount.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file equals only an empty
    // expectation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture by its first bytes.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n") + "PNGDATA";

class PageImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server's authority is trusted for TLS until TearDown clears it again.
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
        TestHttpsServer::Response png;
        png.body = kPng;
        png.contentType = "image/png";
        server.setResponse("/img/a.png", png);
        TestHttpsServer::Response html;
        html.body = "<html>not a picture</html>";
        html.contentType = "text/html";
        // An HTML reply under a picture's name, used by tests that need an address that must stay
        // on the web.
        server.setResponse("/img/b.png", html);
        // Every finished path is appended; tests wait on done becoming non-empty, and tests that
        // run several jobs clear it between them.
        QObject::connect(&images, &PageImages::finished, [this](const QString &path) { done.append(path); });
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

    // Writes the page to disk exactly as job.written holds it, in UTF-8, so PageImages can tell
    // whether the file changed since; archive picks the .mht name.
    PageImagesJob save(const QString &page, bool archive)
    {
        PageImagesJob job;
        job.path = dir.filePath(archive ? "page.mht" : "page.html");
        job.page = page;
        job.charset = QStringLiteral("utf-8");
        job.address = server.url("/page.html");
        job.archive = archive;
        job.written = page.toUtf8();
        QFile file(job.path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job.written);
        return job;
    }

    TestHttpsServer server;
    QTemporaryDir dir;
    PageFetcher fetcher;
    // images is built on fetcher, and members are constructed in the order they are declared, so
    // fetcher must stay above it.
    PageImages images{fetcher};
    QStringList done;
};

} // namespace

TEST_F(PageImagesTest, ThePagesImagesAreKeptBesideItAndNamedThere)
{
    const QString page = QStringLiteral("<p><img src=\"%1\" alt=\"a\"><img src='%2'><img src=\"%3\">"
                                        "<img src=\"file:///etc/x.png\"><img src=\"%1\"></p>")
                             .arg(server.url("/img/a.png"), server.url("/img/b.png"), server.url("/img/gone.png"));
    const PageImagesJob job = save(page, false);
    // The file address and the second a.png are not counted: three distinct web addresses remain,
    // and of those only a.png is a picture.
    EXPECT_EQ(PageImages::ImageAddresses(page).size(), 3);
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    EXPECT_EQ(done, QStringList{job.path});
    EXPECT_EQ(readFile(dir.filePath("page.files/a.png")), kPng);
    EXPECT_EQ(QDir(dir.filePath("page.files")).entryList(QDir::Files), QStringList{"a.png"});
    const QString rewritten = QString::fromUtf8(readFile(job.path));
    // One kept file serves both img tags that named a.png.
    EXPECT_EQ(rewritten.count(QLatin1String("src=\"page.files/a.png\"")), 2);
    // Addresses that were not kept stay in the page as written.
    EXPECT_TRUE(rewritten.contains(server.url("/img/b.png")));
    EXPECT_TRUE(rewritten.contains(server.url("/img/gone.png")));
}

TEST_F(PageImagesTest, AFileChangedSinceItWasSavedIsLeftAlone)
{
    const PageImagesJob job = save(QStringLiteral("<img src=\"%1\">").arg(server.url("/img/a.png")), false);
    QFile file(job.path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("typed by the user");
    file.close();
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    // The bytes appended after save make the file differ from job.written, so it is not rewritten
    // and keeps the user's text at its end.
    EXPECT_TRUE(readFile(job.path).endsWith("typed by the user"));
}

// On a stick that keeps no label stream and no creation time (exFAT), the
// settings keep a page's label by its last write: a page labelled before
// its images came keeps its label once they are written into it, as page
// or as web archive.
TEST_F(PageImagesTest, APageLabelledBeforeItsImagesCameKeepsItsLabelOnAStickWithoutStreams)
{
    QString why;
    // exfat gives null and fills why when no exFAT volume can be mounted, and the test then skips.
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    const QString section = QString::fromLatin1(KeyedLabel::kSection);
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "web archive" : "page");
        VopaSet::instance().removeSection(section);
        done.clear();
        PageImagesJob job = save(QStringLiteral("<img src=\"%1\">").arg(server.url("/img/a.png")), archive);
        const QString onStick = stick->path() + "/" + QFileInfo(job.path).fileName();
        ASSERT_TRUE(QFile::copy(job.path, onStick));
        // From here the job works on the copy on the stick, and keyOf reads that copy's write
        // time.
        job.path = onStick;
        const auto keyOf = [&] {
            return KeyedLabel::KeyOf(FileTime::toLocal(FileAttributes::lastWriteTime(job.path)));
        };
        // A fixed write time, set before the label is stored, so that the rewrite must change it.
        const FILETIME saved = FileTime::fromUnixNanoseconds(1577836800LL * 1000000000LL);
        ASSERT_TRUE(FileAttributes::setLastWriteTime(job.path, saved));
        // Label 2 is stored under the key of the local write time; after the rewrite the section
        // must hold exactly one key, the one of the new time, still with 2.
        __WriteProfileInt(section, keyOf(), 2);

        images.Start(job);
        ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
        EXPECT_NE(readFile(job.path), job.written);
        EXPECT_NE(FileAttributes::lastWriteTime(job.path).value(), saved.value());
        EXPECT_EQ(VopaSet::instance().keys(section).join(' ').toStdString(), keyOf().toStdString());
        EXPECT_EQ(__GetProfileInt(section, keyOf(), 0), 2);
    }
}

TEST_F(PageImagesTest, AWebArchiveHoldsThePageAndItsImages)
{
    const PageImagesJob job = save(QStringLiteral("<p>é = x</p><img src=\"%1\">").arg(server.url("/img/a.png")), true);
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    const QByteArray archive = readFile(job.path);
    EXPECT_TRUE(archive.startsWith("From: <Saved by Vopa>\r\n"));
    EXPECT_TRUE(archive.contains("Content-Type: multipart/related;"));
    EXPECT_TRUE(archive.contains("Content-Transfer-Encoding: quoted-printable\r\nContent-Location: "
                                 + server.url("/page.html").toUtf8()));
    // The page part is quoted-printable: the UTF-8 bytes of é become "=C3=A9" and "=" becomes
    // "=3D".
    EXPECT_TRUE(archive.contains("<p>=C3=A9 =3D x</p>"));
    EXPECT_TRUE(archive.contains("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: "
                                 + server.url("/img/a.png").toUtf8() + "\r\n\r\n" + kPng.toBase64()));
    // The closing boundary ends in "--", which trimmed() brings to the end.
    EXPECT_TRUE(archive.trimmed().endsWith("--"));
}

TEST_F(PageImagesTest, OnlyPicturesByTheirBytesAreKeptNamedAsWhatTheyAre)
{
    // Every file beside a paper is safe to open or frame with script on:
    // a reply is kept only when its bytes are a picture, under the
    // extension of what they are, whatever its address or type says.
    const QByteArray page = "<html><body><script>document.title='ran'</script></body></html>";
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0") + "JFIF";
    // status is 200 unless a case names another. The cases show that type and extension follow the
    // bytes: HTML, SVG, XML, a bare "GIF", an empty body and a 302 are not kept. A leading dot
    // becomes a full-width dot, ":" and "<" become full-width forms, an encoded climb with ".."
    // keeps only its last part, and a second a.png becomes "a (2).png".
    const struct
    {
        const char *path;
        const char *contentType;
        QByteArray body;
        const char *kept; // the name in the folder; empty: not kept
        int status = 200;
    } cases[] = {
        {"/img/p.html", "image/png", page, ""},
        {"/img/page.png", "image/png", page, ""},
        {"/img/s.svg", "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>x()</script></svg>", ""},
        {"/img/x.png", "image/png", "<?xml version=\"1.0\"?><x/>", ""},
        {"/img/t.gif", "image/gif", "GIF", ""},
        {"/img/empty.png", "image/png", "", ""},
        {"/img/moved.png", "image/png", kPng, "", 302},
        {"/img/pic.html", "text/html", kPng, "pic.png"},
        {"/img/photo", "", jpeg, "photo.jpg"},
        {"/img/poly.html", "text/html", "GIF89a<script>x()</script>", "poly.gif"},
        {"/img/w", "application/octet-stream", QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), "w.webp"},
        {"/img/b.bmp", "image/bmp", "BM\x36\0\0\0", "b.bmp"},
        {"/img/favicon.ico", "image/x-icon", QByteArray("\0\0\1\0\1\0", 6), "favicon.ico"},
        {"/img/.hidden.png", "image/png", kPng, "．hidden.png"},
        {"/img/..%2F..%2Fout.png", "image/png", kPng, "out.png"},
        {"/img/a:b%3Cc.png", "image/png", kPng, "a：b＜c.png"},
        {"/img/a.png", "image/png", kPng, "a.png"},
        {"/other/a.png", "image/png", kPng, "a (2).png"},
    };
    // Each case is served at its own path, and one page carries an img tag for every case.
    QString html;
    for (const auto &c : cases) {
        TestHttpsServer::Response response;
        response.status = c.status;
        response.body = c.body;
        response.contentType = c.contentType;
        server.setResponse(QString::fromUtf8(c.path), response);
        html += QStringLiteral("<img src=\"%1\">").arg(server.url(QString::fromUtf8(c.path)));
    }
    // A name longer than a file name may be is cut.
    const QString longName = QString(300, QLatin1Char('n'));
    server.setResponse("/img/" + longName + ".htm", {200, kPng});
    html += QStringLiteral("<img src=\"%1\">").arg(server.url("/img/" + longName + ".htm"));

    const PageImagesJob job = save(html, false);
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    const QString rewritten = QString::fromUtf8(readFile(job.path));
    QStringList expected;
    for (const auto &c : cases) {
        const QString kept = QString::fromUtf8(c.kept);
        const QString address = server.url(QString::fromUtf8(c.path));
        // A reply that is not kept leaves its img with its web address, unchanged.
        if (kept.isEmpty()) {
            EXPECT_TRUE(rewritten.contains(QStringLiteral("src=\"%1\"").arg(address))) << c.path;
            continue;
        }
        expected.append(kept);
        EXPECT_EQ(readFile(dir.filePath("page.files/" + kept)), c.body) << c.path;
        // The page names a kept file percent-encoded, which the full-width characters need.
        EXPECT_TRUE(rewritten.contains(QStringLiteral("src=\"page.files/%1\"").arg(QString::fromUtf8(QUrl::toPercentEncoding(kept)))))
            << c.path;
    }
    // Each "n" is one byte, so the stem is cut to kMaxNameBytes less 11 characters and the ".htm"
    // is replaced by ".png", the type of the bytes.
    const QString cut = longName.left(CaptureFile::kMaxNameBytes - 4 - 7) + ".png";
    expected.append(cut);
    expected.sort();
    // Hidden files are listed too, so a name that began with a dot would be found here if one were
    // written.
    QStringList written = QDir(dir.filePath("page.files")).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    EXPECT_EQ(written, expected) << written.join(' ').toStdString();
    // Nothing beside the paper but its folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"page.files", "page.html"}));
}

TEST_F(PageImagesTest, ALongNameIsCutByBytesAtACharactersEnd)
{
    // As the fetched-image capture cuts it: stem, a number and extension
    // within a name's 255 bytes.
    const QStringList stems{QString(85, u'写'), QString(242, u'b') + QStringLiteral("😀c")};
    QString html;
    for (const QString &stem : stems) {
        const QString path = "/img/" + stem + ".jpeg";
        // The server is keyed by the percent-encoded path, as the request arrives, while the page
        // names the path unencoded.
        server.setResponse(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), {200, kPng});
        html += QStringLiteral("<img src=\"%1\">").arg(server.url(path));
    }
    images.Start(save(html, false));
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    QStringList written = QDir(dir.filePath("page.files")).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, (QStringList{QString(242, u'b') + ".png", QString(81, u'写') + ".png"}));
}

TEST_F(PageImagesTest, AWebArchiveHoldsOnlyPicturesWithTheTypeOfTheirBytes)
{
    TestHttpsServer::Response page;
    page.body = "<html><body><script>document.title='ran'</script></body></html>";
    page.contentType = "image/png";
    server.setResponse("/img/p.html", page);
    TestHttpsServer::Response picture;
    picture.body = kPng;
    picture.contentType = "text/html";
    server.setResponse("/img/pic.html", picture);
    const PageImagesJob job = save(QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
                                       .arg(server.url("/img/p.html"), server.url("/img/pic.html")),
                                   true);
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    const QByteArray archive = readFile(job.path);
    EXPECT_TRUE(archive.contains("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: "
                                 + server.url("/img/pic.html").toUtf8() + "\r\n\r\n" + kPng.toBase64()));
    // The HTML served as image/png is left out of the archive entirely, while the PNG bytes served
    // as text/html go in typed image/png.
    EXPECT_FALSE(archive.contains("Content-Location: " + server.url("/img/p.html").toUtf8() + "\r\n"));
    EXPECT_FALSE(archive.contains("text/html\r\n"));
}

TEST(PageImagesRewriteTest, OnlyTheSourcesOfImgTagsAsABrowserReadsThePageChange)
{
    const QString page = QStringLiteral("<img src=\"http://h.example/a\"><p>=\"http://h.example/a\"</p>"
                                        "<!-- <img src=\"http://h.example/c\"> --><textarea><img src='http://h.example/c'>"
                                        "</textarea><img alt=x src=http://h.example/a src=http://h.example/b>");
    // Only the first img counts. The comment and the textarea hold text, not tags, and the
    // paragraph's "=" is no attribute. The last img takes its first src, which is the address
    // already found.
    EXPECT_EQ(PageImages::ImageAddresses(page), QStringList{"http://h.example/a"});
    // The unquoted first src is written back quoted, and the second src stays as it was.
    EXPECT_EQ(PageImages::Rewrite(page, {{QStringLiteral("http://h.example/a"), QStringLiteral("p.files/a.png")}}),
              QStringLiteral("<img src=\"p.files/a.png\"><p>=\"http://h.example/a\"</p>"
                             "<!-- <img src=\"http://h.example/c\"> --><textarea><img src='http://h.example/c'>"
                             "</textarea><img alt=x src=\"p.files/a.png\" src=http://h.example/b>"));
}

TEST_F(PageImagesTest, APaperShowsThePictureKeptNeverAnotherAddressOfItsImg)
{
    // As both browsers copy a picture with a srcset (the clean-up made its
    // candidates absolute), a picture element, and one that is not had.
    // The srcset and the source as the page wrote them, the src behind a
    // value of its tag the clean-up took (data-src) relative too.
    const QString a = server.url("/img/a.png");
    const QString page = QStringLiteral("<p><img src=\"%1\" srcset=\"a.png 1x, a2.png 2x\" alt=\"set\"></p>"
                                        "<picture><source srcset=\"a.webp\" type=\"image/webp\"><img src=\"%1\"></picture>"
                                        "<img data-src=\"%1\" src=\"a.png\">"
                                        "<img src=\"%2\" srcset=\"gone2.png 2x\">")
                             .arg(a, server.url("/img/gone.png"));
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "web archive" : "page");
        done.clear();
        PageImagesJob job = save(page, archive);
        // job.base is the page's own address, so relative candidates such as "a.png" resolve
        // against /img/.
        job.base = server.url("/img/page.html");
        images.Start(job);
        ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
        QByteArray written = readFile(job.path);
        if (archive)
            written.replace("=\r\n", "").replace("=3D", "=");
        const QString rewritten = QString::fromUtf8(written);
        // The srcset candidates of a kept picture and the picture element's source are removed, so
        // only the kept file can be shown.
        for (const char *name : {"a2.png", "a.webp"})
            EXPECT_FALSE(rewritten.contains(QLatin1String(name))) << name << ": " << written.toStdString();
        // Removing the srcset leaves the space that stood before it, hence the two spaces.
        EXPECT_TRUE(rewritten.contains(QStringLiteral("<source  type=\"image/webp\">"))) << written.toStdString();
        // The picture not had keeps every address of its own, on the web.
        EXPECT_TRUE(rewritten.contains(QStringLiteral("<img src=\"%1\" srcset=\"%2 2x\">")
                                           .arg(server.url("/img/gone.png"), server.url("/img/gone2.png"))))
            << written.toStdString();
        if (!archive) {
            // Three tags point at the kept file: the one with srcset, the one inside picture, and
            // the data-src one, whose relative src resolves to the same address.
            EXPECT_EQ(rewritten.count(QLatin1String(" src=\"page.files/a.png\"")), 3) << written.toStdString();
        }
    }
}

TEST_F(PageImagesTest, TheStepTellsHowManyPicturesStayOnTheWeb)
{
    QList<int> missing;
    // This connection reads the count of pictures left on the web from finished.
    QObject::connect(&images, &PageImages::finished, [&missing](const QString &, int count) { missing.append(count); });
    // Not a picture, not there, a server gone, past the limit.
    QString many;
    // kMaxImages + 1 good pictures, so exactly one is past the limit and counted as missing.
    for (int i = 0; i <= PageImages::kMaxImages; ++i) {
        server.setResponse(QStringLiteral("/many/%1.png").arg(i), {200, kPng});
        many += QStringLiteral("<img src=\"%1\">").arg(server.url(QStringLiteral("/many/%1.png").arg(i)));
    }
    const struct
    {
        QString page;
        int missing;
    } cases[] = {
        {QStringLiteral("<img src=\"%1\"><img src=\"%1\">").arg(server.url("/img/a.png")), 0},
        {QStringLiteral("<img src=\"%1\"><img src=\"%2\"><img src=\"%3\"><img src=\"http://127.0.0.1:1/x.png\">")
             .arg(server.url("/img/a.png"), server.url("/img/b.png"), server.url("/img/gone.png")),
         3},
        {many, 1},
        {QStringLiteral("<p>no picture</p>"), 0},
    };
    for (const auto &c : cases) {
        done.clear();
        missing.clear();
        // The folder is removed between cases, so each case starts with nothing kept.
        QDir(dir.filePath("page.files")).removeRecursively();
        images.Start(save(c.page, false));
        // The longer wait covers fetching more than kMaxImages pictures.
        ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }, 60000));
        EXPECT_EQ(missing, QList<int>{c.missing}) << c.page.left(200).toStdString();
    }
}

// A drawing's pictures stay on the web, their addresses made absolute as
// the page had them, and are counted with the pictures left there; a frame
// that shows a page of the web is counted apart. What the paper holds
// itself (a data address) or shows nothing (no address, about:blank) is not.
TEST_F(PageImagesTest, ADrawingsPicturesAndTheFramesThatShowTheWebAreCounted)
{
    QList<std::pair<int, int>> counted;
    QObject::connect(&images, &PageImages::finished,
                     [&counted](const QString &, int missing, int frames) { counted.append({missing, frames}); });
    // In the first case the data address is not counted and the two relative images are, made
    // absolute against base. An image with both href and xlink:href counts once. Of the frames,
    // only the two with a web address count.
    const struct
    {
        QString page;
        int missing;
        int frames;
        QString written; // a piece the rewritten page holds; empty: the page as saved
    } cases[] = {
        {QStringLiteral("<svg><image href=\"img/a.png\"></image><image xlink:href=\"d/b.png\"/>"
                        "<image href=\"data:image/png;base64,AAAA\"/></svg><img src=\"%1\">")
             .arg(server.url("/img/a.png")),
         2, 0, QStringLiteral("<image xlink:href=\"%1\"/>").arg(server.url("/img/d/b.png"))},
        {QStringLiteral("<svg><image href=\"a.png\" xlink:href=\"b.png\"/></svg>"), 1, 0,
         QStringLiteral("<image href=\"%1\" xlink:href=\"%2\"/>").arg(server.url("/img/a.png"), server.url("/img/b.png"))},
        {QStringLiteral("<iframe src=\"%1\"></iframe><iframe></iframe><iframe src=\"about:blank\"></iframe>"
                        "<frameset><frame src=\"%1\"></frameset>")
             .arg(server.url("/frame.html")),
         0, 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        done.clear();
        counted.clear();
        QDir(dir.filePath("page.files")).removeRecursively();
        PageImagesJob job = save(c.page, false);
        // The base gives relative drawing addresses their absolute form under /img/.
        job.base = server.url("/img/page.html");
        images.Start(job);
        ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }, 20000));
        EXPECT_EQ(counted, (QList<std::pair<int, int>>{{c.missing, c.frames}}));
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QString::fromUtf8(readFile(job.path)).contains(c.written)) << readFile(job.path).toStdString();
        }
    }
}

TEST_F(PageImagesTest, ThePicturesGoIntoAFolderOfTheirOwnNeverOneSomeoneElsePutThere)
{
    // In a box shared with others, "page.files" may be there before the
    // pictures come: a link to a folder of the user's, a link to nothing,
    // or a folder holding a link under a picture's name. None is written
    // into: the pictures get a new folder.
    QTemporaryDir outside;
    const QString mine = outside.filePath("mine");
    ASSERT_TRUE(QDir().mkpath(mine));
    QFile precious(outside.filePath("precious"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly) && precious.write("mine") == 4);
    precious.close();
    const QString planted = dir.filePath("page.files");
    // Three plants: a link to a folder of the user's, a link to nothing, and a real folder holding
    // a link named like the picture.
    const std::function<bool()> plants[] = {
        [&] { return QFile::link(mine, planted); },
        [&] { return QFile::link(outside.filePath("made-through-the-link"), planted); },
        [&] { return QDir().mkdir(planted) && QFile::link(precious.fileName(), planted + "/a.png"); },
    };
    int n = 0;
    for (const auto &plant : plants) {
        SCOPED_TRACE(++n);
        done.clear();
        // Both removals are needed: QFile::remove deletes a link, removeRecursively a real folder.
        QFile::remove(planted);
        QDir(planted).removeRecursively();
        QDir(dir.filePath("page (2).files")).removeRecursively();
        ASSERT_TRUE(plant());
        const PageImagesJob job = save(QStringLiteral("<img src=\"%1\">").arg(server.url("/img/a.png")), false);
        images.Start(job);
        ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
        EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        EXPECT_FALSE(QFileInfo::exists(outside.filePath("made-through-the-link")));
        EXPECT_EQ(readFile(precious.fileName()), "mine");
        const QFileInfo planted(dir.filePath("page.files"));
        // Only the third plant leaves a real folder, and it must still hold just the planted link,
        // with nothing written beside it.
        if (planted.isDir() && !planted.isSymLink()) {
            EXPECT_EQ(QDir(planted.filePath()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"a.png"});
        }
        // In every case the pictures go to "page (2).files", which the page names percent-encoded.
        EXPECT_EQ(readFile(dir.filePath("page (2).files/a.png")), kPng);
        EXPECT_TRUE(readFile(job.path).contains("<img src=\"" + QUrl::toPercentEncoding("page (2).files") + "/a.png\">"))
            << readFile(job.path).toStdString();
    }
}

// A colleague of a shared box puts a link in the page's place while the
// capture station reads the page before it writes the pictures' places
// into it: the file the link points to is never written.
TEST_F(PageImagesTest, ALinkPutInThePagesPlaceAsItIsReadIsNeverWrittenThrough)
{
    const PageImagesJob job = save(QStringLiteral("<img src=\"%1\">").arg(server.url("/img/a.png")), false);
    const QString elsewhere = dir.filePath("elsewhere.txt");
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("the user's other file") == 21);
    other.close();
    // FirstRead runs its action when the page is first read: the page is moved aside and a link to
    // the other file takes its place.
    FirstRead read(job.path, [&] {
        QFile::rename(job.path, dir.filePath("aside.html"));
        QFile::link(elsewhere, job.path);
    });
    // Watching needs permission events on file reads, which only root gets; otherwise the test
    // skips.
    if (!read.watching())
        GTEST_SKIP() << "no permission events of file reads here (root only)";
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    // acted confirms the swap happened during the job, so the unchanged file shows that nothing
    // was written through the link.
    ASSERT_TRUE(read.acted());
    EXPECT_EQ(readFile(elsewhere), "the user's other file");
}
