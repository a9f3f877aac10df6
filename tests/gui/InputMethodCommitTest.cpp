#include "platform/gui/InputMethodCommit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The input method commits word into target, with no composition before it.
void commitWord(QObject *target, const QString &word)
{
    QInputMethodEvent commit;
    commit.setCommitString(word);
    QCoreApplication::sendEvent(target, &commit);
}

} // namespace

// After the program committed a word itself, the same word from the input
// method is kept out only as the copy an engine sends right after: also
// where the program was held past the wait and reads the copy only then,
// but not where it comes later, the program having been free meanwhile.
TEST(InputMethodCommitTest, OnlyTheCopyRightAfterTheProgramsCommitIsKeptOut)
{
    using InputMethodCommit::kLateCopyMs;
    struct Case
    {
        const char *name;
        QString word;
        int comesAfterMs; // after the program's commit
        int heldMs;       // the program busy right after its commit
        bool keptOut;
    };
    const Case cases[] = {
        {"right after", QStringLiteral("日本"), 2, 0, true},
        {"read after the program was held past the wait", QStringLiteral("会議"), kLateCopyMs + 50, kLateCopyMs * 3,
         true},
        {"later, the program free meanwhile", QStringLiteral("終わり"), kLateCopyMs * 5, 0, false},
    };
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field.clear();
        InputMethodCommit::ExpectLateCopy(c.word);
        bool came = false;
        QTimer::singleShot(c.comesAfterMs, Qt::PreciseTimer, &field, [&] {
            commitWord(&field, c.word);
            came = true;
        });
        QThread::msleep(c.heldMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return came; }, 10000));
        EXPECT_EQ(field.text(), c.keptOut ? QString() : c.word);
    }
}

// A key between the program's commit and the input method's copy: one that
// types ends the wait, the copy then goes in as the user's; a modifier
// alone, which the input method hands on only once it has answered it (the
// Alt of Alt+F4, pressed before the close committed the word, comes after
// the commit on a loaded machine), types nothing and the copy stays out.
TEST(InputMethodCommitTest, AModifierAloneLeavesTheCopyOutAndATypedKeyLetsItIn)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool keptOut;
    };
    const Case cases[] = {
        {"Alt", Qt::Key_Alt, Qt::AltModifier, true},
        {"Control", Qt::Key_Control, Qt::ControlModifier, true},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, true},
        {"a letter", Qt::Key_A, Qt::NoModifier, false},
        {"F4 with Alt", Qt::Key_F4, Qt::AltModifier, false},
    };
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    const QString word = QStringLiteral("水");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field.clear();
        InputMethodCommit::ExpectLateCopy(word);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(&field, &press);
        field.clear();
        commitWord(&field, word);
        EXPECT_EQ(field.text(), c.keptOut ? QString() : word);
    }
}
