// Papers of a box that colleagues share on one machine: a save, a save cut
// short and a move keep who may read and write the paper. The test runs as
// root and makes the accounts' processes itself (ids no account uses), so
// it skips elsewhere.

#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FileOps.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;

namespace {

// The colleague who made the paper, the user who saves it, someone the
// paper's access list lets write it; the colleagues' group and the user's own.
constexpr uid_t kColleague = 4087001, kUser = 4087002, kListed = 4087003;
constexpr gid_t kTeam = 4087010, kUserGroup = 4087011;

QString whyNot()
{
    if (::geteuid() != 0)
        return QStringLiteral("only root can make another account's papers and processes");
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty())
        return QStringLiteral("setfacl and getfacl (package acl) are missing");
    return {};
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// The access list as getfacl shows it, without the header that names the file.
QByteArray accessList(const QString &path)
{
    return run(QStringLiteral("getfacl"), {QStringLiteral("-c"), QStringLiteral("-n"), path});
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder every account can reach, made by root; removed at the end.
struct SharedFolder
{
    SharedFolder()
    {
        QByteArray pattern("/tmp/vopa-shared-XXXXXX");
        if (::mkdtemp(pattern.data()))
            path = QFile::decodeName(pattern);
    }
    ~SharedFolder()
    {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
    QString path;
};

// A paper of owner in the team's group, 0660, that the access list lets
// kListed write too, with an attribute of the colleagues' own.
void makePaper(const QString &path, const QByteArray &text, uid_t owner)
{
    TestFiles::writeFile(path, text);
    const QByteArray p = QFile::encodeName(path);
    ASSERT_EQ(::chown(p.constData(), owner, kTeam), 0);
    ASSERT_EQ(::chmod(p.constData(), 0660), 0);
    ASSERT_TRUE(run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:%1:rw-").arg(kListed), path})
                    .isEmpty());
    ASSERT_TRUE(FileAttributes::write(path, "user.memo", "会議"));
}

// What must stay of a paper whoever saves it.
struct Access
{
    uid_t owner;
    gid_t group;
    mode_t mode;
    QByteArray list;
    QByteArray memo;
    bool operator==(const Access &) const = default;
};

Access accessOf(const QString &path)
{
    const struct stat st = statOf(path);
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), accessList(path),
            FileAttributes::read(path, "user.memo").value_or("(none)")};
}

void PrintTo(const Access &a, std::ostream *out)
{
    *out << a.owner << ':' << a.group << ' ' << std::oct << a.mode << std::dec << ' ' << a.memo.toStdString() << '\n'
         << a.list.toStdString();
}

// The user's process: its own group first, and the team's.
int becomeTheUser()
{
    const gid_t groups[] = {kUserGroup, kTeam};
    if (::setgroups(2, groups) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0)
        return TestChild::fail(QStringLiteral("cannot become the user"));
    return 0;
}

QByteArray textOf(const QString &fill, const QString &size)
{
    return QByteArray(size.toLongLong(), fill.toLatin1().at(0));
}

void killHere()
{
    ::raise(SIGKILL);
}

// The folder as a box of the team's: owner's, the team's group, mode.
void shareWithTheTeam(const SharedFolder &folder, uid_t owner, mode_t mode)
{
    ASSERT_FALSE(folder.path.isEmpty());
    const QByteArray f = QFile::encodeName(folder.path);
    ASSERT_EQ(::chown(f.constData(), owner, kTeam), 0);
    ASSERT_EQ(::chmod(f.constData(), mode), 0);
}

// A folder of the colleagues (the team's group) with the colleague's paper
// the user saves, "paper.txt", and the user's own "mine.txt" (0644).
constexpr char kUsersText[] = "the user's own text\n";

void makeUsersPaper(const QString &path)
{
    TestFiles::writeFile(path, kUsersText);
    const QByteArray p = QFile::encodeName(path);
    ASSERT_EQ(::chown(p.constData(), kUser, kUserGroup), 0);
    ASSERT_EQ(::chmod(p.constData(), 0644), 0);
}

// The hidden entries of folder.
QStringList hiddenEntries(const QString &folder)
{
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

// args: the paper, the character its new text is made of, the text's size.
VOPA_TEST_CHILD(saveAsTheUser)
{
    if (becomeTheUser() != 0)
        return 1;
    QString error;
    return AtomicFile::write(args.at(0), textOf(args.at(1), args.at(2)), &error) ? 0 : TestChild::fail(error);
}

// args: the paper, the character its new text is made of, the text's
// size: read to be written back, as a page whose links are led.
VOPA_TEST_CHILD(rewriteAsTheUser)
{
    if (becomeTheUser() != 0)
        return 1;
    QString error;
    const AtomicFile::Held held = AtomicFile::readToRewrite(args.at(0));
    return AtomicFile::rewrite(held, textOf(args.at(1), args.at(2)), false, &error) ? 0 : TestChild::fail(error);
}

// args: a file of the program's own, its new text.
VOPA_TEST_CHILD(writeOwnAsTheUser)
{
    if (becomeTheUser() != 0)
        return 1;
    QString error;
    return AtomicFile::writeOwn(args.at(0), args.at(1).toUtf8(), &error) ? 0 : TestChild::fail(error);
}

// The same, killed once the first piece of an in-place write is written.
VOPA_TEST_CHILD(saveAsTheUserAndDie)
{
    if (becomeTheUser() != 0)
        return 1;
    AtomicFile::watchInPlaceWrites(killHere);
    AtomicFile::write(args.at(0), textOf(args.at(1), args.at(2)));
    return TestChild::fail(QStringLiteral("the save was not written in place"));
}

// args: the account, the user's save's record, the user's paper. A
// colleague who can read the user's paper makes the record an order to
// write into it: a second name for the record (as protected_hardlinks lets
// whoever may read and write a file link it), the order written there.
VOPA_TEST_CHILD(forgeAsAColleague)
{
    const uid_t account = args.at(0).toUInt();
    const gid_t groups[] = {kTeam};
    if (::setgroups(account == kColleague ? 1 : 0, groups) != 0 || ::setgid(account == kColleague ? kTeam : account) != 0
        || ::setuid(account) != 0)
        return TestChild::fail(QStringLiteral("cannot become the colleague"));
    const QByteArray record = QFile::encodeName(args.at(1));
    const QByteArray second = QFile::encodeName(QFileInfo(args.at(1)).path() + "/.mine.txt.voparedo-Forged");
    if (::link(record.constData(), second.constData()) != 0) {
        std::printf("no second name: %s\n", std::strerror(errno));
        return 0;
    }
    const int fd = ::open(second.constData(), O_WRONLY | O_TRUNC);
    const QByteArray order = TestFiles::redoRecordFor(args.at(2), "この行は colleague が書いた\n");
    if (fd < 0 || ::write(fd, order.constData(), size_t(order.size())) != order.size())
        std::printf("no order written: %s\n", std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return 0;
}

// The user's program opens the box: its sweep, whatever it settles.
VOPA_TEST_CHILD(openTheBoxAsTheUser)
{
    if (becomeTheUser() != 0)
        return 1;
    AtomicFile::removeStaleTemporaries(args.at(0));
    return 0;
}

// A look at the folder by the user's program (as a scan of the box makes).
VOPA_TEST_CHILD(sweepAsTheUser)
{
    if (becomeTheUser() != 0)
        return 1;
    // How many records the sweep is to settle: one, unless told.
    const int settled = AtomicFile::removeStaleTemporaries(args.at(0));
    return settled == args.value(1, QStringLiteral("1")).toInt() ? 0 : TestChild::fail(QStringLiteral("%1 settled").arg(settled));
}

TEST(SharedPaper, ASaveKeepsOwnerGroupModeAccessListAndAttributes)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct
    {
        const char *what;
        mode_t folderMode;
        uid_t paperOwner;
    } cases[] = {
        {"a colleague's paper in a setgid group folder", 02770, kColleague},
        {"a colleague's paper in a plain group folder", 0770, kColleague},
        {"the user's own paper in the team's group", 0770, kUser},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder folder;
        ASSERT_FALSE(folder.path.isEmpty());
        const QByteArray f = QFile::encodeName(folder.path);
        ASSERT_EQ(::chown(f.constData(), kColleague, kTeam), 0);
        ASSERT_EQ(::chmod(f.constData(), c.folderMode), 0);
        const QString paper = folder.path + QString::fromUtf8("/議事録.txt");
        makePaper(paper, "old text", c.paperOwner);
        const Access before = accessOf(paper);
        ASSERT_NE(before.list.indexOf(QByteArray("user:") + QByteArray::number(kListed)), -1) << before.list.data();

        TestChild::Result saved = TestChild::run("saveAsTheUser", {paper, "n", "12"});
        ASSERT_EQ(saved.exitCode, 0) << saved.output.toStdString();
        EXPECT_EQ(readFile(paper), QByteArray(12, 'n'));
        EXPECT_EQ(accessOf(paper), before);
        EXPECT_EQ(entries(folder.path), QStringList({QString::fromUtf8("議事録.txt")}));

        // So does a rewrite of what was read (a page's links led, a code
        // converted).
        TestChild::Result rewritten = TestChild::run("rewriteAsTheUser", {paper, "r", "14"});
        ASSERT_EQ(rewritten.exitCode, 0) << rewritten.output.toStdString();
        EXPECT_EQ(readFile(paper), QByteArray(14, 'r'));
        EXPECT_EQ(accessOf(paper), before);
        EXPECT_EQ(entries(folder.path), QStringList({QString::fromUtf8("議事録.txt")}));
    }
}

// Killed in the middle of writing a colleague's paper in place: the user's
// next sweep finishes the save, unless someone wrote the paper since, whose
// text then stays, with the user's beside it in the record.
TEST(SharedPaper, ASaveKilledInTheMiddleOfWritingInPlaceLosesNothing)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const bool writtenSince : {false, true}) {
        SCOPED_TRACE(writtenSince ? "written by the colleague since" : "left as the write left it");
        SharedFolder folder;
        ASSERT_FALSE(folder.path.isEmpty());
        const QByteArray f = QFile::encodeName(folder.path);
        ASSERT_EQ(::chown(f.constData(), kColleague, kTeam), 0);
        ASSERT_EQ(::chmod(f.constData(), 02770), 0);
        const QString paper = folder.path + "/paper.txt";
        // Longer than one piece of the write, and the new text longer than the old.
        const qsizetype oldSize = 3 << 20, newSize = (3 << 20) + 5;
        makePaper(paper, QByteArray(oldSize, 'o'), kColleague);
        const Access before = accessOf(paper);

        std::unique_ptr<QProcess> child(
            TestChild::start("saveAsTheUserAndDie", {paper, "n", QString::number(newSize)}));
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();

        // Cut in the middle: the paper is neither text, and the new one is
        // whole beside it in a hidden record of the user's.
        const QByteArray cut = readFile(paper);
        EXPECT_TRUE(cut.startsWith(QByteArray(1 << 20, 'n')));
        EXPECT_TRUE(cut.endsWith('o')) << cut.size() << " " << cut.count('n') << " " << int(cut.back());
        const QStringList left = entries(folder.path);
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        const QString record = folder.path + '/' + left.first();
        EXPECT_TRUE(AtomicFile::isTemporaryName(QFile::encodeName(left.first())));
        EXPECT_TRUE(readFile(record).startsWith(QByteArray(newSize, 'n')));
        EXPECT_EQ(statOf(record).st_uid, kUser);

        // Another account's sweep leaves it; the user's finishes the save.
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(folder.path), 0);
        EXPECT_TRUE(QFile::exists(record));
        QFile colleagues(paper);
        if (writtenSince) {
            ASSERT_TRUE(colleagues.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_EQ(colleagues.write("書き直しました\n"), qint64(strlen("書き直しました\n")));
            colleagues.close();
        }
        TestChild::Result swept = TestChild::run("sweepAsTheUser", {folder.path, writtenSince ? "0" : "1"});
        EXPECT_EQ(swept.exitCode, 0) << swept.output.toStdString();
        EXPECT_EQ(accessOf(paper), before);
        if (writtenSince) {
            EXPECT_EQ(readFile(paper), "書き直しました\n");
            EXPECT_TRUE(readFile(record).startsWith(QByteArray(newSize, 'n')));
        } else {
            EXPECT_EQ(readFile(paper), QByteArray(newSize, 'n'));
            EXPECT_EQ(entries(folder.path), QStringList({"paper.txt"}));
        }
    }
}

// The record of a save killed in the middle of writing a colleague's paper
// is the user's alone: a colleague who may write that paper (through the
// group, in a setgid or a sticky folder, or an access list entry alone)
// can neither give it a second name nor fill it with an order to write
// into the user's own paper; the user's next sweep finishes the save.
TEST(SharedPaper, AColleagueCannotTurnTheRecordOfASaveIntoAnOrderToWriteTheUsersPaper)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct
    {
        const char *what;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t colleague;
    } cases[] = {
        {"a member of the group, in a setgid folder", kColleague, 02770, kColleague},
        {"a member of the group, in a sticky folder of no one's", 0, 01777, kColleague},
        {"a colleague with access list entries alone", kColleague, 0770, kListed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder folder;
        ASSERT_NO_FATAL_FAILURE(shareWithTheTeam(folder, c.folderOwner, c.folderMode));
        // The listed colleague may write in the folder, and the folder
        // gives new files an entry for them.
        for (const QString &entry : {QStringLiteral("u:%1:rwx"), QStringLiteral("d:u:%1:rw-")}) {
            ASSERT_TRUE(run(QStringLiteral("setfacl"), {QStringLiteral("-m"), entry.arg(kListed), folder.path}).isEmpty());
        }
        const QString paper = folder.path + "/paper.txt", mine = folder.path + "/mine.txt";
        makePaper(paper, QByteArray(3 << 20, 'o'), kColleague);
        makeUsersPaper(mine);
        const struct stat minesBefore = statOf(mine);

        std::unique_ptr<QProcess> child(
            TestChild::start("saveAsTheUserAndDie", {paper, "n", QString::number((3 << 20) + 5)}));
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
        const QStringList records = hiddenEntries(folder.path);
        ASSERT_EQ(records.size(), 1) << records.join(' ').toStdString();
        const QString record = folder.path + '/' + records.first();
        EXPECT_EQ(statOf(record).st_mode & 07777, mode_t(0600));
        EXPECT_EQ(accessList(record).indexOf("user:4087"), -1) << accessList(record).data();

        TestChild::Result forged = TestChild::run("forgeAsAColleague", {QString::number(c.colleague), record, mine});
        ASSERT_EQ(forged.exitCode, 0) << forged.output.toStdString();
        TestChild::Result opened = TestChild::run("openTheBoxAsTheUser", {folder.path});
        ASSERT_EQ(opened.exitCode, 0) << opened.output.toStdString();

        EXPECT_EQ(readFile(mine), kUsersText);
        EXPECT_EQ(statOf(mine).st_ino, minesBefore.st_ino);
        EXPECT_EQ(readFile(paper), QByteArray((3 << 20) + 5, 'n'));
    }
}

// A file of the record's name that is not the user's alone is never acted
// on, whatever it orders: another name for it, rights for others, another
// owner. (protected_hardlinks keeps others from linking a record that is
// the user's alone; a machine that turned it off would let them.)
TEST(SharedPaper, ARecordThatIsNotTheUsersAloneIsNeverActedOn)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct
    {
        const char *what;
        std::function<void(const QString &record)> plant;
    } cases[] = {
        {"with a second name",
         [](const QString &record) {
             ASSERT_EQ(::link(QFile::encodeName(record).constData(),
                              QFile::encodeName(QFileInfo(record).path() + "/.old.txt.voparedo-Second").constData()),
                       0);
         }},
        {"that the group may write",
         [](const QString &record) { ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0660), 0); }},
        {"that an access list entry lets a colleague write",
         [](const QString &record) {
             ASSERT_TRUE(
                 run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:%1:rw-").arg(kColleague), record})
                     .isEmpty());
         }},
        {"of another account's",
         [](const QString &record) { ASSERT_EQ(::chown(QFile::encodeName(record).constData(), kColleague, kTeam), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder folder;
        ASSERT_NO_FATAL_FAILURE(shareWithTheTeam(folder, kColleague, 02770));
        const QString mine = folder.path + "/mine.txt";
        makeUsersPaper(mine);
        const QString record = folder.path + "/.mine.txt.voparedo-Forged";
        TestFiles::writeFile(record, TestFiles::redoRecordFor(mine, "この行は colleague が書いた\n"));
        ASSERT_EQ(::chown(QFile::encodeName(record).constData(), kUser, kUserGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0600), 0);
        ASSERT_NO_FATAL_FAILURE(c.plant(record));

        TestChild::Result opened = TestChild::run("openTheBoxAsTheUser", {folder.path});
        ASSERT_EQ(opened.exitCode, 0) << opened.output.toStdString();
        EXPECT_EQ(readFile(mine), kUsersText);
        EXPECT_TRUE(QFile::exists(record));
    }
}

// The box's own list, last written by a colleague whose umask left it
// 0644: the user's program still writes it, as the shared folder allows.
TEST(SharedPaper, TheBoxsOwnFilesAColleagueWroteLastAreWrittenStill)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SharedFolder folder;
    ASSERT_FALSE(folder.path.isEmpty());
    const QByteArray f = QFile::encodeName(folder.path);
    ASSERT_EQ(::chown(f.constData(), kColleague, kTeam), 0);
    ASSERT_EQ(::chmod(f.constData(), 02770), 0);
    const QString list = folder.path + "/Arrange.ini";
    TestFiles::writeFile(list, "colleague's order");
    const QByteArray l = QFile::encodeName(list);
    ASSERT_EQ(::chown(l.constData(), kColleague, kTeam), 0);
    ASSERT_EQ(::chmod(l.constData(), 0644), 0);

    TestChild::Result written = TestChild::run("writeOwnAsTheUser", {list, "user's order"});
    EXPECT_EQ(written.exitCode, 0) << written.output.toStdString();
    EXPECT_EQ(readFile(list), "user's order");
    EXPECT_EQ(statOf(list).st_gid, kTeam);
    EXPECT_EQ(entries(folder.path), QStringList({"Arrange.ini"}));
}

TEST(SharedPaper, AMoveToAnotherFileSystemKeepsOwnerGroupModeAccessListAndAttributes)
{
    if (const QString why = whyNot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QString why;
    const std::unique_ptr<TestMount> memory = TestMount::smallDisk(&why);
    if (!memory)
        GTEST_SKIP() << why.toStdString();
    SharedFolder folder;
    ASSERT_FALSE(folder.path.isEmpty());
    const QString paper = folder.path + "/paper.txt";
    makePaper(paper, "text", kColleague);
    Access before = accessOf(paper);
    if (!FileAttributes::supported(memory->path()))
        before.memo = "(none)"; // where the file system keeps no attributes of users

    const QList<FileOps::Result> moved = FileOps::move({paper}, memory->path(), {});
    ASSERT_EQ(moved.size(), 1);
    ASSERT_TRUE(moved.first().done()) << moved.first().error.toStdString();
    EXPECT_FALSE(QFile::exists(paper));
    EXPECT_EQ(readFile(moved.first().target), "text");
    EXPECT_EQ(accessOf(moved.first().target), before);
}
