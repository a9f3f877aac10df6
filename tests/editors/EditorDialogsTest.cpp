// The small dialogs of the editors: go to line, reformat with its line
// dialog, the insert-link and insert-table dialogs.

#include "editors/CEditLineDlg.h"
#include "editors/CEditLinkDlg.h"
#include "editors/CEditReformDlg.h"
#include "editors/CEditTableDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "tests/editors/EditTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

TEST(CEditLinkDlg, TheEntryOfEachKindBecomesTheLink)
{
    using K = CEditLinkDlg::Kind;
    // Each case names a link kind, the text typed, the string id CheckLink must refuse with (0
    // when it accepts) and the link it must then produce.
    const struct
    {
        int kind;
        QString entry;
        int refusal;
        QString link;
    } cases[] = {
        {K::Url, "example.com/page", 0, "http://example.com/page"},
        {K::Url, u" 　http://example.com"_qs, 0, "http://example.com"},
        {K::Url, "http://https://example.com", 0, "https://example.com"},
        {K::Url, "FTP://files.example.com", 0, "FTP://files.example.com"},
        {K::Url, "/home/me/page.html", IDS_URL_LOOKS_LOCAL, {}},
        {K::Url, "javascript:alert(1)", 0, "http://javascript:alert(1)"},
        {K::Url, "", IDS_GIVE_LINK_TARGET, {}},
        {K::Mail, "me@example.com", 0, "mailto:me@example.com"},
        {K::Mail, "mailto:me@example.com", 0, "mailto:me@example.com"},
        {K::Mail, "my name@example.com", 0, "mailto:my name@example.com"},
        {K::Mail, "me/you@example.com", IDS_NOT_MAIL_ADDRESS, {}},
        {K::Mail, "me,you@example.com", IDS_NOT_MAIL_ADDRESS, {}},
        {K::Mail, "mailto:", IDS_GIVE_LINK_TARGET, {}},
        {K::File, "/home/me/a.txt", 0, "/home/me/a.txt"},
        {K::File, "me/a.txt", IDS_FILE_NOT_ABSOLUTE, {}},
    };
    for (const auto &c : cases) {
        QString link;
        EXPECT_EQ(CEditLinkDlg::CheckLink(c.kind, c.entry, link), c.refusal) << c.entry.toStdString();
        // The link is compared only when the entry is accepted.
        if (!c.refusal)
            EXPECT_EQ(link, c.link) << c.entry.toStdString();
    }
}

TEST(CEditLinkDlg, StaysOpenUntilTheEntryPasses)
{
    // The script collects in texts the messages the dialog shows, so accept() can be called
    // without waiting on a box.
    Prompt::Script script;
    CEditLinkDlg dialog("/box", "/home");
    // A given mailto: link preselects the Mail kind and fills the mail field when the dialog is
    // shown.
    dialog.m_strGiven = "mailto:old@example.com";
    dialog.show();
    EXPECT_EQ(dialog.m_nKind, CEditLinkDlg::Mail);
    auto *mail = dialog.findChild<QLineEdit *>(QString::number(CEditLinkDlg::IDC_MAIL));
    EXPECT_EQ(mail->text(), "mailto:old@example.com");
    mail->setText("bad,address");
    // The refused entry leaves the dialog open and shows IDS_NOT_MAIL_ADDRESS once.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_NOT_MAIL_ADDRESS)});
    dialog.findChild<QRadioButton *>(QString::number(CEditLinkDlg::IDC_URL_KIND))->click();
    // Switching to the URL kind resets the mail field to its bare "mailto:" prefix.
    EXPECT_EQ(mail->text(), "mailto:");
    dialog.findChild<QLineEdit *>(QString::number(CEditLinkDlg::IDC_URL))->setText("example.com");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strLink, "http://example.com");
}

TEST(CEditTableDlg, NamesWhatIsOutOfRangeAndKeepsThePixelWidthSound)
{
    // RangeMessage picks a string by which of columns, rows and border are out of range. By the
    // cases, columns 1..15, rows 1..50 and border up to 5 pass. For example, (16, 51, 1) names
    // columns and rows, and (16, 51, 6) names all three.
    EXPECT_EQ(CEditTableDlg::RangeMessage(16, 51, 1), IDS_TABLE_RANGE_COLUMNS_ROWS);
    EXPECT_EQ(CEditTableDlg::RangeMessage(0, 2, 6), IDS_TABLE_RANGE_COLUMNS_BORDER);
    EXPECT_EQ(CEditTableDlg::RangeMessage(2, 0, 1), IDS_TABLE_RANGE_ROWS);
    EXPECT_EQ(CEditTableDlg::RangeMessage(16, 51, 6), IDS_TABLE_RANGE_ALL);
    EXPECT_EQ(CEditTableDlg::RangeMessage(3, 2, 6), IDS_TABLE_RANGE_BORDER);
    EXPECT_EQ(CEditTableDlg::RangeMessage(15, 50, 5), 0);

    Prompt::Script script;
    CEditTableDlg dialog(30);
    dialog.show();
    auto *unit = dialog.findChild<QComboBox *>(QString::number(CEditTableDlg::IDC_UNIT));
    auto *width = dialog.findChild<QLineEdit *>(QString::number(CEditTableDlg::IDC_WIDTH));
    dialog.SetUnit(1);
    // Switching to pixels with the starting border shows a width of 400.
    EXPECT_EQ(width->text(), "400");
    // A narrow view and thick lines leave no room: the range stays usable.
    dialog.findChild<QLineEdit *>(QString::number(CEditTableDlg::IDC_BORDER))->setText("5");
    dialog.SetUnit(1);
    // With border 5 the pixel maximum stops at kMinWidth rather than going below it, so the range
    // never inverts.
    EXPECT_EQ(dialog.WidthMaximum(), CEditTableDlg::kMinWidth);
    dialog.SetUnit(0);
    // Back in percent, the width reads 80 and the maximum is 100.
    EXPECT_EQ(width->text(), "80");
    EXPECT_EQ(dialog.WidthMaximum(), 100);
    unit->setCurrentIndex(0);
    dialog.findChild<QLineEdit *>(QString::number(CEditTableDlg::IDC_COLUMNS))->setText("16");
    dialog.findChild<QLineEdit *>(QString::number(CEditTableDlg::IDC_ROWS))->setText("51");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_TABLE_RANGE_COLUMNS_ROWS)});
}

namespace {

// The fixture counts beeps through the message-beep hook and stores the reformat way in the
// "Setting" profile section before each run. TearDown removes that section so that one test's
// choice doesn't reach the next.
class ReformTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMessageBeepHook([this](UINT) { ++beeps; }); }
    void TearDown() override
    {
        SetMessageBeepHook(nullptr);
        VopaSet::instance().removeSection(QStringLiteral("Setting"));
    }

    // Runs the reformat dialog with a way chosen and, for wrapping, the
    // line dialog answered with length.
    void Run(int way, bool selectionOnly, int length = 0)
    {
        // The dialog reads its starting way from ReformType, so the value is written before the
        // dialog is built.
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("ReformType"), way);
        if (length)
            script.NextDialog([length](QDialog &d) {
                auto &lines = static_cast<CEditLineDlg &>(d);
                lines.show();
                lines.findChild<QLineEdit *>(QString::number(CEditLineDlg::IDC_LENGTH))
                    ->setText(QString::number(length));
                lines.accept();
                return int(QDialog::Accepted);
            });
        dialog = std::make_unique<CEditReformDlg>(&editor);
        dialog->show();
        // With IDC_SELECTION unchecked the whole text is reformatted.
        if (!selectionOnly)
            dialog->findChild<QWidget *>(QString::number(CEditReformDlg::IDC_SELECTION))->setProperty("checked", false);
        dialog->accept();
    }

    FakeEditFrame frame;
    TestEditor editor{&frame};
    Prompt::Script script;
    std::unique_ptr<CEditReformDlg> dialog;
    int beeps = 0;
};

} // namespace

TEST_F(ReformTest, TheHeadingNeverChangesAndOneUndoTakesItBack)
{
    const QString text = u"  heading line\r\n  indented\r\n\tmore\r\n"_qs;
    editor.Load(u"|"_qs + text);
    // Indent removes leading blanks from every line but the first, and a single undo brings all
    // three lines back.
    Run(CEditReformDlg::Indent, false);
    EXPECT_EQ(editor.Text(), u"  heading line\r\nindented\r\nmore\r\n"_qs);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), text);

    // A selection wholly within the heading has nothing to reformat.
    editor.Load(u"[  head]ing\r\n  body"_qs);
    Run(CEditReformDlg::Indent, true);
    EXPECT_EQ(editor.Text(), u"  heading\r\n  body"_qs);
    EXPECT_EQ(beeps, 1);
}

TEST_F(ReformTest, TheLineLengthIsAskedAndKept)
{
    editor.Load(u"|title\r\nあいうえお"_qs);
    // A length of 2000 is refused with IDS_LINE_LENGTH_RANGE; the dialog is not accepted and the
    // text is untouched.
    Run(CEditReformDlg::Wrap, false, 2000);
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_LINE_LENGTH_RANGE)});
    EXPECT_FALSE(dialog->result() == QDialog::Accepted);
    EXPECT_EQ(editor.Text(), u"title\r\nあいうえお"_qs);

    // With length 4 the five wide characters break after every two. The length is kept in
    // ALineCount and the caret ends at 0.
    Run(CEditReformDlg::Wrap, false, 4);
    EXPECT_EQ(editor.Text(), u"title\r\nあい\r\nうえ\r\nお"_qs);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("ALineCount"), 60), 4);
    EXPECT_EQ(editor.GetCaret(), 0);
}
