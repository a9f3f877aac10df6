#include "linkconv/PageLibrary.h"

#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace PageLibrary;

namespace {

class PageLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        central = root.filePath(QStringLiteral("HtmlImage"));
        QDir().mkpath(central + QStringLiteral("/sub"));
        TestFiles::writeFile(central + QStringLiteral("/a.png"), "PNG-A");
        TestFiles::writeFile(central + QStringLiteral("/sub/画像.gif"), "GIF-JP");
        QDir().mkpath(root.filePath(QStringLiteral("box")));
        page = root.filePath(QStringLiteral("box/my page.html"));
    }

    // The page's bytes in a code: text with the links put in.
    QByteArray encode(const char *charset, const QString &text)
    {
        QByteArray bytes;
        CTextCodeConverter converter;
        converter.ConvertToCharset(QLatin1String(charset), text, bytes);
        return bytes;
    }

    QTemporaryDir root;
    QString central;
    QString page;
};

// A page template whose links are marked {0}, {1}, ...: filled with the
// old links it is the page before, with the new ones the page after.
QString fill(QString text, const QStringList &links)
{
    for (int i = 0; i < links.size(); ++i)
        text.replace(QStringLiteral("{%1}").arg(i), links[i]);
    return text;
}

} // namespace

// Only the links into the central folder change; every other byte of the
// page stays as it was, in each code.
TEST_F(PageLibraryTest, RewritesTheLinksOfEachCodeAndNothingElse)
{
    const QString templ = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x\">"
        "<title>ソフト表示の予定</title></head>\r\n<body background=\"{0}\">\r\n"
        "<p>本文です。ソ表能@RAW@</p><IMG SRC='{1}' alt=\"画像\">\r\n<img src=\"{2}\">"
        "<img src=\"http://example.com/x.gif\"><img src=\"my page.files/old.gif\">"
        "<img src=\"{3}\"><!-- <img src=\"{4}\"> --></body></html>\r\n");
    const QStringList before{
        central + QStringLiteral("/a.png"),
        QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(central + QStringLiteral("/sub/画像.gif"), "/")),
        QStringLiteral("C:\\Documents and Settings\\u\\My Documents\\Vopa Data\\HtmlImage\\a.png"),
        central + QStringLiteral("/missing.gif"),
        central + QStringLiteral("/a.png"), // in a comment
    };
    const QStringList after{
        QStringLiteral("my%20page.files/a.png"),
        QStringLiteral("my%20page.files/sub/%E7%94%BB%E5%83%8F.gif"),
        QStringLiteral("my%20page.files/a.png"),
        before[3],
        before[4],
    };
    // Bytes a decoding and encoding again would change: an NEC-selected IBM
    // character of CP932, and bytes that are no character of the code.
    const std::pair<const char *, QByteArray> codes[] = {
        {"shift_jis", QByteArray("\xed\x40\x80")},
        {"euc-jp", QByteArray("\xff\xa1")},
        {"utf-8", QByteArray("\xc3\x28\xff")},
    };
    for (const auto &[charset, raw] : codes) {
        SCOPED_TRACE(charset);
        const auto withRaw = [&raw](QByteArray bytes) { return bytes.replace("@RAW@", raw); };
        const QByteArray old = withRaw(encode(charset, fill(templ, before)));
        TestFiles::writeFile(page, old);
        ASSERT_TRUE(FileAttributes::write(page, FileAttributes::kLabel, "3"));
        const FILETIME created{0x12345678, 0x01d00000};
        ASSERT_TRUE(FileAttributes::setCreationTime(page, created));

        EXPECT_EQ(MoveAbsImgToRlt(page, old, QLatin1String(charset), central), kConverted);
        EXPECT_EQ(TestFiles::readFile(page), withRaw(encode(charset, fill(templ, after))));
        EXPECT_EQ(TestFiles::readFile(root.filePath("box/my page.files/a.png")), "PNG-A");
        EXPECT_EQ(TestFiles::readFile(root.filePath("box/my page.files/sub/画像.gif")), "GIF-JP");
        EXPECT_EQ(FileAttributes::read(page, FileAttributes::kLabel).value_or(""), "3");
        EXPECT_EQ(FileAttributes::creationTime(page).dwLowDateTime, created.dwLowDateTime);
        EXPECT_EQ(FileAttributes::creationTime(page).dwHighDateTime, created.dwHighDateTime);
        // The central images stay where they were.
        EXPECT_TRUE(QFile::exists(central + QStringLiteral("/a.png")));
    }
}

// The image beside the page is a file of its own with the central image's
// permissions and times: changing it in place changes neither the central
// image nor another page's, and it stays when the central folder goes.
TEST_F(PageLibraryTest, TheImageBesideThePageIsACopyOfItsOwn)
{
    const QString image = central + QStringLiteral("/a.png");
    ::chmod(QFile::encodeName(image).constData(), 0640);
    const struct timespec times[2] = {{1500000000, 0}, {1400000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(image).constData(), times, 0), 0);
    const QByteArray bytes = "<html><img src=\"" + central.toUtf8() + "/a.png\"></html>";
    const QString second = root.filePath(QStringLiteral("box/second.html"));
    for (const QString &path : {page, second}) {
        TestFiles::writeFile(path, bytes);
        ASSERT_EQ(MoveAbsImgToRlt(path, bytes, QStringLiteral("utf-8"), central), kConverted);
    }
    const QString copy = root.filePath(QStringLiteral("box/my page.files/a.png"));
    struct stat original {}, placed {};
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &original), 0);
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &placed), 0);
    EXPECT_NE(placed.st_ino, original.st_ino);
    EXPECT_EQ(original.st_nlink, 1u);
    EXPECT_EQ(placed.st_mode & 07777, 0640u);
    EXPECT_EQ(placed.st_mtim.tv_sec, original.st_mtim.tv_sec);
    EXPECT_EQ(placed.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    // Only the image: no temporary is left beside it.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("box/my page.files"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.png")});

    // An image program writes over the page's image in place.
    QFile edited(copy);
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    edited.write("EDITED");
    edited.close();
    EXPECT_EQ(TestFiles::readFile(image), "PNG-A");
    EXPECT_EQ(TestFiles::readFile(root.filePath(QStringLiteral("box/second.files/a.png"))), "PNG-A");

    QDir(central).removeRecursively();
    EXPECT_EQ(TestFiles::readFile(copy), "EDITED");
    EXPECT_EQ(TestFiles::readFile(root.filePath(QStringLiteral("box/second.files/a.png"))), "PNG-A");
}

TEST_F(PageLibraryTest, ResultsOfPagesWithNothingToDo)
{
    struct Case
    {
        const char *page;
        int result;
    };
    const Case cases[] = {
        {"<html><body>no images</body></html>", kNoImages},
        {"<html><img src=\"http://example.com/a.gif\"></html>", kNoImages},
        {"<html><img src=\"p.files/a.gif\"><img src=\"http://e/x.gif\"></html>", kAlreadyConverted},
        {"<body><img src=\"p.files/a.gif\"></body>", kNotHtml},
        {"plain text", kNotHtml},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        TestFiles::writeFile(page, c.page);
        EXPECT_EQ(MoveAbsImgToRlt(page, c.page, QStringLiteral("utf-8"), central), c.result);
        EXPECT_EQ(TestFiles::readFile(page), QByteArray(c.page));
    }
    // Links into the central folder whose images are all gone: nothing to do.
    const QByteArray gone = "<html><img src=\"" + central.toUtf8() + "/gone.gif\"></html>";
    TestFiles::writeFile(page, gone);
    EXPECT_EQ(MoveAbsImgToRlt(page, gone, QStringLiteral("utf-8"), central), kNoImages);
}

TEST_F(PageLibraryTest, FailuresLeaveThePageAsItWas)
{
    const QByteArray bytes = "<html><img src=\"" + central.toUtf8() + "/a.png\"></html>";
    TestFiles::writeFile(page, bytes);
    // The central folder is missing.
    const QByteArray elsewhere = "<html><img src=\"" + root.filePath("Gone/HtmlImage").toUtf8() + "/a.png\"></html>";
    EXPECT_EQ(MoveAbsImgToRlt(page, elsewhere, QStringLiteral("utf-8"), root.filePath("Gone/HtmlImage")),
              kNoImageFolder);
    // A write-protected page.
    ::chmod(QFile::encodeName(page).constData(), 0444);
    EXPECT_EQ(MoveAbsImgToRlt(page, bytes, QStringLiteral("utf-8"), central), kFailed);
    ::chmod(QFile::encodeName(page).constData(), 0644);
    // Another image already holds the place beside the page.
    QDir().mkpath(root.filePath("box/my page.files"));
    TestFiles::writeFile(root.filePath("box/my page.files/a.png"), "OTHER");
    EXPECT_EQ(MoveAbsImgToRlt(page, bytes, QStringLiteral("utf-8"), central), kFailed);
    // A code whose bytes the library cannot walk.
    EXPECT_EQ(MoveAbsImgToRlt(page, bytes, QStringLiteral("no-such-code"), central), kFailed);
    EXPECT_EQ(TestFiles::readFile(page), bytes);
}

TEST(PageLibraryCentralTest, TheCentralFolderFollowsTheSettings)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(CentralImageFolder(), documents + QStringLiteral("/Vopa Data/HtmlImage"));
    __WriteProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), QStringLiteral("/data/Papers/"));
    EXPECT_EQ(CentralImageFolder(), QStringLiteral("/data/Papers/HtmlImage"));
    __WriteProfileString(QStringLiteral("Option"), QStringLiteral("HIFDir"), QStringLiteral("/img/"));
    EXPECT_EQ(CentralImageFolder(), QStringLiteral("/img"));
}
