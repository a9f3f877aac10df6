#include "linkconv/ConvertWorker.h"

#include "common/FileTime.h"
#include "linkconv/PageLibrary.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "store/codec/Cp932.h"
#include "tests/support/FirstRead.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace PageLibrary;

TEST(ConvertWorkerTest, ZoneModeInsertsTheMarkBeforeTheHtmlTag)
{
    struct Case
    {
        QByteArray before;
        int result;
        QByteArray after;
    };
    const QByteArray kMark = ConvertWorker::ZONE_MARK;
    ASSERT_EQ(kMark, "<!-- saved from url=(0014)about:internet -->\r\n");
    const QByteArray doctype = "<!DOCTYPE html>\r\n";
    const Case cases[] = {
        {"<html><body>x</body></html>", kConverted, kMark + "<html><body>x</body></html>"},
        {doctype + "<html>x</html>", kConverted, doctype + kMark + "<html>x</html>"},
        {"<HTML><!-- saved from url=(0022)http://example.com/ -->x</HTML>", kConverted,
         kMark + "<HTML><!-- saved from url=(0022)http://example.com/ -->x</HTML>"},
        {"<!-- saved from url=(0014)about:internet -->\r\n<html>x</html>", kAlreadyConverted,
         "<!-- saved from url=(0014)about:internet -->\r\n<html>x</html>"},
        {"<Html>mixed case</Html>", kNotHtml, "<Html>mixed case</Html>"},
        {"", kNotHtml, ""},
        {QByteArray("\xff\xfe<\0h\0t\0m\0l\0>\0", 14), kNotHtml, QByteArray("\xff\xfe<\0h\0t\0m\0l\0>\0", 14)},
        // Bytes past a NUL are kept, though not searched.
        {QByteArray("<html>a\0<html>b", 15), kConverted, kMark + QByteArray("<html>a\0<html>b", 15)},
    };
    QTemporaryDir folder;
    const QString page = folder.filePath("page.html");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        TestFiles::writeFile(page, c.before);
        EXPECT_EQ(ConvertWorker::ConvertZoneFile(page), c.result);
        EXPECT_EQ(TestFiles::readFile(page), c.after);
    }
    EXPECT_EQ(ConvertWorker::ConvertZoneFile(folder.filePath("missing.html")), kNotHtml);
}

// The page is replaced through the atomic writer: its label and creation
// time stay, and a write-protected page is not touched.
TEST(ConvertWorkerTest, ZoneModeWritesSafely)
{
    QTemporaryDir folder;
    const QString page = folder.filePath("page.html");
    TestFiles::writeFile(page, "<html>x</html>");
    ASSERT_TRUE(FileAttributes::write(page, FileAttributes::kLabel, "2"));
    const FILETIME created{0x11223344, 0x01d20000};
    ASSERT_TRUE(FileAttributes::setCreationTime(page, created));
    EXPECT_EQ(ConvertWorker::ConvertZoneFile(page), kConverted);
    EXPECT_EQ(FileAttributes::read(page, FileAttributes::kLabel).value_or(""), "2");
    EXPECT_EQ(FileAttributes::creationTime(page).dwLowDateTime, created.dwLowDateTime);

    const QString locked = folder.filePath("locked.html");
    TestFiles::writeFile(locked, "<html>x</html>");
    ::chmod(QFile::encodeName(locked).constData(), 0444);
    EXPECT_EQ(ConvertWorker::ConvertZoneFile(locked), kFailed);
    EXPECT_EQ(TestFiles::readFile(locked), "<html>x</html>");
}

TEST(ConvertWorkerTest, RelativeModeReadsThePageInItsDeclaredCode)
{
    QTemporaryDir folder;
    const QString central = folder.filePath("HtmlImage");
    QDir().mkpath(central);
    TestFiles::writeFile(central + QStringLiteral("/画像.gif"), "GIF");

    const QString empty = folder.filePath("empty.html");
    TestFiles::writeFile(empty, "");
    EXPECT_EQ(ConvertWorker::ConvertRelativeFile(empty, central), kFailed);
    EXPECT_EQ(ConvertWorker::ConvertRelativeFile(folder.filePath("none.html"), central), kFailed);

    // "画像" in EUC-JP is B2 E8 C1 FC: read as EUC-JP the link names the
    // central image and becomes relative.
    const QString page = folder.filePath("euc.html");
    const QByteArray bytes = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">"
                             "</head><body><img src=\"" + central.toUtf8() + "/\xb2\xe8\xc1\xfc.gif\"></body></html>";
    TestFiles::writeFile(page, bytes);
    EXPECT_EQ(ConvertWorker::ConvertRelativeFile(page, central), kConverted);
    EXPECT_TRUE(TestFiles::readFile(page).contains("src=\"euc.files/%E7%94%BB%E5%83%8F.gif\""));
    EXPECT_EQ(TestFiles::readFile(folder.filePath("euc.files/画像.gif")), "GIF");
}

// A page that declares no code is read in the code the main program reads
// it in: Shift_JIS pages whose 彅 Windows wrote in either extension row, in
// their text and in the name of their image, are converted.
TEST(ConvertWorkerTest, ARelativeRunReadsAPageAsTheMainProgramDoes)
{
    QTemporaryDir folder;
    const QString central = folder.filePath("HtmlImage");
    QDir().mkpath(central);
    TestFiles::writeFile(central + QStringLiteral("/草彅.gif"), "GIF");
    const QString text = QStringLiteral("<html><head><title>草彅</title></head><body><p>")
        + TestFiles::japaneseLines(8).replace(QStringLiteral("\r\n"), QStringLiteral("<br>\r\n"))
        + QStringLiteral("</p><img src=\"") + central + QStringLiteral("/草彅.gif\"></body></html>");
    const QByteArray ibm = Cp932::encode(text);
    ASSERT_TRUE(ibm.contains("\xfa\x67"));
    const QByteArray nec = QByteArray(ibm).replace("\xfa\x67", "\xed\x4b");
    std::vector<ConvertWorker::Item> items;
    for (const auto &[name, bytes] : {std::pair{"ibm", ibm}, std::pair{"nec", nec}}) {
        const QString page = folder.filePath(QStringLiteral("%1.html").arg(QLatin1String(name)));
        TestFiles::writeFile(page, bytes);
        items.push_back({int(items.size()), page, 0});
    }
    ConvertWorker worker(ConvertWorker::Relative, items, central);
    QList<std::pair<int, int>> files;
    QObject::connect(&worker, &ConvertWorker::FileDone, &worker,
                     [&](int index, int result) { files.append({index, result}); }, Qt::DirectConnection);
    worker.start();
    ASSERT_TRUE(worker.wait(30000));
    EXPECT_EQ(files, (QList<std::pair<int, int>>{{0, kConverted}, {1, kConverted}}));
    for (const auto &[name, bytes] : {std::pair{"ibm", ibm}, std::pair{"nec", nec}}) {
        SCOPED_TRACE(name);
        // The link is the one change; every other byte stays as it was.
        const QByteArray link = QByteArray("src=\"") + name + ".files/%E8%8D%89%E5%BD%85.gif\"";
        const qsizetype src = bytes.indexOf("src=\"");
        const QByteArray expected = bytes.left(src) + link + bytes.mid(bytes.indexOf("\">", src) + 1);
        EXPECT_EQ(TestFiles::readFile(folder.filePath(QStringLiteral("%1.html").arg(QLatin1String(name)))), expected);
        EXPECT_EQ(TestFiles::readFile(folder.filePath(QStringLiteral("%1.files/草彅.gif").arg(QLatin1String(name)))),
                  "GIF");
    }
}

// A stop request is seen between files: the file in progress is finished
// and reported, then the run ends as stopped.
TEST(ConvertWorkerTest, AStopEndsTheRunAfterTheFileInProgress)
{
    QTemporaryDir folder;
    std::vector<ConvertWorker::Item> items;
    for (int i = 0; i < 5; ++i) {
        const QString page = folder.filePath(QStringLiteral("p%1.html").arg(i));
        TestFiles::writeFile(page, "<html>x</html>");
        items.push_back({i, page, 0});
    }
    items[1].result = kConverted; // converted in an earlier run: passed over
    ConvertWorker worker(ConvertWorker::Zone, items, QString());
    QList<std::pair<int, int>> files;
    // Runs on the worker's thread, as the third file is done.
    QObject::connect(&worker, &ConvertWorker::FileDone, &worker,
                     [&](int index, int result) {
                         files.append({index, result});
                         if (index == 2)
                             worker.RequestStop();
                     },
                     Qt::DirectConnection);
    QSignalSpy done(&worker, &ConvertWorker::RunDone);
    worker.start();
    ASSERT_TRUE(worker.wait(30000));
    EXPECT_EQ(files, (QList<std::pair<int, int>>{{0, kConverted}, {2, kConverted}}));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].toBool(), true);
    EXPECT_EQ(done[0][1].toBool(), false);
    EXPECT_EQ(TestFiles::readFile(folder.filePath("p3.html")), "<html>x</html>");
}

// A missing central image folder ends the run at that file.
TEST(ConvertWorkerTest, AMissingImageFolderEndsTheRun)
{
    QTemporaryDir folder;
    const QString central = folder.filePath("Gone/HtmlImage");
    std::vector<ConvertWorker::Item> items;
    for (int i = 0; i < 3; ++i) {
        const QString page = folder.filePath(QStringLiteral("p%1.html").arg(i));
        TestFiles::writeFile(page, "<html><img src=\"" + central.toUtf8() + "/a.gif\"></html>");
        items.push_back({i, page, 0});
    }
    ConvertWorker worker(ConvertWorker::Relative, items, central);
    QSignalSpy files(&worker, &ConvertWorker::FileDone);
    QSignalSpy done(&worker, &ConvertWorker::RunDone);
    worker.start();
    ASSERT_TRUE(worker.wait(30000));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0][1].toInt(), kNoImageFolder);
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done[0][0].toBool());
}

// A relative run places the images of a batch of pages before it writes
// any of them: every result comes, in the order of the list, across more
// than one batch, and each converted page names an image that is there.
TEST(ConvertWorkerTest, ARelativeRunReportsEveryPageInOrderAcrossBatches)
{
    QTemporaryDir folder;
    const QString central = folder.filePath("HtmlImage");
    QDir().mkpath(central);
    TestFiles::writeFile(central + QStringLiteral("/a.gif"), "GIF");
    const QByteArray linked = "<html><img src=\"" + central.toUtf8() + "/a.gif\"></html>";
    const struct {
        QByteArray bytes;
        int result;
    } kinds[] = {
        {linked, kConverted},
        {"<html><img src=\"b.gif\"></html>", kAlreadyConverted},
        {"plain text", kNotHtml},
        {"", kFailed},
    };
    std::vector<ConvertWorker::Item> items;
    QList<std::pair<int, int>> expected;
    for (int i = 0; i < 2 * 64 + 3; ++i) {
        const auto &kind = kinds[i % std::size(kinds)];
        const QString page = folder.filePath(QStringLiteral("p%1.html").arg(i));
        TestFiles::writeFile(page, kind.bytes);
        items.push_back({i, page, 0});
        expected.append({i, kind.result});
    }
    ConvertWorker worker(ConvertWorker::Relative, items, central);
    QList<std::pair<int, int>> files;
    QObject::connect(&worker, &ConvertWorker::FileDone, &worker,
                     [&](int index, int result) { files.append({index, result}); }, Qt::DirectConnection);
    QSignalSpy done(&worker, &ConvertWorker::RunDone);
    worker.start();
    ASSERT_TRUE(worker.wait(60000));
    EXPECT_EQ(files, expected);
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done[0][0].toBool());
    for (const auto &[index, result] : std::as_const(files)) {
        if (result != kConverted)
            continue;
        const QByteArray link = QStringLiteral("src=\"p%1.files/a.gif\"").arg(index).toUtf8();
        EXPECT_TRUE(TestFiles::readFile(folder.filePath(QStringLiteral("p%1.html").arg(index))).contains(link)) << index;
        EXPECT_EQ(TestFiles::readFile(folder.filePath(QStringLiteral("p%1.files/a.gif").arg(index))), "GIF") << index;
    }
}

// A converter killed while it wrote leaves its temporaries beside the page
// and among the page's images. The next run over the page removes those old
// enough to be no writer's, in either mode; a younger one, a hidden file of
// the user's and another folder's temporaries stay.
TEST(ConvertWorkerTest, ARunRemovesItsPagesStaleTemporaries)
{
    for (const int mode : {ConvertWorker::Relative, ConvertWorker::Zone}) {
        SCOPED_TRACE(mode);
        QTemporaryDir folder;
        const QString central = folder.filePath("HtmlImage");
        QDir().mkpath(central);
        TestFiles::writeFile(central + QStringLiteral("/a.gif"), "GIF");
        const QString box = folder.filePath("box");
        QDir().mkpath(box + QStringLiteral("/page.files/sub"));
        QDir().mkpath(folder.filePath("other"));
        const QString page = box + QStringLiteral("/page.html");
        TestFiles::writeFile(page, "<html><img src=\"" + central.toUtf8() + "/a.gif\"></html>");
        const auto make = [](const QString &path, qint64 ageSeconds) {
            TestFiles::writeFile(path, "half");
            const quint64 age = quint64(ageSeconds) * 10000000ULL;
            EXPECT_TRUE(FileAttributes::setLastWriteTime(path, FILETIME::fromValue(FileTime::now().value() - age)));
        };
        const QStringList stale{box + QStringLiteral("/.page.html.vopatmp-aB3xYz"),
                                box + QStringLiteral("/page.files/.img01.gif.vopatmp-Q1w2E3"),
                                box + QStringLiteral("/page.files/sub/.img02.gif.vopatmp-Zz9yX8")};
        const QStringList kept{box + QStringLiteral("/page.files/.img03.gif.vopatmp-fr3sh1"),
                               box + QStringLiteral("/.page.html.mine"),
                               folder.filePath("other/.x.html.vopatmp-abcdef")};
        for (const QString &path : stale)
            make(path, 3600);
        make(kept[0], 10);
        make(kept[1], 3600);
        make(kept[2], 3600);

        ConvertWorker worker(mode, {{0, page, 0}}, central);
        QSignalSpy files(&worker, &ConvertWorker::FileDone);
        worker.start();
        ASSERT_TRUE(worker.wait(30000));
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0][1].toInt(), kConverted);
        for (const QString &path : stale)
            EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        for (const QString &path : kept)
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
}

namespace {

// Each road by which the link converter rewrites a page: a run of the
// worker, one page made relative, and the zone mark.
struct Road
{
    const char *what;
    std::function<int()> convert;
};

QList<Road> roadsOf(const QString &page, const QString &central)
{
    return {
        {"a relative run",
         [page, central] {
             ConvertWorker worker(ConvertWorker::Relative, {{0, page, 0}}, central);
             int result = -1;
             QObject::connect(&worker, &ConvertWorker::FileDone, &worker, [&](int, int r) { result = r; },
                              Qt::DirectConnection);
             worker.start();
             return worker.wait(30000) ? result : -1;
         }},
        {"one page made relative", [page, central] { return ConvertWorker::ConvertRelativeFile(page, central); }},
        {"the zone mark", [page] { return ConvertWorker::ConvertZoneFile(page); }},
    };
}

} // namespace

// On a stick that keeps no label stream and no creation time (exFAT), the
// settings keep a page's label by its last write, which a conversion
// changes: every road that rewrites the page carries the label to the
// page's new key.
TEST(ConvertWorkerTest, AConvertedPageKeepsItsLabelOnAStickWithoutStreams)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    QTemporaryDir folder;
    const QString central = folder.filePath("HtmlImage");
    QDir().mkpath(central);
    TestFiles::writeFile(central + QStringLiteral("/a.gif"), "GIF");
    const QString page = stick->path() + QStringLiteral("/ページ.html");
    const QString section = QString::fromLatin1(KeyedLabel::kSection);
    const auto keyOf = [&] { return KeyedLabel::KeyOf(FileTime::toLocal(FileAttributes::lastWriteTime(page))); };
    const FILETIME labelled = FileTime::fromUnixNanoseconds(1577836800LL * 1000000000LL);

    const QList<Road> roads = roadsOf(page, central);
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        VopaSet::instance().removeSection(section);
        TestFiles::writeFile(page, "<html><img src=\"" + central.toUtf8() + "/a.gif\"></html>");
        ASSERT_TRUE(FileAttributes::setLastWriteTime(page, labelled));
        ASSERT_FALSE(FileAttributes::keptCreationTime(page).has_value());
        // Labelled 最重要 as the main program labels it there.
        __WriteProfileInt(section, keyOf(), 2);

        ASSERT_EQ(road.convert(), kConverted);
        EXPECT_NE(FileAttributes::lastWriteTime(page).value(), labelled.value());
        EXPECT_EQ(VopaSet::instance().keys(section).join(' ').toStdString(), keyOf().toStdString());
        EXPECT_EQ(__GetProfileInt(section, keyOf(), 0), 2);
    }
}

// A colleague of a shared box puts a link to a file of the user's in a
// page's place right as the converter reads the page: on every road the
// converted page goes nowhere, the file the link points to stays as it was,
// and the page stays aside as it was.
TEST(ConvertWorkerTest, APageSwappedForALinkAsItIsReadIsNeverWrittenThrough)
{
    QTemporaryDir folder;
    const QString central = folder.filePath("HtmlImage");
    QDir().mkpath(central);
    TestFiles::writeFile(central + QStringLiteral("/a.gif"), "GIF");
    const QString page = folder.filePath(QStringLiteral("頁.html")), aside = folder.filePath("aside.html");
    const QString secret = folder.filePath("secret.txt");
    const QByteArray bytes = "<html><img src=\"" + central.toUtf8() + "/a.gif\"></html>";
    const QList<Road> roads = roadsOf(page, central);
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        QFile::remove(page);
        QFile::remove(aside);
        QDir(folder.filePath(QStringLiteral("頁.files"))).removeRecursively();
        TestFiles::writeFile(secret, "the user's own secret");
        TestFiles::writeFile(page, bytes);
        FirstRead read(page, [&] {
            QFile::rename(page, aside);
            QFile::link(secret, page);
        });
        if (!read.watching())
            GTEST_SKIP() << "no permission events of file reads here (root only)";
        EXPECT_EQ(road.convert(), kFailed);
        ASSERT_TRUE(read.acted());
        EXPECT_EQ(TestFiles::readFile(secret), "the user's own secret");
        EXPECT_EQ(TestFiles::readFile(aside), bytes);
    }
}
