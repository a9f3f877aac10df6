// What the user reads when a drive refuses a paper: real folders that
// refuse writes (a read-only mount, a folder made immutable) and a real
// exFAT stick, through the paper set's writes and moves.

#include "store/FileFailure.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/CFileSet.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/HeldAccess.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <memory>

using namespace StoreTest;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool chattr(const QString &flag, const QString &folder)
{
    const QString tool = QStandardPaths::findExecutable("chattr", {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
    return !tool.isEmpty() && QProcess::execute(tool, {flag, folder}) == 0;
}

// A folder that takes no new names: immutable (EPERM) while this lives.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const QString &folder) : m_folder(folder), m_made(chattr("+i", folder)) {}
    ~ImmutableFolder()
    {
        if (m_made)
            chattr("-i", m_folder);
    }
    bool made() const { return m_made; }

private:
    QString m_folder;
    bool m_made;
};

} // namespace

class FileFailureTest : public StoreFixture
{
protected:
    FileFailureTest()
    {
        QDir().mkpath(box());
        QDir().mkpath(path("refusing"));
        files.SetStoreHost(&host);
    }

    QString box() const { return path("box"); }
    QString paper(const QString &folder, const QString &name, const QByteArray &bytes = "text")
    {
        const QString file = folder + "/" + name;
        makeFile(file, "2024-04-01T09:00:00", "2024-04-02T09:00:00", bytes);
        return file;
    }

    // Runs check against the folder "refusing" made read-only by a mount,
    // and made immutable, with the cause each gives; skips what the
    // machine cannot make.
    void forEachRefusingFolder(const std::function<void(const QString &folder, int cause)> &check)
    {
        int ran = 0;
        {
            QString why;
            const std::unique_ptr<TestMount> view = TestMount::readOnlyView(path("refusing"), &why);
            if (view) {
                SCOPED_TRACE("read-only mount");
                check(view->path(), IDS_CAUSE_READ_ONLY);
                ++ran;
            } else {
                std::printf("no read-only mount: %s\n", qPrintable(why));
            }
        }
        const ImmutableFolder immutable(path("refusing"));
        if (immutable.made()) {
            SCOPED_TRACE("immutable folder");
            check(path("refusing"), IDS_CAUSE_NOT_PERMITTED);
            ++ran;
        } else {
            std::printf("no immutable folder: chattr +i failed\n");
        }
        if (ran == 0)
            GTEST_SKIP() << "no folder here refuses writes to root";
    }

    FakeHost host;
    CFileSet files;
};

TEST_F(FileFailureTest, AMoveOrCopyIntoAFolderThatRefusesWritesNamesThePapersThatStayedAndWhy)
{
    const QString a = paper(box(), "a.txt", "paper a"), b = paper(box(), "b.txt", "paper b");
    files.WriteLabel(a, 2);
    files.Reload(box());
    forEachRefusingFolder([&](const QString &folder, int cause) {
        for (const BOOL copy : {FALSE, TRUE}) {
            QList<FileOps::Result> results;
            QString error;
            EXPECT_FALSE(files.MoveOrCopyPapers({a, b}, {folder}, copy, FALSE, &results, &error));
            const QString why = LoadString(cause);
            EXPECT_EQ(error, QStringList({LoadString(copy ? IDS_NOT_COPIED : IDS_NOT_MOVED),
                                          QString::fromUtf8("・a.txt：") + why, QString::fromUtf8("・b.txt：") + why})
                                 .join('\n'));
            // Both stay whole where they were, and nothing of them is there.
            EXPECT_EQ(readFile(a), "paper a");
            EXPECT_EQ(readFile(b), "paper b");
            EXPECT_EQ(files.ReadLabel(a, nullptr), 2);
            EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(' ').toStdString();
        }
    });
}

TEST_F(FileFailureTest, ANewPaperOrASaveTheDriveRefusesSaysWhyAndNotThatAnotherProgramHoldsIt)
{
    paper(path("refusing"), "kept.txt", "kept");
    files.Reload(box());
    forEachRefusingFolder([&](const QString &folder, int cause) {
        const QString expected = LoadString(IDS_CREATION_FAILED) + '\n' + LoadString(cause);
        QString error;
        EXPECT_FALSE(files.CreatePaperText("typed", folder + "/new.txt", "utf-8", {}, &error));
        EXPECT_EQ(error, expected);
        error.clear();
        EXPECT_FALSE(files.SavePaperText("typed", folder + "/kept.txt", FALSE, "utf-8", {}, &error));
        EXPECT_EQ(error, expected);
        EXPECT_EQ(readFile(folder + "/kept.txt"), "kept");
        EXPECT_EQ(entries(folder), QStringList{"kept.txt"});
    });
}

TEST_F(FileFailureTest, OnAnExfatStickPapersAreMadeAndMovedAndANameItRefusesIsTold)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    const QString folder = stick->path() + "/Box";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    files.Reload(folder);
    QString error;
    ASSERT_TRUE(files.CreatePaperText("typed", folder + "/new.txt", "utf-8", {}, &error)) << error.toStdString();
    EXPECT_TRUE(files.MoveOrCopyPapers({folder + "/new.txt"}, {folder + "/sub"}, FALSE, FALSE, nullptr, &error))
        << error.toStdString();
    EXPECT_EQ(readFile(folder + "/sub/new.txt"), "typed");

    // A name the stick cannot hold stays in its box, and the user reads why.
    const QString odd = paper(box(), "a:b.txt", "odd");
    EXPECT_FALSE(files.MoveOrCopyPapers({odd}, {folder}, FALSE, FALSE, nullptr, &error));
    EXPECT_EQ(error, LoadString(IDS_NOT_MOVED) + QString::fromUtf8("\n・a:b.txt：") + LoadString(IDS_CAUSE_NAME_REFUSED));
    EXPECT_EQ(readFile(odd), "odd");
    EXPECT_EQ(entries(folder), QStringList{"sub"});
}

// A stick pulled out (its FUSE driver gone) answers ENOTCONN, a request it
// was serving ECONNABORTED, a drive taken away under its driver EIO; a name
// under a folder it no longer shows comes back as missing (ENOENT). The
// causes say the drive no longer answers, and never that a paper is missing.
TEST_F(FileFailureTest, ACauseNamesTheDriveThatNoLongerAnswersAndNeverCallsItsPapersMissing)
{
    const QString kept = paper(box(), "kept.txt");
    struct Case
    {
        int err;
        QString path;
        int cause;
    };
    QList<Case> cases = {
        {ENOTCONN, kept, IDS_CAUSE_UNREACHABLE},
        {ECONNABORTED, kept, IDS_CAUSE_UNREACHABLE},
        // A drive that answers failed to read or write, or a name is not there.
        {EIO, kept, IDS_CAUSE_IO},
        {ENOENT, path("gone/new.txt"), IDS_CAUSE_MISSING},
        {ENOENT, box() + "/a:b.txt", IDS_CAUSE_NAME_REFUSED},
    };
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    QString pulled;
    if (stick) {
        pulled = stick->path() + "/Box";
        ASSERT_TRUE(QDir().mkpath(pulled));
        writeFile(pulled + "/memo.txt", "text");
        ASSERT_TRUE(stick->pull(&why)) << why.toStdString();
        cases += {
            {EIO, pulled + "/memo.txt", IDS_CAUSE_UNREACHABLE},
            {ENOENT, pulled + "/memo.txt", IDS_CAUSE_UNREACHABLE},
            {ENOENT, pulled + "/sub/new.txt", IDS_CAUSE_UNREACHABLE},
        };
    } else {
        std::printf("no exFAT stick: %s\n", qPrintable(why));
    }
    for (const Case &c : cases) {
        EXPECT_EQ(FileFailure::Cause(c.err, c.path), LoadString(c.cause)) << c.err << " " << c.path.toStdString();
        EXPECT_EQ(FileFailure::RenameFailed(c.err, c.path), LoadString(IDS_RENAME_FAILED) + '\n' + LoadString(c.cause))
            << c.err << " " << c.path.toStdString();
    }
    // A paper to be opened is missing only where its drive answers.
    EXPECT_EQ(FileFailure::NotFound(box() + "/none.txt"), LoadString(IDS_PATH_NOT_FOUND));
    if (!pulled.isEmpty())
        EXPECT_EQ(FileFailure::NotFound(pulled + "/memo.txt"),
                  LoadString(IDS_CANNOT_OPEN).arg("memo.txt") + '\n' + LoadString(IDS_CAUSE_UNREACHABLE));
}

// A path handed over for a file whose name, or whose folder's name, is not
// UTF-8 (each byte that is no UTF-8 read as U+FFFD) is told as such a name,
// not as a file that went; a path that only holds U+FFFD where no such
// name stands is missing.
TEST_F(FileFailureTest, APathThatIsTheReadingOfANameThatIsNotUtf8IsNotCalledMissing)
{
    const QByteArray sjis("\x83\x65\x83\x58\x83\x67"); // テスト in Shift_JIS
    TestFiles::NamedFiles named;
    named.file(box(), sjis + ".txt", "there");
    named.folder(box(), sjis);
    writeFile(box() + "/�.txt", "a UTF-8 name that holds U+FFFD");
    const auto reading = [&](const QByteArray &tail) {
        return QString::fromUtf8(QFile::encodeName(box()) + '/' + tail);
    };
    const QString unnamed = LoadString(IDS_NON_UTF8_NAME_NOT_OPENED);
    const struct
    {
        QString path;
        QString told;
    } cases[] = {
        {reading(sjis + ".txt"), unnamed.arg(reading(sjis + ".txt"))},
        {reading(sjis + "/memo.txt"), unnamed.arg(reading(sjis + "/memo.txt"))},
        {reading(sjis + ".htm"), LoadString(IDS_PATH_NOT_FOUND)},
        {box() + "/�.htm", LoadString(IDS_PATH_NOT_FOUND)},
        {box() + "/none.txt", LoadString(IDS_PATH_NOT_FOUND)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileFailure::NotFound(c.path), c.told) << c.path.toStdString();
    EXPECT_EQ(TestFiles::readNamedFile(QFile::encodeName(box()) + '/' + sjis + ".txt"), "there");
}

// The paper set's writes and moves on a stick that was pulled out.
TEST_F(FileFailureTest, WritesAndMovesOnAPulledStickSayTheDriveNoLongerAnswers)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    const QString folder = stick->path() + "/Box";
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList onStick;
    for (int i = 0; i < 3; ++i) {
        onStick.append(folder + QString("/p%1.txt").arg(i));
        writeFile(onStick.last(), "on the stick");
    }
    const QString home = paper(box(), "home.txt", "at home");
    files.Reload(folder);
    ASSERT_TRUE(stick->pull(&why)) << why.toStdString();
    const QString unreachable = LoadString(IDS_CAUSE_UNREACHABLE);

    QString error;
    EXPECT_FALSE(files.SavePaperText("typed", onStick.first(), FALSE, "utf-8", {}, &error));
    EXPECT_TRUE(error.endsWith('\n' + unreachable)) << error.toStdString();
    error.clear();
    EXPECT_FALSE(files.CreatePaperText("typed", folder + "/new.txt", "utf-8", {}, &error));
    EXPECT_TRUE(error.endsWith('\n' + unreachable)) << error.toStdString();

    // Out of the stick: each paper stays there, unreachable, not missing.
    error.clear();
    EXPECT_FALSE(files.MoveOrCopyPapers(onStick, {box()}, FALSE, FALSE, nullptr, &error));
    QStringList expected{LoadString(IDS_NOT_MOVED)};
    for (int i = 0; i < 3; ++i)
        expected.append(QString::fromUtf8("・p%1.txt：").arg(i) + unreachable);
    EXPECT_EQ(error, expected.join('\n'));
    EXPECT_EQ(entries(box()), QStringList{"home.txt"});

    // Onto the stick: the paper stays at home.
    error.clear();
    EXPECT_FALSE(files.MoveOrCopyPapers({home}, {folder}, FALSE, FALSE, nullptr, &error));
    EXPECT_EQ(error, LoadString(IDS_NOT_MOVED) + QString::fromUtf8("\n・home.txt：") + unreachable);
    EXPECT_EQ(readFile(home), "at home");
}

// A move into a folder that went while it ran (a share's, dropped): the
// file operation finds no place for the papers (ENOENT), though each is
// still where it was; the folder is what went, and the message says so.
TEST_F(FileFailureTest, PapersThatStayedBecauseTheirTargetFolderWentSaySo)
{
    QList<FileOps::Result> results;
    for (const char *name : {"a.txt", "b.txt"}) {
        FileOps::Result result;
        result.source = paper(box(), name);
        result.status = FileOps::Status::Failed;
        result.errorNumber = ENOENT;
        results.append(result);
    }
    const QString folderWent = LoadString(IDS_NO_TARGET_FOLDER);
    EXPECT_EQ(FileFailure::NotMoved(results, path("went/Box"), false),
              QStringList({LoadString(IDS_NOT_MOVED), QString::fromUtf8("・a.txt：") + folderWent,
                           QString::fromUtf8("・b.txt：") + folderWent})
                  .join('\n'));
}

// A colleague of a shared box puts a link to the user's folder in the
// place of a folder of a page's pictures the moment the page's move to
// another disk removes it: the move is not told as done, and the user
// reads that the page arrived there, that what was left of it here could
// not go, and why; the user's files stay.
TEST_F(FileFailureTest, AMoveWhoseSourceChangedAsItWasRemovedSaysThePageArrivedAndWhatWasLeft)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 8 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    QDir().mkpath(box() + "/頁.files/sub");
    QDir().mkpath(path("mine"));
    const QString page = paper(box(), "頁.html", "<img src=\"頁.files/sub/a.png\">");
    paper(box() + "/頁.files/sub", "a.png", "png");
    const QString mine = paper(path("mine"), "secret.txt", "the user's own");
    const QString planted = box() + "/頁.files/sub";
    HeldAccess colleague(planted, HeldAccess::On::Opening, [&] {
        if (QFileInfo::exists(page))
            return false;
        return QFile::rename(planted, path("aside")) && QFile::link(path("mine"), planted);
    });
    if (!colleague.watching())
        GTEST_SKIP() << "no permission events of openings here (root only)";
    files.Reload(box());
    QList<FileOps::Result> results;
    QString error;
    EXPECT_FALSE(files.MoveOrCopyPapers({page}, {disk->path()}, FALSE, FALSE, &results, &error));
    ASSERT_TRUE(colleague.acted());
    EXPECT_EQ(error, LoadString(IDS_MOVED_SOURCE_LEFT) + QString::fromUtf8("\n・頁.html：")
                         + LoadString(IDS_CAUSE_CHANGED_MEANWHILE));
    EXPECT_EQ(readFile(mine), "the user's own");
    EXPECT_EQ(readFile(disk->path() + "/頁.files/sub/a.png"), "png");
}

// A box on a share whose server went (a NAS switched off, through sshfs
// as the README mounts it): what cannot be reached there is a network
// folder whose server or network stopped, not a drive that was pulled out.
TEST_F(FileFailureTest, AShareWhoseServerWentIsANetworkFolderThatCannotBeReachedNotAPulledDrive)
{
    QString why;
    const std::unique_ptr<TestMount> share =
        TestMount::share(&why, {"reconnect", "ServerAliveInterval=15", "dir_cache=no"});
    if (!share)
        GTEST_SKIP() << "no share: " << why.toStdString();
    const QString folder = share->path() + "/Box";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/memo.txt", "on the share");
    const QString home = paper(box(), "home.txt", "at home");
    files.Reload(box());
    share->stopServing();
    const QString unreachable = LoadString(IDS_CAUSE_SHARE_UNREACHABLE);

    for (const int err : {EIO, ENOTCONN})
        EXPECT_EQ(FileFailure::Cause(err, folder + "/memo.txt"), unreachable) << err;
    EXPECT_EQ(FileFailure::NotFound(folder + "/memo.txt"),
              LoadString(IDS_CANNOT_OPEN).arg("memo.txt") + '\n' + unreachable);
    QString error;
    EXPECT_FALSE(files.MoveOrCopyPapers({home}, {folder}, FALSE, FALSE, nullptr, &error));
    EXPECT_EQ(error, LoadString(IDS_NOT_MOVED) + QString::fromUtf8("\n・home.txt：") + unreachable);
    EXPECT_EQ(readFile(home), "at home");
}
