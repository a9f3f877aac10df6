#include "dadided/PageImages.h"
#include "platform/net/http/NetTls.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PageImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
        TestHttpsServer::Response png;
        png.body = "PNGDATA";
        png.contentType = "image/png";
        server.setResponse("/img/a.png", png);
        TestHttpsServer::Response html;
        html.body = "<html>not a picture</html>";
        html.contentType = "text/html";
        server.setResponse("/img/b.png", html);
        QObject::connect(&images, &PageImages::finished, [this](const QString &path) { done.append(path); });
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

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
    EXPECT_EQ(PageImages::ImageAddresses(page).size(), 3);
    images.Start(job);
    ASSERT_TRUE(WaitUntil([this] { return !done.isEmpty(); }));
    EXPECT_EQ(done, QStringList{job.path});
    EXPECT_EQ(readFile(dir.filePath("page.files/a.png")), QByteArray("PNGDATA"));
    EXPECT_EQ(QDir(dir.filePath("page.files")).entryList(QDir::Files), QStringList{"a.png"});
    const QString rewritten = QString::fromUtf8(readFile(job.path));
    EXPECT_EQ(rewritten.count(QLatin1String("src=\"page.files/a.png\"")), 2);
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
    EXPECT_TRUE(readFile(job.path).endsWith("typed by the user"));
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
    EXPECT_TRUE(archive.contains("<p>=C3=A9 =3D x</p>"));
    EXPECT_TRUE(archive.contains("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: "
                                 + server.url("/img/a.png").toUtf8() + "\r\n\r\n" + QByteArray("PNGDATA").toBase64()));
    EXPECT_TRUE(archive.trimmed().endsWith("--"));
}

TEST(PageImagesRewriteTest, OnlyTheSourcesOfImgTagsAsABrowserReadsThePageChange)
{
    const QString page = QStringLiteral("<img src=\"http://h.example/a\"><p>=\"http://h.example/a\"</p>"
                                        "<!-- <img src=\"http://h.example/c\"> --><textarea><img src='http://h.example/c'>"
                                        "</textarea><img alt=x src=http://h.example/a src=http://h.example/b>");
    EXPECT_EQ(PageImages::ImageAddresses(page), QStringList{"http://h.example/a"});
    EXPECT_EQ(PageImages::Rewrite(page, {{QStringLiteral("http://h.example/a"), QStringLiteral("p.files/a.png")}}),
              QStringLiteral("<img src=\"p.files/a.png\"><p>=\"http://h.example/a\"</p>"
                             "<!-- <img src=\"http://h.example/c\"> --><textarea><img src='http://h.example/c'>"
                             "</textarea><img alt=x src=\"p.files/a.png\" src=http://h.example/b>"));
}
