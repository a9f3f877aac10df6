// Another program changes the open paper's file while the window stays
// active: before the next pause writes the typing over it, the other
// program's version is kept in a backup and the user is told where; the
// program's own writes never count as such a change.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"

#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

class ChangedElsewhereTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
        // The window is active and the user types into it.
        frame->LoadWindow(0, SW_SHOWNORMAL);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void prepare() override
    {
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "memo.txt"})
            write(box + '/' + name, "hello");
    }

    void openAndFocus(const QString &name)
    {
        ASSERT_TRUE(open(name));
        editor()->setFocus();
        ASSERT_TRUE(editor()->hasFocus());
    }

    // A pause of the typing after text was typed at the end.
    void typeAndPause(const QString &text)
    {
        typeAtEnd(text);
        expireSaveTimer();
    }

    // The backups holding exactly bytes.
    QStringList backupsHolding(const QByteArray &bytes) const
    {
        QStringList found = backups();
        found.removeIf([&](const QString &path) { return read(path) != bytes; });
        return found;
    }

    // Another program puts a file holding bytes in the place of path.
    static void replaceByRename(const QString &path, const QByteArray &bytes)
    {
        const QString temporary = QFileInfo(path).path() + "/.other-program.tmp";
        TestFiles::writeFile(temporary, bytes);
        ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    }

    static void append(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

} // namespace

TEST_F(ChangedElsewhereTest, TheOtherProgramsVersionIsKeptAndNamedBeforeTheTypingIsWrittenOverIt)
{
    const auto keepTime = [](const QString &path, const std::function<void()> &change) {
        const FILETIME written = FileAttributes::lastWriteTime(path);
        change();
        ASSERT_TRUE(FileAttributes::setLastWriteTime(path, written));
    };
    const struct
    {
        const char *name;
        const char *what;
        std::function<void(const QString &)> change;
        QByteArray otherVersion;
    } cases[] = {
        {"a.txt", "rewritten by a temporary and a rename",
         [](const QString &path) { replaceByRename(path, "written elsewhere"); }, "written elsewhere"},
        {"b.txt", "appended to", [](const QString &path) { append(path, " and more"); }, "hello! and more"},
        {"c.txt", "truncated", [](const QString &path) { ASSERT_TRUE(QFile::resize(path, 0)); }, ""},
        {"d.txt", "overwritten in place with as many bytes, its time put back",
         [&](const QString &path) {
             keepTime(path, [&] {
                 QFile file(path);
                 ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                 ASSERT_EQ(file.write("HELLO?"), 6);
             });
         },
         "HELLO?"},
        {"e.txt", "replaced by an older copy, as a checkout or a copy keeping times does",
         [&](const QString &path) { keepTime(path, [&] { replaceByRename(path, "older!"); }); }, "older!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = box + '/' + c.name;
        openAndFocus(c.name);
        typeAndPause("!");
        ASSERT_EQ(read(path), "hello!");
        const QStringList before = backups();
        modal.notices.clear();
        c.change(path);
        typeAndPause("?");
        // The typing is in the file, the other program's version in one
        // backup more, and the notice names it.
        EXPECT_EQ(read(path), "hello!?");
        EXPECT_EQ(backups().size(), before.size() + 1);
        const QStringList kept = backupsHolding(c.otherVersion);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(modal.notices, QStringList{LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg(c.name, kept.first())});
        // Said once: the next pause writes on.
        typeAndPause("+");
        EXPECT_EQ(read(path), "hello!?+");
        EXPECT_EQ(modal.notices.size(), 1);
    }
}

TEST_F(ChangedElsewhereTest, TheProgramsOwnWritesAndMarksNeverCountAsAChange)
{
    openAndFocus("memo.txt");
    typeAndPause("1");
    typeAndPause("2");
    // Its label, the write protection on and off, a rename from its heading.
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 2));
    typeAndPause("3");
    frame->Commands().Run(ID_WRITE_PROTECT);
    frame->Commands().Run(ID_WRITE_PROTECT);
    typeAndPause("4");
    retypeHeading("notes");
    expireSaveTimer();
    typeAndPause("5");
    settle(400);
    typeAndPause("6");
    // The window gives way and comes back: its own save meanwhile is no change.
    typeAtEnd("7");
    frame->OnActivateApp(false);
    expireSaveTimer();
    frame->OnActivateApp(true);
    settle(100);
    typeAndPause("8");
    EXPECT_EQ(read(box + "/notes.txt"), "hello12345678");
    EXPECT_EQ(editor()->GetWindowText(), "notes\r\nhello12345678");
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
    // The one backup of the opening.
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(ChangedElsewhereTest, WhereTheOtherVersionCannotBeKeptTheFileIsNotWrittenOver)
{
    openAndFocus("memo.txt");
    typeAndPause("!");
    append(box + "/memo.txt", " and more");
    // The backup folder cannot be made: a file has its name.
    const QString folder = frame->GetBackupFolder();
    QDir(folder).removeRecursively();
    TestFiles::writeFile(QDir::cleanPath(folder), "in the way");
    typeAndPause("?");
    EXPECT_EQ(read(box + "/memo.txt"), "hello! and more");
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello!?");
    ASSERT_EQ(modal.notices.size(), 1);
    EXPECT_TRUE(modal.notices.first().startsWith(
        LoadString(IDS_CHANGE_ELSEWHERE_NOT_KEPT).arg("memo.txt", frame->GetBackupFolder()) + "\n"))
        << modal.notices.first().toStdString();

    // The next pause once the folder can be made keeps it and writes on.
    ASSERT_TRUE(QFile::remove(QDir::cleanPath(folder)));
    typeAndPause("+");
    EXPECT_EQ(read(box + "/memo.txt"), "hello!?+");
    const QStringList kept = backupsHolding("hello! and more");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(modal.notices.last(), LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg("memo.txt", kept.first()));
}

TEST_F(ChangedElsewhereTest, AnOlderFilePutInThePapersPlaceIsReadInWhenTheWindowComesBack)
{
    openAndFocus("memo.txt");
    typeAndPause("!");
    frame->OnActivateApp(false);
    const FILETIME written = FileAttributes::lastWriteTime(box + "/memo.txt");
    replaceByRename(box + "/memo.txt", "an older version");
    const FILETIME older = FILETIME::fromValue(written.value() - 60ULL * 10000000ULL);
    ASSERT_TRUE(FileAttributes::setLastWriteTime(box + "/memo.txt", older));
    frame->OnActivateApp(true);
    settle(100);
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nan older version");
}
