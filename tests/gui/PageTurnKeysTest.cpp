// The keys that turn a tabbed dialog's pages, pressed where a page's combo
// box has the keyboard: the page turns and the combo keeps its choice.

#include "platform/gui/PageTurnKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog of four pages, each a combo box on its second choice.
class PagedDialog
{
public:
    PagedDialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(&tabs);
        for (int page = 0; page < 4; ++page) {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("Ctrl+Shift"), QStringLiteral("Ctrl+Alt"), QStringLiteral("Alt+Shift")});
            combo->setCurrentIndex(1);
            combos.append(combo);
            tabs.addTab(combo, QString::number(page));
        }
        new PageTurnKeys(tabs.tabBar());
        dialog.show();
        dialog.activateWindow();
    }

    // Presses key on the combo box of the page shown.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QComboBox *combo = combos[tabs.currentIndex()];
        combo->setFocus();
        QTest::keyClick(combo, key, modifiers);
    }

    QDialog dialog;
    QTabWidget tabs;
    QList<QComboBox *> combos;
};

} // namespace

TEST(PageTurnKeysTest, TheKeysTurnThePageAndNeverTheCombo)
{
    const struct
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from, to;
    } cases[] = {
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 1, 2},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, 1, 0},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1, 2},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
        {"Ctrl+Tab on the last page", Qt::Key_Tab, Qt::ControlModifier, 3, 0},
        {"Ctrl+PageUp on the first page", Qt::Key_PageUp, Qt::ControlModifier, 0, 3},
    };
    PagedDialog paged;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&paged.dialog));
    for (const auto &c : cases) {
        paged.tabs.setCurrentIndex(c.from);
        paged.Press(c.key, c.modifiers);
        EXPECT_EQ(paged.tabs.currentIndex(), c.to) << c.what;
        for (QComboBox *combo : paged.combos)
            EXPECT_EQ(combo->currentIndex(), 1) << c.what;
    }
}

TEST(PageTurnKeysTest, APageThatCannotBeChosenIsPassedOver)
{
    PagedDialog paged;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&paged.dialog));
    paged.tabs.setTabEnabled(2, false);
    paged.tabs.setCurrentIndex(1);
    paged.Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(paged.tabs.currentIndex(), 3);
    paged.Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(paged.tabs.currentIndex(), 1);
}
