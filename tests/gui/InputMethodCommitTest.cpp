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
