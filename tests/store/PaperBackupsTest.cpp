#include "store/PaperBackups.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StoreTest;

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

// The permissions in octal, as ls shows them; "none" for nothing there.
std::string modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8).toStdString()
                                                                   : "none";
}

// Debian's umask while it lives.
struct DebianUmask
{
    DebianUmask() : old(::umask(022)) {}
    ~DebianUmask() { ::umask(old); }
    mode_t old;
};

} // namespace

class PaperBackupsTest : public StoreFixture
{
protected:
    PaperBackupsTest()
    {
        QDir().mkpath(box());
        files.SetClock([this] { return now; });
    }

    QString box() const { return path("box"); }
    QString folder() const { return path("Backup/"); }
    PaperBackups backups() { return PaperBackups(folder(), [this] { return now; }); }
    void open(const QString &name)
    {
        files.Reload(box());
        files.SetCurSel(files.FindPaper(name));
        taken = 0;
    }
    QStringList backupFiles() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void age(const QString &name, qint64 seconds)
    {
        const QString file = folder() + name;
        ASSERT_TRUE(FileAttributes::setLastWriteTime(file, FileTime::fromDateTime(now.addSecs(-seconds))));
    }

    QDateTime now = QDateTime::fromString("2024-05-20T10:30:05", Qt::ISODate);
    CFileSet files;
    int taken = 0;
};

TEST_F(PaperBackupsTest, NamesCarryTheCopyTimeAndTheTitleWithinTheNameLimit)
{
    EXPECT_EQ(PaperBackups::BackupName(now, u(u"メモ")), u(u"2024-05-20-10-30-05 - メモ.bak"));
    // A title as long as a file name may be is shortened, not refused.
    const QString name = PaperBackups::BackupName(now, QString(90, u'長'));
    EXPECT_LE(QFile::encodeName(name).size(), NAME_MAX);
    EXPECT_TRUE(name.startsWith("2024-05-20-10-30-05 - 長"));
    EXPECT_TRUE(name.endsWith("長.bak"));
}

TEST_F(PaperBackupsTest, BackupsOfOneOverlongTitleInOneSecondAreEachKeptUnderTheirOwnNumber)
{
    // Letters of one byte, of three, and of four (two UTF-16 units each,
    // never cut in half), each far past the name limit.
    const QStringList titles = {QString(300, u'a'), QString(90, u'漢'), u(u"𠮷").repeated(80)};
    for (const QString &title : titles) {
        SCOPED_TRACE(title.left(1).toStdString());
        QDir(folder()).removeRecursively();
        PaperBackups kept = backups();
        QStringList paths = {kept.WriteBackup("first", title), kept.WriteBackup("second", title),
                             kept.WriteBackup("third", title)};
        paths.append(kept.KeepCopy(paths[2], title));
        EXPECT_EQ(backupFiles().size(), 4);
        const QList<QByteArray> contents = {"first", "second", "third", "third"};
        for (int i = 0; i < 4; ++i) {
            const QString name = QFileInfo(paths[i]).fileName();
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(readFile(paths[i]), contents[i]);
            EXPECT_LE(QFile::encodeName(name).size(), NAME_MAX);
            EXPECT_TRUE(name.startsWith("2024-05-20-10-30-05 - " + title.left(2)));
            EXPECT_FALSE(name.contains(QChar(0xFFFD)));
            EXPECT_EQ(name.endsWith(QStringLiteral(" (%1).bak").arg(i + 1)), i > 0);
        }
    }
}

TEST_F(PaperBackupsTest, OneBackupPerOpeningWithThePapersBytes)
{
    makeFile(box() + "/memo.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00", "before the edit");
    makeFile(box() + "/other.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00", "other");
    open("memo.txt");
    EXPECT_TRUE(backups().MakeBackupCopy(files, taken));
    EXPECT_EQ(taken, 1);
    // Typing on and saving again in the same opening makes no second copy.
    now = now.addSecs(5);
    writeFile(box() + "/memo.txt", "after the edit");
    EXPECT_FALSE(backups().MakeBackupCopy(files, taken));
    EXPECT_EQ(backupFiles(), QStringList({"2024-05-20-10-30-05 - memo.bak"}));
    EXPECT_EQ(readFile(folder() + "2024-05-20-10-30-05 - memo.bak"), "before the edit");

    // Opening another paper and editing it makes its own backup.
    open("other.txt");
    EXPECT_TRUE(backups().MakeBackupCopy(files, taken));
    EXPECT_EQ(backupFiles(), QStringList({"2024-05-20-10-30-05 - memo.bak", "2024-05-20-10-30-10 - other.bak"}));

    // The new paper has no file to keep.
    files.SetCurSel(CFileSet::kNewPaper);
    taken = 0;
    EXPECT_FALSE(backups().MakeBackupCopy(files, taken));
    EXPECT_EQ(taken, 0);
}

TEST_F(PaperBackupsTest, AFailedCopyIsNotTriedAgainInTheSameOpening)
{
    makeFile(box() + "/gone.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00");
    open("gone.txt");
    QFile::remove(box() + "/gone.txt");
    EXPECT_TRUE(backups().MakeBackupCopy(files, taken));
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(backupFiles().isEmpty());
}

TEST_F(PaperBackupsTest, TheBackupFolderIsMadeWhenMissing)
{
    makeFile(box() + "/memo.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00", "x");
    ASSERT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(backups().CopyPaper(box() + "/memo.txt", "memo"));
    EXPECT_EQ(backupFiles().size(), 1);

    // On a first run the data folder above it is missing too.
    const QString deeper = path("Vopa Data/Backup/");
    ASSERT_FALSE(QFileInfo::exists(path("Vopa Data")));
    open("memo.txt");
    EXPECT_TRUE(PaperBackups(deeper, [this] { return now; }).MakeBackupCopy(files, taken));
    EXPECT_EQ(QDir(deeper).entryList(QDir::Files).size(), 1);
}

// What the folder holds is the user's alone, whatever the umask: the
// folder is 0700 (one an older version left open to others is closed),
// typing written here is 0600 whoever may read its paper, and a copy keeps
// its paper's permissions, never more.
TEST_F(PaperBackupsTest, TheFolderAndTheTypingItKeepsAreTheUsersAlone)
{
    const DebianUmask umask;
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    for (const mode_t paper : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(QString::number(paper, 8).toStdString());
        const QString path = box() + QStringLiteral("/p%1.txt").arg(paper, 0, 8);
        writeFile(path, "the paper");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), paper), 0);
        PaperBackups kept = backups();
        EXPECT_EQ(modeOf(kept.WriteBackup("typed", "p")), "600");
        EXPECT_EQ(modeOf(kept.KeepCopy(path, "p")), QString::number(paper, 8).toStdString());
    }
    EXPECT_EQ(modeOf(QDir::cleanPath(folder())), "700");

    // A folder made anew, its data folder too.
    const QString fresh = path("Vopa Data/Backup/");
    EXPECT_EQ(modeOf(PaperBackups(fresh, [this] { return now; }).WriteBackup("typed", "p")), "600");
    EXPECT_EQ(modeOf(QDir::cleanPath(fresh)), "700");
}

// A link in the folder's place, or a folder another user made there (open
// to all, as one planted to catch the backups), is never used: nothing is
// written there, listed from it or deleted in it.
TEST_F(PaperBackupsTest, AFolderNotTheUsersOwnIsNeverUsed)
{
    writeFile(box() + "/memo.txt", "private words");
    const QString elsewhere = path("elsewhere");
    struct Case
    {
        const char *what;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"a link to a folder of the user's",
         [&] { return QDir().mkpath(elsewhere) && QFile::link(elsewhere, QDir::cleanPath(folder())); }},
        {"a folder of another user's, open to all",
         [&] {
             const passwd *other = ::getpwnam("nobody");
             const QByteArray native = QFile::encodeName(QDir::cleanPath(folder()));
             return other && QDir().mkpath(folder()) && ::chown(native.constData(), other->pw_uid, other->pw_gid) == 0
                 && ::chmod(native.constData(), 0777) == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QDir::cleanPath(folder()));
        QDir(folder()).removeRecursively();
        QDir(elsewhere).removeRecursively();
        if (!c.plant()) {
            ASSERT_NE(::geteuid(), 0u) << "the folder could not be planted";
            continue; // only root gives a folder to another user
        }
        const QString planted = QFileInfo(folder()).canonicalFilePath();
        writeFile(planted + "/2024-05-01-08-00-00 - theirs.bak", "theirs");
        PaperBackups kept = backups();
        EXPECT_TRUE(kept.WriteBackup("private words", "memo").isEmpty());
        // Told as a folder the user may not write in (never as a name taken).
        EXPECT_EQ(errno, EACCES);
        EXPECT_TRUE(kept.KeepCopy(box() + "/memo.txt", "memo").isEmpty());
        EXPECT_FALSE(kept.CopyPaper(box() + "/memo.txt", "memo"));
        EXPECT_TRUE(kept.List().isEmpty());
        kept.DeleteAll();
        EXPECT_EQ(QDir(planted).entryList(QDir::Files), QStringList{"2024-05-01-08-00-00 - theirs.bak"});
    }
    QFile::remove(QDir::cleanPath(folder()));
    QDir(folder()).removeRecursively();
}

TEST_F(PaperBackupsTest, APaperUnsavedForFortyDaysGetsAFreshBackupThatThePurgeKeeps)
{
    // Last saved 40 days ago, backed up today.
    makeFile(box() + "/old.txt", "2024-01-01T09:00:00", "2024-04-10T10:30:05", "old");
    ASSERT_TRUE(backups().CopyPaper(box() + "/old.txt", "old"));
    const QString fresh = "2024-05-20-10-30-05 - old.bak";
    EXPECT_EQ(FileTime::toDateTimeUtc(FileAttributes::lastWriteTime(folder() + fresh)), now);
    EXPECT_EQ(backups().Purge(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder() + fresh));

    // By whole days: 30 days and some hours stay, 31 days go.
    QDir().mkpath(folder());
    writeFile(folder() + "thirty.bak", "t");
    age("thirty.bak", 30 * 86400 + 23 * 3600);
    writeFile(folder() + "thirtyone.bak", "t");
    age("thirtyone.bak", 31 * 86400);
    writeFile(folder() + "notabackup.txt", "t");
    age("notabackup.txt", 90 * 86400);
    EXPECT_EQ(backups().Purge(), 1);
    EXPECT_EQ(backupFiles(), QStringList({fresh, "notabackup.txt", "thirty.bak"}));
}

TEST_F(PaperBackupsTest, AShortShiftJisBackupIsShownAsShiftJis)
{
    QDir().mkpath(folder());
    // "表示" in Shift_JIS: EUC-JP reads these bytes too, its first as a C1 control.
    writeFile(folder() + "2024-05-01-08-00-00 - sjis.bak", QByteArray::fromHex("955c8ea6"));
    CTextCodeConverter converter;
    QString charset, text;
    ASSERT_TRUE(backups().ReadBackup("2024-05-01-08-00-00 - sjis.bak", converter, "utf-8", charset, text));
    EXPECT_EQ(charset, "shift-jis");
    EXPECT_EQ(text, u(u"表示"));
}

TEST_F(PaperBackupsTest, TheBrowserListsOldestFirstShowsInTheDetectedOrChosenCodeAndDeletesAll)
{
    QDir().mkpath(folder());
    const QString eucName = "2024-05-02-08-00-00 - euc.bak";
    // "日本語の文章です。" in EUC-JP, long enough to be told from Shift_JIS.
    const QByteArray euc = QByteArray::fromHex("c6fccbdcb8eca4cecab8becfa4c7a4b9a1a3").repeated(4);
    writeFile(folder() + eucName, euc);
    writeFile(folder() + "2024-05-01-08-00-00 - first.bak", "plain");
    writeFile(folder() + "2024-05-03-08-00-00 - utf.bak", u(u"テキスト").toUtf8());
    PaperBackups browser = backups();
    EXPECT_EQ(browser.List(), QStringList({"2024-05-01-08-00-00 - first.bak", eucName, "2024-05-03-08-00-00 - utf.bak"}));

    CTextCodeConverter converter;
    QString charset, text;
    ASSERT_TRUE(browser.ReadBackup(eucName, converter, "utf-8", charset, text));
    EXPECT_EQ(charset, "euc-jp");
    EXPECT_EQ(PaperBackups::IndexOfCharset(charset), 2);
    EXPECT_EQ(text, u(u"日本語の文章です。日本語の文章です。日本語の文章です。日本語の文章です。"));
    // The same bytes read in the code the user chose.
    charset = PaperBackups::CharsetOfIndex(0);
    ASSERT_TRUE(browser.ReadBackup(eucName, converter, "utf-8", charset, text));
    EXPECT_EQ(charset, "utf-8");
    EXPECT_NE(text, u(u"日本語の文章です。日本語の文章です。日本語の文章です。日本語の文章です。"));

    // ASCII text takes the default code.
    charset.clear();
    ASSERT_TRUE(browser.ReadBackup("2024-05-01-08-00-00 - first.bak", converter, "shift-jis", charset, text));
    EXPECT_EQ(text, "plain");
    charset.clear();
    EXPECT_FALSE(browser.ReadBackup("missing.bak", converter, "utf-8", charset, text));

    browser.DeleteAll();
    EXPECT_TRUE(browser.List().isEmpty());
}

TEST_F(PaperBackupsTest, CodeChoiceTable)
{
    const QStringList names = {"utf-8", "shift-jis", "euc-jp", "iso-8859-1", "gb2312",
                               "big5", "euc-kr", "johab", "_autodetect_all"};
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(PaperBackups::CharsetOfIndex(i), names[i]);
        EXPECT_EQ(PaperBackups::IndexOfCharset(names[i].toUpper()), i);
    }
    EXPECT_EQ(PaperBackups::CharsetOfIndex(9), "utf-8");
    EXPECT_EQ(PaperBackups::CharsetOfIndex(-1), "utf-8");
    EXPECT_EQ(PaperBackups::IndexOfCharset("Shift_JIS"), 1);
    EXPECT_EQ(PaperBackups::IndexOfCharset("iso-2022-jp"), 0);
}
