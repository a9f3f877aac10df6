// What arrives while the program writes the paper being typed: keys and an
// input method's compositions that come while a new paper is first named
// and the list is read again. Every character lands in the one paper, in
// order.

#include "tests/app/PaperRoadFixture.h"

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
