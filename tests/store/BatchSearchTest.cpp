// The batch search over a small box folder of papers in mixed codes, with
// sub-boxes, HTML papers, a UTF-16 paper and a picture; finding a listed hit
// again after the paper changed; the continuation's file test.

#include "StoreTestSupport.h"

#include "store/BatchSearch.h"
#include "store/BatchSearchThread.h"
#include "store/HitRefind.h"
#include "store/codec/CTextCodeConverter.h"
#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "tests/support/MemoryUse.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using namespace StoreTest;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

QByteArray encoded(const char *code, const char *text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    converter.ConvertToCharset(QString::fromLatin1(code), u8(text), bytes);
    return bytes;
}

class BatchSearchTest : public StoreFixture
{
protected:
    BatchSearchTest()
    {
        box = path(QStringLiteral("box"));
        QDir().mkpath(box + QStringLiteral("/sub/sub2"));
        writeFile(box + u8("/メモ.txt"),
                  encoded("shift_jis", "メモ\r\n今日は庭で猫を見ました。とても大きな猫でした。\r\n明日も会えるでしょうか。\r\n"));
        writeFile(box + QStringLiteral("/utf8.txt"), encoded("utf-8", "英語の覚え書き\r\nThe cat is 猫 in Japanese.\r\n"));
        writeFile(box + QStringLiteral("/page.html"),
                  encoded("utf-8", "<html><head><title>猫</title></head>\r\n<body><p title=\"猫\">猫です</p></body></html>"));
        QByteArray wide("\xff\xfe", 2);
        const QString wideText = u8("A cat: 猫です");
        wide += QByteArray(reinterpret_cast<const char *>(wideText.utf16()), wideText.size() * 2);
        writeFile(box + QStringLiteral("/wide.txt"), wide);
        writeFile(box + u8("/猫の写真.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
        writeFile(box + u8("/sub/深い.txt"), encoded("euc-jp", "深い\r\n箱の奥にも猫がいます。猫は静かです。\r\n"));
        writeFile(box + u8("/sub/sub2/更に.txt"), encoded("utf-8", "更に\r\n一番奥の猫\r\n"));
    }

    BatchSearchRequest request(const char *pattern, int depth)
    {
        CFileSet files;
        files.SetSortMode(2); // by name: folders first
        BatchSearchRequest r;
        r.folder = box;
        files.ScanFolder(r.entries, box, QString(), &r.nonUtf8);
        r.depth = depth;
        r.pattern = u8(pattern);
        r.sortMode = 2;
        r.defaultCharset = QStringLiteral("shift_jis");
        return r;
    }

    // "P sub-box name" for paper rows, "  hitNo line excerpt" for hit rows.
    QStringList run(const BatchSearchRequest &r, int *hits = nullptr)
    {
        QStringList out;
        BatchSearch search(r);
        std::atomic<bool> stop{false};
        search.Run(stop, [&](QList<FINDDATA> rows) {
            for (const FINDDATA &row : rows)
                out += describe(row);
        });
        if (hits)
            *hits = search.HitCount();
        return out;
    }

    QString describe(const FINDDATA &row) const
    {
        if (row.nKind == FINDDATA::PaperRow)
            return QStringLiteral("P %1 %2").arg(row.pszSubBox, QDir(box).relativeFilePath(row.pszText));
        return QStringLiteral("  %1 %2 %3").arg(row.nHitNo).arg(row.nLine).arg(row.pszText);
    }

    QString box;
};

} // namespace

TEST_F(BatchSearchTest, PapersInTheirOwnCodesWithSubBoxesInListOrder)
{
    int hits = 0;
    const QStringList rows = run(request("猫", 2), &hits);
    const QStringList expected = {
        u8("P sub/sub2 sub/sub2/更に.txt"),
        u8("  1 1 猫"),
        u8("P sub sub/深い.txt"),
        u8("  1 1 猫がいます。猫は静かです。"),
        u8("  2 1 猫は静かです。"),
        // An HTML paper gets its file name as line 0; its head and tags are
        // not its text.
        u8("P  page.html"),
        u8("  1 2 猫です</p></body></html>"),
        // A text paper whose first line is not its title gets the title.
        u8("P  utf8.txt"),
        u8("  1 2 猫 in Japanese."),
        // A UTF-16 paper is read through its byte-order mark.
        u8("P  wide.txt"),
        u8("  1 1 猫です"),
        // A Shift-JIS paper whose first line is its title.
        u8("P  メモ.txt"),
        u8("  1 1 猫を見ました。とても大きな猫でした。"),
        u8("  2 1 猫でした。"),
        // A picture is found by its title.
        u8("P  猫の写真.png"),
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(hits, 9);
}

TEST_F(BatchSearchTest, DepthSourceModeAndDates)
{
    // Without sub-boxes only the box's own papers.
    const QStringList flat = run(request("猫", 0));
    EXPECT_FALSE(flat.join(u'|').contains(u8("深い")));
    EXPECT_EQ(flat.first(), u8("P  page.html"));

    // HTML papers as source: the head and the tags count.
    BatchSearchRequest source = request("猫", 0);
    source.sourceMode = true;
    EXPECT_EQ(run(source).mid(0, 5),
              (QStringList{u8("P  page.html"), u8("  1 1 猫</title></head>"), u8("  2 2 猫\">猫です</p></body></html>"),
                           u8("  3 2 猫です</p></body></html>"), u8("P  utf8.txt")}));

    // The date range narrows papers, never sub-boxes: the sub-box folder's
    // own old date does not keep its new paper out.
    const FILETIME old = FileTime::fromDateTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    ASSERT_TRUE(FileAttributes::setLastWriteTime(box + QStringLiteral("/sub"), old));
    ASSERT_TRUE(FileAttributes::setLastWriteTime(box + u8("/メモ.txt"), old));
    BatchSearchRequest dated = request("猫", 1);
    dated.dateFilter = true;
    dated.dates.start = QDate::currentDate().addDays(-1);
    const QString rows = run(dated).join(u'|');
    EXPECT_TRUE(rows.contains(u8("sub/深い.txt")));
    EXPECT_FALSE(rows.contains(u8("メモ.txt")));

    // All boxes: the other boxes follow, their rows named by their box.
    const QString other = path(QStringLiteral("other"));
    QDir().mkpath(other);
    writeFile(other + QStringLiteral("/note.txt"), encoded("utf-8", "note\r\n白い猫\r\n"));
    BatchSearchRequest all = request("猫", 0);
    all.otherBoxes = {{QStringLiteral("Other"), other}};
    EXPECT_EQ(run(all).mid(run(all).size() - 2),
              (QStringList{u8("P Other ../other/note.txt"), u8("  1 1 猫")}));
}

// Papers and sub-boxes whose names are not UTF-8 (a box unpacked from a
// Windows zip) cannot be searched: each folder the search goes through
// counts its own papers, the box in use as the list counted them, the
// sub-boxes entered and the other boxes, and the sub-boxes it would have
// entered; what is found stays as it was.
TEST_F(BatchSearchTest, PapersWhoseNamesAreNotUtf8AreCountedAsNotSearched)
{
    const QString other = path(QStringLiteral("other"));
    QDir().mkpath(other);
    const QByteArray sjisName("\x83\x65\x83\x58\x83\x67.txt"); // テスト.txt
    const QByteArray text = encoded("shift_jis", "テスト\r\n名前の読めない猫\r\n");
    const QStringList before = run(request("猫", 2));
    TestFiles::NamedFiles named;
    for (const QString &folder : {box, box + QStringLiteral("/sub"), box + QStringLiteral("/sub/sub2"), other})
        named.file(folder, sjisName, text);
    for (const QString &folder : {box, box + QStringLiteral("/sub")})
        named.folder(folder, "\x8e\x91\x97\xbf"); // 資料
    const struct
    {
        int depth;
        bool otherBoxes;
        int notSearched;
    } cases[] = {{0, false, 1}, {1, false, 3}, {2, false, 5}, {2, true, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << (c.otherBoxes ? ", all boxes" : ""));
        BatchSearchRequest r = request("猫", c.depth);
        if (c.otherBoxes)
            r.otherBoxes = {{QStringLiteral("Other"), other}};
        BatchSearch search(r);
        std::atomic<bool> stop{false};
        QStringList rows;
        EXPECT_TRUE(search.Run(stop, [&](QList<FINDDATA> found) {
            for (const FINDDATA &row : found)
                rows += describe(row);
        }));
        EXPECT_EQ(search.NonUtf8NameCount(), c.notSearched);
        if (c.depth == 2 && !c.otherBoxes) {
            EXPECT_EQ(rows, before);
        }
    }
}

TEST_F(BatchSearchTest, TheWorkerSendsRowsAndStops)
{
    BatchSearchThread worker(request("猫", 2));
    QStringList rows;
    int hits = -1;
    bool stopped = true;
    // The loop is every handler's context, so the handlers run queued on this
    // thread inside exec(): a quit() from the worker's own thread could come
    // before exec() starts and be lost, and the test would wait for ever.
    QEventLoop loop;
    QObject::connect(&worker, &BatchSearchThread::rowsFound, &loop, [&](const QList<FINDDATA> &found) {
        for (const FINDDATA &row : found)
            rows += describe(row);
    });
    QObject::connect(&worker, &BatchSearchThread::searchDone, &loop, [&](int h, bool s) {
        hits = h;
        stopped = s;
        loop.quit();
    });
    worker.start();
    loop.exec();
    EXPECT_EQ(rows, run(request("猫", 2)));
    EXPECT_EQ(hits, 9);
    EXPECT_FALSE(stopped);

    // Stopped before it began: nothing more is searched, and it says so.
    BatchSearchThread stoppedEarly(request("猫", 2));
    bool wasStopped = false;
    QObject::connect(&stoppedEarly, &BatchSearchThread::searchDone, &loop, [&](int, bool s) {
        wasStopped = s;
        loop.quit();
    });
    stoppedEarly.RequestStop();
    stoppedEarly.start();
    loop.exec();
    EXPECT_TRUE(wasStopped);
}

TEST_F(BatchSearchTest, FileContainsByNameOrByTextOutsideMarkup)
{
    PaperSearch cat(u8("猫"), {}, QStringLiteral("shift_jis"));
    EXPECT_TRUE(cat.FileContains(box + u8("/メモ.txt"), false, QString()));
    EXPECT_TRUE(cat.FileContains(box + u8("/猫の写真.png"), false, QString())); // by its name
    PaperSearch title(QStringLiteral("title"), {}, QStringLiteral("shift_jis"));
    EXPECT_TRUE(title.FileContains(box + QStringLiteral("/page.html"), false, QStringLiteral("utf-8")));
    EXPECT_FALSE(title.FileContains(box + QStringLiteral("/page.html"), true, QStringLiteral("utf-8")));
    // Width is ignored here as everywhere else.
    PaperSearch wide(u8("ｃａｔ"), {}, QStringLiteral("shift_jis"));
    EXPECT_TRUE(wide.FileContains(box + QStringLiteral("/utf8.txt"), false, QString()));
    EXPECT_FALSE(cat.FileContains(box + QStringLiteral("/missing.txt"), false, QString()));
}

TEST_F(BatchSearchTest, APaperTooLargeToOpenIsFoundByItsNameAloneAndNeverRead)
{
    for (const char *name : {"/猫の巨大.txt", "/巨大.txt"}) {
        QFile file(box + u8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(4) << 30));
    }
    const MemoryUse::AddressSpaceLimit limit(qint64(1) << 30);
    PaperSearch cat(u8("猫"), {}, QStringLiteral("shift_jis"));
    EXPECT_TRUE(cat.FileContains(box + u8("/猫の巨大.txt"), false, QString()));
    EXPECT_FALSE(cat.FileContains(box + u8("/巨大.txt"), false, QString()));
}

TEST(FindDateRangeTest, DaysAsTheSettingsKeepThem)
{
    EXPECT_EQ(FindDateRange::ParseDay(QStringLiteral("2024/05/01")), QDate(2024, 5, 1));
    EXPECT_FALSE(FindDateRange::ParseDay(QString()).isValid());
    const FindDateRange range{QDate(2024, 5, 1), QDate()};
    EXPECT_TRUE(range.Contains(QDate(2024, 5, 1)));
    EXPECT_FALSE(range.Contains(QDate(2024, 4, 30)));
}

TEST(HitRefindTest, AListedHitIsFoundAgainAfterEdits)
{
    const FindPattern cat(QStringLiteral("cat"), {});
    struct Case
    {
        const char *name;
        const char *text;
        HitPlace place;
        qsizetype pos;
    };
    const Case cases[] = {
        {"unchanged, by its line", "a\r\ncat\r\ncat", {1, 1, 0, -1, 2}, 3},
        {"second hit of a line, by number", "cat cat\r\nx", {0, 2, 1, -1, -1}, 4},
        {"line moved down, by number", "new\r\nnew\r\na\r\ncat\r\ncat", {1, 1, 0, -1, -1}, 13},
        {"row above nearer: nothing", "cat", {2, 2, 0, 1, -1}, -1},
        {"hit gone, nearest before", "cat\r\nx\r\nx\r\nx", {2, 2, 0, -1, -1}, 0},
        {"hit gone, nearest after", "x\r\nx\r\nx\r\ncat", {1, 3, 0, -1, -1}, 9},
        {"neighbour nearer: nothing", "cat\r\nx\r\nx\r\nx\r\nx", {4, 2, 0, 3, -1}, -1},
        {"no hit at all", "dog", {0, 1, 0, -1, -1}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HitRefind::Refind(cat, u8(c.text), c.place).pos, c.pos) << c.name;
}
