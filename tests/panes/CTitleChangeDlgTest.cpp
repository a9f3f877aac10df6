/*
 * Drives the box-naming dialog through a fake host and a scripted prompt. A fixture registers two
 * boxes under the host's data root. Each test builds a dialog, sets its mode members before
 * show(), types through the name field and calls accept(). It then checks the result, the messages
 * the prompt recorded and what exists on disk. ApplyDefaultFormat is checked on its own: the
 * format a new box starts with depends on how many boxes exist and on the default kept in the
 * profile.
 */
#include "panes/CTitleChangeDlg.h"

#include "common/StringTable.h"
#include "tests/panes/BoxPaneTestSupport.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

class CTitleChangeDlgTest : public ::testing::Test
{
protected:
    CTitleChangeDlgTest()
    {
        // The two boxes use the folders 標準 and ゴミ箱 with ids 1000 and 2000, the second of the trash
        // kind; the collision case and the two-box format row both rely on them.
        host.AddBox(QStringLiteral("標準"), QStringLiteral("標準"), 1000);
        host.AddBox(QStringLiteral("ゴミ箱"), QStringLiteral("ゴミ箱"), 2000, CTopic::Trash);
    }

    // Fields are found by object name, which is the control id written as a decimal number;
    // findChild gives null when no field has that name.
    static QLineEdit *edit(CTitleChangeDlg &dialog, int id)
    {
        return dialog.findChild<QLineEdit *>(QString::number(id));
    }
    // Types name as the user would (the path follows it).
    static void type(CTitleChangeDlg &dialog, const QString &name)
    {
        // setText does not emit textEdited, so the signal is emitted by hand to run the dialog's
        // handling of a user edit, which is what makes the path follow the name.
        QLineEdit *field = edit(dialog, CTitleChangeDlg::IDC_NAME);
        field->setText(name);
        emit field->textEdited(name);
    }

    // PathOf and Root place folders under the host's data root, chosenFolder is what the folder
    // chooser answers and chooserTitles records the titles it was opened with.
    FakeBoxDialogHost host;
    // texts collects the messages the dialog shows; tests clear it before each dialog so a count
    // of one means this dialog's message.
    Prompt::Script user;
};

} // namespace

TEST_F(CTitleChangeDlgTest, ANewBoxGetsItsFolderUnderTheDataRootAndItsFormat)
{
    CTitleChangeDlg dialog(&host);
    // A non-zero m_bNewBox selects the new-box mode, as the window title then shows.
    dialog.m_bNewBox = 1;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新しい箱を作る"));
    // The slash becomes a full-width slash in the folder name, while the box keeps the name with
    // its ordinary slash.
    type(dialog, QStringLiteral("旅行/写真"));
    // The path shows the safe name as it is typed.
    EXPECT_EQ(edit(dialog, CTitleChangeDlg::IDC_PATH)->text(), host.PathOf(QStringLiteral("旅行／写真")));
    // accept() makes the folder and shows no message, unlike the reused folder in the next test.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(host.PathOf(QStringLiteral("旅行／写真"))).isDir());
    EXPECT_TRUE(user.texts.isEmpty());

    // A fresh CTopic takes name, path and format from the accepted dialog; with two boxes already
    // present the colours match the two-box row of the format table below.
    CTopic box;
    dialog.ApplyDefaultFormat(&box);
    EXPECT_EQ(box.GetName(), QStringLiteral("旅行/写真"));
    EXPECT_EQ(box.GetPath(), host.PathOf(QStringLiteral("旅行／写真")));
    EXPECT_EQ(box.GetTrayColor(), dialog.m_crTray);
    EXPECT_EQ(box.GetEditColor(), 15); // the third box's preset
    EXPECT_EQ(box.GetKeikoColor(), COLORREF(0x00FF80));
}

TEST_F(CTitleChangeDlgTest, AnExistingFolderIsReusedAndNamesThatWouldEscapeOrCollideAreRefused)
{
    struct Case
    {
        const char *name;
        bool accepted;
        const char *message; // start of the message shown, or empty
    };
    // This folder exists before the first case, so that name is accepted with a note that it is
    // reused; it is also the third folder under the root, which the final count of three expects,
    // so no refused name made a folder.
    QDir().mkpath(host.PathOf(QStringLiteral("古い箱")));
    // Dot-only names, names ending in a dot, the folder of an existing box and a name of one
    // full-width space are refused; only the start of each message is compared.
    const Case cases[] = {
        {"古い箱", true, "指定された箱は、以前に一度作られていますので、それを利用します。"},
        {"..", false, "この名前では、保存先フォルダの外を指してしまいます。"},
        {".", false, "この名前では、保存先フォルダの外を指してしまいます。"},
        {"...", false, "点で終わる名前"},
        {"メモ.", false, "点で終わる名前"},
        {"標準", false, "このフォルダは、すでに「標準」箱で使われています。"},
        {"　", false, "名前を入力してください。"},
    };
    for (const Case &c : cases) {
        user.texts.clear();
        CTitleChangeDlg dialog(&host);
        dialog.m_bNewBox = 1;
        dialog.show();
        type(dialog, QString::fromUtf8(c.name));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        if (*c.message) {
            ASSERT_EQ(user.texts.size(), 1) << c.name;
            EXPECT_TRUE(user.texts[0].startsWith(QString::fromUtf8(c.message))) << user.texts[0].toStdString();
        } else {
            EXPECT_TRUE(user.texts.isEmpty()) << c.name;
        }
    }
    // Nothing new was made.
    EXPECT_EQ(QDir(host.Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(CTitleChangeDlgTest, AChosenFolderIsUsedAsItIsUnlessAnotherBoxHasIt)
{
    // A folder outside the data root; the host's chooser answers with it.
    const QString elsewhere = host.dir.filePath(QStringLiteral("elsewhere/Notes"));
    host.chosenFolder = elsewhere;
    CTitleChangeDlg dialog(&host);
    dialog.m_bNewBox = 1;
    dialog.show();
    // Choosing fills the name field with the folder's last component, Notes, and the path field
    // with the chosen folder itself.
    dialog.OnChooseFolder();
    EXPECT_EQ(host.chooserTitles, QStringList{QStringLiteral("保存先フォルダを選択してください。")});
    EXPECT_EQ(edit(dialog, CTitleChangeDlg::IDC_NAME)->text(), QStringLiteral("Notes"));
    type(dialog, QStringLiteral("Work")); // the path no longer follows
    EXPECT_EQ(edit(dialog, CTitleChangeDlg::IDC_PATH)->text(), elsewhere);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(elsewhere)); // nothing is made for a chosen folder

    // The 標準 box's own folder with a trailing slash is still refused, so the comparison with other
    // boxes' folders is not thrown off by that separator.
    host.chosenFolder = host.PathOf(QStringLiteral("標準")) + QStringLiteral("/");
    CTitleChangeDlg taken(&host);
    taken.m_bNewBox = 1;
    taken.show();
    taken.OnChooseFolder();
    taken.accept();
    EXPECT_NE(taken.result(), QDialog::Accepted);
}

TEST_F(CTitleChangeDlgTest, EveryModeMeasuresThePathItsNameReallyMakes)
{
    // A paper deep in a folder: a 40-character name makes a path too long,
    // although the name alone under the data root would fit.
    const QString kanji(50, QChar(0x7D19)); // 紙: two ANSI bytes each
    // Two levels of 50 such characters put 200 bytes of folder names below the data root, so a
    // 40-character name there makes the full path too long.
    const QString folder = host.PathOf(kanji + QLatin1Char('/') + kanji);
    const QString paper = folder + QStringLiteral("/memo.txt");
    // flag points at the int member that selects the mode, null for renaming a paper; path is the
    // starting m_strPath and target the path TargetPath must build from the typed name.
    struct Mode
    {
        const char *what;
        int CTitleChangeDlg::*flag;
        QString path;
        QString target;
    };
    // A paper's name replaces the file's base name and keeps .txt; a folder rename replaces the
    // last component, sub; a sub-box name is added below the given path.
    const Mode modes[] = {
        {"paper", nullptr, paper, folder + "/" + QString(40, 'n') + ".txt"},
        {"folder", &CTitleChangeDlg::m_bRenameFolder, folder + "/sub", folder + "/" + QString(40, 'n')},
        {"sub-box", &CTitleChangeDlg::m_bSubBox, folder, folder + "/" + QString(40, 'n')},
    };
    for (const Mode &mode : modes) {
        user.texts.clear();
        CTitleChangeDlg dialog(&host);
        // The mode member is set through the member pointer, as dialog.*mode.flag = 1.
        if (mode.flag)
            dialog.*mode.flag = 1;
        dialog.m_strName = QStringLiteral("memo");
        dialog.m_strPath = mode.path;
        dialog.show();
        type(dialog, QString(40, QLatin1Char('n')));
        // Each mode is refused with exactly the one length message, after TargetPath has shown the
        // path being measured.
        EXPECT_EQ(dialog.TargetPath(), mode.target) << mode.what;
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << mode.what;
        EXPECT_EQ(user.texts, QStringList{QStringLiteral("名前が保存可能な長さを超えているため保存できません。")}) << mode.what;
    }
    // A short name in rename mode is accepted and changes nothing on disk.
    CTitleChangeDlg rename(&host);
    // In rename mode m_strName takes the typed name while m_strPath stays the paper's path.
    rename.m_strName = QStringLiteral("memo");
    rename.m_strPath = host.PathOf(QStringLiteral("標準/paper.txt"));
    rename.show();
    type(rename, QStringLiteral("notes"));
    rename.accept();
    EXPECT_EQ(rename.result(), QDialog::Accepted);
    EXPECT_EQ(rename.m_strName, QStringLiteral("notes"));
    EXPECT_EQ(rename.m_strPath, host.PathOf(QStringLiteral("標準/paper.txt")));
}

TEST_F(CTitleChangeDlgTest, ASubBoxMayBeLeftNamelessButNotNamedWithDots)
{
    CTitleChangeDlg nameless(&host);
    nameless.m_bSubBox = 1;
    nameless.m_strPath = host.PathOf(QStringLiteral("標準"));
    nameless.show();
    EXPECT_EQ(nameless.windowTitle(), QStringLiteral("小箱を作る"));
    // No name was typed, yet the sub-box is accepted.
    nameless.accept();
    EXPECT_EQ(nameless.result(), QDialog::Accepted);

    CTitleChangeDlg dots(&host);
    dots.m_bSubBox = 1;
    dots.m_strPath = host.PathOf(QStringLiteral("標準"));
    dots.show();
    // Two dots are refused here as they are for a new box.
    type(dots, QStringLiteral(".."));
    dots.accept();
    EXPECT_NE(dots.result(), QDialog::Accepted);
}

TEST_F(CTitleChangeDlgTest, TheStartingFormatFollowsTheNumberOfBoxesAndTheKeptDefault)
{
    struct Case
    {
        int boxes, enable, editColor;
        COLORREF keiko;
        int fontSize;
    };
    // With Enable 0 the rows for two, four and six boxes give their own presets, while one and
    // seven boxes give the written default's colours (7, 0x123456) with font size 14; with Enable
    // 1 all three written values apply, font size 20 included.
    const Case cases[] = {
        {1, 0, 7, 0x123456, 14}, {2, 0, 15, 0x00FF80, 14}, {4, 0, 14, 0x4080FF, 14}, {6, 0, 22, 0x4EB8AB, 14},
        {7, 0, 7, 0x123456, 14}, {2, 1, 7, 0x123456, 20},
    };
    // These three values are written once; only Enable changes per case.
    __WriteProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("EditColor"), 7);
    __WriteProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("KeikoColor"), 0x123456);
    __WriteProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("FontSize"), 20);
    for (const Case &c : cases) {
        // Boxes are removed from the end or blank ones added until the count equals c.boxes.
        while (host.boxes.GetCount() > c.boxes)
            host.boxes.RemoveTopic(host.boxes.GetCount() - 1);
        while (host.boxes.GetCount() < c.boxes)
            host.boxes.AddTopic(CTopic());
        __WriteProfileInt(QStringLiteral("Tray\\Default"), QStringLiteral("Enable"), c.enable);
        CTitleChangeDlg dialog(&host);
        CTopic box;
        dialog.ApplyDefaultFormat(&box);
        EXPECT_EQ(box.GetEditColor(), c.editColor) << c.boxes << " " << c.enable;
        EXPECT_EQ(box.GetKeikoColor(), c.keiko) << c.boxes << " " << c.enable;
        EXPECT_EQ(box.GetFontSize(), c.fontSize) << c.boxes << " " << c.enable;
    }
}
