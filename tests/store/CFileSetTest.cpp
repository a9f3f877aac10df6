/*
 * Tests CFileSet, the list of papers read from one folder (the box). The fixture makes files and
 * folders with chosen times under the fixture's path, gives the set a fixed clock and sends host
 * notifications to a FakeHost. Most tests set a sort mode, call Reload on the box and compare the
 * listed names. Others write the binary order file Arrange.ini or the comma list Attachment.ini,
 * then check both the scan and the bytes CFileSet writes back. Label filters, schedule boxes with
 * day placeholders, leftover save files, and the static name and path helpers are checked the same
 * way, with the FakeHost fields showing each side effect.
 */
#include "store/CFileSet.h"
#include "store/CFolderSet.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/MemoryUse.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimeZone>
#include <QtEndian>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace StoreTest;

namespace {

// Wednesday, 1 May 2024, in the morning.
QDateTime today()
{
    // The clock hands back this same instant every time it is read, so the schedule placeholders
    // counted from it come out the same on every run.
    return QDateTime(QDate(2024, 5, 1), QTime(10, 0));
}

// Builds an order-file image: a 32-bit little-endian header value 170, a 32-bit count, then each
// key as 64 bits with the low word first. The count defaults to keys.size() but can be overridden,
// so the damaged-file cases can claim more keys than are present or a negative number. Two keys
// give 8 + 16 = 24 bytes.
QByteArray arrangeBytes(const QList<quint64> &keys, std::optional<qint32> count = std::nullopt)
{
    QByteArray bytes(8 + 8 * keys.size(), '\0');
    qToLittleEndian<qint32>(170, bytes.data());
    qToLittleEndian<qint32>(count.value_or(qint32(keys.size())), bytes.data() + 4);
    for (int i = 0; i < keys.size(); ++i) {
        // The low 32 bits go at 8 + 8i and the high 32 bits four bytes later. For i = 1 that is
        // offsets 16 and 20.
        qToLittleEndian<quint32>(quint32(keys[i]), bytes.data() + 8 + 8 * i);
        qToLittleEndian<quint32>(quint32(keys[i] >> 32), bytes.data() + 12 + 8 * i);
    }
    return bytes;
}

// Reads keys back from an order-file image. It skips the header and count, and stops at the last
// full 8-byte entry. A 27-byte file yields two keys, since the loop stops at offset 24 when 32 >
// 27.
QList<quint64> arrangeKeys(const QByteArray &bytes)
{
    QList<quint64> keys;
    for (qsizetype at = 8; at + 8 <= bytes.size(); at += 8) {
        keys << ((quint64(qFromLittleEndian<quint32>(bytes.constData() + at + 4)) << 32)
                 | qFromLittleEndian<quint32>(bytes.constData() + at));
    }
    return keys;
}

} // namespace

// Fixture giving each test a box folder, a CFileSet on the fixed clock and a FakeHost. The
// constructor creates the box before any test writes into it.
class CFileSetTest : public StoreFixture
{
protected:
    CFileSetTest()
    {
        // The box must exist so makeFile can write papers straight into it. Reload of a missing
        // path returns 0 instead.
        QDir().mkpath(box());
        files.SetClock(today);
        files.SetStoreHost(&host);
    }

    QString box() const { return path("box"); }
    QString paper(const QString &name) const { return box() + "/" + name; }

    // Creates a sub-folder and sets both of its times from local timestamp strings, since sort
    // modes 0 and 1 order folders by these times. An ASSERT failing here returns only from this
    // helper, not from the test.
    void makeFolder(const QString &name, const char *createdLocal, const char *writtenLocal)
    {
        ASSERT_TRUE(QDir().mkpath(paper(name)));
        ASSERT_TRUE(FileAttributes::setCreationTime(paper(name), at(createdLocal)));
        ASSERT_TRUE(FileAttributes::setLastWriteTime(paper(name), at(writtenLocal)));
    }

    // The list as its file names (a folder's whole name).
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < files.GetPaperCount(); ++i)
            out << files.GetPaperFileName(i);
        return out;
    }

    // Sets the sort mode, rescans the box expecting Reload's success value 1, and returns the
    // listed names. Each check that goes through it sees a fresh scan.
    QStringList scan(int mode)
    {
        files.SetSortMode(mode);
        EXPECT_EQ(files.Reload(box()), 1);
        return listed();
    }

    // The order key CFileSet derives from a creation time given as a local timestamp. Tests use it
    // to build Arrange.ini contents that name existing papers.
    quint64 keyOf(const char *createdLocal) const { return CFileSet::OrderKey(localAt(createdLocal)); }

    // Receives CFileSet's notifications. Tests read folderChanged, saving, told and cutFiles from
    // it to see side effects.
    FakeHost host;
    CFileSet files;
};

// Reload returns 1 for an existing empty folder. It returns 0 both for a missing path and for a
// path that is a plain file, and the list stays empty in each case.
TEST_F(CFileSetTest, EmptyAndMissingFolders)
{
    EXPECT_EQ(files.Reload(box()), 1);
    EXPECT_EQ(files.GetPaperCount(), 0);
    EXPECT_FALSE(files.IsFolderMissing());

    EXPECT_EQ(files.Reload(path("gone")), 0);
    EXPECT_TRUE(files.IsFolderMissing());
    writeFile(path("plain"), "x");
    EXPECT_EQ(files.Reload(path("plain")), 0);
    EXPECT_EQ(files.GetPaperCount(), 0);
}

TEST_F(CFileSetTest, FiltersLeaveOutHiddenBackupAndOwnFiles)
{
    // Each name covers one filter: a dot-hidden file, backup extensions in several cases, the
    // program's own ini names, and .files folders, one of them paired with an html page.
    for (const char *name : {"a.txt", ".hidden.txt", "b.bak", "c.$ab", "d.##x", "vopa-rss.ini", "VOPA-RSS.ini",
                             "Arrange.ini", "Attachment.ini", "page.html", "other.htm", "e.BAK"})
        makeFile(paper(QString::fromUtf8(name)), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    for (const char *name : {"page.files", "Sub", ".git", "lone.files"})
        makeFolder(QString::fromUtf8(name), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    // The working link is expected in the list; the dangling one is not.
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(paper("link.txt")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(paper("broken.txt")).constData()), 0);

    // Mode 2 puts the folder Sub first, then the files by name with case folded. page.files is
    // left out because page.html exists, and lone.files, .git and the lower-case vopa-rss.ini are
    // left out too, while the upper-case VOPA-RSS.ini stays.
    EXPECT_EQ(scan(2), (QStringList{"Sub", "a.txt", "link.txt", "other.htm", "page.html", "VOPA-RSS.ini"}));
    // hasFilesFolder marks the html page whose .files folder was hidden from the list; other.htm
    // has no such folder.
    EXPECT_EQ(files.GetFileData(files.FindPaper("page.html"))->hasFilesFolder, 1);
    EXPECT_EQ(files.GetFileData(files.FindPaper("other.htm"))->hasFilesFolder, 0);
    // Index 0 is the folder Sub, which has no extension.
    EXPECT_EQ(files.IsFolderEntry(0), 1);
    EXPECT_EQ(files.GetPaperExt(0), "");

    // With ShowBakFile on, b.bak, c.$ab and e.BAK come back, but d.##x and every hidden, own and
    // .files entry stay out.
    VopaSet::instance().writeInt("Option", "ShowBakFile", 1);
    EXPECT_EQ(scan(2), (QStringList{"Sub", "a.txt", "b.bak", "c.$ab", "e.BAK", "link.txt", "other.htm",
                                    "page.html", "VOPA-RSS.ini"}));
    // The extension is reported in lower case: .BAK comes back as .bak.
    EXPECT_EQ(files.GetPaperExt(files.FindPaper("e.BAK")), ".bak");
}

// Folders always come before files. For example, mode 0 puts alpha (created 2 January) before Zed
// (1 January), and mode 1 puts Zed (written 5 January) before alpha (4 January).
TEST_F(CFileSetTest, EachSortModeOrdersFoldersThenFiles)
{
    makeFile(paper("b.txt"), "2024-01-02T00:00:00", "2024-03-01T00:00:00");
    makeFile(paper("A.txt"), "2024-01-03T00:00:00", "2024-02-01T00:00:00");
    makeFile(paper("c.html"), "2024-01-01T00:00:00", "2024-04-01T00:00:00");
    makeFolder("Zed", "2024-01-01T00:00:00", "2024-01-05T00:00:00");
    makeFolder("alpha", "2024-01-02T00:00:00", "2024-01-04T00:00:00");

    struct Case
    {
        int mode;
        QStringList order;
    };
    const Case cases[] = {
        {0, {"alpha", "Zed", "A.txt", "b.txt", "c.html"}}, // no order file: newest creation first
        {1, {"Zed", "alpha", "c.html", "b.txt", "A.txt"}}, // newest last write first
        {2, {"alpha", "Zed", "A.txt", "b.txt", "c.html"}}, // by title, case folded
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(c.mode), c.order) << c.mode;
    EXPECT_FALSE(QFile::exists(paper("Arrange.ini"))); // a scan makes no order file
    // A scan without an order file sends no folder-change notification.
    EXPECT_EQ(host.folderChanged, 0);
}

// Mode 0 follows Arrange.ini for the keys it lists. Papers it does not list go first, and finding
// them makes the set rewrite the file and notify the host.
TEST_F(CFileSetTest, ManualOrderListsPapersTheOrderFileDoesNotKnowFirst)
{
    makeFile(paper("A.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("B.txt"), "2024-01-02T00:00:00", "2024-01-02T00:00:00");
    makeFile(paper("C.txt"), "2024-01-03T00:00:00", "2024-01-03T00:00:00");
    const quint64 a = keyOf("2024-01-01T00:00:00"), b = keyOf("2024-01-02T00:00:00"),
                  c = keyOf("2024-01-03T00:00:00");
    // The file lists C, A, B. The newest-first order would be C, B, A, so the result shows that
    // the file is followed.
    writeFile(paper("Arrange.ini"), arrangeBytes({c, a, b}));
    EXPECT_EQ(scan(0), (QStringList{"C.txt", "A.txt", "B.txt"}));
    // orderIndex is the paper's position in the order file: A is its second entry.
    EXPECT_EQ(files.GetFileData(1)->orderIndex, 1);
    EXPECT_EQ(host.folderChanged, 0);

    // D's creation time predates every key in the file, and Sub is a folder. Neither has a key in
    // the file.
    makeFile(paper("D.txt"), "2023-12-01T00:00:00", "2024-01-04T00:00:00");
    makeFolder("Sub", "2023-01-01T00:00:00", "2023-01-01T00:00:00");
    // Entries not in the file come first, the folder ahead of the file, then the known ones in
    // file order.
    EXPECT_EQ(scan(0), (QStringList{"Sub", "D.txt", "C.txt", "A.txt", "B.txt"}));
    // D, at index 1, has no place in the old file, so its orderIndex is -1.
    EXPECT_EQ(files.GetFileData(1)->orderIndex, -1);
    // The file is written anew from the list, and the frame told to rescan.
    EXPECT_EQ(arrangeKeys(readFile(paper("Arrange.ini"))),
              (QList<quint64>{keyOf("2023-01-01T00:00:00"), keyOf("2023-12-01T00:00:00"), c, a, b}));
    // The rewrite sets the host's saving flag and counts one folder change.
    EXPECT_TRUE(host.saving);
    EXPECT_EQ(host.folderChanged, 1);

    // The second scan finds every key in the rewritten file, so the change count stays at 1.
    EXPECT_EQ(scan(0), (QStringList{"Sub", "D.txt", "C.txt", "A.txt", "B.txt"}));
    EXPECT_EQ(host.folderChanged, 1);
}

TEST_F(CFileSetTest, AnOrderChangedUnderALabelFilterKeepsTheHiddenPapersPlaces)
{
    const QStringList names{"A.txt", "B.txt", "C.txt", "D.txt", "E.txt"};
    QList<quint64> keys;
    for (int i = 0; i < names.size(); ++i) {
        // January 1 to 5, one day per paper, serve as both times, so the keys rise from A to E.
        const QString day = QStringLiteral("2024-01-0%1T00:00:00").arg(i + 1);
        makeFile(paper(names[i]), day.toLatin1().constData(), day.toLatin1().constData());
        keys.append(keyOf(day.toLatin1().constData()));
        // A, C and E have label 1; B and D label 2.
        ASSERT_TRUE(files.WriteLabel(paper(names[i]), i % 2 ? 2 : 1));
    }
    // The order file lists A to E, so the scan shows that order rather than newest first.
    writeFile(paper("Arrange.ini"), arrangeBytes(keys));
    ASSERT_EQ(scan(0), names);

    // Only label 1 shown: E is dragged to the top of what shows.
    files.SetLabelFilter(2);
    // Filter value 2 selects label 1: the value is label plus one, and 0 shows all. The filtered
    // list keeps file order.
    ASSERT_EQ(scan(0), (QStringList{"A.txt", "C.txt", "E.txt"}));
    // Rotating the FILEDATA records in place imitates a drag: E moves to slot 0 and A and C shift
    // down. SaveArrange then writes from this list.
    const FILEDATA e = *files.GetFileData(2);
    *files.GetFileData(2) = *files.GetFileData(1);
    *files.GetFileData(1) = *files.GetFileData(0);
    *files.GetFileData(0) = e;
    // The save runs while the filter hides B and D, so it has to merge the shown order into the
    // full file.
    ASSERT_TRUE(files.SaveArrange());

    // B and D keep their places; the shown ones fill theirs in the new order.
    files.SetLabelFilter(0);
    // Slots 0, 2 and 4 held A, C and E, and now take E, A and C. B and D stay in slots 1 and 3.
    EXPECT_EQ(scan(0), (QStringList{"E.txt", "B.txt", "A.txt", "D.txt", "C.txt"}));
}

TEST_F(CFileSetTest, ACopyIsANewPaperThatTakesNeitherThePlaceNorTheLabelOfItsOriginal)
{
    // Labels kept in the settings only, keyed by the creation time.
    files.UseLabelStreams(false);
    makeFile(paper("A.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("B.txt"), "2024-01-02T00:00:00", "2024-01-02T00:00:00");
    writeFile(paper("Arrange.ini"), arrangeBytes({keyOf("2024-01-02T00:00:00"), keyOf("2024-01-01T00:00:00")}));
    // A gets label 2 under its creation key; the copy made below must not pick it up.
    ASSERT_TRUE(files.WriteLabel(paper("A.txt"), 2));
    ASSERT_EQ(scan(0), (QStringList{"B.txt", "A.txt"}));

    // Copies A into its own box. The copy gets the numbered name A (2).txt.
    ASSERT_TRUE(files.MoveOrCopyPapers({paper("A.txt")}, {box()}, TRUE, FALSE));
    ASSERT_TRUE(QFileInfo::exists(paper("A (2).txt")));
    EXPECT_EQ(FileAttributes::creationTime(paper("A.txt")), at("2024-01-01T00:00:00"));
    // The copy's creation time differs from A's, so its order key is one Arrange.ini does not
    // hold.
    EXPECT_NE(FileAttributes::creationTime(paper("A (2).txt")), at("2024-01-01T00:00:00"));
    // The copy is new to the order and comes first; the original keeps its place.
    EXPECT_EQ(scan(0), (QStringList{"A (2).txt", "B.txt", "A.txt"}));

    // Labelling the copy by its path leaves the original's label at 2.
    ASSERT_TRUE(files.SetLabelByPath(paper("A (2).txt"), 5));
    // Reload without an argument rescans the box already loaded.
    files.Reload();
    EXPECT_EQ(files.GetPaperLabel(files.FindPaper("A.txt")), 2);
    EXPECT_EQ(files.GetPaperLabel(files.FindPaper("A (2).txt")), 5);
}

TEST_F(CFileSetTest, AScanRemovesStaleTemporariesOfInterruptedSaves)
{
    makeFile(paper("A.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    const QString stale = paper(".A.txt.vopatmp-x1Y2z3");
    const QString fresh = paper(".B.txt.vopatmp-a1B2c3");
    const QString users = paper(".A.txt.b1C2d3");
    for (const QString &file : {stale, fresh, users})
        writeFile(file, "half a paper");
    // One hour back, at 10,000,000 units per second: 3600 × 10^7 units.
    const FILETIME hourAgo = FILETIME::fromValue(FileTime::now().value() - 3600ULL * 10000000ULL);
    for (const QString &file : {stale, users})
        ASSERT_TRUE(FileAttributes::setLastWriteTime(file, hourAgo));

    // Only the hour-old file with the .vopatmp- pattern is removed. The recent one with the same
    // pattern stays, and so does the hour-old file whose name lacks the pattern.
    EXPECT_EQ(scan(2), QStringList{"A.txt"});
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(users));
}

// A record of a save of the user's as large as no save makes (a terabyte,
// taking no room): it is never read, and the box opens.
TEST_F(CFileSetTest, ARecordLargerThanAnySaveMakesIsLeftAndTheBoxOpens)
{
    makeFile(paper("A.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    const QString record = paper(".A.txt.voparedo-x1Y2z3");
    writeFile(record, "");
    // Mode 0600 matches the record in the next test, so size is what sets this one apart.
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0600), 0);
    ASSERT_EQ(::truncate(QFile::encodeName(record).constData(), off_t(1) << 40), 0);

    // The scan runs while an address-space limit of 2^30 bytes is in scope, far below the record's
    // 2^40 bytes, and it must neither throw nor fail.
    const MemoryUse::AddressSpaceLimit limit(qint64(1) << 30);
    EXPECT_NO_THROW(EXPECT_EQ(scan(2), QStringList{"A.txt"}));
    // A.txt still holds what makeFile wrote, so the record was not applied to it.
    EXPECT_EQ(readFile(paper("A.txt")), "text");
    // The record keeps its full size and is neither cut nor removed.
    EXPECT_EQ(QFileInfo(record).size(), qint64(1) << 40);
}

// A save killed in the middle whose paper someone wrote since: that text
// stays, the typing goes to the backups, and the frame is told where; where
// the backup folder cannot take it, the record keeps it for the next look.
TEST_F(CFileSetTest, ASaveLeftUnfinishedUnderAnotherWriteKeepsItsTypingInTheBackups)
{
    // Each pass points XDG_DATA_HOME at a directory of its own, and the new CFolderSet's backup
    // folder is taken from it. The scope guard puts the old value back when the test ends.
    const QByteArray oldEnv = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldEnv); });
    // First pass: the backup folder accepts the typing. Second pass: a plain file stands where the
    // folder should be.
    for (const bool backupsRefuse : {false, true}) {
        SCOPED_TRACE(backupsRefuse ? "the backup folder refuses" : "the backup folder takes it");
        const QString data = path(backupsRefuse ? "refusing data" : "data");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        CFolderSet boxes;
        const QString backups = boxes.GetBackupFolder();
        if (backupsRefuse) {
            // The backup directory is removed and a plain file of the same path takes its place,
            // so no backup can be written into it.
            ASSERT_TRUE(QDir(backups).removeRecursively());
            writeFile(QDir::cleanPath(backups), "a file where the backups go");
        }
        const QString memo = paper("議事録.txt");
        writeFile(memo, "the colleague's text since");
        const QString record = paper(".議事録.txt.voparedo-Ab12Cd");
        // The record holds the typing and the text before. The paper no longer holds that earlier
        // text, so the scan must leave the paper's current text in place.
        writeFile(record, TestFiles::redoRecordFor(memo, "the user's typing", QByteArray("the text before")));
        ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0600), 0);
        // boxes lives only for this pass while files outlives it, so the guard sets the pointer
        // back to nullptr before boxes is destroyed.
        files.SetFolderSet(&boxes);
        const auto unset = qScopeGuard([&] { files.SetFolderSet(nullptr); });
        // told collects the host's messages; clearing it lets each pass check only its own.
        host.told.clear();

        EXPECT_EQ(scan(2), QStringList{"議事録.txt"});
        EXPECT_EQ(readFile(memo), "the colleague's text since");
        const QStringList kept = QDir(backups).entryList({"*.bak"}, QDir::Files);
        if (backupsRefuse) {
            // String 62279, formatted with the paper name and the backup folder, is told. The
            // record stays with the typing at its start, for the next scan.
            EXPECT_EQ(host.told, QStringList{LoadString(62279).arg("議事録.txt", backups)});
            EXPECT_TRUE(readFile(record).startsWith("the user's typing"));
            continue;
        }
        ASSERT_EQ(kept.size(), 1);
        // The backup name ends with " - " followed by the title and .bak.
        EXPECT_TRUE(kept.first().endsWith(" - 議事録.bak")) << kept.first().toStdString();
        const QString backup = QDir(backups).filePath(kept.first());
        EXPECT_EQ(readFile(backup), "the user's typing");
        // Neither group nor others may read the backup.
        EXPECT_EQ(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        // String 62278 names the paper and the backup's full path, and the record is gone
        // afterwards.
        EXPECT_EQ(host.told, QStringList{LoadString(62278).arg("議事録.txt", backup)});
        EXPECT_FALSE(QFileInfo::exists(record));
        // Told once: the next look finds nothing more.
        host.told.clear();
        // The second scan finds no record, so nothing more is told.
        scan(2);
        EXPECT_TRUE(host.told.isEmpty());
    }
}

namespace {

// Where the box of the foreign-record test lives: under the fixture's path, or on an exFAT mount.
enum class Place { Home, ExfatStick };

// gtest calls this overload to print the parameter in failure messages.
void PrintTo(Place place, std::ostream *out) { *out << (place == Place::Home ? "Home" : "ExfatStick"); }

// A box on the home disk or on an exFAT stick, where someone else put files
// of the form of this program's old claim records.
class ForeignRecordTest : public StoreFixture, public ::testing::WithParamInterface<Place>
{
protected:
    // For the exFAT case, a mount is requested from TestMount. Without one, the test is skipped
    // with the reason given; otherwise the box is the mount's path. The mount is kept in a member
    // so it lives as long as the fixture.
    void SetUp() override
    {
        folder = path("box");
        if (GetParam() == Place::ExfatStick) {
            QString why;
            stick = TestMount::exfat(&why);
            if (!stick)
                GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
            folder = stick->path();
        }
        QDir().mkpath(folder);
    }

    std::unique_ptr<TestMount> stick;
    QString folder;
};

} // namespace

// Files named like old claim records, each holding a slash, a NUL and the name of the user's empty
// paper or empty folder, must not lead the scan or either sweep to remove those entries.
TEST_P(ForeignRecordTest, AFileBesideTheUsersEmptyPapersNeverTakesThemAway)
{
    writeFile(folder + "/会議.txt", "");
    ASSERT_TRUE(QDir().mkpath(folder + "/空の箱"));
    const QStringList records = {".x.vopaclaim-AAAAAA", ".y.vopaclaim-BBBBBB"};
    // The explicit lengths keep the NUL and the whole UTF-8 name: 2 + 6 + 4 = 12 bytes here, and 2
    // + 9 = 11 for the folder name below.
    writeFile(folder + '/' + records[0], QByteArray("/\0会議.txt", 12));
    writeFile(folder + '/' + records[1], QByteArray("/\0空の箱", 11));
    // All of it a day old (a stick's driver may show its times some hours
    // off, as it takes them for another zone's).
    const struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    // Two equal timespecs set both the access and the modification time, so all four entries look
    // a day old to any age check.
    for (const QString &name : records + QStringList{"会議.txt", "空の箱"})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder + '/' + name).constData(), dayAgo, 0), 0);

    // The box is opened, and the program's start sweeps what it can reach.
    CFileSet files;
    ASSERT_EQ(files.Reload(folder), 1);
    EXPECT_EQ(files.GetPaperCount(), 2);
    // Both the temporary-file sweep and the folder set's sweep run over the box after the scan.
    AtomicFile::removeStaleTemporaries(folder);
    CFolderSet().RemoveStaleTemporaries();
    // The paper, the folder and both record files are all still there.
    EXPECT_TRUE(QFileInfo(folder + "/会議.txt").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/空の箱").isDir());
    EXPECT_TRUE(QFileInfo::exists(folder + '/' + records[0]));
    EXPECT_TRUE(QFileInfo::exists(folder + '/' + records[1]));
}

// Runs the suite once per place. The generator gives each run a readable name.
INSTANTIATE_TEST_SUITE_P(Places, ForeignRecordTest, ::testing::Values(Place::Home, Place::ExfatStick),
                         [](const ::testing::TestParamInfo<Place> &info) {
                             return info.param == Place::Home ? "Home" : "ExfatStick";
                         });

TEST_F(CFileSetTest, ArrangeIniIsWrittenByteForByte)
{
    // 12:00 in Tokyo is 03:00 UTC; the key is taken from the local time.
    makeFile(paper("one.txt"), "2024-05-01T12:00:00", "2024-05-01T12:00:00");
    // One paper and no order file. SaveArrange then writes the file from the scanned list.
    scan(0);
    ASSERT_TRUE(files.SaveArrange());
    // Compared as hex so a mismatch shows which bytes differ. The image has the layout
    // arrangeBytes builds: header, count one, one key.
    EXPECT_EQ(readFile(paper("Arrange.ini")).toHex(), "aa0000000100000000a67b01bf9bda01");
    // A successful save notifies the host once.
    EXPECT_EQ(host.folderChanged, 1);

    // Removing owner write permission from the box should make the save fail. The check runs only
    // when the box really is no longer writable.
    QFile::setPermissions(box(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(box()).isWritable()) { // root writes anyway
        host.folderChanged = 0;
        // A failed save returns false and sends no notification.
        EXPECT_FALSE(files.SaveArrange());
        EXPECT_EQ(host.folderChanged, 0);
    }
    // Owner write permission is restored on either branch, so the box is writable again when the
    // test ends.
    QFile::setPermissions(box(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CFileSetTest, DamagedOrderFilesAreReadOnlyAsFarAsTheyGo)
{
    makeFile(paper("A.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("B.txt"), "2024-01-02T00:00:00", "2024-01-02T00:00:00");
    makeFile(paper("C.txt"), "2024-01-03T00:00:00", "2024-01-03T00:00:00");
    const quint64 a = keyOf("2024-01-01T00:00:00"), b = keyOf("2024-01-02T00:00:00");
    QByteArray badMagic = arrangeBytes({a, b});
    // Changing the first byte spoils the header value, so the file is not used.
    badMagic[0] = 0x55;
    QByteArray cut = arrangeBytes({a, b});
    // Chopping 3 of 24 bytes leaves 21: the first key whole and the second 3 bytes short.
    cut.chop(3); // the second key is cut short

    struct Case
    {
        const char *what;
        QByteArray bytes;
        QStringList order;
        bool rewritten;
    };
    // With a good header and at least one readable key (count too large, key cut short), the keys
    // read so far are used, the papers they miss go in front, and the file is rewritten. With a
    // bad header, a negative count or only four bytes, the newest-first order stands and nothing
    // is written. For example, the cut file yields only A's key, so C and B come before A.
    const Case cases[] = {
        {"wrong magic", badMagic, {"C.txt", "B.txt", "A.txt"}, false},
        {"count beyond the file", arrangeBytes({b, a}, 0x7fffffff), {"C.txt", "B.txt", "A.txt"}, true},
        {"negative count", arrangeBytes({b, a}, -5), {"C.txt", "B.txt", "A.txt"}, false},
        {"key cut short", cut, {"C.txt", "B.txt", "A.txt"}, true},
        {"header only", QByteArray("\xaa\0\0\0", 4), {"C.txt", "B.txt", "A.txt"}, false},
    };
    for (const Case &c : cases) {
        writeFile(paper("Arrange.ini"), c.bytes);
        // Reset per case so each case's rewrite is counted alone.
        host.folderChanged = 0;
        EXPECT_EQ(scan(0), c.order) << c.what;
        EXPECT_EQ(host.folderChanged, c.rewritten ? 1 : 0) << c.what;
    }
}

TEST_F(CFileSetTest, PapersWithOneCreationKeyGetKeysOfTheirOwn)
{
    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("b.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("c.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    // All three share one creation time, and so the one key k.
    const quint64 k = keyOf("2024-01-01T00:00:00");
    // a keeps the key, b takes k + 1 and c, which meets both, k + 2.
    EXPECT_EQ(scan(0), (QStringList{"c.txt", "b.txt", "a.txt"}));
    // The saved file holds the keys given out during the scan, in list order.
    ASSERT_TRUE(files.SaveArrange());
    EXPECT_EQ(arrangeKeys(readFile(paper("Arrange.ini"))), (QList<quint64>{k + 2, k + 1, k}));
    // GetCreationTime reflects the adjusted key: c, listed first, now gives k + 2.
    EXPECT_EQ(CFileSet::OrderKey(*files.GetCreationTime(0)), k + 2);

    // An order the user made among them survives the next scan.
    writeFile(paper("Arrange.ini"), arrangeBytes({k, k + 2, k + 1}));
    host.folderChanged = 0;
    EXPECT_EQ(scan(0), (QStringList{"a.txt", "c.txt", "b.txt"}));
    // All three keys are in the file, so nothing is rewritten.
    EXPECT_EQ(host.folderChanged, 0);
}

TEST_F(CFileSetTest, AttachmentListMarksPapersByExactName)
{
    for (const char *name : {"紙.txt", "b.txt", "a.txt", "x,y.txt", "B.TXT"})
        makeFile(paper(QString::fromUtf8(name)), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    // Names of the listed papers whose attachment flag is set, in list order; mode 2 sorts them by
    // name.
    auto marked = [&] {
        QStringList out;
        for (int i = 0; i < files.GetPaperCount(); ++i) {
            if (files.GetAttachmentFlag(i))
                out << files.GetPaperFileName(i);
        }
        return out;
    };

    struct Case
    {
        const char *what;
        QByteArray bytes;
        QStringList marked;
    };
    // Names match only whole and exactly, each ending in a comma. So x,y.txt is marked despite its
    // own comma, xb.txt marks no b.txt, B.TXT is never marked, and a last name without its comma
    // is not taken.
    const Case cases[] = {
        {"UTF-8", QString::fromUtf8("紙.txt,b.txt,x,y.txt,").toUtf8(), {"b.txt", "x,y.txt", "紙.txt"}},
        {"CP932", QByteArray("\x8e\x86.txt,b.txt,"), {"b.txt", "紙.txt"}},
        {"tail of a longer name", QByteArray("xb.txt,za.txt,"), {}},
        {"last name without comma", QByteArray("a.txt"), {}},
    };
    for (const Case &c : cases) {
        writeFile(paper("Attachment.ini"), c.bytes);
        scan(2);
        EXPECT_EQ(marked(), c.marked) << c.what;
    }

    // Each flag change rewrites Attachment.ini at once, in list order; both marked names fit
    // CP932, so that is the encoding written.
    ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper("紙.txt"), 1));
    ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper("a.txt"), 1));
    EXPECT_EQ(readFile(paper("Attachment.ini")), "a.txt,\x8e\x86.txt,"); // CP932, as Windows reads it
    files.SetCurSel(files.FindPaper("a.txt"));
    // -1 acts on the current paper, a.txt, clearing its mark. Reading at -100 afterwards gives 0.
    EXPECT_TRUE(files.SetAttachmentFlag(-1, 0));
    EXPECT_EQ(files.GetAttachmentFlag(-100), 0);
    ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper("紙.txt"), 0));
    // With no marks left, the file is written empty.
    EXPECT_EQ(readFile(paper("Attachment.ini")), "");

    files.SetCurSel(-1);
    // With nothing selected, -1 fails, and so does an index past the end of the list.
    EXPECT_FALSE(files.SetAttachmentFlag(-1, 1));
    EXPECT_FALSE(files.SetAttachmentFlag(99, 1));

    // An empty box leaves the old list alone.
    writeFile(paper("Attachment.ini"), "old,");
    // Reload of a missing path empties the list. SaveAttachmentList then reports success and
    // leaves the box's file untouched.
    ASSERT_EQ(files.Reload(path("gone")), 0);
    EXPECT_TRUE(files.SaveAttachmentList());
    EXPECT_EQ(readFile(paper("Attachment.ini")), "old,");
}

// "Attachment.ini" is CP932, as Windows writes and reads it, wherever every
// name reads back from CP932 as itself; else it is UTF-8 with its
// signature. Every mark reads back, also where CP932 bytes are UTF-8 too,
// and a list Windows wrote keeps its marks when one is added here.
TEST_F(CFileSetTest, AttachmentListIsCp932WhereverEveryNameFits)
{
    // Names chosen so that some fit CP932 and some do not, or fit only by coming back as other
    // characters.
    for (const char *name : {"a.txt", "①番目の紙.txt", "ﾃｽ.txt", "草彅.txt", "한글.txt", "波〜.txt"})
        makeFile(paper(QString::fromUtf8(name)), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    const auto marked = [&] {
        QStringList out;
        for (int i = 0; i < files.GetPaperCount(); ++i) {
            if (files.GetAttachmentFlag(i))
                out << files.GetPaperFileName(i);
        }
        return out;
    };
    // The UTF-8 signature (byte order mark) that starts the file when some name cannot be written
    // in CP932.
    const QByteArray signature = "\xef\xbb\xbf";
    const struct
    {
        const char *what;
        QStringList names; // in the list's order
        QByteArray bytes;
    } cases[] = {
        {"the NEC and IBM rows", {"①番目の紙.txt", "a.txt", "草彅.txt"},
         "\x87\x40\x94\xd4\x96\xda\x82\xcc\x8e\x86.txt,a.txt,\x91\x90\xfa\x67.txt,"},
        // C3 BD reads as "ý" in UTF-8.
        {"half-width kana whose bytes are UTF-8 too", {"ﾃｽ.txt"}, "\xc3\xbd.txt,"},
        {"a name CP932 lacks", {"a.txt", "한글.txt"}, signature + QStringLiteral("a.txt,한글.txt,").toUtf8()},
        // U+301C would come back as U+FF5E.
        {"a name CP932 reads back as another", {"波〜.txt"}, signature + QStringLiteral("波〜.txt,").toUtf8()},
    };
    // Each case starts from an empty list, marks the names in list order, compares the bytes
    // written, then rescans to check that the marks read back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(paper("Attachment.ini"), "");
        scan(2);
        for (const QString &name : c.names)
            ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper(name), 1));
        EXPECT_EQ(readFile(paper("Attachment.ini")), c.bytes);
        scan(2);
        EXPECT_EQ(marked(), c.names);
    }

    // A link added to a paper of a box from Windows.
    writeFile(paper("Attachment.ini"), "\x87\x40\x94\xd4\x96\xda\x82\xcc\x8e\x86.txt,\x91\x90\xfa\x67.txt,");
    // The existing file is CP932 with two names.
    scan(2);
    // Adding a.txt keeps CP932 and places it between the two existing names, in list order.
    ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper("a.txt"), 1));
    EXPECT_EQ(readFile(paper("Attachment.ini")),
              "\x87\x40\x94\xd4\x96\xda\x82\xcc\x8e\x86.txt,a.txt,\x91\x90\xfa\x67.txt,");
    scan(2);
    EXPECT_EQ(marked(), (QStringList{"①番目の紙.txt", "a.txt", "草彅.txt"}));
}

// When the box's topic has a sub-box open at Sub, the attachment list is written in Sub and none
// is made at the box root.
TEST_F(CFileSetTest, AttachmentListGoesToTheOpenSubBox)
{
    QDir().mkpath(paper("Sub"));
    makeFile(paper("Sub/a.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    CFolderSet boxes;
    CTopic t;
    t.SetName("Box");
    t.SetPath(box());
    t.SetCurrentPath(paper("Sub"));
    t.SetSubBoxOpen(1);
    boxes.AddTopic(t);
    boxes.SetCurSel(0);
    files.SetFolderSet(&boxes);
    ASSERT_EQ(files.Reload(paper("Sub")), 1);
    ASSERT_TRUE(files.SetAttachmentFlag(0, 1));
    EXPECT_EQ(readFile(paper("Sub/Attachment.ini")), "a.txt,");
    EXPECT_FALSE(QFile::exists(paper("Attachment.ini")));
}

TEST_F(CFileSetTest, TheBoxsOwnFilesAreNeverWrittenThroughALinkPlantedInTheirPlace)
{
    // Someone who may write the box put links where the order and the
    // attachment list are kept, to a file of the user's outside the box:
    // before the box was read, and again after it.
    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("b.txt"), "2024-01-02T00:00:00", "2024-01-02T00:00:00");
    const QString outside = path("home/.bashrc");
    QDir().mkpath(path("home"));
    // Nor read through one, nor from a pipe put there: the scan neither
    // waits for a writer nor takes a file outside the box for the box's.
    for (const char *own : {"Arrange.ini", "Attachment.ini"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(paper(own)).constData(), 0600), 0);
    // The scan finishes and lists both papers, so neither pipe was waited on as the box's file.
    ASSERT_EQ(scan(0), QStringList({"b.txt", "a.txt"}));
    // Replaces each of the box's own files with a symlink to a file outside the box whose content
    // would mark a.txt.
    const auto plant = [&] {
        writeFile(outside, "a.txt,");
        for (const char *own : {"Arrange.ini", "Attachment.ini"}) {
            QFile::remove(paper(own));
            ASSERT_TRUE(QFile::link(outside, paper(own)));
        }
    };
    // Planted before the scan, the link's content must not mark a.txt. Planted after, the saves
    // must still not write through it.
    for (const bool afterReading : {false, true}) {
        SCOPED_TRACE(afterReading ? "planted after the box was read" : "planted before");
        if (!afterReading)
            plant();
        ASSERT_EQ(scan(2), QStringList({"a.txt", "b.txt"}));
        if (!afterReading)
            EXPECT_EQ(files.GetAttachmentFlag(files.FindPaper("a.txt")), 0);
        if (afterReading)
            plant();
        // These saves must replace the links with regular files in the box and leave the outside
        // file as it was.
        ASSERT_TRUE(files.SetAttachmentFlag(files.FindPaper("b.txt"), 1));
        ASSERT_TRUE(files.SaveArrange());
        EXPECT_EQ(readFile(outside), "a.txt,");
        for (const char *own : {"Arrange.ini", "Attachment.ini"})
            EXPECT_FALSE(QFileInfo(paper(own)).isSymLink()) << own;
        EXPECT_EQ(readFile(paper("Attachment.ini")), "b.txt,");
        // Two keys, one for each paper.
        EXPECT_EQ(arrangeKeys(readFile(paper("Arrange.ini"))).size(), 2);
    }
}

// A box whose topic has the schedule flag, a schedule term of 3 from the settings, and dated
// papers beside an undated memo and a dated .doc.
class ScheduleBoxTest : public CFileSetTest
{
protected:
    ScheduleBoxTest()
    {
        CTopic t;
        t.SetName("Schedule");
        t.SetPath(box() + "/"); // a trailing separator does not matter
        t.SetSchedule(1);
        boxes.AddTopic(t);
        boxes.SetCurSel(0);
        files.SetFolderSet(&boxes);
        // With today being 1 May and a term of 3, the days are 1 to 3 May. 1 May has a paper, so
        // placeholders appear for 2 and 3 May.
        VopaSet::instance().writeInt("Setting", "ScheduleTerm", 3);
        for (const char *name : {"2024年05月01日（水）.txt", "2024年04月30日（火）.txt", "2024年05月10日（金）.html",
                                 "memo.txt", "2024年06月01日.doc"})
            makeFile(paper(QString::fromUtf8(name)), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    }

    CFolderSet boxes;
};

TEST_F(ScheduleBoxTest, DatedPapersAndDayPlaceholdersLeadTheList)
{
    const QStringList expected = {
        "2024年05月10日（金）.html", // dated, latest first
        "2024年05月03日（金）.txt",  // placeholders for the days without a paper
        "2024年05月02日（木）.txt",
        "2024年05月01日（水）.txt",  // today's paper: no placeholder for today
        "2024年04月30日（火）.txt",  // past: an ordinary paper
        "2024年06月01日.doc",        // not a dated kind of file
        "memo.txt",
    };
    for (int mode : {0, 1, 2}) {
        QStringList got = scan(mode);
        // The undated papers keep the order of the mode; compare them as a set.
        std::sort(got.begin() + 4, got.end());
        EXPECT_EQ(got, expected) << mode;
    }
    // GetPaperCount(TRUE) leaves out the two placeholders: 7 - 2 = 5.
    EXPECT_EQ(files.GetPaperCount(TRUE), 5);
    EXPECT_EQ(files.GetPaperCount(), 7);
    // Index 2 is the 2 May placeholder: it has no file on disk, label 0, and a creation time of
    // today plus one day.
    const FILEDATA *placeholder = files.GetFileData(2);
    EXPECT_EQ(placeholder->placeholder, 1);
    EXPECT_EQ(placeholder->dated, 1);
    EXPECT_EQ(placeholder->label, 0);
    EXPECT_EQ(placeholder->path, paper(QString::fromUtf8("2024年05月02日（木）.txt")));
    EXPECT_EQ(FileTime::localToDateTime(placeholder->creation), today().addDays(1));
    EXPECT_FALSE(QFile::exists(placeholder->path));
    // Index 3, today's paper, counts as dated; index 4, 30 April, does not.
    EXPECT_EQ(files.IsDatedPaper(3), 1);
    EXPECT_EQ(files.IsDatedPaper(4), 0);
    // The latest index is 3, today's paper, not the 10 May page listed ahead of it.
    EXPECT_EQ(files.GetLatestPaperIndex(), 3);

    const QString day = QString::fromUtf8("2024年05月02日（木）.txt");
    // The placeholder is found only when the second argument asks for placeholders too.
    EXPECT_EQ(files.FindPaper(day), -1);
    EXPECT_EQ(files.FindPaper(day, TRUE), 2);
}

// Days are added only when the schedule topic's own path is loaded with no sub-box open and the
// schedule flag on. Each variant here lists just the five real files.
TEST_F(ScheduleBoxTest, OnlyTheScheduleBoxItselfGetsDays)
{
    boxes.GetTopic(0)->SetSubBoxOpen(1);
    EXPECT_EQ(scan(2).size(), 5);
    EXPECT_EQ(files.IsDatedPaper(0), 0);

    boxes.GetTopic(0)->SetSubBoxOpen(0);
    boxes.GetTopic(0)->SetSchedule(0);
    EXPECT_EQ(scan(2).size(), 5);

    boxes.GetTopic(0)->SetSchedule(1);
    boxes.GetTopic(0)->SetPath(path("elsewhere"));
    EXPECT_EQ(scan(2).size(), 5);
}

TEST_F(CFileSetTest, DateTitles)
{
    struct Case
    {
        const char *title, *ext;
        bool dated;
    };
    // Dated titles need one of the extensions accepted here, in any case (.txt, .HTML, .mht), and
    // 年, 月 and 日 in that order; a two-digit year is allowed.
    const Case dated[] = {
        {"2024年05月01日", ".txt", true},
        {"2024年5月1日（水）会議", ".HTML", true},
        {"24年05月01日", ".mht", true},
        {"2024年05月01日", ".doc", false},
        {"予定2024年05月01日", ".txt", false}, // 年 beyond the fifth character
        {"2024月05年01日", ".txt", false},
        {"2024年05日01月", ".txt", false},
        {"2024年05月", ".txt", false},
    };
    for (const Case &c : dated)
        EXPECT_EQ(CFileSet::IsDateTitle(QString::fromUtf8(c.title), c.ext), c.dated) << c.title;

    struct Parse
    {
        const char *title;
        bool ok;
        int year, month, day;
    };
    // On success, parts holds year, month and day, with -1 in the fourth slot. The year stays as
    // written, so 24 stays 24. Dots work as separators when each value is followed by one, and
    // month 13 or day 32 fails.
    const Parse parses[] = {
        {"2024年05月01日（水）", true, 2024, 5, 1},
        {"2024年5月1日", true, 2024, 5, 1},
        {"24年12月31日（火）メモ", true, 24, 12, 31},
        {"2024.05.01.", true, 2024, 5, 1},
        {"2024.05.01", false, 0, 0, 0}, // the last value takes the rest of the layout as its code
        {"2024年13月01日", false, 0, 0, 0},
        {"2024年05月32日", false, 0, 0, 0},
        {"メモ", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Parse &p : parses) {
        // Zeroed so a failed parse leaves nothing stale.
        int parts[4] = {0, 0, 0, 0};
        EXPECT_EQ(CFileSet::ParseDateTitle(QString::fromUtf8(p.title), parts), p.ok) << p.title;
        if (p.ok) {
            EXPECT_EQ(parts[0], p.year) << p.title;
            EXPECT_EQ(parts[1], p.month) << p.title;
            EXPECT_EQ(parts[2], p.day) << p.title;
            EXPECT_EQ(parts[3], -1) << p.title;
        }
    }
}

TEST_F(CFileSetTest, AccessorsAnswerForTheCurrentTheNewAndAMissingPaper)
{
    makeFile(paper("note.html"), "2024-01-01T09:00:00", "2024-02-01T09:00:00", "12345");
    scan(2);
    files.SetCurSel(0);

    struct Case
    {
        int index;
        const char *path, *fileName, *ext, *title, *titleWithExt;
        bool hasTimes;
    };
    const QString full = paper("note.html");
    // Indexes 0 and -100 both answer for the current paper, and -1 for the new unsaved paper, with
    // path New_File.txt and extension .txt. Index 5 is past the end and gives empty strings and
    // null pointers.
    const Case cases[] = {
        {0, "", "note.html", ".html", "note", "note.html", true},
        {-100, "", "note.html", ".html", "note", "note.html", true},
        {-1, "New_File.txt", "", ".txt", "", "", false},
        {5, "", "", "", "", "", false},
    };
    for (const Case &c : cases) {
        // Only indexes that resolve to a listed paper have times and data.
        const bool listed = c.hasTimes;
        EXPECT_EQ(files.GetPaperPath(c.index), listed ? full : QString::fromLatin1(c.path)) << c.index;
        EXPECT_EQ(files.GetPaperFileName(c.index), c.fileName) << c.index;
        EXPECT_EQ(files.GetPaperExt(c.index), c.ext) << c.index;
        EXPECT_EQ(files.GetPaperTitle(c.index), c.title) << c.index;
        EXPECT_EQ(files.GetPaperTitle(c.index, TRUE), c.titleWithExt) << c.index;
        EXPECT_EQ(files.GetCreationTime(c.index) != nullptr, listed) << c.index;
        EXPECT_EQ(files.GetLastWriteTime(c.index) != nullptr, listed) << c.index;
        EXPECT_EQ(files.GetFileData(c.index) != nullptr, listed) << c.index;
        EXPECT_EQ(files.IsSavedThisSession(c.index), 0);
    }
    EXPECT_EQ(*files.GetCreationTime(0), localAt("2024-01-01T09:00:00"));
    EXPECT_EQ(*files.GetLastWriteTime(0), localAt("2024-02-01T09:00:00"));
    // size is 5, the byte length of the content "12345".
    EXPECT_EQ(files.GetFileData(0)->size, 5u);

    files.SetCurSel(-1);
    EXPECT_TRUE(files.IsNewPaper());
    EXPECT_EQ(files.GetPaperPath(-100), "New_File.txt");
    // With nothing selected, -100 gives the new-paper path but no FILEDATA.
    EXPECT_EQ(files.GetFileData(-100), nullptr);
    files.SetCurSel(0);
    EXPECT_EQ(files.Reload(), 1); // a rescan ends with no paper current
    EXPECT_TRUE(files.IsNewPaper());
}

TEST_F(CFileSetTest, FindPaperComparesNamesExactly)
{
    makeFile(paper("Note.txt"), "2024-01-03T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("Other.txt"), "2024-01-02T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("note.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    scan(0);
    // Mode 0 lists by creation, newest first: Note (3 January), Other (2 January), note (1
    // January).
    ASSERT_EQ(listed(), (QStringList{"Note.txt", "Other.txt", "note.txt"}));
    EXPECT_EQ(files.FindPaper("note.txt"), 2);
    EXPECT_EQ(files.FindPaper("Note.txt"), 0);
    // A full path inside the box is matched like its bare name.
    EXPECT_EQ(files.FindPaper(paper("note.txt")), 2);
    // Another case names another file; only a caller that asks for it
    // finds a paper in another case.
    EXPECT_EQ(files.FindPaper("OTHER.TXT"), -1);
    EXPECT_EQ(files.FindPaper(paper("other.txt")), -1);
    EXPECT_EQ(files.FindPaper("OTHER.TXT", FALSE, Qt::CaseInsensitive), 1);
    EXPECT_EQ(files.FindPaper(paper("note.txt"), FALSE, Qt::CaseInsensitive), 2);
    // An empty or unknown name gives -1.
    EXPECT_EQ(files.FindPaper(""), -1);
    EXPECT_EQ(files.FindPaper("missing.txt"), -1);
}

TEST_F(CFileSetTest, LatestPaperAndUntitledPaper)
{
    makeFile(paper(QString::fromUtf8("(無題_24年05月01日_153012).txt")), "2024-01-01T00:00:00",
             "2024-03-01T00:00:00");
    makeFile(paper("new.html"), "2024-01-01T00:00:00", "2024-04-01T00:00:00");
    makeFile(paper("same.html"), "2024-01-01T00:00:00", "2024-04-01T00:00:00");
    makeFolder("Sub", "2024-01-01T00:00:00", "2024-05-01T00:00:00");
    scan(2);
    // Of the two papers written on 1 April, new.html, which comes first in this list, is returned.
    // The folder Sub, written later, is not counted.
    EXPECT_EQ(files.GetLatestPaperIndex(), files.FindPaper("new.html"));
    files.SetCurSel(files.FindPaper(QString::fromUtf8("(無題_24年05月01日_153012).txt")));
    // Only the paper whose name has the untitled form counts as an untitled text paper; a titled
    // html page or no selection does not.
    EXPECT_TRUE(files.IsUntitledTextPaper());
    files.SetCurSel(files.FindPaper("new.html"));
    EXPECT_FALSE(files.IsUntitledTextPaper());
    files.SetCurSel(-1);
    EXPECT_FALSE(files.IsUntitledTextPaper());
}

TEST_F(CFileSetTest, CutMarksFollowTheClipboard)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        makeFile(paper(name), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    // The path outside the box in the clipboard list marks nothing.
    host.cutFiles = QStringList{paper("b.txt"), path("elsewhere/zzz.txt")};
    scan(2);
    EXPECT_EQ(files.GetFileData(1)->cut, 1);
    EXPECT_EQ(files.GetFileData(0)->cut, 0);

    QList<int> changed;
    auto record = [&](int i) { changed << i; };
    host.cutFiles = QStringList{paper("c.txt")};
    files.UpdateCutMarks(record);
    // The callback gets each index whose mark changed: 1 lost its mark and 2 gained one.
    EXPECT_EQ(changed, (QList<int>{1, 2}));
    EXPECT_EQ(files.GetFileData(2)->cut, 1);

    changed.clear();
    host.cutFiles.clear(); // the clipboard no longer holds cut files
    files.UpdateCutMarks(record);
    EXPECT_EQ(changed, (QList<int>{2}));
    changed.clear();
    // Repeating with the same clipboard reports no change.
    files.UpdateCutMarks(record);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(CFileSetTest, SortModeAndLabelFilter)
{
    // Setting 0 returns false here and setting 2 returns true.
    EXPECT_FALSE(files.SetSortMode(0));
    EXPECT_TRUE(files.SetSortMode(2));
    EXPECT_EQ(files.GetSortMode(), 2);

    makeFile(paper("a.txt"), "2024-01-01T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("b.txt"), "2024-01-02T00:00:00", "2024-01-01T00:00:00");
    makeFile(paper("c.txt"), "2024-01-03T00:00:00", "2024-01-01T00:00:00");
    ASSERT_TRUE(files.WriteLabel(paper("b.txt"), 2));
    ASSERT_TRUE(files.WriteLabel(paper("c.txt"), 1));
    files.Reload(box());
    files.SetLabelFilter(3); // label 2
    // SetSortModeAndReload returns Reload's result, 1, and under the filter only b.txt, the paper
    // with label 2, is listed.
    EXPECT_EQ(files.SetSortModeAndReload(1), 1);
    EXPECT_EQ(listed(), QStringList{"b.txt"});
    files.SetLabelFilter(1); // label 0
    EXPECT_EQ(scan(2), QStringList{"a.txt"});
    files.SetLabelFilter(0);
    EXPECT_EQ(scan(2).size(), 3);
    EXPECT_EQ(files.GetFileData(0)->label, 0); // read on first use
}

TEST_F(CFileSetTest, PathUtilities)
{
    struct Case
    {
        const char *path, *stripped, *added;
        bool topLevel;
        const char *namePart;
    };
    // Trailing slashes are stripped down to a single root slash, and adding one is idempotent.
    // Only all-slash paths are top level. GetFileNamePart gives the part after the last slash, and
    // a null string when the path ends in a slash, is the root, or has no slash.
    const Case cases[] = {
        {"/data/box///", "/data/box", "/data/box/", false, nullptr},
        {"/data/box/a.txt", "/data/box/a.txt", "/data/box/a.txt/", false, "a.txt"},
        {"/", "/", "/", true, nullptr},
        {"///", "/", "/", true, nullptr},
        {"/data", "/data", "/data/", false, "data"},
        {"relative", "relative", "relative/", false, nullptr},
    };
    for (const Case &c : cases) {
        QString stripped = c.path, added = c.path;
        CFileSet::StripTrailingBackslash(stripped);
        CFileSet::AddTrailingBackslash(added);
        EXPECT_EQ(stripped, c.stripped) << c.path;
        EXPECT_EQ(added, c.added) << c.path;
        EXPECT_EQ(CFileSet::IsTopLevelPath(c.path), c.topLevel) << c.path;
        EXPECT_EQ(CFileSet::GetFileNamePart(c.path), QString::fromLatin1(c.namePart)) << c.path;
        // Null and empty compare equal with ==, so nullness is checked on its own;
        // fromLatin1(nullptr) yields a null string.
        EXPECT_EQ(CFileSet::GetFileNamePart(c.path).isNull(), c.namePart == nullptr) << c.path;
    }
}

TEST_F(CFileSetTest, NamesCompareWithoutCaseWidthOrKanaType)
{
    struct Case
    {
        const char *a, *b;
        bool less, greater;
    };
    // Case, width, kana type and voiced marks are folded, so those pairs are neither less nor
    // greater. Digits compare as characters, so 5月 sorts after 10月, and a name that only extends
    // another sorts after it.
    const Case cases[] = {
        {"apple", "Banana", true, false},
        {"ABC", "abc", false, false},
        {"ＡＢＣ", "abc", false, false},     // full width
        {"かな", "カナ", false, false},       // kana type
        {"ｶﾅ", "カナ", false, false},         // half-width kana
        {"ガイド", "カイド", false, false},   // voiced mark
        {"ア", "イ", true, false},
        {"2024年05月01日（水）", "2024年05月01日", false, true},
        {"2024年5月1日", "2024年10月01日", false, true},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(CFileSet::IsNameLess(a, b), c.less) << c.a << " " << c.b;
        EXPECT_EQ(CFileSet::IsNameLess(b, a), c.greater) << c.a << " " << c.b;
    }
}
