// The attachment strip: its list follows the paper's "file://" lines, its
// rows open (inside the program, through the desktop, and only after a
// question when opening would run something) and are removed from the
// text; files dropped on it become links.

#include "editors/CEditFileBox.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CEditFileList.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "tests/editors/Compositions.h"
#include "tests/editors/EditTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class FileBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.newPaper = false;
        frame.paperPath = dir.filePath("paper.txt");
        frame.boxFolders = {dir.filePath("Box")};
        strip.resize(100, 300);
        strip.show();
    }
    void TearDown() override { VopaSet::instance().removeSection(QStringLiteral("Window\\Attach")); }

    QString File(const QString &name, QFileDevice::Permissions extra = {})
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | extra);
        return path;
    }

    QTemporaryDir dir;
    FakeEditFrame frame;
    CEditEx editor{&frame};
    CEditFileBox strip{&frame, &editor};
    Prompt::Script script;
};

} // namespace

TEST_F(FileBoxTest, ListsTheLinksOfTheTextAndKeepsTheFlag)
{
    const QString picture = File("picture.png");
    editor.SetText("title\r\n\r\nfile://" + picture + "\r\nfile://" + picture + "\r\nfile://" + frame.paperPath
                   + "\r\n  file:///indented\r\nfile:///gone/away.doc");
    strip.RefreshFromText(QString(), false);
    ASSERT_EQ(strip.List()->count(), 2);
    EXPECT_EQ(strip.List()->item(0)->text(), "picture.png");
    EXPECT_EQ(strip.List()->PathOf(1), "/gone/away.doc");
    EXPECT_TRUE(frame.attachment);
    EXPECT_EQ(frame.layouts, QList<bool>{true});

    // No links: the flag goes and the paper area is laid out without the
    // strip; a paper that is neither text nor HTML carries none.
    strip.RefreshFromText("title\r\nno links", false);
    EXPECT_FALSE(frame.attachment);
    EXPECT_EQ(frame.layouts, QList<bool>({true, false}));
    frame.ext = ".png";
    strip.RefreshFromText("x\r\nfile://" + picture, false);
    EXPECT_FALSE(strip.HasLinks());
}

TEST_F(FileBoxTest, TheListIsMadeWithTheFirstPaperThatHasLinks)
{
    // Papers without links (the new paper of a start among them) make no
    // list; the first links make it, laid out in the open strip.
    strip.RefreshFromText("title\r\nno links", true);
    EXPECT_EQ(strip.LinkCount(), 0);
    EXPECT_EQ(strip.findChild<CEditFileList *>(), nullptr);

    strip.RefreshFromText("title\r\nfile://" + File("a.txt"), false);
    const CEditFileList *list = strip.findChild<CEditFileList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry(), QRect(1, 21, 98, 278));

    // Made once: a paper without links empties it.
    strip.RefreshFromText("title\r\nno links", false);
    EXPECT_EQ(strip.findChild<CEditFileList *>(), list);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(FileBoxTest, OpensInsideTheProgramThroughTheDesktopOrAfterAQuestion)
{
    const QString inBox = dir.filePath("Box/paper2.txt");
    const QString picture = File("picture.png");
    const QString tool = File("tool.sh", QFileDevice::ExeUser);
    const QString nearBox = dir.filePath("Boxes/x.txt");
    strip.OpenLink(inBox);
    strip.OpenLink(nearBox);
    strip.OpenLink(picture);
    strip.OpenLink(dir.path());
    EXPECT_EQ(frame.openedPaths, QStringList{inBox});
    EXPECT_EQ(frame.desktopPaths, QStringList({nearBox, picture, dir.path()}));
    EXPECT_TRUE(script.texts.isEmpty());

    // A script runs only when the user says so.
    strip.OpenLink(tool);
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_ASK_RUN_ATTACHMENT).arg("tool.sh")});
    EXPECT_EQ(frame.desktopPaths.size(), 3);
    script.NextAnswer(Prompt::Yes);
    strip.OpenLink(tool);
    EXPECT_EQ(frame.desktopPaths.last(), tool);
}

TEST_F(FileBoxTest, RemovesALinkAsOneStepAndTakesDroppedFiles)
{
    const QString picture = File("picture.png");
    const QString text = "title\r\nbefore\r\nfile://" + picture + "\r\nafter";
    editor.SetText(text);
    strip.RefreshFromText(QString(), false);
    strip.List()->setCurrentRow(0);
    QTest::keyClick(strip.List(), Qt::Key_Delete);
    // The line's breaks stay; a paste puts the link back.
    EXPECT_EQ(editor.GetWindowText(), "title\r\nbefore\r\n\r\nafter");
    editor.OnEditPaste();
    EXPECT_EQ(editor.GetWindowText(), text);
    editor.OnEditUndo();
    editor.OnEditUndo();
    EXPECT_EQ(editor.GetWindowText(), text);

    // A write-protected paper keeps its links.
    editor.SetReadOnlyFlag(TRUE);
    strip.RemoveLink(picture);
    EXPECT_EQ(editor.GetWindowText(), text);
    editor.SetReadOnlyFlag(FALSE);

    const QString other = File("other.pdf");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(other)});
    QDragEnterEvent enter(QPoint(10, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&strip, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&strip, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(script.texts, QStringList{LoadString(IDS_ALREADY_ATTACHED)});
    EXPECT_TRUE(editor.GetWindowText().endsWith("after\r\nfile://" + other + "\r\n"));
}

// Files dropped on the strip while a word is composed in the paper: the
// word goes in first where it was composed, and the links after the text.
TEST_F(FileBoxTest, AWordBeingComposedGoesInBeforeTheDroppedFilesAreLinked)
{
    editor.SetText("title\r\nab");
    editor.SetSel(8, 8);
    compose(&editor, u"終わり"_qs);
    const QString other = File("other.pdf");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent enter(QPoint(10, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&strip, &enter);
    QDropEvent drop(QPointF(10, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&strip, &drop);
    EXPECT_EQ(editor.GetWindowText(), u"title\r\na終わりb\r\nfile://"_qs + other + "\r\n");
    EXPECT_EQ(drawnComposition(&editor), QString());
}

TEST_F(FileBoxTest, ClosingAndOpeningIsKept)
{
    EXPECT_TRUE(strip.IsOpen());
    strip.SetOpen(false);
    EXPECT_EQ(strip.sizeHint(), QSize(17, 17));
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Show"), 1), 0);
    EXPECT_FALSE(strip.List()->isVisible());
    const QPoint caption = strip.CaptionRect().center();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, caption);
    EXPECT_TRUE(strip.IsOpen());
    EXPECT_EQ(strip.sizeHint(), QSize(100, 100));
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Show"), 0), 1);
    EXPECT_EQ(frame.recalcs, 2);
}
