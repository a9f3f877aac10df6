// The highlight brackets ｢ ｣ of text papers on every road that turns the
// editor's text into a file: a paper whose file holds the brackets itself
// gets each of them back as the character it was (the pause's save, a new
// name from the heading, the marker command, a move, the print file, the
// code conversion, the backup of typing that could not be written, the page
// it becomes); a paper of "[[" "]]" marks keeps showing and writing them as
// marks.

#include "tests/app/PaperRoadFixture.h"

#include "app/papers/PaperRoad.h"
#include "app/print/PrintCommands.h"
#include "common/CommandIds.h"
#include "panes/CHtmlChangeDlg.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>

namespace {

// A Shift-JIS paper quoting with the half-width brackets (bytes A2, A3).
const QString kOwn = u"｢引用｣ と ｢ﾃｽﾄ｣"_qs;
// A paper of the program's own marks.
const QString kMarked = u"[[x]] の紙"_qs;

// Bytes as gtest shows them readably.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray sjis(const QString &text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    EXPECT_TRUE(converter.ConvertToCharset(QStringLiteral("shift-jis"), text, bytes));
    return bytes;
}

class CornerBracketsTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        write(box + "/括弧.txt", sjis(kOwn));
        write(box + "/印.txt", sjis(kMarked));
    }

    // Selects the first occurrence of what in the editor's text.
    void select(const QString &what)
    {
        const int at = int(editor()->GetWindowText().indexOf(what));
        ASSERT_GE(at, 0) << what.toStdString();
        editor()->SetSel(at, at + int(what.size()), FALSE);
    }

    // The file the print preview hands to the print tool, as a stand-in
    // tool finds it.
    QByteArray printFile()
    {
        const QString tool = programs.filePath(QStringLiteral("qorbin"));
        TestFiles::writeScript(tool, "cp \"$1\" \"$0.part\" && mv \"$0.part\" \"$0.print\"\n");
        frame->Printing().HandOff().SetProgram(tool);
        QFile::remove(tool + ".print");
        EXPECT_TRUE(frame->Commands().Run(ID_PRINT_PREVIEW));
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(tool + ".print"); }));
        return read(tool + ".print");
    }

    // The backup whose bytes end with tail.
    QByteArray backupEndingWith(const QByteArray &tail) const
    {
        const QDir folder(frame->GetBackupFolder());
        for (const QString &name : folder.entryList({QStringLiteral("*.bak")}, QDir::Files)) {
            const QByteArray bytes = read(folder.filePath(name));
            if (bytes.endsWith(tail))
                return bytes;
        }
        return {};
    }

    QTemporaryDir programs;
};

} // namespace

TEST_F(CornerBracketsTest, TypingTheMarkerCommandANewNameAndAMoveLeaveTheBracketsOfTheFileAsTheyWere)
{
    ASSERT_TRUE(open("括弧.txt"));
    // They still show as highlights.
    EXPECT_EQ(editor()->GetWindowText(), "括弧\r\n" + kOwn);
    EXPECT_EQ(editor()->GetMarkerPairCount(), 2);

    typeAtEnd("x");
    expireSaveTimer();
    EXPECT_EQ(hex(read(box + "/括弧.txt")), hex(sjis(kOwn) + "x"));

    // The marker command puts the brackets themselves around what it marks:
    // only their two bytes are new.
    select(u"と"_qs);
    ASSERT_TRUE(editor()->OnCommand(ID_MARKER));
    expireSaveTimer();
    const QByteArray marked = sjis(u"｢引用｣ ｢と｣ ｢ﾃｽﾄ｣x"_qs);
    EXPECT_EQ(hex(read(box + "/括弧.txt")), hex(marked));
    const QByteArray to = sjis(u"と"_qs);
    EXPECT_EQ(QByteArray(sjis(kOwn) + "x").replace(to, "\xa2" + to + "\xa3"), marked);

    // A heading with brackets names the file with them.
    retypeHeading(u"｢新｣ 括弧"_qs);
    expireSaveTimer();
    settle();
    EXPECT_EQ(hex(read(box + u"/｢新｣ 括弧.txt"_qs)), hex(marked));
    EXPECT_FALSE(QFileInfo::exists(box + u"/[[新]] 括弧.txt"_qs));

    // Moved into another box with what was typed last.
    typeAtEnd("y");
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    EXPECT_EQ(hex(read(other + u"/｢新｣ 括弧.txt"_qs)), hex(marked + "y"));
}

TEST_F(CornerBracketsTest, ThePrintFileTheCodeConversionAndTheBackupKeepTheBracketsOfTheFile)
{
    ASSERT_TRUE(open("括弧.txt"));
    typeAtEnd("x");
    // Printed as the characters they are, not as highlights.
    EXPECT_EQ(hex(printFile()), hex(sjis("括弧\r\n" + kOwn + "x") + QByteArray(1, '\0')));

    // Converted to UTF-8 after the pause's save.
    modal.NextAnswer(Prompt::Yes);
    ASSERT_TRUE(frame->Commands().Run(ID_CONVERT_UTF8));
    EXPECT_EQ(QString::fromUtf8(read(box + "/括弧.txt")), kOwn + "x");

    // Now a UTF-8 paper: typing its folder cannot take goes into the backup,
    // brackets and all.
    ASSERT_EQ(editor()->GetWindowText(), "括弧\r\n" + kOwn + "x");
    typeAtEnd("z");
    ASSERT_TRUE(QDir(box).removeRecursively());
    expireSaveTimer();
    EXPECT_EQ(QString::fromUtf8(backupEndingWith("xz")), "括弧\r\n" + kOwn + "xz");
}

TEST_F(CornerBracketsTest, APageMadeOfThePaperKeepsTheBracketsOfItsFile)
{
    ASSERT_TRUE(open("括弧.txt"));
    HTMLCONVERTOPTIONS options;
    options.bAsNewPaper = 1;
    QString name = u"括弧.html"_qs;
    ASSERT_EQ(frame->Papers().RenameFromHeading(name, FALSE, &options), 1);
    const QByteArray page = read(box + "/括弧.html");
    EXPECT_TRUE(page.contains(sjis(kOwn))) << page.constData();
    EXPECT_FALSE(page.contains("<FONT")) << page.constData();
}

TEST_F(CornerBracketsTest, APaperOfMarksShowsThemAsHighlightsAndWritesThemAsMarks)
{
    ASSERT_TRUE(open("印.txt"));
    EXPECT_EQ(editor()->GetWindowText(), u"印\r\n｢x｣ の紙"_qs);
    EXPECT_EQ(editor()->GetMarkerPairCount(), 1);

    select(u"紙"_qs);
    ASSERT_TRUE(editor()->OnCommand(ID_MARKER));
    typeAtEnd("z");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/印.txt"), sjis(u"[[x]] の[[紙]]z"_qs));
    EXPECT_EQ(printFile(), sjis(u"印\r\n\u0001x\u0002 の\u0001紙\u0002z"_qs) + QByteArray(1, '\0'));

    // Made a page, the marks are highlights.
    HTMLCONVERTOPTIONS options;
    options.bAsNewPaper = 1;
    QString name = u"印.html"_qs;
    ASSERT_EQ(frame->Papers().RenameFromHeading(name, FALSE, &options), 1);
    EXPECT_TRUE(read(box + "/印.html").contains("<FONT style=\"BACKGROUND-COLOR: #ffff00\">x</FONT>"));
}
