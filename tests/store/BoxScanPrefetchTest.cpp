#include "store/BoxScanPrefetch.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "store/ScanSnapshot.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

using namespace StoreTest;

namespace {

QDateTime today()
{
    return QDateTime(QDate(2024, 5, 1), QTime(10, 0));
}

} // namespace

class BoxScanPrefetchTest : public StoreFixture
{
protected:
    BoxScanPrefetchTest()
    {
        QDir().mkpath(box());
        for (CFileSet *set : {&files, &inLine}) {
            set->SetClock(today);
            set->SetStoreHost(&host);
        }
        // The in-line scan must not write the order file the taken scan writes.
        inLine.WriteOrderFiles(false);
    }

    QString box() const { return path("box"); }
    QString paper(const QString &name) const { return box() + "/" + name; }

    // A box with what changes the records and their order: an order file
    // that knows some papers, labels, sub-folders, a page with its
    // companion folder, an attachment list and a hidden name.
    void fillBox()
    {
        const char *times[][2] = {{"2024-01-03T00:00:00", "2024-02-01T00:00:00"},
                                  {"2024-01-01T00:00:00", "2024-02-03T00:00:00"},
                                  {"2024-01-02T00:00:00", "2024-02-02T00:00:00"},
                                  {"2024-01-02T00:00:00", "2024-02-04T00:00:00"}};
        const QStringList names{"b.txt", "A.txt", "紙.txt", "page.html"};
        for (int i = 0; i < names.size(); ++i)
            makeFile(paper(names[i]), times[i][0], times[i][1]);
        for (const QString &folder : {QStringLiteral("Sub"), QStringLiteral("page.files"), QStringLiteral("ａ")}) {
            ASSERT_TRUE(QDir().mkpath(paper(folder)));
            ASSERT_TRUE(FileAttributes::setCreationTime(paper(folder), at("2024-01-05T00:00:00")));
        }
        ASSERT_TRUE(files.WriteLabel(paper("A.txt"), 2));
        writeFile(paper(".hidden.txt"), "x");
        writeFile(paper("Attachment.ini"), "A.txt,");
        QByteArray order(8 + 16, '\0');
        qToLittleEndian<qint32>(170, order.data());
        qToLittleEndian<qint32>(2, order.data() + 4);
        const quint64 keys[] = {CFileSet::OrderKey(localAt("2024-01-01T00:00:00")),
                                CFileSet::OrderKey(localAt("2024-01-03T00:00:00"))};
        for (int i = 0; i < 2; ++i) {
            qToLittleEndian<quint32>(quint32(keys[i]), order.data() + 8 + 8 * i);
            qToLittleEndian<quint32>(quint32(keys[i] >> 32), order.data() + 12 + 8 * i);
        }
        writeFile(paper("Arrange.ini"), order);
    }

    static QStringList records(CFileSet &set)
    {
        QStringList out;
        for (int i = 0; i < set.GetPaperCount(); ++i)
            out << describeRecord(*set.GetFileData(i));
        return out;
    }

    FakeHost host;
    CFileSet files;
    CFileSet inLine;
};

TEST_F(BoxScanPrefetchTest, TakenScanEqualsTheInLineScanInEverySortMode)
{
    fillBox();
    host.cutFiles = {paper("b.txt")};
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        files.SetSortMode(mode);
        inLine.SetSortMode(mode);
        BoxScanPrefetch prefetch(files.TermsOf(box()));
        std::optional<CFileSet::ScannedFolder> ready = prefetch.Take(files.TermsOf(box() + "/"));
        ASSERT_TRUE(ready);
        ASSERT_EQ(inLine.Reload(box()), 1);
        ASSERT_EQ(files.ReloadScanned(box(), std::move(*ready)), 1);
        EXPECT_EQ(records(files), records(inLine));
        EXPECT_EQ(files.GetPaperCount(TRUE), inLine.GetPaperCount(TRUE));
        EXPECT_EQ(files.GetFolder(), box());
        EXPECT_FALSE(files.IsFolderMissing());
    }
    // The taken scan in manual order found papers the order file lacked,
    // and the paper set (not the worker) wrote it anew.
    EXPECT_EQ(readFile(paper("Arrange.ini")).size(), 8 + 8 * 6);
}

// At start the worker also finds the terms (from the settings): its scan is
// the one made with those terms given, and no terms read nothing.
TEST_F(BoxScanPrefetchTest, TermsFoundOnTheWorkerReadTheSameScan)
{
    fillBox();
    BoxScanPrefetch prefetch([this] { return std::optional(files.TermsOf(box())); });
    std::optional<CFileSet::ScannedFolder> ready = prefetch.Take(files.TermsOf(box()));
    ASSERT_TRUE(ready);
    ASSERT_EQ(inLine.Reload(box()), 1);
    ASSERT_EQ(files.ReloadScanned(box(), std::move(*ready)), 1);
    EXPECT_EQ(records(files), records(inLine));

    BoxScanPrefetch none([] { return std::optional<CFileSet::ScanTerms>(); });
    EXPECT_FALSE(none.Take(files.TermsOf(box())));
}

TEST_F(BoxScanPrefetchTest, TheWorkerWritesNothingAndTheTakerFinishesTheScan)
{
    fillBox();
    const QString stale = paper(".A.txt.vopatmp-x1Y2z3");
    writeFile(stale, "half a paper");
    ASSERT_TRUE(FileAttributes::setLastWriteTime(stale, FILETIME::fromValue(FileTime::now().value()
                                                                            - 3600ULL * 10000000ULL)));
    BoxScanPrefetch prefetch(files.TermsOf(box()));
    std::optional<CFileSet::ScannedFolder> ready = prefetch.Take(files.TermsOf(box()));
    ASSERT_TRUE(ready);
    const QByteArray order = readFile(paper("Arrange.ini"));
    EXPECT_TRUE(QFileInfo::exists(stale));

    files.ReloadScanned(box(), std::move(*ready));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_NE(readFile(paper("Arrange.ini")), order);
}

TEST_F(BoxScanPrefetchTest, AnythingThatWouldReadDifferentlyLeavesTheScanToTheCaller)
{
    fillBox();
    ASSERT_TRUE(QDir().mkpath(path("other")));
    struct Case
    {
        const char *what;
        std::function<void()> change;
        std::function<CFileSet::ScanTerms()> terms;
    };
    const auto same = [this] { return files.TermsOf(box()); };
    const Case cases[] = {
        {"another folder", [] {}, [this] { return files.TermsOf(path("other")); }},
        {"another sort", [] {}, [this] { return CFileSet::MakeTerms(box(), 1, 0, false, today()); }},
        {"another day", [] {}, [this] { return CFileSet::MakeTerms(box(), 0, 0, false, today().addDays(1)); }},
        {"a file written", [this] { writeFile(paper("A.txt"), "longer text"); }, same},
        {"a new file", [this] { writeFile(paper("new.txt"), "x"); }, same},
        {"a label set", [this] { ASSERT_TRUE(files.WriteLabel(paper("b.txt"), 3)); }, same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoxScanPrefetch prefetch(files.TermsOf(box()));
        c.change();
        EXPECT_FALSE(prefetch.Take(c.terms()));
    }

    // A sub-folder's time is read by the worker at some moment: a change
    // inside it is either in the scan or makes the taker scan itself.
    {
        BoxScanPrefetch prefetch(same());
        QThread::msleep(50);
        writeFile(paper("Sub/inner.txt"), "x");
        std::optional<CFileSet::ScannedFolder> ready = prefetch.Take(same());
        ASSERT_EQ(inLine.Reload(box()), 1);
        if (ready) {
            files.ReloadScanned(box(), std::move(*ready));
            EXPECT_EQ(records(files), records(inLine));
        }
    }

    BoxScanPrefetch once(files.TermsOf(box()));
    EXPECT_TRUE(once.Take(same()));
    EXPECT_FALSE(once.Take(same()));

    CFileSet::ScanTerms filtered = same();
    filtered.labelFilter = 3;
    EXPECT_FALSE(BoxScanPrefetch(filtered).Take(filtered));
    const CFileSet::ScanTerms gone = files.TermsOf(path("gone"));
    EXPECT_FALSE(BoxScanPrefetch(gone).Take(gone));
}

TEST_F(BoxScanPrefetchTest, ALargeFolderReadInPartsListsEveryPaperOnceInItsOrder)
{
    // Names and creation times in opposite orders, so that each sort mode
    // shows whether a part went missing, twice or out of place.
    constexpr int kPapers = 5003;
    QStringList byName;
    for (int i = 0; i < kPapers; ++i) {
        const QString name = QStringLiteral("p%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        writeFile(paper(name), "x");
        const FILETIME created = FILETIME::fromValue(at("2024-01-01T00:00:00").value() + quint64(kPapers - i) * 10000000ULL);
        ASSERT_TRUE(FileAttributes::setCreationTime(paper(name), created));
        byName << name;
    }
    ASSERT_TRUE(QDir().mkpath(paper("p02500.files")));
    writeFile(paper("p02500.html"), "x");
    byName.insert(2500, QStringLiteral("p02500.html"));

    auto names = [](CFileSet &set) {
        QStringList out;
        for (int i = 0; i < set.GetPaperCount(); ++i)
            out << set.GetPaperFileName(i);
        return out;
    };
    files.SetSortMode(2);
    ASSERT_EQ(files.Reload(box()), 1);
    EXPECT_EQ(names(files), byName);
    EXPECT_EQ(files.GetFileData(files.FindPaper("p02500.html"))->hasFilesFolder, 1);

    files.SetSortMode(0);
    ASSERT_EQ(files.Reload(box()), 1);
    QStringList byCreation = names(files);
    ASSERT_EQ(byCreation.size(), kPapers + 1);
    byCreation.removeOne(QStringLiteral("p02500.html"));
    byName.removeOne(QStringLiteral("p02500.html"));
    EXPECT_EQ(byCreation, byName);
}

// The scan kept by one start stands for the folder at the next while the
// folder's names are as they were; settling reads the folder again behind
// the window, says when the kept scan no longer held, and keeps the new read.
TEST_F(BoxScanPrefetchTest, AKeptScanStandsUntilTheFolderReadsOtherwise)
{
    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-02-01T00:00:00");
    makeFile(paper("b.txt"), "2024-01-02T00:00:00", "2024-02-02T00:00:00");
    ASSERT_TRUE(QDir().mkpath(paper("Sub")));
    files.SetSortMode(1);
    inLine.SetSortMode(1);
    const QString snapshot = path("cache/Qel/startbox.scan");
    const auto terms = [this] { return std::optional(files.TermsOf(box())); };
    // One start: what it took, and how often settling said the list changed.
    struct Start
    {
        QStringList taken;
        int changed = 0;
    };
    // The program lets the kept records be read once Qt is set up, before
    // the list takes them; a taker alone lets them be read as well.
    const auto start = [&](bool proceedFirst = false) {
        Start out;
        {
            BoxScanPrefetch prefetch(terms, snapshot);
            if (proceedFirst)
                prefetch.Proceed();
            std::optional<CFileSet::ScannedFolder> ready = prefetch.Take(*terms());
            if (ready) {
                files.ReloadScanned(box(), std::move(*ready));
                out.taken = records(files);
            }
            prefetch.Settle([&out] { ++out.changed; });
        }
        return out;
    };
    const auto current = [&] {
        EXPECT_EQ(inLine.Reload(box()), 1);
        return records(inLine);
    };
    // A folder is kept once its time has fallen behind the clock's step.
    const auto settle = [] { QThread::msleep(150); };

    Start first = start();
    EXPECT_EQ(first.taken, current());
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    settle();
    first = start();
    EXPECT_EQ(first.taken, current());
    EXPECT_EQ(first.changed, 0);
    ASSERT_TRUE(QFileInfo::exists(snapshot));
    Start second = start(true);
    EXPECT_EQ(second.taken, current());
    EXPECT_EQ(second.changed, 0);
    // A start that ends before its list takes the scan ends at once.
    {
        BoxScanPrefetch untaken(terms, snapshot);
    }

    // A paper written in place leaves the folder's times alone: the kept
    // scan is shown, and settling finds it out.
    const QStringList before = current();
    ASSERT_TRUE(FileAttributes::setLastWriteTime(paper("a.txt"), at("2024-03-01T00:00:00")));
    Start stale = start();
    EXPECT_EQ(stale.taken, before);
    EXPECT_NE(stale.taken, current());
    EXPECT_EQ(stale.changed, 1);
    Start settled = start();
    EXPECT_EQ(settled.taken, current());
    EXPECT_EQ(settled.changed, 0);

    // Names that changed, other terms, a damaged file: the start reads the
    // folder itself, and settling has nothing to tell.
    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a new paper", [this] { writeFile(paper("c.txt"), "x"); }},
        {"a paper gone", [this] { ASSERT_TRUE(QFile::remove(paper("b.txt"))); }},
        {"another sort", [this] { files.SetSortMode(2), inLine.SetSortMode(2); }},
        {"a damaged snapshot", [&] { writeFile(snapshot, readFile(snapshot).left(200)); }},
        {"a snapshot of nonsense", [&] { writeFile(snapshot, QByteArray(4096, '\x7f')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        start();
        ASSERT_TRUE(QFileInfo::exists(snapshot));
        c.change();
        Start after = start();
        EXPECT_EQ(after.taken, current());
        EXPECT_EQ(after.changed, 0);
    }
}

// A scan whose taking writes into the folder (an order file that lacks
// papers, stale temporaries) is not kept: every start takes it anew.
TEST_F(BoxScanPrefetchTest, AScanThatWritesIntoTheFolderIsNotKept)
{
    fillBox();
    QThread::msleep(150);
    const QString snapshot = path("cache/startbox.scan");
    for (int start = 0; start < 2; ++start) {
        BoxScanPrefetch prefetch([this] { return std::optional(files.TermsOf(box())); }, snapshot);
        EXPECT_TRUE(prefetch.Take(files.TermsOf(box())));
        prefetch.Settle({});
    }
    EXPECT_FALSE(QFileInfo::exists(snapshot));
}

// Nor is a scan that left out names that are not UTF-8: every start reads
// the folder and counts them, so that the window tells them.
TEST_F(BoxScanPrefetchTest, AScanThatLeftNamesOutIsNotKept)
{
    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-02-01T00:00:00");
    TestFiles::NamedFiles named;
    named.file(box(), "\x83\x65\x83\x58\x83\x67.txt", "Shift_JIS");
    QThread::msleep(150);
    const QString snapshot = path("cache/startbox.scan");
    for (int start = 0; start < 2; ++start) {
        BoxScanPrefetch prefetch([this] { return std::optional(files.TermsOf(box())); }, snapshot);
        const std::optional<CFileSet::ScannedFolder> taken = prefetch.Take(files.TermsOf(box()));
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->list.size(), 1);
        EXPECT_EQ(taken->nonUtf8.files, 1) << start;
        prefetch.Settle({});
    }
    EXPECT_FALSE(QFileInfo::exists(snapshot));
}

// The records of a kept scan read their texts where the kept file lies: they
// read the same once that file is replaced and removed, copies included,
// and a path handed on as a terminated text ends where the path does.
TEST_F(BoxScanPrefetchTest, AKeptScansRecordsOutliveTheirFile)
{
    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-02-01T00:00:00");
    makeFile(paper("紙の名前.txt"), "2024-01-02T00:00:00", "2024-02-02T00:00:00");
    ASSERT_TRUE(QDir().mkpath(paper("Sub")));
    QThread::msleep(150);
    const CFileSet::ScanTerms terms = files.TermsOf(box());
    const QString file = path("cache/startbox.scan");
    const ScanSnapshot snapshot(file);
    const std::optional<ScanSnapshot::Stamp> stamp = ScanSnapshot::StampOf(box());
    ASSERT_TRUE(stamp);
    CFileSet::ScannedFolder read;
    ASSERT_TRUE(CFileSet::ReadFolder(terms, read));
    ASSERT_EQ(read.list.size(), 3);
    snapshot.Save(terms, *stamp, read);
    std::optional<CFileSet::ScannedFolder> kept = snapshot.Load(terms);
    ASSERT_TRUE(kept);
    const QString copied = kept->list.last().path;

    snapshot.Save(terms, *stamp, CFileSet::ScannedFolder{});
    ASSERT_TRUE(QFile::remove(file));

    QStringList expected, loaded;
    for (const FILEDATA &d : read.list)
        expected << describeRecord(d);
    for (const FILEDATA &d : kept->list)
        loaded << describeRecord(d);
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(copied, read.list.last().path);
    for (const FILEDATA &d : kept->list)
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(d.path.utf16())), d.path);
}
