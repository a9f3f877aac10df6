// The menu bar from the keyboard: F10 and Alt reach it, as in every desktop
// program, whatever has the focus in the main window.

#include "tests/app/PaperRoadFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

class MenuKeysTest : public PaperRoadFixture
{
};

} // namespace

TEST_F(MenuKeysTest, F10AndAltReachTheMenuBar)
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    QMenuBar *bar = frame->menuBar();
    QAction *paper = bar->actions().value(0);
    ASSERT_NE(paper, nullptr);

    // Alt alone: the bar takes the keys, its first title lit.
    editor()->setFocus();
    const QImage unlit = bar->grab().toImage();
    QTest::keyPress(editor(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(editor(), Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), paper);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_NE(bar->grab().toImage(), unlit);
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);

    // F10: the first menu opens, from wherever the focus is.
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), paper);
    EXPECT_EQ(QApplication::activePopupWidget(), paper->menu());
    // The arrows go on to the next menu.
    QTest::keyClick(paper->menu(), Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), bar->actions().value(1));
    EXPECT_EQ(QApplication::activePopupWidget(), bar->actions().value(1)->menu());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}
