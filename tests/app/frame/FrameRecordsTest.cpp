/*
 * Tests how the main frame keeps its records (recent papers, tags, view modes and the status bar)
 * in step with what it does to papers. Each test starts from the fixture: the Tray, Recent and Tag
 * sections of the shared VopaSet settings are cleared, two box folders and a trash box are made in
 * a temporary folder, and the frame is created and a box selected. The tests then drive the frame
 * directly, through window messages or through its menus. They read the results back from VopaSet,
 * the editor or the status bar.
 */
#include "app/frame/CMainFrame.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"

#include "editors/CEditEx.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"

#include "platform/VopaSet.h"
#include "store/CTopic.h"
#include "store/StatusInfo.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame over two boxes (IDs 5 and 7) and a trash box in a temporary data
// folder.
class FrameRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // VopaSet is a process-wide instance, so records left by an earlier test would otherwise
        // reach this one.
        VopaSet::instance().removeSection("Tray");
        VopaSet::instance().removeSection("Recent");
        VopaSet::instance().removeSection("Tag");
        __WriteProfileInt("Option", "Rennowdate", 0);
        __WriteProfileInt("Setting", "Sound", 0);
        box = m_data.filePath("Box");
        other = m_data.filePath("Other");
        QDir().mkpath(box);
        QDir().mkpath(other);
        // Both papers sit in box 5: the move and view tests use a.txt, and the recent tests use
        // b.txt.
        TestFiles::writeFile(box + "/a.txt", "a");
        TestFiles::writeFile(box + "/b.txt", "b");
        frame = std::make_unique<CMainFrame>();
        addBox("Box", box, 5);
        addBox("Other", other, 7);
        addBox(QString::fromUtf8("ゴミ箱"), m_data.filePath("Trash"), 9, CTopic::Trash);
        // Saved before Create, so the three boxes are in the settings when the frame is created.
        frame->SaveTopics();
        ASSERT_TRUE(frame->Create());
        frame->SelectBox(0, 0, 1, 1, 1);
    }

    void TearDown() override
    {
        // The frame goes first, so the Tray section is removed only after the frame is destroyed.
        frame.reset();
        VopaSet::instance().removeSection("Tray");
    }

    // The type defaults to an ordinary box; the trash box passes CTopic::Trash.
    void addBox(const QString &name, const QString &path, int id, int type = CTopic::Ordinary)
    {
        CTopic topic;
        topic.SetType(type);
        topic.SetName(name);
        topic.SetPath(path);
        topic.SetID(id);
        frame->AddTopic(topic);
    }

    QTemporaryDir m_data;
    QString box, other;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(FrameRecordsTest, ACopyLeavesTheRecordsAndAMoveTakesThemAlong)
{
    // Records a.txt as a recent paper of box 5.
    frame->AddRecent(box + "/a.txt", 5);
    // Copy: the recent entry still names box 5 and its folder.
    frame->MovePapers({box + "/a.txt"}, other, 7, TRUE, FALSE);
    EXPECT_TRUE(QFile::exists(other + "/a.txt"));
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0P"), box);
    // The default of -99 tells a missing key from a stored ID.
    EXPECT_EQ(VopaSet::instance().getInt("Recent", "0D", -99), 5);

    // Move: Other already holds the copy, so the moved paper becomes "a (2).txt", and its recent
    // entry follows with the new name, folder and box ID 7.
    frame->MovePapers({box + "/a.txt"}, other, 7, FALSE, TRUE);
    EXPECT_FALSE(QFile::exists(box + "/a.txt"));
    EXPECT_TRUE(QFile::exists(other + "/a (2).txt"));
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0"), "a (2).txt");
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0P"), other);
    EXPECT_EQ(VopaSet::instance().getInt("Recent", "0D", -99), 7);
}

TEST_F(FrameRecordsTest, RecentPapersOpenThroughThePathRoad)
{
    // Two recent entries of box 5: b.txt exists, gone.txt does not.
    __WriteProfileString("Recent", "0", "b.txt");
    __WriteProfileInt("Recent", "0D", 5);
    __WriteProfileString("Recent", "1", "gone.txt");
    __WriteProfileInt("Recent", "1D", 5);
    EXPECT_TRUE(frame->OpenRecent(33085));
    // The path is box 5's folder joined to the recorded name.
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
    // A paper that is no longer there loses its entry.
    EXPECT_FALSE(frame->OpenRecent(33086));
    EXPECT_EQ(VopaSet::instance().getString("Recent", "1"), "");
}

TEST_F(FrameRecordsTest, TheTagProgramsReloadMessagesReadTheRecordsAgain)
{
    // One tag record under the Tag section, read in by the reset message.
    __WriteProfileInt("Tag\\100", "Date", 100);
    __WriteProfileString("Tag\\100", "Name", "a.txt");
    frame->DefWindowProc(WM_VOPA_TAGSRESET, 0, 0);
    ASSERT_EQ(frame->GetTags().size(), 1);
    __WriteProfileInt("Tag\\200", "Date", 200);
    // A reload leaves the loaded list as it is; only the second reset picks up Tag\200.
    frame->DefWindowProc(WM_VOPA_TAGSRELOAD, 0, 0);
    EXPECT_EQ(frame->GetTags().size(), 1); // a loaded list stays
    frame->DefWindowProc(WM_VOPA_TAGSRESET, 0, 0);
    EXPECT_EQ(frame->GetTags().size(), 2);
}

TEST_F(FrameRecordsTest, ViewModesOfTheOpenPaper)
{
    frame->NewPaper(false, false);
    EXPECT_FALSE(frame->IsViewModeAvailable(0, FALSE));
    EXPECT_TRUE(frame->IsViewModeAvailable(2, FALSE));
    frame->OpenPaper(frame->FindPaper("a.txt"), TRUE, FALSE);
    EXPECT_FALSE(frame->IsViewModeAvailable(0, FALSE));
    EXPECT_TRUE(frame->IsViewModeAvailable(1, FALSE));
    EXPECT_TRUE(frame->IsViewModeAvailable(2, FALSE));
}

TEST_F(FrameRecordsTest, TheStatusBarShowsTheCaretTheTimeAndTheCode)
{
    frame->OpenPaper(frame->FindPaper("a.txt"), TRUE, FALSE);
    CEditEx *editor = frame->Editor();
    editor->SetText(QString::fromUtf16(u"first\r\n日\tx"));
    const int end = editor->GetWindowTextLength();
    editor->SetSel(end, end);
    // The charset is set on the loader directly; the status bar shows it in capitals.
    frame->Papers().Loader().m_strOpenCharset = "euc-jp";
    frame->UpdateStatusInfo(1);
    const StatusBar *bar = frame->StatusParent()->Bar();
    QString created, written;
    // Fills the written time that part 2 shows as its tooltip.
    frame->FormatPaperTimes(created, written);
    // Two bytes, one tab to the next stop of four, one more byte.
    EXPECT_EQ(bar->PartText(1), QString::fromUtf16(u"1行  6桁"));
    EXPECT_EQ(bar->PartTip(2), written);
    EXPECT_EQ(bar->PartText(3), "EUC-JP");
}

TEST_F(FrameRecordsTest, TheStatusOfALargePaperLaysOutOnlyTheCaretsParagraph)
{
    // Leaving or refreshing a large paper once laid out every line of it
    // for the caret's line and column.
    frame->OpenPaper(frame->FindPaper("a.txt"), TRUE, FALSE);
    CEditEx *editor = frame->Editor();
    QStringList paragraphs;
    // 3000 paragraphs of 1000 characters, then "ab", which leaves the caret at column 2 of the
    // last paragraph.
    for (int i = 0; i < 3000; ++i)
        paragraphs.append(QStringLiteral("word ").repeated(200));
    editor->SetText(paragraphs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nab"));
    const int end = editor->GetWindowTextLength();
    editor->SetSel(end, end);
    frame->UpdateStatusInfo(1);
    int line = 0, column = 0;
    editor->LineColFromChar(end, &line, &column);
    EXPECT_EQ(frame->StatusParent()->Bar()->PartText(1), StatusInfo::LineColText(line, 2));
    int laidOut = 0;
    // Counts the paragraphs that have a layout. Fewer than 100 of the 3001 means the status update
    // did not lay out the whole text.
    for (QTextBlock b = editor->document()->firstBlock(); b.isValid(); b = b.next())
        laidOut += b.layout()->lineCount() > 0;
    EXPECT_LT(laidOut, 100);
}

TEST_F(FrameRecordsTest, TheRecentMenuShowsItsEntriesAndOpensThem)
{
    __WriteProfileString("Recent", "0", "b.txt");
    __WriteProfileInt("Recent", "0D", 5);
    QMenu *recent = nullptr;
    for (QAction *top : frame->menuBar()->actions()) {
        // Each top menu is shown first, so that menus filled only when shown have their items
        // before the recent submenu is searched for.
        emit top->menu()->aboutToShow();
        for (QAction *item : top->menu()->actions()) {
            if (item->menu() && item->text() == QString::fromUtf8("最近使った紙"))
                recent = item->menu();
        }
    }
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    const QList<QAction *> items = recent->actions();
    // Nine entries, then the history's deletion.
    ASSERT_EQ(items.size(), 11);
    // The extension is dropped and the box name follows a tab.
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("&1 b\t[Box]"));
    EXPECT_TRUE(items[0]->isEnabled());
    // A slot with no entry keeps its number but is disabled.
    EXPECT_EQ(items[1]->text(), "&2 ");
    EXPECT_FALSE(items[1]->isEnabled());

    items[0]->trigger();
    EXPECT_EQ(frame->GetPaperPath(-100), box + "/b.txt");
    // A command its update rule disables does nothing, however it arrives.
    frame->RouteCommand(ID_RECENT_FIRST + 1);
    EXPECT_EQ(frame->GetPaperPath(-100), box + "/b.txt");
}
