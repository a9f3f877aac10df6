// The desktop's trash: long names, names taken in the trash, the trash of
// another file system (a stick, a disk of its own), through FileOps::remove
// as the trash box and the sub-box road take it, and a long list sent at
// once, as the trash box's emptying sends it.

#include "platform/DesktopTrash.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;

namespace {

using Status = FileOps::Status;

// The 10 bytes of ".trashinfo" are subtracted from 255, so every entry name must stay within 245
// bytes; the checks below test name.size() + 10 against this.
constexpr int kNoteLimit = 255; // "name.trashinfo" within NAME_MAX

QString repeated(const QString &text, int times) { return text.repeated(times); }

// The notes of a trash, by the original path each names (percent-decoded),
// each with the name its entry took.
QMap<QByteArray, QByteArray> notes(const QString &trash)
{
    QMap<QByteArray, QByteArray> byPath;
    const QDir info(trash + "/info");
    for (const QString &note : info.entryList({"*.trashinfo"}, QDir::Files)) {
        const QByteArray text = readFile(info.filePath(note));
        // A note must be exactly three newline-ended lines: the header, Path, and a DeletionDate
        // of the form YYYY-MM-DDTHH:MM:SS; on a mismatch the test fails, and the note is still
        // stored under an empty path.
        const QRegularExpressionMatch path =
            QRegularExpression("^\\[Trash Info\\]\\nPath=([^\\n]+)\\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\n$")
                .match(QString::fromLatin1(text));
        EXPECT_TRUE(path.hasMatch()) << text.toStdString();
        const QByteArray name = QFile::encodeName(note);
        // Percent-decoding the path makes the key comparable with QFile::encodeName of a local
        // path, and chopped(10) strips ".trashinfo", leaving the name the entry took under files.
        byPath.insert(QByteArray::fromPercentEncoding(path.captured(1).toLatin1()), name.chopped(10));
    }
    return byPath;
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Removes every path to the trash in a child process, which must end
// (a trash that takes no end of tries would hang this program).
VOPA_TEST_CHILD(trashEach)
{
    // The child exits 0 only if every result is done; the first that is not ends it with that
    // entry's source and error.
    for (const FileOps::Result &result : FileOps::remove(args, true, {})) {
        if (!result.done())
            return TestChild::fail(result.source + ": " + result.error);
    }
    return 0;
}

class DesktopTrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Under the home, so the home's trash is the one; it starts empty.
        QDir(trash).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { QDir(folder).removeRecursively(); }

    QString path(const QString &relative) const { return folder + '/' + relative; }
    static void paper(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(AtomicFile::create(path, content));
    }

    // The folder sits under the home so that removing from it goes to the home trash and not to
    // one of another file system.
    const QString folder = QDir::homePath() + "/papers";
    const QString trash = DesktopTrash::homeTrash();
};

} // namespace

TEST(DesktopTrashNames, LongNamesAreCutBeforeACharacterAndKeepTheirExtension)
{
    // Each あ is 3 UTF-8 bytes, so 82 of them make 246 bytes, plus ".txt" makes 250.
    const QByteArray a250 = repeated("あ", 82).toUtf8() + ".txt";
    ASSERT_EQ(a250.size(), 250);
    struct Case
    {
        QByteArray name;
        int number;
        bool isFolder;
        QByteArray expected;
    } cases[] = {
        {"memo.txt", 1, false, "memo.txt"},
        {"memo.txt", 2, false, "memo (2).txt"},
        {"box.v2", 3, true, "box.v2 (3)"},
        {".profile", 2, false, ".profile (2)"},
        {repeated("あ", 80).toUtf8() + ".txt", 1, false, repeated("あ", 80).toUtf8() + ".txt"}, // 244 bytes fit
        {a250, 1, false, repeated("あ", 80).toUtf8() + ".txt"},
        {a250, 12, false, repeated("あ", 78).toUtf8() + " (12).txt"},
        {repeated("x", 300).toUtf8(), 1, true, repeated("x", 245).toUtf8()},
    };
    for (const Case &c : cases) {
        const QByteArray name = DesktopTrash::trashName(c.name, c.number, c.isFolder);
        EXPECT_EQ(name, c.expected) << c.name.toStdString() << " " << c.number;
        EXPECT_LE(name.size() + 10, kNoteLimit);
        // A name that survives a round trip through QString has no UTF-8 sequence cut in half.
        EXPECT_TRUE(QString::fromUtf8(name).toUtf8() == name) << "cut inside a character";
    }
}

TEST_F(DesktopTrashTest, LongNamesGoUnderShorterNamesAndTheirNotesKeepTheWholePath)
{
    // A name the program gives (a heading of 82 あ), the longest name there
    // is, one that fits as it is, and a folder of long names holding more.
    const QString sub = path(repeated("箱", 83) + "x");
    const QStringList entries = {
        path(repeated("あ", 80) + ".txt"),
        path(repeated("あ", 82) + ".txt"),
        path(repeated("あ", 83) + "xy.txt"),
        sub,
    };
    ASSERT_EQ(encoded(entries[1]).size() - encoded(folder).size() - 1, 250);
    ASSERT_EQ(encoded(entries[2]).size() - encoded(folder).size() - 1, 255);
    for (int i = 0; i < 3; ++i)
        paper(entries[i], QByteArray::number(i));
    // The names inside the folder are 253 and 254 bytes, longer than a trash entry may be. They
    // are expected back unchanged, because only the folder's own name is given a trash name.
    paper(sub + '/' + repeated("い", 83) + ".txt", "inside");
    paper(sub + '/' + repeated("う", 84) + ".t", "inside too");

    // Running the removal in a child with a 20-second limit turns a trash that never stops
    // retrying into a failed test instead of a hung one.
    const TestChild::Result result = TestChild::run("trashEach", entries, 20000);
    ASSERT_TRUE(result.finished) << "the trash took no end of tries";
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    const QMap<QByteArray, QByteArray> noted = notes(trash);
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries[i];
        EXPECT_FALSE(QFileInfo::exists(entry)) << i;
        const QByteArray name = noted.value(encoded(entry));
        ASSERT_FALSE(name.isEmpty()) << "no note names " << entry.toStdString();
        EXPECT_LE(name.size() + 10, kNoteLimit);
        const QString inTrash = trash + "/files/" + QFile::decodeName(name);
        if (entry == sub) {
            EXPECT_EQ(readFile(inTrash + '/' + repeated("い", 83) + ".txt"), "inside");
            EXPECT_EQ(readFile(inTrash + '/' + repeated("う", 84) + ".t"), "inside too");
        } else {
            EXPECT_EQ(readFile(inTrash), QByteArray::number(i));
            // Each cut file name must still end in its extension.
            EXPECT_TRUE(name.endsWith(".txt")) << name.toStdString();
        }
    }
    // A name that fits is kept as it was; the first cut of a longer one
    // is that name, taken, so it is numbered.
    EXPECT_EQ(noted.value(encoded(entries[0])), encoded(QFileInfo(entries[0]).fileName()));
    // The 250-byte name's first cut, 80 あ plus ".txt", was already taken by the first entry. It is
    // therefore numbered: " (2).txt" is 8 bytes, leaving 237 for exactly 79 あ.
    EXPECT_EQ(noted.value(encoded(entries[1])), encoded(repeated("あ", 79) + " (2).txt"));
}

TEST_F(DesktopTrashTest, ANameTakenInTheTrashTakesTheNextNumberAndLeavesWhatIsThere)
{
    const QString longName = repeated("あ", 82) + ".txt";
    // What another program left: an entry without its note, a note
    // without its entry.
    paper(trash + "/files/left.txt", "left behind");
    // Both leftovers take their names. The entry without a note makes "left.txt" taken, and the
    // note without an entry makes "noted.txt" taken.
    paper(trash + "/info/noted.txt.trashinfo", "[Trash Info]\nPath=/elsewhere/noted.txt\n");

    QStringList trashed;
    for (const QString &name : {QString("同じ.txt"), QString("同じ.txt"), longName, longName, QString("left.txt"),
                                QString("noted.txt")}) {
        // Each file's content ends with its index, so the reads below tell which removal landed
        // under which name.
        paper(path(name), name.toUtf8() + QByteArray::number(trashed.size()));
        const QList<FileOps::Result> results = FileOps::remove({path(name)}, true, {});
        ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
        trashed.append(name);
    }
    const QString cut = repeated("あ", 80);
    // The second of each repeated name takes number 2. The long name's second copy goes from the
    // cut of 80 あ down to 79 あ to fit " (2)". The leftover entry and the leftover note each push
    // their names to number 2 as well.
    const QStringList expected = {"同じ.txt", "同じ (2).txt", cut + ".txt", repeated("あ", 79) + " (2).txt",
                                  "left (2).txt", "noted (2).txt"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(readFile(trash + "/files/" + expected[i]), trashed[i].toUtf8() + QByteArray::number(i)) << i;
    // The leftovers must be untouched, neither overwritten nor removed.
    EXPECT_EQ(readFile(trash + "/files/left.txt"), "left behind");
    EXPECT_EQ(readFile(trash + "/info/noted.txt.trashinfo"), "[Trash Info]\nPath=/elsewhere/noted.txt\n");
}

TEST_F(DesktopTrashTest, AStickWithoutATrashGetsTheUsersOwnTrashAtItsTop)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    const QString name = repeated("あ", 82) + ".txt";
    paper(stick->path() + "/box/" + name, "on the stick");
    paper(stick->path() + "/box/memo.txt", "memo");

    const QList<FileOps::Result> results =
        FileOps::remove({stick->path() + "/box/" + name, stick->path() + "/box/memo.txt"}, true, {});
    ASSERT_TRUE(FileOps::allDone(results)) << results[0].error.toStdString();

    // The path from the stick's top: the stick goes back wherever it is
    // mounted next.
    const QString stickTrash = stick->path() + "/.Trash-" + QString::number(::getuid());
    const QMap<QByteArray, QByteArray> noted = notes(stickTrash);
    EXPECT_EQ(noted.value("box/memo.txt"), "memo.txt");
    const QByteArray cut = noted.value(encoded("box/" + name));
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_EQ(readFile(stickTrash + "/files/" + QFile::decodeName(cut)), "on the stick");
    EXPECT_FALSE(QFileInfo::exists(stick->path() + "/box/" + name));
    // Nothing may reach the home trash, which would mean copying across file systems.
    EXPECT_TRUE(notes(trash).isEmpty()) << "copied to the home's trash";
}

TEST_F(DesktopTrashTest, AnotherFileSystemsTrashIsUsedOnlyWhereItIsTheUsersOwnFolder)
{
    // Mounting a disk of its own needs root, so other users skip.
    if (::getuid() != 0)
        GTEST_SKIP() << "a disk of its own is mounted as root";
    const QByteArray uid = QByteArray::number(::getuid());
    struct Case
    {
        const char *what;
        std::function<void(const QString &top)> prepare;
        QString expectedTrash; // relative to the top; empty: refused
    } cases[] = {
        {"no trash yet", [](const QString &) {}, ".Trash-" + uid},
        {"a shared trash with the sticky bit",
         [](const QString &top) {
             QDir().mkpath(top + "/.Trash");
             ::chmod(encoded(top + "/.Trash").constData(), 01777);
         },
         ".Trash/" + uid},
        {"a shared trash without it",
         [](const QString &top) {
             QDir().mkpath(top + "/.Trash");
             ::chmod(encoded(top + "/.Trash").constData(), 0777);
         },
         ".Trash-" + uid},
        {"the user's trash a link to another folder",
         [](const QString &top) {
             QDir().mkpath(top + "/elsewhere");
             QFile::link(top + "/elsewhere", top + "/.Trash-" + QString::number(::getuid()));
         },
         QString()},
        {"the user's trash another user's folder",
         [](const QString &top) {
             QDir().mkpath(top + "/.Trash-" + QString::number(::getuid()));
             ::chown(encoded(top + "/.Trash-" + QString::number(::getuid())).constData(), 4242, 4242);
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        // Each case gets a fresh disk, so what one case prepares cannot leak into the next.
        const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why);
        if (!disk)
            GTEST_SKIP() << "no disk of its own: " << why.toStdString();
        const QString top = disk->path();
        c.prepare(top);
        paper(top + "/box/paper.txt", "paper");

        QList<FileOps::Confirmation> asked;
        FileOps::Options options;
        // Answering No to every question makes a refused trash end as Skipped, and the test
        // records how many questions were asked.
        options.confirm = [&asked](const FileOps::Confirmation &question) {
            asked.append(question);
            return FileOps::Answer::No;
        };
        const FileOps::Result result = FileOps::remove({top + "/box/paper.txt"}, true, options).value(0);
        if (c.expectedTrash.isEmpty()) {
            EXPECT_EQ(result.status, Status::Skipped);
            EXPECT_NE(result.errorNumber, 0);
            EXPECT_FALSE(result.error.isEmpty());
            ASSERT_EQ(asked.size(), 1);
            // A refusal must ask exactly one question, of the NoTrash kind. The paper must stay in
            // place, and nothing may be written through the link into "elsewhere".
            EXPECT_EQ(asked[0].question, FileOps::Question::NoTrash);
            EXPECT_EQ(readFile(top + "/box/paper.txt"), "paper");
            EXPECT_TRUE(QDir(top + "/elsewhere").isEmpty());
        } else {
            ASSERT_EQ(result.status, Status::Done) << result.error.toStdString();
            EXPECT_EQ(readFile(top + '/' + c.expectedTrash + "/files/paper.txt"), "paper");
            EXPECT_EQ(notes(top + '/' + c.expectedTrash).value("box/paper.txt"), "paper.txt");
            struct stat st;
            // lstat checks the trash folder itself rather than anything a link points to, and the
            // folder must have mode 0700 exactly.
            ASSERT_EQ(::lstat(encoded(top + '/' + c.expectedTrash).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        EXPECT_TRUE(notes(trash).isEmpty()) << "copied to the home's trash";
    }
}

TEST_F(DesktopTrashTest, AListGoesTogetherEachEntryBesideItsNoteAndAStopLeavesTheRestUnnoted)
{
    // More entries than are synced together, three of one name from
    // folders of their own, and that name taken in the trash by an entry
    // another program left without a note.
    constexpr int kEntries = 300;
    struct Case
    {
        const char *what;
        // The stop values 256 and 280 are named as the start of a group and a point inside one.
        qsizetype stopAt; // the first entry goOn holds; -1: none
    } cases[] = {
        {"all", -1},
        {"held at the first", 0},
        {"held as a group begins", 256},
        {"held inside a group", 280},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(trash).removeRecursively();
        QDir(folder).removeRecursively();
        // This entry is left without a note, so "same.txt" is already taken before any of the
        // three same-named entries arrive.
        paper(trash + "/files/same.txt", "left behind");
        QStringList entries;
        for (int i = 0; i < kEntries; ++i) {
            // The first three entries are same.txt in folders f0, f1 and f2; the rest have names
            // of their own.
            entries.append(i < 3 ? path(QString("f%1/same.txt").arg(i)) : path(QString("p%1.txt").arg(i)));
            QDir().mkpath(QFileInfo(entries.last()).path());
            TestFiles::writeFile(entries.last(), QByteArray::number(i));
        }
        QList<qsizetype> asked;
        const QList<DesktopTrash::Outcome> outcomes = DesktopTrash::putAll(entries, [&](qsizetype index) {
            asked.append(index);
            // goOn agrees below stopAt and refuses at it. With -1 it agrees for every index.
            return c.stopAt < 0 || index < c.stopAt;
        });
        ASSERT_EQ(outcomes.size(), kEntries);
        // The count of entries expected gone is all 300 with no stop, otherwise the stop index.
        const qsizetype gone = c.stopAt < 0 ? kEntries : c.stopAt;
        const QMap<QByteArray, QByteArray> noted = notes(trash);
        for (int i = 0; i < kEntries; ++i) {
            if (i < gone) {
                ASSERT_TRUE(outcomes[i].done) << i << " " << std::strerror(outcomes[i].errorNumber);
                EXPECT_EQ(readFile(outcomes[i].trashed), QByteArray::number(i)) << i;
                EXPECT_EQ(noted.value(encoded(entries[i])), encoded(QFileInfo(outcomes[i].trashed).fileName())) << i;
                EXPECT_FALSE(QFileInfo::exists(entries[i])) << i;
            } else {
                EXPECT_FALSE(outcomes[i].done) << i;
                // Every entry past a stop reports ECANCELED and keeps its content in place.
                EXPECT_EQ(outcomes[i].errorNumber, ECANCELED) << i;
                EXPECT_EQ(readFile(entries[i]), QByteArray::number(i)) << i;
            }
        }
        // No note without its entry, none for what stayed.
        EXPECT_EQ(noted.size(), gone);
        // The extra one in files is the leftover same.txt, which never gets a note.
        EXPECT_EQ(QDir(trash + "/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), gone + 1);
        EXPECT_EQ(readFile(trash + "/files/same.txt"), "left behind");
        if (gone > 2) {
            const QStringList taken = {QFileInfo(outcomes[0].trashed).fileName(),
                                       QFileInfo(outcomes[1].trashed).fileName(),
                                       QFileInfo(outcomes[2].trashed).fileName()};
            // The test expects entry 0 to take number 4 and entries 1 and 2 to take numbers 2 and
            // 3.
            EXPECT_EQ(taken, QStringList({"same (4).txt", "same (2).txt", "same (3).txt"}));
        }
        // Asked before each entry went, in their order, and not past a stop.
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
        // The last index asked is the stop itself, so no entry past a refusal is asked about; with
        // no stop it is the last entry, 299.
        EXPECT_EQ(asked.last(), c.stopAt < 0 ? kEntries - 1 : c.stopAt);
    }
}

TEST_F(DesktopTrashTest, ATrashThatTakesNothingAsksForEachEntryUntilAYesToAll)
{
    // The home's trash cannot be made: a file holds its place.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(trash).path()));
    // A plain file stands at the trash's own path, so the trash folder cannot be created there.
    paper(trash, "in the way");
    struct Case
    {
        const char *what;
        QList<FileOps::Answer> answers;
        QList<Status> expected;
    } cases[] = {
        {"yes to all", {FileOps::Answer::YesToAll}, {Status::Done, Status::Done, Status::Done}},
        {"each its own",
         {FileOps::Answer::No, FileOps::Answer::Yes, FileOps::Answer::Cancel},
         {Status::Skipped, Status::Done, Status::Cancelled}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList entries = {path("a.txt"), path("b.txt"), path("c.txt")};
        for (const QString &entry : entries)
            paper(entry, "paper");
        qsizetype asked = 0;
        FileOps::Options options;
        options.confirm = [&](const FileOps::Confirmation &question) {
            EXPECT_EQ(question.question, FileOps::Question::NoTrash);
            EXPECT_EQ(question.path, entries.value(asked));
            // Each question must name the entry in order. Past the listed answers it falls back to
            // No, and the count check below catches any extra question.
            return c.answers.value(asked++, FileOps::Answer::No);
        };
        const QList<FileOps::Result> results = FileOps::remove(entries, true, options);
        EXPECT_EQ(asked, c.answers.size());
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(results[i].status, c.expected[i]) << i;
            // An entry is expected gone from its place exactly when its status is Done.
            EXPECT_EQ(QFileInfo::exists(entries[i]), c.expected[i] != Status::Done) << i;
        }
    }
    // Removing the blocking file lets later tests create the home trash again.
    QFile::remove(trash);
}
