// Windows' own data of a file where a file system keeps it (NTFS through
// ntfs-3g: the creation time and the attribute bits), and what stands in
// for it elsewhere, carried across every replace and copy.

#include "platform/FileAttributes.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using TestFiles::attributeNames;
using TestFiles::numberAttribute;
using TestFiles::readFile;
using TestFiles::setNumberAttribute;

namespace {

// The creation time each windowsPaper gets as its 8-byte Windows attribute. Every replace and copy
// below must leave exactly this number, while copyAsNew is expected to set a later one.
constexpr quint64 kWindowsCreated = 130400000000000000ULL; // 2014
// A second, distinct time. It is set through setCreationTime on a fresh file and read back from
// the Windows attribute, and on exFAT it serves as the last-write time, so it cannot be confused
// with kWindowsCreated.
constexpr quint64 kLeftByAnOlderSave = 133000000000000000ULL;

} // namespace

// Every test in this fixture needs an NTFS mount. SetUp skips the test, giving the reason
// TestMount::ntfs wrote into why, when none can be had, so the test bodies use stick without a
// null check.
class NtfsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        stick = TestMount::ntfs(&why);
        if (!stick)
            GTEST_SKIP() << "no NTFS stick: " << why.toStdString();
    }

    // A paper as Windows left it: its creation time and marks.
    QString windowsPaper(const char *name, quint32 attributes)
    {
        // The paper is written first, and its two Windows attributes are set after as numbers of
        // fixed width: 8 bytes for the creation time and 4 for the attribute bits, the sizes of
        // quint64 and quint32. Its bytes, "Windows' bytes", are what a copy is later expected to
        // carry.
        const QString path = stick->path() + "/" + QString::fromUtf8(name);
        TestFiles::writeFile(path, "Windows' bytes");
        setNumberAttribute(path, FileAttributes::kWindowsCreationTime, kWindowsCreated, 8);
        setNumberAttribute(path, FileAttributes::kWindowsAttributes, attributes, 4);
        return path;
    }

    std::unique_ptr<TestMount> stick;
};

TEST_F(NtfsFileTest, TheCreationTimeIsWindowsOwnAndIsSetWithoutAStreamOfOurs)
{
    // An earlier save left a stream of ours beside Windows' time: Windows
    // reads only its own.
    const QString paper = windowsPaper("紙.txt", 0x20);
    // Our own creation-time stream gets eight 0x01 bytes, unlike kWindowsCreated, so the two reads
    // below show that the Windows attribute is the one read back when both exist.
    ASSERT_TRUE(FileAttributes::write(paper, FileAttributes::kCreationTime, QByteArray(8, '\x01')));
    EXPECT_EQ(FileAttributes::creationTime(paper).value(), kWindowsCreated);
    // keptCreationTime holds two layers of optional here, and both must hold a value for the
    // unwrapping to succeed.
    EXPECT_EQ(FileAttributes::keptCreationTime(paper).value().value(), kWindowsCreated);

    const QString made = stick->path() + "/new.txt";
    ASSERT_TRUE(AtomicFile::create(made, "new"));
    // setCreationTime on a file that has no Windows time yet writes the Windows attribute itself.
    // attributeNames never lists the Windows attributes (the later label check sees only the
    // label), so its staying empty shows that no stream of ours was added.
    ASSERT_TRUE(FileAttributes::setCreationTime(made, FILETIME::fromValue(kLeftByAnOlderSave)));
    EXPECT_EQ(numberAttribute(made, FileAttributes::kWindowsCreationTime), kLeftByAnOlderSave);
    EXPECT_EQ(attributeNames(made), QStringList());
}

TEST_F(NtfsFileTest, EveryReplaceAndCopyKeepsWindowsCreationTimeAndMarks)
{
    // One row per operation: the attribute bits the paper starts with, the call that replaces or
    // copies it, and the bits expected afterwards. A write of a paper at 0x00 is expected to come
    // out at 0x20, and writeHidden turns 0x20 into 0x22.
    struct Case
    {
        const char *what;
        quint32 before;
        std::function<bool(const QString &path, const QString &other)> run;
        quint32 after;
    };
    const Case cases[] = {
        {"a written paper", 0x20, [](const QString &p, const QString &) { return AtomicFile::write(p, "new"); }, 0x20},
        {"a paper Windows wrote to no archive", 0x00,
         [](const QString &p, const QString &) { return AtomicFile::write(p, "new"); }, 0x20},
        {"a hidden order file written", 0x22,
         [](const QString &p, const QString &) { return AtomicFile::write(p, "new"); }, 0x22},
        {"a file marked hidden as it is written", 0x20,
         [](const QString &p, const QString &) { return AtomicFile::writeHidden(p, "new"); }, 0x22},
        {"a hidden system file copied", 0x26,
         [](const QString &p, const QString &o) { return AtomicFile::copy(p, o, false); }, 0x26},
        {"a paper not to be indexed copied over another", 0x2020,
         [](const QString &p, const QString &o) { return AtomicFile::copy(p, o, true); }, 0x2020},
    };
    // Each row gets its own numbered names, "1.txt", "1-other.txt" and so on, since all rows share
    // the one stick.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::number(++n);
        const QString paper = windowsPaper(qPrintable(name + ".txt"), c.before);
        const QString other = stick->path() + "/" + name + "-other.txt";
        // Only the row that starts at 0x2020 copies onto an existing other, so a copy onto a taken
        // name is checked too; the other copy row makes other anew.
        if (c.before == 0x2020)
            TestFiles::writeFile(other, "taken");
        // The label is written before the operation, so its survival is checked beside Windows'
        // own data.
        ASSERT_TRUE(FileAttributes::write(paper, FileAttributes::kLabel, "2"));
        ASSERT_TRUE(c.run(paper, other));
        // A copy leaves other in place and a write never creates it, so whether other exists picks
        // the file to check and the bytes to expect: the source's "Windows' bytes" after a copy,
        // "new" after a write.
        const QString result = QFile::exists(other) ? other : paper;
        EXPECT_EQ(readFile(result), QFile::exists(other) ? "Windows' bytes" : "new");
        EXPECT_EQ(numberAttribute(result, FileAttributes::kWindowsAttributes), c.after);
        EXPECT_EQ(numberAttribute(result, FileAttributes::kWindowsCreationTime), kWindowsCreated);
        // The Windows attributes never appear in attributeNames, so the label is the only name
        // expected; no stream of ours appears beside it.
        EXPECT_EQ(attributeNames(result), QStringList{"user.VOPA_LABEL"});
    }
    // A new file Windows would make hidden is made so; one copied as a new
    // paper is created now.
    const QString order = stick->path() + "/Arrange.ini";
    ASSERT_TRUE(AtomicFile::writeHidden(order, "order"));
    EXPECT_EQ(numberAttribute(order, FileAttributes::kWindowsAttributes), 0x22u);
    // Taken before copyAsNew runs, so the copy's Windows creation time must be at least this,
    // whereas the plain copies above kept kWindowsCreated.
    const quint64 before = FileTime::now().value();
    ASSERT_TRUE(AtomicFile::copyAsNew(windowsPaper("copied.txt", 0x20), stick->path() + "/copy.txt", false));
    EXPECT_GE(numberAttribute(stick->path() + "/copy.txt", FileAttributes::kWindowsCreationTime), before);
    // The source carries no label, so no attribute names at all are expected on the copy.
    EXPECT_EQ(attributeNames(stick->path() + "/copy.txt"), QStringList());
}

TEST_F(NtfsFileTest, AFileWindowsMarksReadOnlyIsNeverReplaced)
{
    const QString source = windowsPaper("source.txt", 0x20);
    // 0x21 is 0x20 plus the bit that kReadOnly clears below, as the final check going from 0x21 to
    // 0x20 shows.
    const QString target = windowsPaper("locked.txt", 0x21);
    EXPECT_TRUE(AtomicFile::isWriteProtected(target));
    const std::pair<const char *, std::function<bool(QString *)>> writers[] = {
        {"write", [&](QString *error) { return AtomicFile::write(target, "new", error); }},
        {"write hidden", [&](QString *error) { return AtomicFile::writeHidden(target, "new", error); }},
        {"copy", [&](QString *error) { return AtomicFile::copy(source, target, true, error); }},
        {"copy as new", [&](QString *error) { return AtomicFile::copyAsNew(source, target, true, error); }},
    };
    for (const auto &[what, run] : writers) {
        QString error;
        // errno is cleared before each call, so a value left by an earlier writer or by setup
        // cannot satisfy the EACCES check.
        errno = 0;
        EXPECT_FALSE(run(&error)) << what;
        EXPECT_EQ(errno, EACCES) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
        // For each of the four writers, a refused write must leave the bytes and the bits exactly
        // as windowsPaper set them.
        EXPECT_EQ(readFile(target), "Windows' bytes") << what;
        EXPECT_EQ(numberAttribute(target, FileAttributes::kWindowsAttributes), 0x21u) << what;
    }
    // The mark taken off, it is replaced as any other and keeps the rest.
    ASSERT_TRUE(FileAttributes::changeWindowsAttributes(target, 0, FileAttributes::kReadOnly));
    EXPECT_TRUE(AtomicFile::write(target, "new"));
    EXPECT_EQ(numberAttribute(target, FileAttributes::kWindowsAttributes), 0x20u);
}

// Windows keeps a file's named streams when it writes or copies the file
// (the mark of a download, a user's own stream); so does every replace and
// copy here, the label among them.
TEST_F(NtfsFileTest, EveryReplaceAndCopyKeepsTheFilesNamedStreams)
{
    const QByteArray zone = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.com/a.txt\r\n";
    // Each byte is i * 7 cut to a char: 0, 7, 14, and so on, with i = 37 giving 259, which wraps
    // to 3. Zero bytes recur at every multiple of 256, so nothing can take it for text.
    QByteArray own(3000, '\0'); // longer than a label, and not text
    for (int i = 0; i < own.size(); ++i)
        own[i] = char(i * 7);
    const std::pair<const char *, std::function<bool(const QString &, const QString &)>> writers[] = {
        {"written", [](const QString &p, const QString &) { return AtomicFile::write(p, "new"); }},
        {"written hidden", [](const QString &p, const QString &) { return AtomicFile::writeHidden(p, "new"); }},
        {"copied", [](const QString &p, const QString &o) { return AtomicFile::copy(p, o, false); }},
        {"copied as new", [](const QString &p, const QString &o) { return AtomicFile::copyAsNew(p, o, false); }},
    };
    int n = 0;
    // Each writer gets its own numbered files on the shared stick, as in the previous test.
    for (const auto &[what, run] : writers) {
        SCOPED_TRACE(what);
        const QString name = QString::number(++n);
        const QString paper = windowsPaper(qPrintable(name + ".txt"), 0x20);
        const QString other = stick->path() + "/" + name + "-other.txt";
        ASSERT_TRUE(FileAttributes::write(paper, "user.Zone.Identifier", zone));
        ASSERT_TRUE(FileAttributes::write(paper, "user.mine", own));
        ASSERT_TRUE(FileAttributes::write(paper, FileAttributes::kLabel, "2"));
        ASSERT_TRUE(run(paper, other));
        const QString result = QFile::exists(other) ? other : paper;
        // Sorted, because nothing relies on the order in which the attributes are listed.
        QStringList names = attributeNames(result);
        names.sort();
        EXPECT_EQ(names, (QStringList{"user.VOPA_LABEL", "user.Zone.Identifier", "user.mine"}));
        // Values are compared byte for byte, the 3000-byte binary one included.
        EXPECT_EQ(FileAttributes::read(result, "user.Zone.Identifier"), zone);
        EXPECT_EQ(FileAttributes::read(result, "user.mine"), own);
        EXPECT_EQ(FileAttributes::read(result, FileAttributes::kLabel), "2");
    }
}

TEST(FileAttributes, CreationTimesAreKeptWhereWindowsTheFileSystemOrWeKeepThemElseTheLastWriteStandsIn)
{
    QTemporaryDir here;
    // A temporary folder on the local file system is expected to keep creation times. NTFS is
    // checked only when a mount can be had, while exFAT is required and the rest is skipped
    // without it.
    EXPECT_TRUE(FileAttributes::keepsCreationTimes(here.path()));
    QString why;
    const std::unique_ptr<TestMount> ntfs = TestMount::ntfs(&why);
    if (ntfs) {
        EXPECT_TRUE(FileAttributes::keepsCreationTimes(ntfs->path()));
    }
    const std::unique_ptr<TestMount> exfat = TestMount::exfat(&why);
    if (!exfat)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    EXPECT_FALSE(FileAttributes::keepsCreationTimes(exfat->path()));
    // There the last write stands in, and a file made hidden is just made.
    const QString paper = exfat->path() + "/paper.txt";
    // writeHidden still succeeds on exFAT.
    ASSERT_TRUE(AtomicFile::writeHidden(paper, "x"));
    const FILETIME written = FILETIME::fromValue(kLeftByAnOlderSave);
    ASSERT_TRUE(FileAttributes::setLastWriteTime(paper, written));
    EXPECT_EQ(FileAttributes::lastWriteTime(paper), written);
    // keptCreationTime holds no value here, so creationTime falls back to the last-write time just
    // set.
    EXPECT_FALSE(FileAttributes::keptCreationTime(paper));
    EXPECT_EQ(FileAttributes::creationTime(paper), written);
}

// A label is set on the paper itself: a link in its place (a colleague's,
// to a file of the user's) takes none, and the file it points to stays
// without one.
TEST(FileAttributes, AnAttributeIsNeverWrittenThroughALink)
{
    QTemporaryDir dir;
    const QString mine = dir.filePath("mine.txt"), link = dir.filePath("paper.txt");
    TestFiles::writeFile(mine, "the user's own");
    ASSERT_TRUE(QFile::link(mine, link));
    // QFile::link made a symbolic link. Writing through it must fail and leave the file it points
    // to without a label.
    EXPECT_FALSE(FileAttributes::write(link, FileAttributes::kLabel, "3"));
    EXPECT_FALSE(FileAttributes::read(mine, FileAttributes::kLabel).has_value());
    ASSERT_TRUE(FileAttributes::write(mine, FileAttributes::kLabel, "2"));
    // The return value of remove is not checked; what matters is that the label set on mine
    // survives a removal named through the link.
    FileAttributes::remove(link, FileAttributes::kLabel);
    EXPECT_EQ(FileAttributes::read(mine, FileAttributes::kLabel).value_or(""), "2");
}
