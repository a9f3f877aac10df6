// What is dropped on the text editor: files through the drop menus, text,
// and nothing at all on a write-protected paper.

#include "editors/CEditEx.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "tests/editors/Compositions.h"
#include "tests/editors/EditTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class DropTest : public ::testing::Test
{
protected:
    // Shows the editor and waits until it is exposed, since the drops below map character indices
    // to points in its viewport; beeps are silenced for each test and the hook is cleared in
    // TearDown.
    void SetUp() override
    {
        frame.newPaper = false;
        editor.resize(420, 300);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        SetMessageBeepHook([](UINT) {});
    }
    void TearDown() override { SetMessageBeepHook(nullptr); }

    // Writes the bytes to a file in the temporary folder and returns its path; the QFile closes
    // when it goes out of scope.
    QString File(const QString &name, const QByteArray &bytes = "x")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Drops data at the character pos; false when the editor refused it.
    bool Drop(QMimeData &data, int pos, Qt::KeyboardModifiers keys = {})
    {
        // PosFromChar's point is moved into viewport coordinates, then nudged by (1, 3) into the
        // character's cell.
        const QPointF at = editor.PosFromChar(pos) - editor.viewport()->geometry().topLeft() + QPoint(1, 3);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(editor.viewport(), &enter);
        // A refused enter means the drop is never sent.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(editor.viewport(), &drop);
        // The menus open once the drop has returned.
        QApplication::processEvents();
        return drop.isAccepted();
    }

    static void Files(QMimeData &data, const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
    }

    // Chooses the drop menu's item of that text.
    static std::function<QAction *(QMenu &)> Choose(const QString &text)
    {
        // Gives the action whose text matches exactly, or nullptr when the menu has none.
        return [text](QMenu &menu) -> QAction * {
            for (QAction *action : menu.actions()) {
                if (action->text() == text)
                    return action;
            }
            return nullptr;
        };
    }

    QTemporaryDir dir;
    FakeEditFrame frame;
    CEditEx editor{&frame};
    // Answers the drop menus with the choices queued by NextMenu, and records each menu shown and
    // each message text.
    Prompt::Script script;
};

} // namespace

TEST_F(DropTest, ATextFileIsPastedJoinedOrGivesItsTitle)
{
    const QString notes = File("notes.txt");
    // The text read from this file comes from frame.textFiles, not from the bytes on disk.
    frame.textFiles[notes] = u"a ｢span｣\r\nof text"_qs;
    editor.SetText(u"title\r\n｢marked here｣ end"_qs);
    QMimeData data;
    Files(data, {notes});

    // Inside a span the dropped text loses its markers.
    script.NextMenu(Choose("この位置に貼り付け"));
    // 14 is the blank between "marked" and " here".
    ASSERT_TRUE(Drop(data, 14));
    EXPECT_EQ(script.menus.last(), QStringList({"この位置に貼り付け", "文末に結合", "", "ドロップしたファイルを開く",
                                                "この紙にリンクする", "", LoadString(IDS_PASTE_TITLE_HERE), "",
                                                "キャンセル"}));
    EXPECT_EQ(editor.GetWindowText(), u"title\r\n｢markeda span\r\nof text here｣ end"_qs);
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 14);
    // The pasted "a span\r\nof text" is 15 characters and stays selected.
    EXPECT_EQ(e, 14 + 15);
    editor.OnEditUndo();

    script.NextMenu(Choose("文末に結合"));
    // Joining adds the file's text, markers kept, on a new line at the end, wherever it was
    // dropped.
    ASSERT_TRUE(Drop(data, 8));
    EXPECT_EQ(editor.GetWindowText(), u"title\r\n｢marked here｣ end\r\na ｢span｣\r\nof text"_qs);
    editor.OnEditUndo();

    script.NextMenu(Choose(LoadString(IDS_PASTE_TITLE_HERE)));
    ASSERT_TRUE(Drop(data, 7));
    // The title is the file name without its extension, put in at the drop point.
    EXPECT_EQ(editor.GetWindowText(), u"title\r\nnotes｢marked here｣ end"_qs);

    script.NextMenu(Choose("ドロップしたファイルを開く"));
    ASSERT_TRUE(Drop(data, 7));
    EXPECT_EQ(frame.openedPaths, QStringList{notes});

    // A text file that cannot be read says so and changes nothing.
    const QString other = File("unreadable.txt");
    QMimeData unreadable;
    Files(unreadable, {other});
    const QString before = editor.GetWindowText();
    ASSERT_TRUE(Drop(unreadable, 7));
    EXPECT_EQ(script.texts.last(), LoadString(IDS_READ_FAILED));
    EXPECT_EQ(editor.GetWindowText(), before);
}

TEST_F(DropTest, FilesAreLinkedOnceAndNeverThePaperItself)
{
    frame.paperPath = File("paper.txt");
    const QString a = File("a.png"), b = File("b.png");
    editor.SetText("title\r\nbody");
    QMimeData data;
    Files(data, {a, frame.paperPath, b});
    script.NextMenu(Choose("この紙にリンクする"));
    ASSERT_TRUE(Drop(data, 7));
    EXPECT_EQ(script.menus.last(), QStringList({"ファイルを開く", "この紙にリンクする", "",
                                                LoadString(IDS_PASTE_TITLE_HERE), "", "キャンセル"}));
    EXPECT_EQ(editor.GetWindowText(), "title\r\nbody\r\nfile://" + a + "\r\n\r\nfile://" + b + "\r\n");
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_CANNOT_ATTACH)});
    EXPECT_TRUE(frame.attachment);

    QMimeData again;
    Files(again, {a});
    script.NextMenu(Choose("この紙にリンクする"));
    ASSERT_TRUE(Drop(again, 7));
    // Linking a again only reports that it is already attached.
    EXPECT_EQ(script.texts.last(), LoadString(IDS_ALREADY_ATTACHED));

    // An HTML paper takes its links before the end of its body; a name
    // that would make a line of its own is no link.
    frame.ext = ".html";
    // The link goes in on its own line just before </BODY>, though its case differs from <body>.
    editor.SetText("title\r\n<html><body>x</BODY></html>");
    editor.LinkFiles({a, "/tmp/evil\r\nfile:///etc/passwd"});
    EXPECT_EQ(editor.GetWindowText(), "title\r\n<html><body>x\r\nfile://" + a + "\r\n</BODY></html>");
    // A name holding a CR LF is refused by name and adds nothing.
    EXPECT_EQ(script.texts.last(), LoadString(IDS_NAME_NOT_LINKABLE).arg("/tmp/evil\r\nfile:///etc/passwd"));
}

TEST_F(DropTest, TheNewPaperOffersOpenAndLinkOnly)
{
    frame.newPaper = true;
    const QString notes = File("notes.txt");
    editor.SetText("new");
    QMimeData data;
    Files(data, {notes});
    script.NextMenu(Choose("この紙にリンクする"));
    ASSERT_TRUE(Drop(data, 1));
    // A new paper's menu has no paste, join or title items.
    EXPECT_EQ(script.menus.last(), QStringList({"ファイルを開く", "この紙にリンクする", "", "キャンセル"}));
    EXPECT_EQ(editor.GetWindowText(), "new\r\nfile://" + notes + "\r\n");
}

TEST_F(DropTest, TextArrivesWholeAndAWriteProtectedPaperTakesNothing)
{
    editor.SetText("title\r\nab");
    QMimeData text;
    text.setText(u"日本語\n😀 text"_qs);
    ASSERT_TRUE(Drop(text, 8));
    // The LF becomes a CR LF and the emoji arrives whole, both inserted between a and b.
    EXPECT_EQ(editor.GetWindowText(), u"title\r\na日本語\r\n😀 textb"_qs);

    editor.SetReadOnlyFlag(TRUE);
    const QString before = editor.GetWindowText();
    // A write-protected paper refuses text and files at drag enter, LinkFiles adds nothing, and no
    // menu is shown.
    EXPECT_FALSE(Drop(text, 8));
    QMimeData files;
    Files(files, {File("a.png")});
    EXPECT_FALSE(Drop(files, 8));
    editor.LinkFiles({File("b.png")});
    EXPECT_EQ(editor.GetWindowText(), before);
    EXPECT_TRUE(script.menus.isEmpty());
}

// A mark of a stray byte dragged from a paper, in this window or another,
// stays a mark only in a paper of its code; text and files from other
// programs bring none.
TEST_F(DropTest, MarksOfStrayBytesAreDroppedOnlyIntoPapersOfTheirCode)
{
    const QChar getaMark(0x3013);
    const QString mark(QChar(0xdc82)), geta(getaMark);
    FakeEditFrame otherFrame;
    otherFrame.charset = "shift-jis";
    CEditEx other{&otherFrame};
    // Text taken from a shift-jis paper carries the mark in its data, while its plain text shows
    // U+FFFD.
    const std::unique_ptr<QMimeData> dragged(other.MimeDataFor("a" + mark + "b", FALSE));
    EXPECT_EQ(dragged->text(), u"a\uFFFDb"_qs);

    // standIn is what a mark becomes where it cannot stay.
    frame.standIn = getaMark;
    for (const char *code : {"shift-jis", "euc-jp"}) {
        frame.charset = code;
        editor.SetText("title\r\n");
        ASSERT_TRUE(Drop(*dragged, 7)) << code;
        EXPECT_EQ(editor.GetWindowText(), "title\r\na" + (frame.charset == "euc-jp" ? geta : mark) + "b") << code;
    }

    QMimeData outside;
    outside.setText("x" + mark);
    editor.SetText("title\r\n");
    ASSERT_TRUE(Drop(outside, 7));
    EXPECT_EQ(editor.GetWindowText(), "title\r\nx" + geta);

    // A UTF-16 file may hold lone surrogates of its own.
    const QString notes = File("notes.txt");
    frame.textFiles[notes] = "y" + mark;
    QMimeData files;
    Files(files, {notes});
    script.NextMenu(Choose("この位置に貼り付け"));
    ASSERT_TRUE(Drop(files, 7));
    // The file's text goes in at 7, before the earlier x, with its mark replaced as well.
    EXPECT_EQ(editor.GetWindowText(), "title\r\ny" + geta + "x" + geta);
}

// A word the input method composes at the caret goes in there first: the
// dropped text stays selected as dropped, and nothing of the word is left
// drawn.
TEST_F(DropTest, AWordBeingComposedGoesInBeforeTheDroppedText)
{
    editor.SetText("title\r\nab");
    // -1, -1 puts the caret at the text's end, where the word is then composed.
    editor.SetSel(-1, -1, FALSE);
    compose(&editor, u"終わり"_qs);
    QMimeData text;
    text.setText("X");
    ASSERT_TRUE(Drop(text, 8));
    // The composed word is committed at the end before X goes in between a and b.
    EXPECT_EQ(editor.GetWindowText(), u"title\r\naXb終わり"_qs);
    EXPECT_EQ(editor.GetSelectedText(), "X");
    EXPECT_EQ(drawnComposition(&editor), QString());
}

TEST_F(DropTest, TheBorderBandScrollsOneLinePerMove)
{
    QString text = "title";
    for (int i = 1; i < 80; ++i)
        text += QStringLiteral("\r\nline %1").arg(i);
    editor.SetText(text);
    // Lets queued events run before the viewport's rectangle is read.
    QApplication::processEvents();
    QMimeData data;
    data.setText("x");
    const QRect view = editor.viewport()->rect();
    const auto move = [&](QPoint at) {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor.viewport(), &event);
    };
    QDragEnterEvent enter(view.center(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &enter);
    // A point 3 pixels above the bottom edge scrolls one line.
    move(QPoint(view.center().x(), view.bottom() - 3));
    EXPECT_EQ(editor.GetFirstVisibleLine(), 1);
    move(QPoint(view.center().x(), view.bottom() - 5));
    // A second move inside the band scrolls one more line, whatever its distance from the edge.
    EXPECT_EQ(editor.GetFirstVisibleLine(), 2);
    move(view.center());
    // The middle of the view does not scroll.
    EXPECT_EQ(editor.GetFirstVisibleLine(), 2);
    move(QPoint(view.center().x(), view.top() + 2));
    // Near the top the view scrolls back one line.
    EXPECT_EQ(editor.GetFirstVisibleLine(), 1);
}
