#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FirstRead.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <functional>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace StoreTest;

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

// Another program adds to the end of a file.
void appendFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

class CFileSetFilesTest : public StoreFixture
{
protected:
    CFileSetFilesTest()
    {
        QDir().mkpath(box());
        files.SetStoreHost(&host);
    }

    QString box() const { return path("box"); }
    QString paper(const QString &name, const QByteArray &bytes = "text")
    {
        const QString file = box() + "/" + name;
        makeFile(file, "2024-04-01T09:00:00", "2024-04-02T09:00:00", bytes);
        return file;
    }
    void open(const QString &name)
    {
        files.Reload(box());
        files.SetCurSel(files.FindPaper(name));
    }

    FakeHost host;
    CFileSet files;
};

TEST_F(CFileSetFilesTest, AWriteProtectedPaperIsNeverReplacedAndTheUserIsTold)
{
    const QString file = paper("locked.txt", "kept");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    open("locked.txt");
    for (const QString &target : {QString(), file}) {
        QString error;
        EXPECT_FALSE(files.SavePaperText("new text", target, TRUE, "utf-8", {}, &error));
        EXPECT_EQ(error, LoadString(61266));
        EXPECT_EQ(readFile(file), "kept");
    }
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(CFileSetFilesTest, SavingWritesTheCodeAndLineEndsAndKeepsLabelAndCreationTime)
{
    const QString file = paper("memo.txt");
    files.WriteLabel(file, 2);
    const FILETIME created = FileAttributes::creationTime(file);
    open("memo.txt");
    ASSERT_TRUE(files.SavePaperText(u(u"あ\r\nい"), QString(), TRUE, "euc-jp", {"\n", false}));
    EXPECT_EQ(readFile(file).toHex(), "a4a20aa4a4");
    EXPECT_EQ(files.ReadLabel(file, nullptr), 2);
    EXPECT_EQ(FileAttributes::creationTime(file), created);
    // The record knows it was saved.
    const FILEDATA *entry = files.GetFileData(CFileSet::kCurrent);
    EXPECT_EQ(entry->saved, 1);
    EXPECT_EQ(entry->size, 5u);
    EXPECT_EQ(entry->lastWrite, FileTime::toLocal(FileAttributes::lastWriteTime(file)));
    // The code is remembered for the path, and a save without one uses it.
    ASSERT_TRUE(files.SavePaperText("x\r\ny", QString(), FALSE, QString(), {"\r", false}));
    EXPECT_EQ(readFile(file), "x\ry");
    QString code;
    files.GetCurrentCharset(code);
    EXPECT_EQ(code, "euc-jp");
}

TEST_F(CFileSetFilesTest, AConversionThatGivesNothingLeavesTheFileAndSaysSo)
{
    const QString file = paper("keep.txt", "precious");
    open("keep.txt");
    QString error;
    EXPECT_FALSE(files.SavePaperText("new text", QString(), TRUE, "x-no-such-code", {}, &error));
    EXPECT_EQ(readFile(file), "precious");
    EXPECT_EQ(error, QString::fromUtf8("文字変換に失敗したため、保存出来ませんでした。"));
}

TEST_F(CFileSetFilesTest, AStrayByteTheCodeCannotWriteBackLeavesTheFileAndSaysWhy)
{
    const QString file = paper("stray.txt", "\x82\xa0\x82");
    open("stray.txt");
    QString error;
    // The cut lead byte with a letter typed after it would read as "Ｂ".
    EXPECT_FALSE(files.SavePaperText(u(u"あ\xdc82" u"a"), QString(), TRUE, "shift-jis", {}, &error));
    EXPECT_EQ(readFile(file), "\x82\xa0\x82");
    EXPECT_EQ(error, LoadString(IDS_STRAY_BYTES_NOT_HELD).arg("82", "Shift-JIS"));
    // Apart from the letter, it is written as it was.
    EXPECT_TRUE(files.SavePaperText(u(u"あ\xdc82"), QString(), TRUE, "shift-jis", {}, &error));
    EXPECT_EQ(readFile(file), "\x82\xa0\x82");
}

// A child whose files may hold only a few bytes: the save's write fails.
VOPA_TEST_CHILD(limitedSave)
{
    ::signal(SIGXFSZ, SIG_IGN);
    VopaSet::useFile(args.at(1));
    CFileSet files;
    files.Reload(args.at(0));
    files.SetCurSel(files.FindPaper("paper.txt"));
    struct rlimit limit = {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const BOOL saved = files.SavePaperText("a much longer text than four bytes", QString(), TRUE, "utf-8", {}, &error);
    return !saved && error == LoadString(61205) ? 0 : 1;
}

TEST_F(CFileSetFilesTest, AFailedWriteLeavesThePaperAsItWas)
{
    const QString file = paper("paper.txt", "precious");
    files.WriteLabel(file, 3);
    EXPECT_EQ(TestChild::run("limitedSave", {box(), path("registry.ini")}).exitCode, 0);
    EXPECT_EQ(readFile(file), "precious");
    EXPECT_EQ(files.ReadLabel(file, nullptr), 3);
    EXPECT_EQ(QDir(box()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CFileSetFilesTest, SavingWithoutAPaperOrIntoAVanishedFileFails)
{
    files.Reload(box());
    EXPECT_FALSE(files.SavePaperText("x", QString(), TRUE, "utf-8", {}));
    const QString file = paper("gone.txt");
    open("gone.txt");
    QFile::remove(file);
    QString error;
    EXPECT_FALSE(files.SavePaperText("x", QString(), TRUE, "utf-8", {}, &error));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(error, LoadString(61266));
    // A new file is written where a path is given.
    EXPECT_TRUE(files.SavePaperText("x", box() + "/new.txt", FALSE, "utf-8", {}));
    EXPECT_EQ(readFile(box() + "/new.txt"), "x");
}

TEST_F(CFileSetFilesTest, AnotherProgramsChangeIsToldFromThePapersOwnWritesAndTimes)
{
    const QString file = paper("memo.txt", "hello world");
    open("memo.txt");
    // Another program puts a file of these bytes in the paper's place, as
    // editors and version control do.
    const auto replace = [&](const QByteArray &bytes) {
        writeFile(box() + "/.memo.new", bytes);
        const QByteArray from = QFile::encodeName(box() + "/.memo.new");
        ASSERT_EQ(::rename(from.constData(), QFile::encodeName(file).constData()), 0);
    };
    // The same in place, its last-write time put back afterwards.
    const auto overwriteKeepingTime = [&](const QByteArray &bytes) {
        const FILETIME written = FileAttributes::lastWriteTime(file);
        QFile same(file);
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        ASSERT_EQ(same.write(bytes), bytes.size());
        same.close();
        ASSERT_TRUE(FileAttributes::setLastWriteTime(file, written));
    };
    const struct
    {
        const char *what;
        std::function<void()> change;
        bool changed;
    } cases[] = {
        {"rewritten by a temporary and a rename", [&] { replace("HELLO WORLD"); }, true},
        {"replaced, its time put back",
         [&] {
             const FILETIME written = FileAttributes::lastWriteTime(file);
             replace("hello there");
             ASSERT_TRUE(FileAttributes::setLastWriteTime(file, written));
         },
         true},
        {"appended to", [&] { appendFile(file, "!"); }, true},
        {"truncated", [&] { ASSERT_TRUE(QFile::resize(file, 0)); }, true},
        {"overwritten in place, same size and time", [&] { overwriteKeepingTime("HELLO"); }, true},
        // What leaves its bytes as they were loses nothing.
        {"replaced by the same bytes", [&] { replace("hello world"); }, false},
        {"touched", [&] { ASSERT_TRUE(FileAttributes::setLastWriteTime(file, at("2030-01-01T00:00:00"))); }, false},
        {"labelled", [&] { files.WriteLabel(file, 3); }, false},
        {"write-protected and back", [&] {
             ASSERT_TRUE(files.SetReadOnly(TRUE));
             ASSERT_TRUE(files.SetReadOnly(FALSE));
         }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files.SavePaperText("hello world", QString(), TRUE, "utf-8", {}));
        ASSERT_TRUE(files.IsAsLastSeen(file));
        ASSERT_FALSE(files.IsChangedElsewhere(file));
        c.change();
        EXPECT_EQ(bool(files.IsChangedElsewhere(file)), c.changed);
        // A change of the times alone is known from now on.
        EXPECT_EQ(bool(files.IsAsLastSeen(file)), !c.changed);
    }

    // The file renamed by the program is the same file under its new name;
    // a file never read or written here, or gone, is no one's change.
    ASSERT_TRUE(files.SavePaperText("hello world", QString(), TRUE, "utf-8", {}));
    const QString renamed = box() + "/renamed.txt";
    ASSERT_TRUE(QFile::rename(file, renamed));
    files.FollowFileSeen(file, renamed);
    EXPECT_FALSE(files.IsChangedElsewhere(renamed));
    appendFile(renamed, "!");
    EXPECT_TRUE(files.IsChangedElsewhere(renamed));
    writeFile(file, "a new file");
    EXPECT_FALSE(files.IsChangedElsewhere(file));
    ASSERT_TRUE(QFile::remove(renamed));
    EXPECT_FALSE(files.IsChangedElsewhere(renamed));
}

// On a share, another machine's change is known at once, although sshfs
// answers the file's size and times from its cache for 20 s: the change
// must reach a backup, never be overwritten.
TEST_F(CFileSetFilesTest, AnotherMachinesChangeOnAShareIsKnownBeforeTheNextSave)
{
    QString why;
    const std::unique_ptr<TestMount> share = TestMount::share(&why);
    if (!share)
        GTEST_SKIP() << "no share: " << why.toStdString();
    const QString served = share->served() + u(u"/共有の紙.txt");
    const QString file = share->path() + u(u"/共有の紙.txt");
    const auto replace = [&](const QByteArray &bytes) {
        const QString temporary = share->served() + "/elsewhere.tmp";
        writeFile(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(served).constData()), 0);
    };
    const struct
    {
        const char *what;
        std::function<void()> change;
        bool changed;
    } cases[] = {
        {"appended to", [&] { appendFile(served, "AB"); }, true},
        {"replaced by a text of the same size", [&] { replace(QByteArray("共有の紙\r\n本文\r\nXY")); }, true},
        {"rewritten in place", [&] { writeFile(served, "other"); }, true},
        {"left as it was", [] {}, false},
    };
    writeFile(served, "");
    files.Reload(share->path());
    files.SetCurSel(files.FindPaper(file));
    ASSERT_GE(files.GetCurSel(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files.SavePaperText(u(u"共有の紙\r\n本文\r\nAB"), QString(), TRUE, "utf-8", {}));
        // This machine has just asked the file's state, as the list does.
        ASSERT_FALSE(files.IsChangedElsewhere(file));
        c.change();
        EXPECT_EQ(bool(files.IsChangedElsewhere(file)), c.changed);
    }
}

// A paper that is the user's own link is still written where it leads,
// also once another editor put a new file there. A colleague puts a link
// to a file of the user's in the place of a paper the user has open, or on
// the way of the user's link: neither the next save nor the page view's
// write goes through it; the paper takes its name back and the file stays
// as it was.
TEST_F(CFileSetFilesTest, AColleaguesLinkPutInAnOpenPapersPlaceIsNeverWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    const QString real = path("elsewhere/real.txt");
    writeFile(real, "old");
    const QString link = box() + "/link.txt";
    ASSERT_EQ(::symlink("../elsewhere/real.txt", QFile::encodeName(link).constData()), 0);
    open("link.txt");
    ASSERT_TRUE(files.SavePaperText("one", QString(), TRUE, "utf-8", {}));
    writeFile(path("elsewhere/editor.tmp"), "another editor's");
    ASSERT_EQ(::rename(QFile::encodeName(path("elsewhere/editor.tmp")).constData(), QFile::encodeName(real).constData()), 0);
    ASSERT_TRUE(files.SavePaperText("two", QString(), TRUE, "utf-8", {}));
    EXPECT_EQ(readFile(real), "two");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    if (const QString why = OtherAccount::whyNot(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const passwd *colleague = ::getpwnam("nobody");
    ASSERT_NE(colleague, nullptr);
    const QString secret = path(u(u"秘密.txt"));
    writeFile(secret, "the user's own secret");
    for (const bool pageView : {false, true}) {
        SCOPED_TRACE(pageView ? "the page view's write" : "the save");
        const QString file = paper("memo.txt", "old");
        open("memo.txt");
        ASSERT_TRUE(files.SavePaperText("seen", QString(), TRUE, "utf-8", {}));
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::link(secret, file));
        ASSERT_EQ(::lchown(QFile::encodeName(file).constData(), colleague->pw_uid, colleague->pw_gid), 0);
        EXPECT_TRUE(pageView ? files.RewritePaperFile(file, "typed")
                             : files.SavePaperText("typed", QString(), TRUE, "utf-8", {}));
        EXPECT_EQ(readFile(secret), "the user's own secret");
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(readFile(file), "typed");
        ASSERT_TRUE(QFile::remove(file));
    }

    // The user's own link leads into the shared box, where the colleague
    // puts a link of theirs in the place of the file it led to.
    const QString shared = path("elsewhere/shared.txt");
    writeFile(shared, "shared");
    const QString chain = box() + "/chain.txt";
    ASSERT_EQ(::symlink("../elsewhere/shared.txt", QFile::encodeName(chain).constData()), 0);
    open("chain.txt");
    ASSERT_TRUE(files.SavePaperText("seen", QString(), TRUE, "utf-8", {}));
    ASSERT_TRUE(QFile::remove(shared));
    ASSERT_TRUE(QFile::link(secret, shared));
    ASSERT_EQ(::lchown(QFile::encodeName(shared).constData(), colleague->pw_uid, colleague->pw_gid), 0);
    EXPECT_TRUE(files.SavePaperText("typed", QString(), TRUE, "utf-8", {}));
    EXPECT_EQ(readFile(secret), "the user's own secret");
    EXPECT_EQ(readFile(chain), "typed");
}

TEST_F(CFileSetFilesTest, APaperThatIsALinkIsSavedIntoItsTargetOrSaysItPointsAtNothing)
{
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    const QString real = path("elsewhere/real.txt");
    writeFile(real, "old");
    const QString link = box() + "/link.txt";
    ASSERT_EQ(::symlink("../elsewhere/real.txt", QFile::encodeName(link).constData()), 0);
    open("link.txt");
    ASSERT_TRUE(files.SavePaperText("new", QString(), TRUE, "utf-8", {}));
    EXPECT_EQ(readFile(real), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(files.IsChangedElsewhere(link));

    // Its target gone: said in words, and nothing is made anywhere.
    ASSERT_TRUE(QFile::remove(real));
    for (const QString &target : {QString(), link}) {
        QString error;
        EXPECT_FALSE(files.SavePaperText("newer", target, TRUE, "utf-8", {}, &error));
        EXPECT_EQ(error, LoadString(62269).arg("link.txt", real));
    }
    EXPECT_FALSE(QFileInfo::exists(real));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(path("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(CFileSetFilesTest, CopyIntoItsOwnBoxIsRenamedAndKeepsTheLabel)
{
    const QString file = paper("memo.txt");
    files.WriteLabel(file, 2);
    files.Reload(box());
    ASSERT_TRUE(files.MoveOrCopyPapers({file}, {box()}, TRUE, FALSE));
    EXPECT_EQ(files.ReadLabel(box() + "/memo (2).txt", nullptr), 2);
    EXPECT_EQ(files.ReadLabel(file, nullptr), 2);
    EXPECT_EQ(host.folderChanged, 1);
    EXPECT_FALSE(host.saving);
    EXPECT_EQ(host.browserReleased, 0);
}

TEST_F(CFileSetFilesTest, MovesCarryLabelsAndReleaseTheBrowser)
{
    const QString a = paper("a.txt"), b = paper("b.txt");
    files.WriteLabel(a, 1);
    QDir().mkpath(path("other"));
    writeFile(path("other/b.txt"), "taken");
    files.Reload(box());
    // b's name is taken and no one says yes to replacing it: a moves, b stays.
    EXPECT_FALSE(files.MoveOrCopyPapers({a, b}, {path("other")}, FALSE, FALSE));
    EXPECT_EQ(files.ReadLabel(path("other/a.txt"), nullptr), 1);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(readFile(path("other/b.txt")), "taken");
    EXPECT_EQ(host.questions, QList<FileOps::Question>{FileOps::Question::Replace});
    EXPECT_EQ(host.browserReleased, 1);
    // With rename the taken name is numbered.
    EXPECT_TRUE(files.MoveOrCopyPapers({b}, {path("other")}, FALSE, TRUE));
    EXPECT_TRUE(QFile::exists(path("other/b (2).txt")));
}

TEST_F(CFileSetFilesTest, APageNumberedByATakenNameTakesItsFolderAndLinksItUnderThatName)
{
    // A Shift_JIS page captured with its pictures; the other box holds a
    // page of its name already.
    const auto sjis = [](const char16_t *text) { return encodedIn("shift-jis", QString::fromUtf16(text)); };
    const QByteArray head = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">"
                            "</head><body>" + sjis(u"画像の頁 ｢引用｣ ～") + "<br>";
    const QByteArray other = sjis(u"<img src=\"表頁.files/x.png\"> 頁.filesの画像");
    const QByteArray page = head + "<img src=\"%E9%A0%81.files/a.png\">" + sjis(u"<img src=\"頁.files/b.png\">")
        + other + "</body></html>";
    makeFile(box() + "/頁.html", "2024-04-01T09:00:00", "2024-04-02T09:00:00", page);
    QDir().mkpath(box() + "/頁.files");
    QDir().mkpath(path("other"));
    makeFile(box() + "/頁.files/a.png", "2024-04-01T09:00:00", "2024-04-02T09:00:00", "a png");
    makeFile(box() + "/頁.files/b.png", "2024-04-01T09:00:00", "2024-04-02T09:00:00", "b png");
    makeFile(path("other/頁.html"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", "another page");
    files.WriteLabel(box() + "/頁.html", 2);
    files.Reload(box());

    QList<FileOps::Result> results;
    ASSERT_TRUE(files.MoveOrCopyPapers({box() + "/頁.html"}, {path("other")}, FALSE, TRUE, &results));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].target, path("other/頁 (2).html"));
    EXPECT_EQ(readFile(path("other/頁 (2).files/a.png")), "a png");
    EXPECT_EQ(readFile(path("other/頁 (2).files/b.png")), "b png");
    EXPECT_EQ(readFile(path("other/頁.html")), "another page");
    EXPECT_TRUE(QDir(box()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Only the links into its folder changed, byte for byte as the page
    // holds them; its last write and label are as they were.
    EXPECT_EQ(readFile(path("other/頁 (2).html")),
              head + "<img src=\"%E9%A0%81%20%282%29.files/a.png\">" + sjis(u"<img src=\"頁 (2).files/b.png\">") + other
                  + "</body></html>");
    EXPECT_EQ(FileAttributes::lastWriteTime(path("other/頁 (2).html")), at("2024-04-02T09:00:00"));
    EXPECT_EQ(files.ReadLabel(path("other/頁 (2).html"), nullptr), 2);

    // A copy into its own box: the copy links its own folder, the page its.
    ASSERT_TRUE(files.MoveOrCopyPapers({path("other/頁 (2).html")}, {path("other")}, TRUE, FALSE, &results));
    EXPECT_EQ(results[0].target, path("other/頁 (2) (2).html"));
    const QByteArray copy = readFile(path("other/頁 (2) (2).html"));
    EXPECT_TRUE(copy.contains("\"%E9%A0%81%20%282%29%20%282%29.files/a.png\""));
    EXPECT_TRUE(copy.contains(sjis(u"\"頁 (2) (2).files/b.png\"")));
    EXPECT_TRUE(readFile(path("other/頁 (2).html")).contains("\"%E9%A0%81%20%282%29.files/a.png\""));
    EXPECT_EQ(readFile(path("other/頁 (2) (2).files/b.png")), "b png");
}

// A colleague planted only a picture folder of the page's name in the
// shared box, so the page moved there takes a number and its links are led
// into its own folder; right as the page is read for that, the colleague
// puts a link to a file of the user's in its place: that file stays as it
// was, and so does the page, aside.
TEST_F(CFileSetFilesTest, APageSwappedForALinkAsItsLinksAreLedNeverWritesThroughTheLink)
{
    const QByteArray page = "<html><body><img src=\"%E9%A0%81.files/a.png\"></body></html>";
    makeFile(box() + u(u"/頁.html"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", page);
    QDir().mkpath(box() + u(u"/頁.files"));
    makeFile(box() + u(u"/頁.files/a.png"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", "a png");
    QDir().mkpath(path(u(u"shared/頁.files")));
    const QString secret = path(u(u"秘密.txt"));
    makeFile(secret, "2024-04-01T09:00:00", "2024-04-02T09:00:00", "the user's own secret");
    const QString arrived = path(u(u"shared/頁 (2).html")), aside = path("shared/aside.html");
    // Marked where it is: the move renames the same file into the box.
    FirstRead read(box() + u(u"/頁.html"), [&] {
        QFile::rename(arrived, aside);
        QFile::link(secret, arrived);
    });
    if (!read.watching())
        GTEST_SKIP() << "no permission events of file reads here (root only)";
    files.Reload(box());

    QList<FileOps::Result> results;
    files.MoveOrCopyPapers({box() + u(u"/頁.html")}, {path("shared")}, FALSE, FALSE, &results);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].target, arrived);
    ASSERT_TRUE(read.acted());
    EXPECT_EQ(readFile(secret), "the user's own secret");
    EXPECT_EQ(readFile(aside), page);
    EXPECT_TRUE(QFileInfo(arrived).isSymLink());
}

TEST_F(CFileSetFilesTest, MovingIntoAMissingFolderMovesNothing)
{
    const QString a = paper("a.txt");
    files.Reload(box());
    QString error;
    EXPECT_FALSE(files.MoveOrCopyPapers({a}, {path("nowhere")}, FALSE, FALSE, nullptr, &error));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(QStringList{error}, QStringList{QString::fromUtf8("送り先のフォルダが存在しません。")});
}

TEST_F(CFileSetFilesTest, DeletingGoesToTheTrashOrAsksBeforeDeletingForGood)
{
    const QString a = paper("a.txt"), b = paper("b.txt");
    files.Reload(box());
    EXPECT_TRUE(files.DeletePapers({a}, TRUE));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/a.txt"));
    EXPECT_FALSE(files.DeletePapers({b}, FALSE));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(host.questions, QList<FileOps::Question>{FileOps::Question::DeletePermanently});
    host.answer = FileOps::Answer::Yes;
    EXPECT_TRUE(files.DeletePapers({b}, FALSE));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(host.folderChanged, 3);
}

TEST_F(CFileSetFilesTest, ReadOnlySwitch)
{
    const QString file = paper("r.txt");
    files.Reload(box());
    EXPECT_FALSE(files.SetReadOnly(TRUE)); // the new paper
    EXPECT_FALSE(files.IsReadOnly());
    open("r.txt");
    EXPECT_FALSE(files.IsReadOnly());
    EXPECT_TRUE(files.SetReadOnly(TRUE));
    EXPECT_TRUE(files.IsReadOnly());
    EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_TRUE(files.SetReadOnly(FALSE));
    EXPECT_FALSE(files.IsReadOnly());
    files.Reload(path("missing"));
    EXPECT_TRUE(files.IsReadOnly());
}

TEST_F(CFileSetFilesTest, ExtensionClasses)
{
    open("none");
    EXPECT_TRUE(files.IsTextExt()); // the new paper
    EXPECT_TRUE(files.IsTextExt(".TXT"));
    EXPECT_FALSE(files.IsTextExt(".html"));
    EXPECT_TRUE(CFileSet::IsOfficeExt(".Docx"));
    EXPECT_TRUE(CFileSet::IsIchitaroExt(".jtd"));
    EXPECT_TRUE(CFileSet::IsViewerExt(".png"));
    EXPECT_TRUE(CFileSet::IsViewerExt(".xls"));
    EXPECT_FALSE(CFileSet::IsViewerExt(".txt"));
    const struct {
        const char *ext;
        BOOL known;
    } cases[] = {{".html", TRUE}, {".txt", TRUE}, {".pdf", TRUE}, {".ini", TRUE}, {".c", TRUE},
                 {".5", FALSE},   {".a-b", FALSE}, {".", FALSE},  {"", FALSE},    {".zzqq", FALSE}};
    for (const auto &c : cases)
        EXPECT_EQ(files.IsKnownExtension(c.ext), c.known) << c.ext;
    paper("odd.zzqq");
    open("odd.zzqq");
    EXPECT_TRUE(files.IsKnownExtension(".zzqq")); // the current paper's own
    EXPECT_TRUE(CFileSet::IsReservedDeviceName(" com3 "));
    EXPECT_TRUE(CFileSet::IsReservedDeviceName("nul"));
    EXPECT_FALSE(CFileSet::IsReservedDeviceName("COM10"));
    EXPECT_FALSE(CFileSet::IsReservedDeviceName("CON.txt"));
}

TEST_F(CFileSetFilesTest, SubFolderHistoryKeepsOneSubFolderPerFolder)
{
    files.AddSubDirHistory("/d/a/b");
    files.AddSubDirHistory("/d/a/c");
    EXPECT_EQ(files.FindSubDirHistory("/d/a/b"), QString());
    EXPECT_EQ(files.FindSubDirHistory("/d/a/c"), "/d/a/c");
    EXPECT_EQ(files.FindSubDirHistory("/d/a"), "/d/a/c");
    EXPECT_EQ(files.FindSubDirHistory("/d/ab"), QString());
    files.AddSubDirHistory("/d/a");
    EXPECT_EQ(files.FindSubDirHistory("/d/a"), "/d/a/c");

    for (int i = 0; i < 12; ++i)
        files.AddSubDirHistory(QStringLiteral("/e%1/x").arg(i));
    files.AddSubDirHistory("Reg");
    EXPECT_EQ(__GetProfileInt("History\\SubDir", "0", -1), -1); // strings, not numbers
    QString first;
    __GetProfileString("History\\SubDir", "0", first);
    EXPECT_EQ(first, "/e2/x");
    EXPECT_EQ(files.FindSubDirHistory("/e11"), QString());
    EXPECT_EQ(files.FindSubDirHistory("Reg"), QString());
    EXPECT_EQ(files.FindSubDirHistory("/e11"), "/e11/x");
    EXPECT_EQ(files.FindSubDirHistory("/d/a"), QString());
}

TEST_F(CFileSetFilesTest, SelectionIsRememberedUnderThePapersLastWriteTime)
{
    paper("s.txt");
    files.Reload(box());
    files.RememberSelection(5);
    EXPECT_TRUE(VopaSet::instance().keys("RecentSel2").isEmpty());
    open("s.txt");
    files.RememberSelection(42);
    const QString key = CFileSet::FileTimeKey(localAt("2024-04-02T09:00:00"));
    EXPECT_EQ(__GetProfileInt("RecentSel2", key, 0), 42);
    EXPECT_EQ(__GetProfileInt("RecentSel2", "00Time" + key, 0), int(FileTime::toLocal(FileTime::now()).dwHighDateTime));
}

TEST_F(CFileSetFilesTest, CharsetMemory)
{
    QString code;
    files.GetCurrentCharset(code);
    EXPECT_EQ(code, "shift-jis");
    EXPECT_FALSE(files.GetRememberedCharset("/a/b.txt", code));
    EXPECT_EQ(code, "");
    files.RememberCharset("/a/B.txt", "euc-jp");
    EXPECT_TRUE(files.GetRememberedCharset("/a/b.txt", code));
    EXPECT_EQ(code, "euc-jp");
    files.RememberCharset("/a/c.txt", "");
    files.GetCurrentCharset(code);
    files.GetDefaultCharset(code);
    EXPECT_EQ(code, "utf-8");
}

// A move or copy tells the frame how far it is before each paper, so that
// a long one shows it; where the user stops it, the papers not begun stay
// where they are with their labels, and only those that went are done.
TEST_F(CFileSetFilesTest, AMoveTellsHowFarItIsAndStopsWhereTheUserStopsIt)
{
    class StoppingHost : public FakeHost
    {
    public:
        void FileOperationBegins(qsizetype total, bool copy) override { begun.append({total, copy}); }
        bool FileOperationGoesOn(qsizetype done) override
        {
            steps.append(done);
            return done < stopAt;
        }
        void FileOperationEnds() override { ++ended; }

        QList<std::pair<qsizetype, bool>> begun;
        QList<qsizetype> steps;
        int ended = 0;
        qsizetype stopAt = 2;
    } stopping;
    files.SetStoreHost(&stopping);
    QStringList papers;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        papers.append(paper(QString::fromLatin1(name)));
        files.WriteLabel(papers.last(), 3);
    }
    QDir().mkpath(path("other"));
    files.Reload(box());
    QList<FileOps::Result> results;
    QString error;
    EXPECT_FALSE(files.MoveOrCopyPapers(papers, {path("other")}, FALSE, FALSE, &results, &error));
    EXPECT_EQ(stopping.begun, (QList<std::pair<qsizetype, bool>>{{5, false}}));
    EXPECT_EQ(stopping.steps, (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(stopping.ended, 1);
    ASSERT_EQ(results.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QString moved = path("other/") + QFileInfo(papers[i]).fileName();
        EXPECT_EQ(results[i].status, i < 2 ? FileOps::Status::Done : FileOps::Status::Cancelled);
        EXPECT_EQ(QFile::exists(papers[i]), i >= 2);
        EXPECT_EQ(files.ReadLabel(i < 2 ? moved : papers[i], nullptr), 3);
    }
    // A stop is the user's: nothing to read about the papers that stayed.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // A copy that goes on to its end is told as one.
    stopping.stopAt = 100;
    stopping.steps.clear();
    EXPECT_TRUE(files.MoveOrCopyPapers(papers.mid(2), {path("other")}, TRUE, FALSE));
    EXPECT_EQ(stopping.begun.last(), (std::pair<qsizetype, bool>{3, true}));
    EXPECT_EQ(stopping.steps, (QList<qsizetype>{0, 1, 2}));
}

// Within one large file a move to another disk keeps telling the frame how
// far it is, so that its progress window answers; a stop there stops the
// move in the middle of the file, the paper whole where it was and nothing
// of it on the other disk.
TEST_F(CFileSetFilesTest, ALargeFilesMoveTellsHowFarItIsAndStopsInItsMiddle)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 64 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    class StoppingHost : public FakeHost
    {
    public:
        bool FileOperationCopies(qint64 done, qint64 total) override
        {
            told.append({done, total});
            return done < stopAt;
        }
        QList<std::pair<qint64, qint64>> told;
        qint64 stopAt = 0;
    } stopping;
    files.SetStoreHost(&stopping);
    constexpr qint64 kSize = 40 << 20;
    const QString large = paper("large.txt", QByteArray(kSize, 'x'));
    files.Reload(box());
    QList<FileOps::Result> results;
    QString error;
    EXPECT_FALSE(files.MoveOrCopyPapers({large}, {disk->path()}, FALSE, FALSE, &results, &error));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].status, FileOps::Status::Cancelled);
    ASSERT_FALSE(stopping.told.isEmpty());
    EXPECT_LT(stopping.told.first().first, kSize);
    EXPECT_EQ(stopping.told.first().second, kSize);
    EXPECT_TRUE(QDir(disk->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(readFile(large), QByteArray(kSize, 'x'));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    stopping.told.clear();
    stopping.stopAt = kSize + 1;
    EXPECT_TRUE(files.MoveOrCopyPapers({large}, {disk->path()}, FALSE, FALSE));
    EXPECT_GT(stopping.told.size(), 1);
    EXPECT_EQ(QFileInfo(disk->path() + "/large.txt").size(), kSize);
    EXPECT_FALSE(QFileInfo::exists(large));
}
