// A box folder read in pieces (behind the window), the rows of an earlier
// reading standing in meanwhile, and the papers already read put in another
// order without reading the folder.

#include "store/FolderReader.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "store/FolderScan.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QtEndian>

#include <ctime>

using namespace StoreTest;

namespace {

QStringList described(const QList<FILEDATA> &list)
{
    QStringList out;
    for (const FILEDATA &d : list)
        out << describeRecord(d);
    return out;
}

QStringList paths(const QList<FILEDATA> &list)
{
    QStringList out;
    for (const FILEDATA &d : list)
        out << d.path;
    return out;
}

void writeOrder(const QString &file, const QList<quint64> &keys)
{
    QByteArray order(8 + 8 * keys.size(), '\0');
    qToLittleEndian<qint32>(170, order.data());
    qToLittleEndian<qint32>(qint32(keys.size()), order.data() + 4);
    for (int i = 0; i < keys.size(); ++i) {
        qToLittleEndian<quint32>(quint32(keys[i]), order.data() + 8 + 8 * i);
        qToLittleEndian<quint32>(quint32(keys[i] >> 32), order.data() + 12 + 8 * i);
    }
    writeFile(file, order);
}

class FolderReaderTest : public StoreFixture
{
protected:
    FolderReaderTest() { QDir().mkpath(box()); }

    QString box() const { return path("box"); }
    QString paper(const QString &name) const { return box() + "/" + name; }
    CFileSet::ScanTerms terms(int mode) const
    {
        return CFileSet::MakeTerms(box(), mode, 0, false, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    }

    // What changes the records and their order: an order file that knows
    // some papers, two papers created in the same instant (the manual order
    // gives the second a key of its own), equal last writes, pages with
    // their companion folders (one whose name sorts before its folder's),
    // sub-folders, an attachment list, hidden names and names in every
    // kind of script.
    void fillBox()
    {
        const QStringList names{"b.txt", "A.txt", "紙.txt", "ｶﾀｶﾅ.txt", "page.html", "PAGE2.HTML", "c.txt", "d.txt",
                                "日記2024.txt", "Ω.txt", "😀.txt"};
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray created = QStringLiteral("2024-01-%1T00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1();
            const QByteArray written = QStringLiteral("2024-02-%1T00:00:00").arg(i % 4 + 1, 2, 10, QLatin1Char('0')).toLatin1();
            makeFile(paper(names[i]), created.constData(), written.constData());
        }
        makeFile(paper("twin1.txt"), "2024-01-20T00:00:00", "2024-02-01T00:00:00");
        makeFile(paper("twin2.txt"), "2024-01-20T00:00:00", "2024-02-01T00:00:00");
        for (const char *folder : {"Sub", "page.files", "PAGE2.files", "ａ"}) {
            ASSERT_TRUE(QDir().mkpath(paper(folder)));
            ASSERT_TRUE(FileAttributes::setCreationTime(paper(folder), at("2024-01-05T00:00:00")));
        }
        writeFile(paper(".hidden.txt"), "x");
        writeFile(paper("Attachment.ini"), "A.txt,");
        writeOrder(paper("Arrange.ini"), {CFileSet::OrderKey(localAt("2024-01-02T00:00:00")),
                                          CFileSet::OrderKey(localAt("2024-01-20T00:00:00")),
                                          CFileSet::OrderKey(localAt("2024-01-01T00:00:00"))});
    }

    static QList<FILEDATA> readWhole(const CFileSet::ScanTerms &terms)
    {
        CFileSet::ScannedFolder out;
        EXPECT_TRUE(CFileSet::ReadFolder(terms, out));
        return out.list;
    }
};

} // namespace

// However the names are cut into pieces, the list is the one of a read in
// one piece, and after each piece it holds the papers read so far in their
// places.
TEST_F(FolderReaderTest, AReadInPiecesListsAsOneRead)
{
    fillBox();
    for (const int mode : {0, 1, 2}) {
        const QList<FILEDATA> whole = readWhole(terms(mode));
        ASSERT_EQ(whole.size(), 15);
        for (const qsizetype piece : {1, 3, 7}) {
            SCOPED_TRACE(QStringLiteral("mode %1, pieces of %2").arg(mode).arg(piece).toStdString());
            FolderReader reader(terms(mode));
            ASSERT_TRUE(reader.Open());
            while (!reader.AtEnd()) {
                reader.ReadPiece(piece);
                QStringList soFar = paths(reader.ListSoFar());
                QStringList expected = paths(whole);
                expected.removeIf([&](const QString &p) { return !soFar.contains(p); });
                EXPECT_EQ(soFar, expected);
            }
            CFileSet::ScannedFolder out;
            reader.Finish(out);
            EXPECT_EQ(described(out.list), described(whole));
            EXPECT_EQ(out.rewriteOrder, mode == 0);
        }
    }
}

// Rows of an earlier reading stand for the names not read yet, but not for
// a name the folder no longer holds; a name once read shows as it is now.
TEST_F(FolderReaderTest, KeptRowsStandForTheNamesNotReadYet)
{
    fillBox();
    const QList<FILEDATA> earlier = readWhole(terms(1));
    ASSERT_TRUE(QFile::remove(paper("b.txt")));
    writeFile(paper("紙.txt"), "written again, longer");
    makeFile(paper("new.txt"), "2024-03-01T00:00:00", "2024-03-01T00:00:00");

    FolderReader reader(terms(1));
    ASSERT_TRUE(reader.Open());
    reader.SetKept(earlier);
    QStringList standing = paths(earlier);
    standing.removeOne(paper("b.txt"));
    EXPECT_EQ(paths(reader.ListSoFar()), standing);

    const auto sizeOf = [](const QList<FILEDATA> &list, const QString &path) {
        for (const FILEDATA &d : list) {
            if (d.path == path)
                return qint64(d.size);
        }
        return qint64(-1);
    };
    // Names in byte order: "A.txt", "Attachment.ini", "PAGE2.*", "Sub",
    // ... and "紙.txt" near the end.
    reader.ReadPiece(4);
    EXPECT_EQ(sizeOf(reader.ListSoFar(), paper("紙.txt")), 4);
    EXPECT_EQ(sizeOf(reader.ListSoFar(), paper("new.txt")), -1);
    reader.ReadPiece();
    const QList<FILEDATA> now = readWhole(terms(1));
    EXPECT_EQ(described(reader.ListSoFar()), described(now));
    EXPECT_EQ(sizeOf(now, paper("紙.txt")), 21);
}

// The local times of a read are the system's for every paper, also on the
// days the zone changes its offset and around them.
TEST_F(FolderReaderTest, LocalTimesFollowTheZoneAcrossItsChanges)
{
    const QByteArray tokyo = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const auto back = qScopeGuard([&] {
        qputenv("TZ", tokyo);
        ::tzset();
    });
    // Around the spring and autumn changes of 2024 (01:00 UTC), and on
    // quiet days between them.
    const qint64 changes[] = {1711846800, 1729990800};
    QList<qint64> seconds;
    for (const qint64 change : changes) {
        for (const qint64 offset : {-90000LL, -3601LL, -1LL, 0LL, 1LL, 1800LL, 3599LL, 3600LL, 7200LL, 86400LL})
            seconds.append(change + offset);
    }
    seconds.append(1717236000); // June
    for (int i = 0; i < seconds.size(); ++i) {
        const QString name = paper(QStringLiteral("p%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(name, "x");
        const FILETIME utc = FileTime::fromUnixNanoseconds(seconds[i] * 1000000000LL);
        ASSERT_TRUE(FileAttributes::setLastWriteTime(name, utc));
        ASSERT_TRUE(FileAttributes::setCreationTime(name, utc));
    }
    const QList<FILEDATA> list = readWhole(terms(2));
    ASSERT_EQ(list.size(), seconds.size());
    for (int i = 0; i < seconds.size(); ++i) {
        SCOPED_TRACE(seconds[i]);
        const FILETIME local = FileTime::toLocal(FileTime::fromUnixNanoseconds(seconds[i] * 1000000000LL));
        EXPECT_EQ(list[i].lastWrite.value(), local.value());
        EXPECT_EQ(list[i].creation.value(), local.value());
    }
    // Summer is two hours ahead of UTC there, winter one.
    EXPECT_EQ(list[3].lastWrite.value() - FileTime::fromUnixNanoseconds(seconds[3] * 1000000000LL).value(),
              2ULL * 3600 * 10000000);
    EXPECT_EQ(list[2].lastWrite.value() - FileTime::fromUnixNanoseconds(seconds[2] * 1000000000LL).value(),
              1ULL * 3600 * 10000000);
}

// The papers already read, put in another order, are listed as a read of
// the folder in that order lists them: the manual order file read anew,
// equal keys raised in the order the names are met, equals kept in that
// order. Nothing of the folder is read but the order file. (A paper whose
// key the manual order raised keeps that key until the folder is read
// again: its creation time is a few microseconds later.)
TEST_F(FolderReaderTest, PapersReadArePutInAnyOrderAsAReadListsThem)
{
    fillBox();
    const auto raisedKeyKept = [](QList<FILEDATA> list, const QList<FILEDATA> &read) {
        for (FILEDATA &d : list) {
            for (const FILEDATA &e : read) {
                if (e.path == d.path && (d.creation.value() >> 4) - (e.creation.value() >> 4) <= 2)
                    d.creation = e.creation;
            }
        }
        return list;
    };
    for (const int from : {0, 1, 2}) {
        for (const int to : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("from %1 to %2").arg(from).arg(to).toStdString());
            QList<FILEDATA> list = readWhole(terms(from));
            FolderReader::PutInOrder(list, terms(to));
            const QList<FILEDATA> read = readWhole(terms(to));
            EXPECT_EQ(described(from == 0 ? raisedKeyKept(list, read) : list), described(read));
        }
    }

    // The paper set's new order: the open paper stays current, and a
    // paper that went behind the set's back is still a row.
    CFileSet files;
    files.SetSortMode(1);
    ASSERT_EQ(files.Reload(box()), 1);
    files.SetCurSel(files.FindPaper(paper("c.txt")));
    const QStringList byHeading = paths(readWhole(terms(2)));
    ASSERT_TRUE(QFile::remove(paper("d.txt")));
    files.SetSortMode(2);
    files.Resort();
    EXPECT_EQ(paths(files.GetPapers()), byHeading);
    EXPECT_EQ(files.GetPaperPath(CFileSet::kCurrent), paper("c.txt"));
}

// A reading behind the window tells its owner how far it is and hands on
// its whole end, the folder's one read; a folder that is not there ends it
// with nothing.
TEST_F(FolderReaderTest, AFolderScanTellsItsOwnerAndHandsOnItsEnd)
{
    fillBox();
    const QList<FILEDATA> earlier = readWhole(terms(0));
    makeFile(paper("later.txt"), "2024-04-01T00:00:00", "2024-04-01T00:00:00");
    FolderScan scan(terms(0));
    std::atomic<int> told{0};
    scan.SetNotify([&] { ++told; });
    scan.Keep(earlier);
    // As many rows as the owner asks for are kept: it need not wait.
    scan.WaitUnlessMany(earlier.size());
    std::optional<CFileSet::ScannedFolder> result = scan.TakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(described(result->list), described(readWhole(terms(0))));
    EXPECT_FALSE(scan.TakeResult());
    const FolderScan::News news = scan.TakeNews();
    EXPECT_TRUE(news.ended);
    EXPECT_EQ(news.names, 21);
    EXPECT_GE(told.load(), 1);

    FolderScan small(terms(1));
    EXPECT_TRUE(small.WaitUnlessMany(1000));

    FolderScan gone(CFileSet::MakeTerms(path("gone"), 0, 0, false, QDateTime::currentDateTime()));
    EXPECT_TRUE(gone.WaitUnlessMany(1));
    EXPECT_FALSE(gone.TakeResult());
}
