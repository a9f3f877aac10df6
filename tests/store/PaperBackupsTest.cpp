#include "store/PaperBackups.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>

using namespace StoreTest;

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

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
