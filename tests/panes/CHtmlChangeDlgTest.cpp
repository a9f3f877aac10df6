#include "panes/CHtmlChangeDlg.h"

#include "platform/VopaSet.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

const QString kSetting = QStringLiteral("Setting");

class CHtmlChangeDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { VopaSet::instance().removeSection(kSetting); }
    void TearDown() override { VopaSet::instance().removeSection(kSetting); }

    template <typename Control>
    static Control *control(const CHtmlChangeDlg &dialog, int id)
    {
        return dialog.findChild<Control *>(QString::number(id));
    }

    static int setting(const char *key) { return __GetProfileInt(kSetting, QString::fromLatin1(key), -1); }
};

} // namespace

TEST_F(CHtmlChangeDlgTest, TheLastAnswersAreOfferedAgain)
{
    struct Case
    {
        int line, copy, link;
        bool spaced, tight;
    };
    // A spacing other than 0 or 1 selects neither choice.
    for (const Case c : {Case{0, 0, 0, true, false}, Case{1, 1, 0, false, true}, Case{2, 0, 1, false, false}}) {
        __WriteProfileInt(kSetting, QStringLiteral("HtmlLine"), c.line);
        __WriteProfileInt(kSetting, QStringLiteral("HtmlCopy"), c.copy);
        __WriteProfileInt(kSetting, QStringLiteral("HtmlLink"), c.link);
        const CHtmlChangeDlg dialog;
        EXPECT_EQ(control<QRadioButton>(dialog, CHtmlChangeDlg::IDC_SPACED)->isChecked(), c.spaced) << c.line;
        EXPECT_EQ(control<QRadioButton>(dialog, CHtmlChangeDlg::IDC_TIGHT)->isChecked(), c.tight) << c.line;
        EXPECT_EQ(control<QCheckBox>(dialog, CHtmlChangeDlg::IDC_KEEPTEXT)->isChecked(), c.copy == 1);
        EXPECT_EQ(control<QCheckBox>(dialog, CHtmlChangeDlg::IDC_HEADLINK)->isChecked(), c.link == 1);
    }
}

TEST_F(CHtmlChangeDlgTest, ConvertingKeepsTheAnswersAndHandsThemOn)
{
    CHtmlChangeDlg dialog;
    control<QRadioButton>(dialog, CHtmlChangeDlg::IDC_TIGHT)->setChecked(true);
    control<QCheckBox>(dialog, CHtmlChangeDlg::IDC_KEEPTEXT)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(setting("HtmlLine"), 1);
    EXPECT_EQ(setting("HtmlCopy"), 1);
    EXPECT_EQ(setting("HtmlLink"), 0);
    const HTMLCONVERTOPTIONS options = dialog.Options();
    EXPECT_EQ(options.bPlain, 1);
    EXPECT_EQ(options.bAsNewPaper, 1);
    EXPECT_EQ(options.bLinks, 0);

    // Neither spacing chosen: the spacing written back is the one the
    // dialog started with.
    __WriteProfileInt(kSetting, QStringLiteral("HtmlLine"), 2);
    CHtmlChangeDlg unchosen;
    unchosen.accept();
    EXPECT_EQ(setting("HtmlLine"), 0);
    EXPECT_EQ(unchosen.Options().bPlain, 0);

    // Cancelled: nothing is written.
    VopaSet::instance().removeSection(kSetting);
    CHtmlChangeDlg cancelled;
    cancelled.reject();
    EXPECT_EQ(setting("HtmlLine"), -1);
}
