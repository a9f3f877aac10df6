// Cleaned pages in the web engine with script on, opened from a file as any
// browser may open a saved paper: no script of the page runs. The saved
// pages are the files the station writes, after its image step too.

#include "common/StringTable.h"
#include "dadided/CFolderSet.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureSaver.h"
#include "dadided/CaptureState.h"
#include "dadided/CapturedHtml.h"
#include "dadided/HtmlClipboardFormat.h"
#include "dadided/PageImages.h"
#include "platform/VopaSet.h"
#include "platform/net/http/NetTls.h"
#include "tests/capturedpages/GumboReading.h"
#include "tests/capturedpages/PageShapes.h"
#include "tests/capturedpages/RandomPages.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

namespace {

// A page that keeps what its frames log.
class LoggingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    QStringList logged;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        logged.append(message);
    }
};

// What a user may do to a page: every handler an element keeps is fired,
// and every link to a script address is clicked.
const char *const kUse = R"(
for (const element of document.querySelectorAll('*')) {
  for (const attribute of Array.from(element.attributes)) {
    const name = attribute.name.toLowerCase();
    if (name.startsWith('on'))
      try { element.dispatchEvent(new Event(name.slice(2))); } catch (e) {}
  }
  const address = element.getAttribute('href') ?? element.getAttribute('xlink:href');
  if (address !== null && /^javascript:/i.test(address.replace(/[\u0000-\u0020]/g, '')))
    try { element.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})); } catch (e) {}
}
)";

// The file opened in the page with script on; false when it never loaded.
bool openWithScript(QWebEnginePage &page, const QString &path)
{
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(path));
    return loaded.wait(20000);
}

// Whether the page's script ran once it was loaded (and given a moment for
// its pictures to fail and its frames to load), or once it was used.
bool scriptRuns(const QString &path, bool used = false)
{
    QWebEngineProfile profile;
    LoggingPage page(&profile);
    if (!openWithScript(page, path))
        return true;
    QTest::qWait(700);
    if (used) {
        page.runJavaScript(QString::fromUtf8(kUse));
        QTest::qWait(500);
    }
    return page.title() == QLatin1String("ran") || page.logged.contains(QLatin1String("ran"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small picture in the format ("PNG", "JPEG").
QByteArray picture(const char *format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// What the script gives in the page opened with script on.
QVariant evaluated(const QString &path, const QString &script)
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    if (!openWithScript(page, path))
        return {};
    QVariant result;
    bool answered = false;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        answered = true;
    });
    WaitUntil([&] { return answered; });
    return result;
}

// Hostile pages whose written file ran script once the station had saved
// them, each with the settings it was saved under.
struct SavedShape
{
    const char *name;
    const char *html; // "RUN" stands for the script, "IMAGE" for a picture's address
    int defaultCharset = -1; // Setting/DefaultCharset for SavedHtmlMht 1; -1: the default
};

const SavedShape kSavedShapes[] = {
    // A cut event attribute let "src" pair with what followed it.
    {"an event attribute cut from between glued attributes",
     "<html><body><p>a</p><iframe src onload=\"0\"=javascript:parent.RUN></iframe></body></html>"},
    // Text the clean-up read as a style's moved in front of it, into an svg.
    {"a prologue moved in front of the saved-from mark",
     "<?xml version=\"1.0\"?><style><!DOCTYPE html><svg><?xml?><html><img src=x onerror=\"RUN\"></style>"},
    // The page's own declaration outlived the file's, and ISO-2022-JP hides
    // a comment's start.
    {"a charset declaration of the page's own",
     "<html><head><!-- charset=x --><meta/charset=iso-2022-jp></head><body><p>a</p>"
     "\x1b$B<!--\x1b(B<img src=x onerror=\"RUN\">--></body></html>"},
    // The image step replaced the address in the text too.
    {"an image address found again in the text",
     "<html><body><img src=\"IMAGE\"><p>=\"IMAGE\"></p><img src=x onerror=\"RUN\"></textarea></body></html>"},
    // "ガ" is DE 3C in johab, a code browsers do not read.
    {"a code whose characters carry a \"<\"",
     "<html><body><p>\xe3\x82\xacimg src=x onerror=\"RUN\"></p></body></html>", 7},
};

// The station saving captures into a box of a temporary folder, as HTML
// pages, with its image step.
class SavedPageTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        StringTable::setProgram(QStringLiteral("dadided"));
        writeBoxes({{QStringLiteral("標準"), 1000}});
        boxes.LoadTrayList();
        ASSERT_TRUE(boxes.GetSaveFolder(0));
        state.captureKind = 1;
        TestHttpsServer::trustAuthority();
        TestHttpsServer::Response png;
        png.body = picture("PNG");
        png.contentType = "image/png";
        server.setResponse(QStringLiteral("/img/a.png"), png);
        QObject::connect(&images, &PageImages::finished, [this](const QString &path) { done.append(path); });
    }
    void TearDown() override
    {
        for (const char *key : {"DefaultCharset", "SavedHtmlMht", "CaptureCount"})
            VopaSet::instance().removeValue(QStringLiteral("Setting"), QLatin1String(key));
        NetTls::SetTestCertificateAuthority({});
        BoxListFixture::TearDown();
    }

    // The written file of a capture, after its image step; empty when
    // nothing was written.
    QString save(const QString &html, const QString &title, int defaultCharset = -1)
    {
        VopaSet::instance().writeInt(QStringLiteral("Setting"), QStringLiteral("SavedHtmlMht"), defaultCharset < 0 ? 0 : 1);
        VopaSet::instance().writeInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"),
                                     defaultCharset < 0 ? 2 : defaultCharset);
        const qsizetype jobs = host.imageJobs.size();
        if (!saver.SaveCapture(title, html, 0) || host.imageJobs.size() == jobs)
            return {};
        done.clear();
        images.Start(host.imageJobs.last());
        if (!WaitUntil([this] { return !done.isEmpty(); }))
            return {};
        return host.imageJobs.last().path;
    }

    QString shape(const char *html) const
    {
        return withScript(html).replace(QLatin1String("IMAGE"), server.url(QStringLiteral("/img/a.png?<textarea x")));
    }

    Dadided::CFolderSet boxes;
    CMultiLangageControl converter;
    FakeCaptureHost host;
    CaptureState state;
    CaptureSaver saver{boxes, converter, host, state};
    TestHttpsServer server;
    PageFetcher fetcher;
    PageImages images{fetcher};
    QStringList done;
};

} // namespace

TEST_F(SavedPageTest, NoHostileShapeRunsInTheWrittenFile)
{
    int n = 0;
    for (const SavedShape &saved : kSavedShapes) {
        ++n;
        const QString path = save(shape(saved.html), QStringLiteral("shape %1").arg(n), saved.defaultCharset);
        ASSERT_FALSE(path.isEmpty()) << saved.name;
        EXPECT_FALSE(scriptRuns(path, true)) << saved.name << ": " << readFile(path).toStdString();
    }
    // The page in a code browsers do not read went into UTF-8, and the user
    // was told.
    EXPECT_EQ(host.notices.last().detail, QStringLiteral("HTML File (UTF-8) /標準"));
    EXPECT_TRUE(readFile(host.imageJobs.last().path).contains("\xe3\x82\xac"));
}

TEST_F(SavedPageTest, RandomPagesRunNothingOnceWritten)
{
    std::mt19937 random(11);
    QStringList corpus;
    for (const SavedShape &saved : kSavedShapes)
        corpus.append(shape(saved.html));
    for (const PageShape &page : kPageShapes)
        corpus.append(withScript(page.html));
    int failures = 0;
    QStringList written;
    for (int round = 0; round < 600; ++round) {
        const QString html = round % 2 ? mutated(corpus[qsizetype(random() % quint32(corpus.size()))], random)
                                       : randomPage(random);
        ASSERT_TRUE(saver.SaveCapture(QStringLiteral("random %1").arg(round), html, 0));
        const QString path = host.imageJobs.last().path;
        const QStringList active = ReadWithGumbo(QString::fromUtf8(readFile(path))).active;
        EXPECT_EQ(active, QStringList()) << "page: " << html.toStdString() << "\nwritten: " << readFile(path).toStdString();
        if (!active.isEmpty() && ++failures > 10)
            break;
        if (round % 40 == 0)
            written.append(path);
    }
    // A few of them in the engine, used as well.
    for (const QString &path : written)
        EXPECT_FALSE(scriptRuns(path, true)) << readFile(path).toStdString();
}

TEST_F(SavedPageTest, TheFilesBesideAPaperRunNothingOpenedOrFramedAndItsPicturesShowOffline)
{
    // The server answers image requests with a page, an SVG with script, a
    // picture under a page's name and a picture under its own name.
    const struct
    {
        const char *path;
        const char *contentType;
        QByteArray body;
    } replies[] = {
        {"/img/p.html", "image/png", withScript("<html><body><script>RUN</script></body></html>").toUtf8()},
        {"/img/s.svg", "image/svg+xml",
         withScript("<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"RUN\"><script>RUN</script></svg>").toUtf8()},
        {"/img/pic.html", "text/html", picture("JPEG")},
        {"/img/real.png", "image/png", picture("PNG")},
    };
    QString html = QStringLiteral("<html><body>");
    for (const auto &reply : replies) {
        TestHttpsServer::Response response;
        response.body = reply.body;
        response.contentType = reply.contentType;
        server.setResponse(QString::fromUtf8(reply.path), response);
        html += QStringLiteral("<img src=\"%1\">").arg(server.url(QString::fromUtf8(reply.path)));
    }
    const QString path = save(html + QStringLiteral("</body></html>"), QStringLiteral("images"));
    ASSERT_FALSE(path.isEmpty());
    const QDir box = QFileInfo(path).dir();
    const QStringList written = QDir(box.filePath(QStringLiteral("images.files"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written, (QStringList{"pic.jpg", "real.png"})) << written.join(' ').toStdString();

    // Every written file, opened and framed with script on (the names a
    // page could guess among them), runs nothing.
    QString frames;
    for (const QString &name : written + QStringList{"p.html", "s.svg"}) {
        const QString file = box.filePath(QStringLiteral("images.files/") + name);
        if (QFileInfo::exists(file)) {
            EXPECT_FALSE(scriptRuns(file)) << name.toStdString();
        }
        frames += QStringLiteral("<iframe src=\"images.files/%1\"></iframe>").arg(name);
    }
    const QString framing = box.filePath(QStringLiteral("frames.html"));
    QFile framingFile(framing);
    ASSERT_TRUE(framingFile.open(QIODevice::WriteOnly));
    framingFile.write(frames.toUtf8());
    framingFile.close();
    EXPECT_FALSE(scriptRuns(framing));
    EXPECT_FALSE(scriptRuns(path, true));

    // The pictures show from the folder: the engine cannot reach the test
    // server, whose authority only this process trusts.
    const QVariant shown = evaluated(path, QStringLiteral(
        "Array.from(document.images).map(i => i.getAttribute('src') + ':' + i.naturalWidth).join(' ')"));
    EXPECT_EQ(shown.toString(), QStringLiteral("%1:0 %2:0 images.files/pic.jpg:3 images.files/real.png:3")
                                    .arg(server.url("/img/p.html"), server.url("/img/s.svg")))
        << shown.toString().toStdString();
}

TEST_F(SavedPageTest, APaperOfAPictureWithASrcsetOrSourcesShowsThePictureKeptOffline)
{
    // As both browsers copy them: the src absolute, the srcset and the
    // picture's source as the page wrote them.
    const struct
    {
        const char *path;
        QByteArray body;
    } pictures[] = {
        {"/dir/img/set1.png", picture("PNG")},
        {"/dir/img/set2.png", picture("JPEG")},
        {"/dir/img/pic.webp", picture("PNG")},
    };
    for (const auto &p : pictures) {
        TestHttpsServer::Response response;
        response.body = p.body;
        response.contentType = "image/png";
        server.setResponse(QString::fromLatin1(p.path), response);
    }
    const QString copy = QStringLiteral(
        "<p><img src=\"%1\" srcset=\"img/set1.png 1x, img/set2.png 2x\" alt=\"セット\"></p>"
        "<picture><source srcset=\"img/pic.webp\" type=\"image/webp\"><img src=\"%1\" alt=\"ピクチャ\"></picture>"
        "<p><img srcset=\"img/set2.png 1x\" src=\"img/set1.png\" alt=\"後\"></p>")
                             .arg(server.url(QStringLiteral("/dir/img/set1.png")));
    const QString html = QString::fromUtf8(HtmlClipboardFormat::Build(copy, server.url(QStringLiteral("/dir/p1.html"))));
    const QString path = save(html, QStringLiteral("srcset"));
    ASSERT_FALSE(path.isEmpty());

    // The engine cannot reach the test server: every picture shown is the
    // one kept beside the paper.
    const QVariant shown = evaluated(path, QStringLiteral(
        "Array.from(document.images).map(i => i.currentSrc.replace(/^file:.*\\//, 'file:') + ':' + i.naturalWidth).join(' ')"));
    EXPECT_EQ(shown.toString(), QStringLiteral("file:set1.png:3 file:set1.png:3 file:set1.png:3")) << readFile(path).toStdString();
}

TEST(EngineTest, NoShapeRunsItsScriptOnceCleaned)
{
    QTemporaryDir folder;
    CapturedHtml::Options options;
    options.appendix = false;
    // The engine is the oracle only where it runs the page as it came.
    const QString control = folder.filePath(QStringLiteral("control.html"));
    QFile file(control);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withScript("<p>x</p><img src=x onerror=\"RUN\">").toUtf8());
    file.close();
    ASSERT_TRUE(scriptRuns(control));

    int n = 0;
    for (const PageShape &shape : kPageShapes) {
        // As it came, the shape runs; cleaned, it does not.
        const QString html = withScript(shape.html);
        for (const bool clean : {false, true}) {
            const QString path = folder.filePath(QStringLiteral("shape%1.html").arg(++n));
            QFile paper(path);
            ASSERT_TRUE(paper.open(QIODevice::WriteOnly));
            paper.write((clean ? CapturedHtml::FixCapturedHtml(html, options).page : html).toUtf8());
            paper.close();
            EXPECT_EQ(scriptRuns(path), !clean) << shape.name << (clean ? ", cleaned" : ", as it came");
        }
    }
}
