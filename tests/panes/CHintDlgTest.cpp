#include "panes/CHintDlg.h"
#include "panes/CPubDocFileMoveDlg.h"
#include "panes/HintHost.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class FakeHintHost : public HintHost
{
public:
    bool IsMainWindowActive() override { return active; }
    QPoint CursorPos() override { return cursor; }
    bool active = true;
    QPoint cursor{100, 100};
};

class CHintDlgTest : public ::testing::Test
{
protected:
    FakeHintHost host;
    QWidget main;
    CHintDlg hint{&host, &main};
};

} // namespace

TEST_F(CHintDlgTest, AHintShowsOnceTheMouseRestsAndGoesWhenItMoves)
{
    hint.CreateHint();
    hint.ShowHint(QStringLiteral("追加"));
    EXPECT_TRUE(hint.IsTimerRunning(CHintDlg::kRestTimer));
    EXPECT_FALSE(hint.isVisible());
    hint.OnTimer(CHintDlg::kRestTimer);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.pos(), QPoint(105, 120));
    EXPECT_TRUE(hint.IsTimerRunning(CHintDlg::kMoveTimer));

    // Asked again for the same text: kept, although the mouse moved a bit.
    host.cursor = {101, 100};
    hint.ShowHint(QStringLiteral("追加"));
    hint.OnTimer(CHintDlg::kMoveTimer);
    EXPECT_TRUE(hint.isVisible());
    hint.OnTimer(CHintDlg::kKeepTimer);
    hint.OnTimer(CHintDlg::kMoveTimer);
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(hint.IsTimerRunning(CHintDlg::kMoveTimer));
}

TEST_F(CHintDlgTest, AMouseThatDidNotRestOrAnInactiveWindowShowsNothing)
{
    hint.ShowHint(QStringLiteral("one"));
    host.cursor = {150, 100};
    hint.OnTimer(CHintDlg::kRestTimer);
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(hint.IsTimerRunning(CHintDlg::kRestTimer));

    hint.ShowHint(QStringLiteral("two"));
    host.active = false;
    hint.OnTimer(CHintDlg::kRestTimer);
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(hint.IsTimerRunning(CHintDlg::kRestTimer));
    hint.ShowHint(QStringLiteral("three"));
    EXPECT_EQ(hint.m_strHint, QStringLiteral("two")); // not even taken
}

TEST_F(CHintDlgTest, ANewTextHidesTheShownHintBeforeWaitingAgain)
{
    hint.ShowHint(QStringLiteral("one"));
    hint.OnTimer(CHintDlg::kRestTimer);
    ASSERT_TRUE(hint.isVisible());
    hint.ShowHint(QStringLiteral("another"));
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(hint.IsTimerRunning(CHintDlg::kMoveTimer));
    EXPECT_TRUE(hint.IsTimerRunning(CHintDlg::kRestTimer));
    EXPECT_EQ(hint.width(), hint.fontMetrics().horizontalAdvance(QStringLiteral("another")) + 4);
}

TEST_F(CHintDlgTest, AHintAtTheScreensEdgeStandsWholeOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint cursor : {screen.bottomRight(), QPoint(screen.right() - 3, screen.center().y()),
                                QPoint(screen.center().x(), screen.bottom() - 10)}) {
        host.cursor = cursor;
        hint.ShowHint(QStringLiteral("いちばん右下のボタンの説明"));
        hint.OnTimer(CHintDlg::kRestTimer);
        ASSERT_TRUE(hint.isVisible());
        EXPECT_TRUE(screen.contains(hint.geometry())) << cursor.x() << "," << cursor.y();
        hint.hide();
    }
}

TEST(CPubDocFileMoveDlgTest, EachButtonGivesItsChoice)
{
    struct Case
    {
        int button, choice, result;
    };
    for (const Case c : {Case{CPubDocFileMoveDlg::IDC_MOVE, 1, QDialog::Accepted},
                         Case{CPubDocFileMoveDlg::IDC_KEEP, 7, QDialog::Accepted}}) {
        CPubDocFileMoveDlg dialog;
        dialog.findChild<QPushButton *>(QString::number(c.button))->click();
        EXPECT_EQ(dialog.m_nChoice, c.choice);
        EXPECT_EQ(dialog.result(), c.result);
    }
    CPubDocFileMoveDlg closed;
    closed.reject(); // "キャンセル" or the close box
    EXPECT_EQ(closed.m_nChoice, 0);
}
