// The label items dialog writes all seven labels on OK and nothing on
// Cancel; the link choice dialog answers the row chosen.

#include "app/papers/CLabelOptionDlg.h"
#include "app/papers/CLinkSelectDlg.h"

#include "platform/VopaSet.h"
#include "store/CFileSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh settings file inside its own temporary folder, so no label key exists
// before a dialog writes one.
class LabelDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VopaSet::useFile(dir.filePath("registry.ini"));
        files.LoadLabelDefs();
    }

    QTemporaryDir dir;
    CFileSet files;
};

} // namespace

TEST_F(LabelDialogTest, CancelWritesNothingAndOkWritesEveryValue)
{
    {
        CLabelOptionDlg dialog(files);
        dialog.findChild<QLineEdit *>("1301")->setText("changed");
        dialog.reject();
    }
    EXPECT_TRUE(VopaSet::instance().keys("Label\\1").isEmpty());

    CLabelOptionDlg dialog(files);
    EXPECT_EQ(dialog.findChild<QLineEdit *>("1302")->text(), files.GetLabelName(2));
    dialog.findChild<QLineEdit *>("1301")->setText(QStringLiteral("急ぎ"));
    // An index of -1 clears the choice; the check below expects label 3's Action stored as -1.
    dialog.findChild<QComboBox *>("1343")->setCurrentIndex(-1);
    dialog.accept();
    // After OK, each of the seven label sections holds four keys.
    for (int n = 1; n <= 7; ++n) {
        const QString section = QStringLiteral("Label\\%1").arg(n);
        EXPECT_EQ(VopaSet::instance().keys(section).size(), 4) << n;
    }
    EXPECT_EQ(__GetProfileInt("Label\\3", "Action", 0), -1);
    EXPECT_EQ(files.GetLabelName(1), QStringLiteral("急ぎ")); // read again
    EXPECT_EQ(__GetProfileInt("Label\\2", "Color", 0), int(dialog.RowColor(2)));
}

TEST(LinkSelectDialogTest, TheChosenRowOrNone)
{
    // The list shows only file names and the line edit shows the link in brackets. ChosenIndex is
    // 0 before any accept, -1 after an accept with no row current, and 1 once row 1 is chosen.
    CLinkSelectDlg dialog("memo", {"/box/a/memo.txt", "/box/b/memo.html"});
    EXPECT_EQ(dialog.ChosenIndex(), 0);
    auto *list = dialog.findChild<QListWidget *>("1099");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "memo.html");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("1000")->text(), "[memo]");
    dialog.accept();
    EXPECT_EQ(dialog.ChosenIndex(), -1);
    list->setCurrentRow(1);
    dialog.accept();
    EXPECT_EQ(dialog.ChosenIndex(), 1);
}
