// What arrives while the program writes the paper being typed: keys and an
// input method's compositions that come while a new paper is first named
// and the list is read again, and the program's own save while the window
// is inactive. Every character lands in the one paper, in order, and the
// editor is never read again from a file the program itself wrote.

#include "tests/app/PaperRoadFixture.h"
#include "common/FileTime.h"
#include "platform/FileAttributes.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

class FirstNamingTest : public PaperRoadFixture
{
protected:
    void prepare() override { write(box + "/memo.txt", "hello"); }

    QStringList boxFiles() const { return QDir(box).entryList(QDir::Files, QDir::Name); }

    // Queued for the editor as the keyboard and the input method send them:
    // a key, a composition being shown, its text committed.
    void postKey(Qt::Key key, const QString &text)
    {
        QCoreApplication::postEvent(editor(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    }
    void postComposition(const QString &preedit)
    {
        QCoreApplication::postEvent(editor(), new QInputMethodEvent(preedit, {}));
    }
    void postCommit(const QString &text)
    {
        auto *commit = new QInputMethodEvent;
        commit->setCommitString(text);
        QCoreApplication::postEvent(editor(), commit);
    }

    // The queued input is taken and the pauses' saves and readings are over.
    void settleTyping()
    {
        settle(100);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !frame->IsTimerRunning(FrameHost::kAutoSaveTimer); }, 3000));
        settle(400);
    }
};

} // namespace

TEST_F(FirstNamingTest, KeysAndCompositionsThatArriveWhileANewPaperIsFirstNamedAllReachIt)
{
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("明日の予定");
    // "表" is still with the input method when the pause's save names the
    // paper; it and what follows arrive while the file is made and the
    // list is read again.
    postComposition("ひょう");
    postCommit("表");
    expireSaveTimer();
    postKey(Qt::Key_Return, "\r");
    postComposition("かいぎ");
    postCommit("会議");
    for (const QChar c : QStringLiteral(" 10"))
        postKey(Qt::Key(c.unicode()), c);
    postCommit("時");
    settleTyping();

    EXPECT_EQ(boxFiles().join(" ").toStdString(), "memo.txt 明日の予定表.txt");
    EXPECT_EQ(read(box + "/明日の予定表.txt").toStdString(), "会議 10時");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent).toStdString(), (box + "/明日の予定表.txt").toStdString());
    EXPECT_EQ(editor()->GetWindowText().toStdString(), "明日の予定表\r\n会議 10時");
}

TEST_F(FirstNamingTest, TheProgramsOwnSaveWhileTheWindowIsInactiveIsNotReadBackOnItsReturn)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    // The window loses the keyboard within the pause: the typing is
    // written while it is inactive.
    frame->OnActivateApp(false);
    expireSaveTimer();
    EXPECT_EQ(read(box + "/memo.txt").toStdString(), "hello!");
    frame->OnActivateApp(true);
    postComposition("ひょう");
    settle(100);
    postCommit("表");
    settleTyping();
    EXPECT_EQ(read(box + "/memo.txt").toStdString(), "hello!表");
    // The editor was not read again from the file: what was typed can
    // still be taken back.
    ASSERT_TRUE(editor()->CanUndo());
    editor()->OnEditUndo();
    editor()->OnEditUndo();
    EXPECT_EQ(editor()->GetWindowText().toStdString(), "memo\r\nhello");

    // Another program's change meanwhile is still read in.
    typeAtEnd("?");
    expireSaveTimer();
    frame->OnActivateApp(false);
    write(box + "/memo.txt", "changed elsewhere");
    // Written later than the program's own save, whatever the clock's step.
    ASSERT_TRUE(FileAttributes::setLastWriteTime(box + "/memo.txt",
                                                 FileTime::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(5))));
    frame->OnActivateApp(true);
    settle(100);
    EXPECT_EQ(editor()->GetWindowText().toStdString(), "memo\r\nchanged elsewhere");
}
