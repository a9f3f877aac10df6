// The paper that could not be saved: its backup holds the whole text, the
// window's closing tells where it went before the window goes, what was
// said of it goes when it is left, and a repaired box takes the text the
// window kept.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CTopicReformDlg.h"

#include <QDialog>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

class UnsavedPaperTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/other.txt", "another paper");
    }

    // The backup whose text ends with tail.
    QString backupEndingWith(const QByteArray &tail) const
    {
        for (const QString &path : backups()) {
            if (read(path).endsWith(tail))
                return path;
        }
        return {};
    }

    void newPaperTooLongToName(const QString &body)
    {
        frame->NewPaper(TRUE, TRUE);
        focusEditor();
        typeAtEnd(tooLong + "\r\n" + body);
        expireSaveTimer();
    }

    const QString tooLong = QString(301, u'x');
};

} // namespace

TEST_F(UnsavedPaperTest, TheBackupKeepsAHeadingTypedAfterItsNameWasGiven)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    ASSERT_TRUE(QDir(box).removeRecursively());
    expireSaveTimer();
    const QString backup = backupEndingWith("hello!");
    EXPECT_TRUE(QFileInfo(backup).fileName().contains(" - memo")) << backup.toStdString();
    EXPECT_EQ(read(backup), "memo\r\nhello!");
    // The backup keeps its name; the heading typed now is in it.
    const QStringList before = backups();
    retypeHeading("a heading typed later");
    expireSaveTimer();
    EXPECT_EQ(backups(), before);
    EXPECT_EQ(read(backup), "a heading typed later\r\nhello!");
}

TEST_F(UnsavedPaperTest, ClosingTheWindowSaysWhereAPaperThatCouldNotBeNamedWentBeforeItGoes)
{
    showAndFocus();
    newPaperTooLongToName("body");
    EXPECT_EQ(modal.notices, QStringList{LoadString(IDS_PATH_TOO_LONG)});
    typeAtEnd(" typed last");
    frame->close();
    // The last typing is in the backup, and the user answered the message
    // naming it before the window went.
    ASSERT_EQ(backups().size(), 1);
    const QString backup = backups().first();
    EXPECT_EQ(read(backup), tooLong.toUtf8() + "\r\nbody typed last");
    EXPECT_EQ(modal.texts, (QStringList{LoadString(IDS_PATH_TOO_LONG), LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup)}));
    EXPECT_EQ(modal.notices, QStringList{LoadString(IDS_PATH_TOO_LONG)});
}

TEST_F(UnsavedPaperTest, AnExistingPapersHeadingTooLongIsKeptWholeInABackupBeforeItsFileIsReadAgain)
{
    showAndFocus();
    ASSERT_TRUE(open("memo.txt"));
    focusEditor();
    retypeHeading(tooLong);
    typeAtEnd("\r\nline typed");
    expireSaveTimer();
    // The file takes the body under its old name and the window shows it
    // again; the whole text, heading included, is in the backup the notice
    // names.
    EXPECT_EQ(read(box + "/memo.txt"), "hello\r\nline typed");
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello\r\nline typed");
    const QString backup = backupEndingWith("line typed");
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_EQ(read(backup), tooLong.toUtf8() + "\r\nhello\r\nline typed");
    const QStringList told = {LoadString(IDS_PATH_TOO_LONG) + "\n" + LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup)};
    EXPECT_EQ(modal.notices, told);

    // Typed on, the paper is written as any other; leaving it says nothing
    // more, and the backup keeps the heading.
    typeAtEnd("+");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/memo.txt"), "hello\r\nline typed+");
    ASSERT_TRUE(open("other.txt"));
    EXPECT_EQ(modal.texts, told);
    EXPECT_EQ(read(backup), tooLong.toUtf8() + "\r\nhello\r\nline typed");
    EXPECT_FALSE(frame->Papers().HoldsUnsavedPaper());
}

TEST_F(UnsavedPaperTest, ClosingTheWindowAsTheBoxFolderGoesSaysWhereTheTypingWentBeforeItGoes)
{
    showAndFocus();
    ASSERT_TRUE(open("memo.txt"));
    focusEditor();
    typeAtEnd("!");
    ASSERT_TRUE(QDir(box).removeRecursively());
    frame->close();
    const QString backup = backupEndingWith("hello!");
    EXPECT_EQ(read(backup), "memo\r\nhello!");
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_TYPING_KEPT_IN_BACKUP).arg(box, backup)});
    EXPECT_EQ(modal.notices, QStringList{});
}

TEST_F(UnsavedPaperTest, WhatWasSaidOfAPaperWhileItWasTypedGoesWhenItIsLeft)
{
    // The real messages, standing over the window while the user types.
    script.reset();
    write(box + "/latin.txt", "Voil\xe0\r\nla cr\xe8me br\xfbl\xe9" "e est pr\xeate, tr\xe8s bien. D\xe9j\xe0 vu, "
                              "na\xefve caf\xe9 \xe0 la fran\xe7" "aise, d\xe9j\xe0!!");
    frame->Boxes().ReloadPapers(QString());
    frame->Settings().m_bNoBaseCharsetQuestion = 1;
    showAndFocus();
    failOnWaitingMessages();

    struct Road
    {
        const char *what;
        std::function<void()> type;
        QString told;
        std::function<void()> leave;
        QByteArray typed;
    };
    const QList<Road> roads = {
        {"a new paper too long to name", [&] { newPaperTooLongToName("body"); }, LoadString(IDS_PATH_TOO_LONG),
         [&] { frame->NewPaper(TRUE, TRUE); }, "body"},
        {"a paper whose code cannot hold the typing",
         [&] {
             ASSERT_TRUE(open("latin.txt"));
             focusEditor();
             typeAtEnd(QStringLiteral(" 日本語"));
             expireSaveTimer();
         },
         LoadString(IDS_CONVERSION_FAILED), [&] { ASSERT_TRUE(open("other.txt")); }, " 日本語"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        QDir(frame->GetBackupFolder()).removeRecursively();
        road.type();
        const QStringList said = standing();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().startsWith(road.told)) << said.first().toStdString();
        road.leave();
        // Only the message that says where the typing went stands now.
        const QString backup = backupEndingWith(road.typed);
        ASSERT_FALSE(backup.isEmpty());
        EXPECT_EQ(standing(), QStringList{LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup)});
        for (QDialog *message : frame->findChildren<QDialog *>())
            message->close();
        settle();
    }
}

namespace {

// The box folder renamed or deleted by another program while a paper is
// typed, then the box repaired from the box menu.
class BoxRepairTest : public UnsavedPaperTest
{
protected:
    void SetUp() override
    {
        UnsavedPaperTest::SetUp();
        modal.texts.clear();
    }

    // The folder goes while the typing waits for its pause; the frame hears
    // of it, and the typing goes on into the window.
    void folderGoesWhileTyping(const std::function<void()> &takeAway, const QString &more = "+more")
    {
        takeAway();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 2000));
        typeAtEnd(more);
        expireSaveTimer();
    }

    void typeIntoMemo()
    {
        ASSERT_TRUE(open("memo.txt"));
        typeAtEnd("!");
    }

    void moveBoxFolder()
    {
        ASSERT_EQ(std::rename(QFile::encodeName(box).constData(), QFile::encodeName(moved).constData()), 0);
    }

    // 箱の修復を行う, then 保存先フォルダを選ぶ with folder chosen.
    void repairByChoosing(const QString &folder)
    {
        modal.NextDialog([folder](QDialog &shown) {
            auto &dialog = static_cast<CTopicReformDlg &>(shown);
            dialog.chooseFolder = [folder](QWidget *, const QString &, const QString &) { return folder; };
            dialog.OnChooseFolder();
            return dialog.result();
        });
        frame->Commands().Run(ID_REPAIR_BOX);
        settle(400);
    }

    // 箱の修復を行う, then 保存先フォルダの再作成.
    void repairByRecreating()
    {
        modal.NextDialog([](QDialog &shown) {
            auto &dialog = static_cast<CTopicReformDlg &>(shown);
            dialog.OnRecreateFolder();
            return dialog.result();
        });
        frame->Commands().Run(ID_REPAIR_BOX);
        settle(400);
    }

    // The typing goes on into the paper the window shows, saved in place.
    void typingGoesOnInto(const QString &path, const QByteArray &before)
    {
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), path);
        typeAtEnd("?");
        expireSaveTimer();
        EXPECT_EQ(read(path), before + "?");
    }

    QStringList files(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString moved = data.filePath(QStringLiteral("Moved"));
    const QString recreated = QStringLiteral("フォルダを再作成しました。");
};

} // namespace

TEST_F(BoxRepairTest, AChosenFolderTakesTheTypingIntoThePapersOwnFile)
{
    typeIntoMemo();
    folderGoesWhileTyping([this] { moveBoxFolder(); });
    const QStringList told = modal.texts;
    ASSERT_EQ(told.size(), 1);
    repairByChoosing(moved);
    // The paper's file holds what the window kept, and stays the open paper.
    EXPECT_EQ(read(moved + "/memo.txt"), "hello!+more");
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello!+more");
    EXPECT_EQ(files(moved), (QStringList{"memo.txt", "other.txt"}));
    EXPECT_EQ(modal.texts, told);
    typingGoesOnInto(moved + "/memo.txt", "hello!+more");
}

TEST_F(BoxRepairTest, ARecreatedFolderTakesTheTypingAsAPaperNamedFromItsHeading)
{
    typeIntoMemo();
    folderGoesWhileTyping([this] { ASSERT_TRUE(QDir(box).removeRecursively()); });
    const QStringList told = modal.texts;
    repairByRecreating();
    EXPECT_EQ(files(box), QStringList{"memo.txt"});
    EXPECT_EQ(read(box + "/memo.txt"), "hello!+more");
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello!+more");
    EXPECT_EQ(modal.texts, told + QStringList{recreated});
    typingGoesOnInto(box + "/memo.txt", "hello!+more");
}

TEST_F(BoxRepairTest, APaperTheFilterWouldHideTakesTheTypingIntoItsOwnFile)
{
    // Unlabelled memo is typed under the filter for the first importance,
    // which lists it only while it is the window's paper.
    typeIntoMemo();
    frame->Commands().Run(ID_LABEL_FILTER_FIRST + 2);
    ASSERT_EQ(frame->GetLabelFilter(), 2);
    settle(400);
    typeAtEnd("#");
    folderGoesWhileTyping([this] { moveBoxFolder(); });
    repairByChoosing(moved);
    EXPECT_EQ(read(moved + "/memo.txt"), "hello!#+more");
    EXPECT_EQ(files(moved), (QStringList{"memo.txt", "other.txt"}));
    typingGoesOnInto(moved + "/memo.txt", "hello!#+more");
}

TEST_F(BoxRepairTest, AnotherFileOfThePapersNameInTheChosenFolderIsNotWrittenOver)
{
    typeIntoMemo();
    folderGoesWhileTyping([this] {
        moveBoxFolder();
        // Of the same size, written a moment later.
        write(moved + "/memo.txt", "HELLO");
    });
    repairByChoosing(moved);
    EXPECT_EQ(read(moved + "/memo.txt"), "HELLO");
    EXPECT_EQ(read(moved + "/memo (2).txt"), "hello!+more");
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello!+more");
    typingGoesOnInto(moved + "/memo (2).txt", "hello!+more");
}

TEST_F(BoxRepairTest, TypingTheRepairedBoxCannotTakeIsToldAgainWhereItIsKept)
{
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd(tooLong + "\r\nbody");
    folderGoesWhileTyping([this] { ASSERT_TRUE(QDir(box).removeRecursively()); });
    const QString backup = backupEndingWith("body+more");
    ASSERT_FALSE(backup.isEmpty());
    repairByRecreating();
    // Its heading names no file: it stays in the window and in its backup,
    // and the user hears where once more.
    EXPECT_EQ(files(box), QStringList{});
    EXPECT_EQ(editor()->GetWindowText(), tooLong + "\r\nbody+more");
    EXPECT_EQ(read(backup), tooLong.toUtf8() + "\r\nbody+more");
    EXPECT_EQ(modal.texts, (QStringList{LoadString(IDS_TYPING_KEPT_IN_BACKUP).arg(box, backup),
                                        LoadString(IDS_PATH_TOO_LONG), LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup),
                                        recreated}));
    // Nothing more when it is left: the user knows.
    frame->NewPaper(TRUE, TRUE);
    EXPECT_EQ(modal.texts.size(), 4);
}
