/*
 * Tests the box options dialog against a fake host that holds the boxes 標準 and 旅行 in a temporary
 * folder. Each test builds a dialog, loads the current box with SetTopic, shows it, and drives its
 * controls, which it finds by their ids written as decimal object names. It then accepts or
 * rejects the dialog and checks the result through several channels: result(), the host's
 * counters, the files on disk, stored profile values, or what GetTopic writes back. Renaming moves
 * the box folder on accept, while refused names and over-long paths leave the files and the host's
 * watch alone. Colour and default-format choices are stored at once, so cancelling keeps them.
 */
#include "panes/CTopicOptionDlg.h"

#include "common/StringTable.h"
#include "platform/gui/ColorRef.h"
#include "tests/panes/BoxPaneTestSupport.h"
#include "tests/support/DropDownCombos.h"
#include "tests/support/TestMount.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

namespace {

// The box 旅行 (current, with its sub-folder 写真 open) beside 標準.
class CTopicOptionDlgTest : public ::testing::Test
{
protected:
    // The sub-folder 写真 is made on disk before it becomes the current path, so the open sub-box
    // points at a real folder; because the sub-box is open, the rename test can expect the current
    // path to follow the box to its new folder.
    CTopicOptionDlgTest()
    {
        host.AddBox(QStringLiteral("標準"), QStringLiteral("標準"), 1000);
        const int travel = host.AddBox(QStringLiteral("旅行"), QStringLiteral("旅行"), 1001);
        QDir().mkpath(host.PathOf(QStringLiteral("旅行/写真")));
        host.boxes.SetCurSel(travel);
        box = host.boxes.GetTopic(travel);
        box->SetCurrentPath(host.PathOf(QStringLiteral("旅行/写真")));
        box->SetSubBoxOpen(1);
    }

    // Finds a child by the decimal text of its id; it returns null if no child of that type has
    // the name, and callers dereference the result without checking.
    template <typename Control>
    static Control *control(CTopicOptionDlg &dialog, int id)
    {
        return dialog.findChild<Control *>(QString::number(id));
    }
    // setText alone does not emit textEdited in Qt, so the signal is emitted by hand to reach what
    // the dialog does while the user types, such as the path preview and the too-long warning.
    static void type(CTopicOptionDlg &dialog, const QString &name)
    {
        QLineEdit *field = control<QLineEdit>(dialog, CTopicOptionDlg::IDC_NAME);
        field->setText(name);
        emit field->textEdited(name);
    }

    FakeBoxDialogHost host;
    CTopic *box = nullptr;
    // Scripts the answers to the dialog's questions and collects every text shown, which the tests
    // read from texts; as a fixture member it outlives each dialog.
    Prompt::Script user;
};

} // namespace

// Renaming 旅行 to 旅 shows the new path at once and moves the folder on accept; the current path is
// rebased too, so 旅行/写真 becomes 旅/写真.
TEST_F(CTopicOptionDlgTest, ANewNameMovesTheFolderAndTheOpenSubBoxGoesWithIt)
{
    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*box);
    dialog.show();
    type(dialog, QStringLiteral("旅"));
    QLineEdit *path = control<QLineEdit>(dialog, CTopicOptionDlg::IDC_PATH);
    EXPECT_EQ(path->text(), host.PathOf(QStringLiteral("旅")));
    EXPECT_EQ(path->palette().color(QPalette::Text), ColorRefToQColor(0xC80000)); // blue: it will move
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << user.texts.join('|').toStdString();
    EXPECT_EQ(host.letGo, 1); // the open paper was written and the watch let go first
    EXPECT_TRUE(QFileInfo::exists(host.PathOf(QStringLiteral("旅/paper.txt"))));
    EXPECT_FALSE(QFileInfo::exists(host.PathOf(QStringLiteral("旅行"))));

    int changed = 0;
    // The third argument receives whether anything changed, and 1 is expected after a rename.
    dialog.GetTopic(*box, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(box->GetName(), QStringLiteral("旅"));
    EXPECT_EQ(box->GetPath(), host.PathOf(QStringLiteral("旅")));
    EXPECT_EQ(box->GetCurrentPath(), host.PathOf(QStringLiteral("旅/写真")));
}

// An over-long name is reported twice, once while typing and once on accept; both the member path
// and the field go back to the old folder, and nothing is moved.
TEST_F(CTopicOptionDlgTest, ATooLongPathGoesBackOnScreenAndInTheDialogAndNothingMoves)
{
    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*box);
    dialog.show();
    type(dialog, QString(120, QChar(0x65C5))); // 旅: 240 ANSI bytes
    EXPECT_EQ(user.texts.value(0), LoadString(61314)); // told while typing
    // The list is cleared so that the check after accept sees only the message produced by accept.
    user.texts.clear();
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(user.texts, QStringList{LoadString(61314)});
    // m_strPath is checked separately from the field, because both must fall back to 旅行.
    EXPECT_EQ(dialog.m_strPath, host.PathOf(QStringLiteral("旅行")));
    EXPECT_EQ(control<QLineEdit>(dialog, CTopicOptionDlg::IDC_PATH)->text(), host.PathOf(QStringLiteral("旅行")));
    EXPECT_EQ(host.letGo, 0);
    EXPECT_TRUE(QFileInfo::exists(host.PathOf(QStringLiteral("旅行/paper.txt"))));
}

// Each case uses a fresh dialog and is checked by message prefix, since a message may go on past
// the expected text. The cases cover another box's folder, a folder already on disk, "..", and a
// name that is only a space.
TEST_F(CTopicOptionDlgTest, AFolderOfAnotherBoxOrATakenNameIsRefused)
{
    struct Case
    {
        const char *name, *message;
    };
    // 既存 exists on disk but belongs to no box, so it reaches the "folder already exists" case
    // instead of the "used by another box" case.
    QDir().mkpath(host.PathOf(QStringLiteral("既存")));
    const Case cases[] = {
        {"標準", "このフォルダは、すでに「標準」箱で使われています。"},
        {"既存", "この名前のフォルダはすでに存在します。\n違う名前にしてください。"},
        {"..", "この名前では、保存先フォルダの外を指してしまいます。"},
        {" ", "名前を入力してください。"},
    };
    for (const Case &c : cases) {
        user.texts.clear();
        CTopicOptionDlg dialog(&host);
        dialog.SetTopic(*box);
        dialog.show();
        type(dialog, QString::fromUtf8(c.name));
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_TRUE(user.texts.value(0).startsWith(QString::fromUtf8(c.message))) << user.texts.join('|').toStdString();
    }
    // None of the four refusals touched the box folder or released the watch.
    EXPECT_TRUE(QFileInfo::exists(host.PathOf(QStringLiteral("旅行/paper.txt"))));
    EXPECT_EQ(host.letGo, 0);
}

// On a case-preserving but case-insensitive exFAT mount, a rename that changes only the case must
// still give the folder its new spelling. The test is skipped when no such mount can be made.
TEST_F(CTopicOptionDlgTest, ABoxRenamedOnlyInCaseOnAStickTakesItsNewSpelling)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(stick->path() + "/travel"));
    TestFiles::writeFile(stick->path() + "/travel/paper.txt", "旅行");
    CTopic topic;
    topic.SetName(QStringLiteral("travel"));
    topic.SetPath(stick->path() + "/travel");
    topic.SetID(1002);
    // AddTopic returns the new index, and the box is then used through the list's own copy.
    CTopic *onStick = host.boxes.GetTopic(host.boxes.AddTopic(topic));

    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*onStick);
    dialog.show();
    type(dialog, QStringLiteral("Travel"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << user.texts.join('|').toStdString();
    // The listing must be exactly {"Travel"}, with no old-case folder and no temporary name left
    // beside it.
    EXPECT_EQ(QDir(stick->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Travel"});
    EXPECT_EQ(TestFiles::readFile(stick->path() + "/Travel/paper.txt"), "旅行");
    dialog.GetTopic(*onStick);
    EXPECT_EQ(onStick->GetPath(), stick->path() + "/Travel");
}

// A chosen scheme colour and the stored default format are written at once, and reject undoes
// neither.
TEST_F(CTopicOptionDlgTest, OwnColoursAndTheDefaultFormatAreKeptAtOnce)
{
    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*box);
    dialog.show();
    QComboBox *scheme = control<QComboBox>(dialog, CTopicOptionDlg::IDC_SCHEME);
    scheme->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to reach the dialog's
    // handler for a user choice.
    emit scheme->activated(2);
    EXPECT_TRUE(control<QFrame>(dialog, CTopicOptionDlg::IDC_OWN_TEXT)->isVisible());
    // The colour dialog opened next is answered with #123456 and accepted.
    user.NextDialog([](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
        d.accept();
        return d.result();
    });
    dialog.OnOwnColor(CTopicOptionDlg::IDC_OWN_BACK);
    // The stored value is in COLORREF order, 0x00BBGGRR, so red 0x12, green 0x34 and blue 0x56
    // read back as 0x563412.
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Original Colors\\2"), QStringLiteral("Back"), -1), 0x563412);

    // The next question the dialog asks is answered Yes.
    user.NextAnswer(Prompt::Yes);
    control<QSpinBox>(dialog, CTopicOptionDlg::IDC_SIZE)->setValue(300);
    dialog.OnSizeEdited(); // out of range: back to 14
    dialog.OnStoreAsDefault();
    // EditColor 2 matches the scheme index chosen above, and FontSize 14 is the value the
    // out-of-range 300 was put back to.
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("Enable"), 0), 1);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("EditColor"), -1), 2);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("FontSize"), -1), 14);
    dialog.reject();
    // Cancel takes neither back.
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Original Colors\\2"), QStringLiteral("Back"), -1), 0x563412);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("Enable"), 0), 1);
    // The preview paints.
    EXPECT_FALSE(control<QFrame>(dialog, CTopicOptionDlg::IDC_PREVIEW)->grab().isNull());
}

// A typed face name must not be replaced by a longer listed face that begins with it.
TEST_F(CTopicOptionDlgTest, TheFaceIsTheNameTypedNotTheListedOneItBegins)
{
    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*box);
    dialog.show();
    TypeIntoCombo(control<QComboBox>(dialog, CTopicOptionDlg::IDC_FONT), QStringLiteral("Comic"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The result is written into a copy, so the box itself is not changed.
    CTopic topic = *box;
    dialog.GetTopic(topic);
    EXPECT_EQ(topic.GetFont(), QStringLiteral("Comic"));
    // The helper's returned count is expected to be 1 for this dialog.
    EXPECT_EQ(ExpectDropDownCombosKeepWhatIsTyped(dialog), 1);
}

// For a trash box, the palette combo is disabled and the type stays Trash. Choosing a folder takes
// its last component as the name, and accept makes that folder without moving the old one.
TEST_F(CTopicOptionDlgTest, TheTrashBoxKeepsItsColourAndAChosenFolderIsMadeOnOk)
{
    box->SetType(CTopic::Trash);
    // "elsewhere" does not exist yet, so isDir after accept shows that accept created the whole
    // path.
    host.chosenFolder = host.dir.filePath(QStringLiteral("elsewhere/ゴミ"));
    CTopicOptionDlg dialog(&host);
    dialog.SetTopic(*box);
    dialog.show();
    EXPECT_FALSE(control<QComboBox>(dialog, CTopicOptionDlg::IDC_PALETTE)->isEnabled());
    dialog.OnChooseFolder();
    EXPECT_EQ(control<QLineEdit>(dialog, CTopicOptionDlg::IDC_NAME)->text(), QStringLiteral("ゴミ"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(host.chosenFolder).isDir());
    EXPECT_TRUE(QFileInfo::exists(host.PathOf(QStringLiteral("旅行/paper.txt")))); // the old one stays
    int changed = 0;
    dialog.GetTopic(*box, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(box->GetType(), CTopic::Trash);
}
