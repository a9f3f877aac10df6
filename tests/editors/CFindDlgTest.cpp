// The find dialog's roads, offscreen: find next and previous through the
// papers and boxes, replace hit by hit and all at once, the histories, and
// the batch search over a small box with its rows opened again.

#include "editors/CFindDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CFindReplaceDlg.h"
#include "editors/CFindResultBox.h"
#include "editors/FindHost.h"
#include "platform/VopaSet.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "tests/editors/EditTestSupport.h"
#include "tests/support/DropDownCombos.h"
#include "tests/support/PlacedWindow.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The frame as the dialog sees it: real papers and boxes in a temporary
// folder, a real editor, and records of what the dialog asked for.
class FakeFindHost : public FindHost
{
public:
    FakeFindHost()
        : editor(&editFrame, &window)
    {
        window.resize(500, 300);
        editor.resize(480, 280);
        window.show();
    }

    QWidget *Window() override { return &window; }
    CEditEx *Editor() override { return &editor; }
    IPageFind *PageFinder() override { return nullptr; }
    CFileSet &Papers() override { return files; }
    CFolderSet &Boxes() override { return boxes; }
    int GetViewMode() override { return viewMode; }
    void SetViewMode(int) override {}
    void SetNextViewMode(int) override {}
    void FocusPaperView() override {}
    void LeaveLinkBoxMode() override {}
    bool OpenPaper(int index) override
    {
        files.SetCurSel(index);
        editor.SetText(QString::fromUtf8(TestFiles::readFile(files.GetPaperPath(index))));
        opened += files.GetPaperFileName(index);
        return true;
    }
    bool OpenPath(const QString &path) override
    {
        const int index = files.FindPaper(path);
        return index >= 0 && OpenPaper(index);
    }
    void SelectBox(int box) override
    {
        boxes.SetCurSel(box);
        files.Reload(boxes.GetTopic(box)->GetPath());
        files.SetCurSel(CFileSet::kNewPaper);
        editor.SetText(QString());
        opened += QStringLiteral("[box %1]").arg(box);
    }
    void PlaySound(const QString &) override {}
    void SetFindHighlight(const FindPattern &pattern, bool) override { highlight = pattern.Text(); }
    QString FileCharset(const QString &) override { return QStringLiteral("utf-8"); }
    QString TextOpenCharset() override { return {}; }
    bool SaveBrowserPage() override { return false; }

    QWidget window;
    FakeEditFrame editFrame;
    CEditEx editor;
    CFileSet files;
    CFolderSet boxes;
    QStringList opened;
    QString highlight;
    int viewMode = 2;
};

class CFindDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *key : {"FindContinue", "FindUpLow", "FindFullHalf", "FindSeiki", "FindTime", "HighMode"})
            __WriteProfileInt(QStringLiteral("Setting"), QString::fromLatin1(key), 0);
        VopaSet::instance().removeSection(QStringLiteral("History\\Find"));
        SetMessageBeepHook([this](UINT) { ++beeps; });
        host.files.SetSortMode(2);
    }
    void TearDown() override { SetMessageBeepHook({}); }

    QString box(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    // Box folders of papers, by name, each paper "title\r\ntext".
    void makeBoxes(const QList<QPair<const char *, QStringList>> &list)
    {
        for (const auto &[name, papers] : list) {
            QDir().mkpath(box(name));
            for (const QString &paper : papers) {
                const QString title = paper.section(QLatin1String("\r\n"), 0, 0);
                TestFiles::writeFile(box(name) + QLatin1Char('/') + title + QStringLiteral(".txt"), paper.toUtf8());
            }
            CTopic topic;
            topic.SetName(QString::fromLatin1(name));
            topic.SetPath(box(name));
            topic.SetID(host.boxes.GetCount() + 1);
            host.boxes.AddTopic(topic);
        }
        host.boxes.SetCurSel(0);
        host.files.Reload(box(list.first().first));
    }

    std::pair<int, int> selection()
    {
        int s = 0, e = 0;
        host.editor.GetSel(s, e);
        return {s, e};
    }

    QTemporaryDir dir;
    FakeFindHost host;
    int beeps = 0;
};

} // namespace

TEST_F(CFindDlgTest, FindNextAndPreviousContinueThroughPapersAndBoxes)
{
    makeBoxes({{"A", {u8("a1\r\nno hit here\r\n"), u8("a2\r\ncat one cat\r\n"), u8("a3\r\nnothing\r\n")}},
               {"B", {u8("b1\r\na cat\r\n")}}});
    host.OpenPaper(0);
    host.opened.clear();
    Prompt::Script script;
    CFindDlg dialog(&host);
    dialog.show();
    dialog.FindTextBox()->setEditText(QStringLiteral("cat"));
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1226")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1")), Qt::LeftButton);

    // Not in a1: a2 opens with its first hit; the window is gone, F3 goes on.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(host.opened, QStringList{u8("a2.txt")});
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    dialog.OnFindNextCommand();
    EXPECT_EQ(selection(), std::make_pair(12, 15));
    // Past the box's last paper: one question, then the next box.
    dialog.OnFindNextCommand();
    EXPECT_EQ(host.opened, (QStringList{u8("a2.txt"), u8("[box 1]"), u8("b1.txt")}));
    EXPECT_EQ(selection(), std::make_pair(6, 9));
    // The last box ends the search with its message.
    dialog.OnFindNextCommand();
    EXPECT_EQ(script.texts, (QStringList{LoadString(IDS_ASK_NEXT_BOX), LoadString(IDS_SEARCHED_TO_LAST_BOX)}));

    // Upward: back into box A at its last paper with hits, its last hit.
    dialog.OnFindPreviousCommand();
    EXPECT_EQ(host.opened.mid(3), (QStringList{u8("[box 0]"), u8("a2.txt")}));
    EXPECT_EQ(selection(), std::make_pair(12, 15));
    dialog.OnFindPreviousCommand();
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    EXPECT_EQ(script.texts.last(), LoadString(IDS_ASK_PREVIOUS_BOX));
    EXPECT_EQ(beeps, 0);
}

TEST_F(CFindDlgTest, ReplaceAsksHitByHitInALoop)
{
    makeBoxes({{"A", {u8("p\r\ncat cat cat cat")}}});
    host.OpenPaper(0);
    Prompt::Script script;
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnOK(), d.result(); });
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnSkip(), d.result(); });
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnOK(), d.result(); });
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnCancel(), d.result(); });
    CFindDlg dialog(&host);
    dialog.SetReplaceLayout();
    dialog.show();
    dialog.FindTextBox()->setEditText(QStringLiteral("cat"));
    dialog.ReplaceTextBox()->setEditText(QStringLiteral("doggy"));
    dialog.OnOK();
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\ndoggy cat doggy cat"));
    EXPECT_EQ(script.dialogs.size(), 4);
    // Stopped with the last hit selected, each replacement one undo step.
    EXPECT_EQ(selection(), std::make_pair(19, 22));
    EXPECT_EQ(host.editor.GetUndoCount(), 2);
    EXPECT_TRUE(dialog.LastWasReplace());
}

TEST_F(CFindDlgTest, ReplaceAllIsOneUndoStepWithEscapes)
{
    makeBoxes({{"A", {u8("p\r\ncat cot CUT c\r\nt")}}});
    host.OpenPaper(0);
    Prompt::Script script;
    CFindDlg dialog(&host);
    dialog.SetReplaceLayout();
    dialog.findChild<QWidget *>(QStringLiteral("1450"))->setFocus();
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1450")), Qt::LeftButton);
    dialog.FindTextBox()->setEditText(QStringLiteral("c.t"));
    dialog.ReplaceTextBox()->setEditText(QStringLiteral("<\\0>"));
    dialog.OnReplaceAll();
    // A dot takes a line break outside the line patterns; each hit keeps its
    // own case.
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\n<cat> <cot> <CUT> c\r\nt"));
    EXPECT_EQ(script.texts, QStringList{u8("3ヶ所、置換しました。")});
    EXPECT_EQ(host.editor.GetUndoCount(), 1);
    host.editor.Undo();
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\ncat cot CUT c\r\nt"));

    // A write-protected paper is not changed, and the user is told.
    host.editor.SetReadOnlyFlag(TRUE);
    dialog.FindTextBox()->setEditText(QStringLiteral("c.t"));
    dialog.OnReplaceAll();
    EXPECT_EQ(script.texts.last(), LoadString(IDS_REPLACE_WRITE_PROTECTED));
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\ncat cot CUT c\r\nt"));
}

TEST_F(CFindDlgTest, HistoriesKeepTenTextsWithoutRepeatingTheNewest)
{
    makeBoxes({{"A", {u8("p\r\nx")}}});
    host.OpenPaper(0);
    for (const char *text : {"A", "B", "B", "A"}) {
        CFindDlg dialog(&host);
        dialog.FindTextBox()->setEditText(QString::fromLatin1(text));
        dialog.OnOK();
    }
    QString value;
    QStringList history;
    for (int i = 0; i < 4; ++i) {
        __GetProfileString(QStringLiteral("History\\Find"), QString::number(i), value);
        history += value;
    }
    EXPECT_EQ(history, (QStringList{"A", "B", "A", ""}));
    CFindDlg dialog(&host);
    EXPECT_EQ(dialog.FindTextBox()->count(), 3);
    EXPECT_EQ(dialog.FindTextBox()->currentText(), QStringLiteral("A"));
}

TEST_F(CFindDlgTest, BatchSearchListsHitsAndOpensThemAgainAfterEdits)
{
    makeBoxes({{"A", {u8("one\r\nno\r\n"), u8("two\r\nx cat\r\ncat cat\r\n")}}});
    CFindDlg dialog(&host);
    dialog.show();
    dialog.FindTextBox()->setEditText(QStringLiteral("cat"));
    dialog.OnBatchSearch();
    EXPECT_TRUE(dialog.IsResultMode());
    // The search runs beside the event loop: what else is posted meanwhile
    // arrives.
    EXPECT_TRUE(dialog.IsSearching());
    bool delivered = false;
    QTimer::singleShot(0, &host.window, [&] { delivered = true; });
    ASSERT_TRUE(WaitUntil([&] { return !dialog.IsSearching(); }));
    EXPECT_TRUE(delivered);
    CFindResultBox *list = dialog.ResultList();
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->Row(0).nKind, FINDDATA::PaperRow);
    EXPECT_EQ(dialog.windowTitle(), u8("A箱を探した結果 [3件見つかりました]"));
    EXPECT_EQ(host.highlight, QStringLiteral("cat"));

    // The second hit of line 2 opens its paper and selects it.
    list->SetCurSel(3);
    dialog.OnResultDblClk();
    EXPECT_EQ(host.opened, QStringList{u8("two.txt")});
    EXPECT_EQ(selection(), std::make_pair(16, 19));

    // Text added before the hits: the row still finds its hit by its number.
    host.editor.SetSel(12, 12);
    host.editor.ReplaceSel(QStringLiteral("xx "));
    dialog.OnResultDblClk();
    EXPECT_EQ(selection(), std::make_pair(19, 22));
    // A paper row selects the paper's first line; the whole of a paper of
    // one line, never an end before its start.
    list->SetCurSel(0);
    dialog.OnResultDblClk();
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    host.editor.SetText(QStringLiteral("one cat"));
    dialog.OnResultDblClk();
    EXPECT_EQ(selection(), std::make_pair(0, 7));
    EXPECT_EQ(beeps, 0);
}

TEST_F(CFindDlgTest, BothDirectionsPassOverMarkupOnlyInHtmlPapers)
{
    // The view shows pages (not source): a text paper's "<cat>" is text
    // either way.
    host.viewMode = 0;
    makeBoxes({{"A", {u8("h1\r\n<cat>\r\n"), u8("m2\r\nnone\r\n"), u8("z3\r\n<cat>\r\n")}}});
    host.OpenPaper(1);
    host.opened.clear();
    CFindDlg dialog(&host);
    dialog.FindTextBox()->setEditText(QStringLiteral("cat"));
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1226")), Qt::LeftButton);
    dialog.OnFindUp();
    EXPECT_EQ(host.opened, QStringList{u8("h1.txt")});
    host.OpenPaper(1);
    dialog.OnFindNextCommand();
    EXPECT_EQ(host.opened.last(), u8("z3.txt"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(CFindDlgTest, ARunawayHighlightPaintsAndMarksNothing)
{
    host.editor.SetText(QString(60, u'a') + QStringLiteral("\r\n") + QString(60, u'a'));
    host.editor.SetFindHighlight(FindPattern(QStringLiteral("(a*)*b"), {false, false, true}), FALSE);
    EXPECT_FALSE(host.editor.grab().isNull());
}

TEST_F(CFindDlgTest, AnExpressionThatMatchesNothingKeepsTheLineBreaks)
{
    makeBoxes({{"A", {u8("p\r\na b  c\r\nd e")}}});
    Prompt::Script script;
    for (int i = 0; i < 60; ++i)
        script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnOK(), d.result(); });
    struct Case
    {
        bool all; // replace all, else hit by hit downward with every hit taken
        const char *replacement;
    };
    for (const Case c : {Case{true, ""}, Case{false, ""}, Case{true, "|"}, Case{false, "|"}}) {
        host.OpenPaper(0);
        const int beepsBefore = beeps;
        CFindDlg dialog(&host);
        dialog.SetReplaceLayout();
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1450")), Qt::LeftButton);
        dialog.FindTextBox()->setEditText(QStringLiteral(" *"));
        dialog.ReplaceTextBox()->setEditText(u8(c.replacement));
        c.all ? dialog.OnReplaceAll() : dialog.OnOK();
        const QString text = host.editor.GetWindowText();
        SCOPED_TRACE(std::string(c.all ? "all " : "one by one ") + c.replacement);
        // Both breaks stand whole, with only the spaces gone.
        EXPECT_EQ(text.split(QStringLiteral("\r\n")).size(), 3) << text.toStdString();
        EXPECT_EQ(text.count(u'\r') + text.count(u'\n'), 4);
        EXPECT_EQ(QString(text).remove(u8(c.replacement)), u8("p\r\nabc\r\nde"));
        // A series ends by itself, with no hit left.
        EXPECT_EQ(beeps - beepsBefore, c.all ? 0 : 1);
    }
}

TEST_F(CFindDlgTest, ReplacingByLinePatternsKeepsEveryLine)
{
    // Each text is a paper's body; a lone CR or LF is a character of its
    // line. oneByOne: the same result hit by hit downward, every hit taken.
    struct Case
    {
        const char *pattern;
        const char *text;
        const char *replacement;
        const char *result;
        int count;
        bool oneByOne;
    };
    const Case cases[] = {
        {".*$", "p\r\nab\r\ncd", "X", "X\r\nX\r\nX", 3, true},
        {"[^,]*$", "p\r\na,b\r\nnone\r\nc,d", "XX", "XX\r\na,XX\r\nXX\r\nc,XX", 4, true},
        {".$", "p\r\nab\r\ncd", "X", "X\r\naX\r\ncX", 3, true},
        {"$", "ab\r\n\r\ncd", ";", "ab;\r\n;\r\ncd;", 3, true},
        {"x*$", "axx\r\nb", "-", "a-\r\nb-", 2, true},
        {"[^,]*$", "a,b\rc\r\nd\ne,f", "X", "a,X\r\nd\ne,X", 2, true},
        {".*$", "a\rb\r\nc\nd", "X", "X\r\nX", 2, true},
        {"^", "ab\r\n\r\ncd", "> ", "> ab\r\n> \r\n> cd", 3, false},
        {"^$", "ab\r\n\r\ncd", "-", "ab\r\n-\r\ncd", 1, false},
        {"^.*", "ab\r\ncd", "[\\0]", "[ab]\r\n[cd]", 2, false},
        {"^[^,]*", "a\r\nb,c", "X", "X\r\nX,c", 2, false},
        {"b\\n$", "ab\r\n\r\nc", "X", "aX\r\nc", 1, true}, // a break asked for
        {" *", "p\r\na b", "|", "|p|\r\n|a|b|", 5, false},
        {"x*", "ab", "-", "-a-b-", 3, false},
    };
    Prompt::Script script;
    for (int i = 0; i < 60; ++i)
        script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnOK(), d.result(); });
    makeBoxes({{"A", {u8("p\r\nx")}}});
    for (const Case &c : cases) {
        for (const bool all : {true, false}) {
            if (!all && !c.oneByOne)
                continue;
            SCOPED_TRACE(std::string(all ? "all " : "one by one ") + c.pattern + " in " + c.text);
            host.OpenPaper(0);
            host.editor.SetText(u8(c.text));
            host.editor.SetSel(0, 0);
            CFindDlg dialog(&host);
            dialog.SetReplaceLayout();
            QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1450")), Qt::LeftButton);
            dialog.FindTextBox()->setEditText(u8(c.pattern));
            dialog.ReplaceTextBox()->setEditText(u8(c.replacement));
            all ? dialog.OnReplaceAll() : dialog.OnOK();
            EXPECT_EQ(host.editor.GetWindowText(), u8(c.result));
            if (all) {
                EXPECT_EQ(script.texts.last(), QStringLiteral("%1ヶ所、置換しました。").arg(c.count));
            }
        }
    }
}

TEST_F(CFindDlgTest, FindPreviousWithOneCharacterMovesUp)
{
    makeBoxes({{"A", {u8("p\r\nxAxaxa")}}});
    host.OpenPaper(0);
    host.editor.SetSel(9, 9);
    CFindDlg dialog(&host);
    dialog.FindTextBox()->setEditText(QStringLiteral("a"));
    dialog.OnFindUp();
    EXPECT_EQ(selection(), std::make_pair(8, 9));
    dialog.OnFindPreviousCommand();
    EXPECT_EQ(selection(), std::make_pair(6, 7));
    dialog.OnFindPreviousCommand();
    EXPECT_EQ(selection(), std::make_pair(4, 5));
    EXPECT_EQ(beeps, 0);
    dialog.OnFindPreviousCommand();
    EXPECT_EQ(beeps, 1);

    // Upward replace: a skipped hit is not asked about again.
    Prompt::Script script;
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnSkip(), d.result(); });
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnOK(), d.result(); });
    script.NextDialog([](QDialog &d) { return static_cast<CFindReplaceDlg &>(d).OnSkip(), d.result(); });
    host.editor.SetSel(9, 9);
    CFindDlg replace(&host);
    replace.SetReplaceLayout();
    replace.FindTextBox()->setEditText(QStringLiteral("a"));
    replace.ReplaceTextBox()->setEditText(QStringLiteral("b"));
    replace.OnFindUp();
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\nxAxbxa"));
    EXPECT_EQ(script.dialogs.size(), 3);
    EXPECT_EQ(beeps, 2);
}

TEST_F(CFindDlgTest, TheSubBoxChoiceOutlastsTheOpening)
{
    makeBoxes({{"A", {u8("p\r\nx")}}});
    struct Case
    {
        int depth; // stored, 0 for none
        int subDir; // stored, -1 for none
        int shownDepth;
        bool ticked;
    };
    const Case cases[] = {{0, -1, 2, true}, {2, 1, 2, true}, {5, 1, 5, true}, {3, 0, 3, false}, {1, 1, 1, true}};
    for (const Case &c : cases) {
        VopaSet &settings = VopaSet::instance();
        settings.removeValue(QStringLiteral("Setting"), QStringLiteral("FindDepth"));
        settings.removeValue(QStringLiteral("Setting"), QStringLiteral("FindSubDir"));
        if (c.depth)
            __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindDepth"), c.depth);
        if (c.subDir >= 0)
            __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindSubDir"), c.subDir);
        for (int opening = 0; opening < 2; ++opening) {
            CFindDlg dialog(&host);
            const auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("1229"));
            const auto *depth = dialog.findChild<QSpinBox *>(QStringLiteral("1283"));
            ASSERT_TRUE(check && depth);
            EXPECT_EQ(check->isChecked(), c.ticked) << c.depth << "/" << c.subDir << " opening " << opening;
            EXPECT_EQ(depth->value(), c.shownDepth) << c.depth << "/" << c.subDir;
            EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("FindSubDir"), -1), c.ticked ? 1 : 0);
        }
    }
}

TEST_F(CFindDlgTest, ABatchSearchOverAllBoxesIsTitledByAllBoxes)
{
    makeBoxes({{"A", {u8("one\r\ncat\r\n")}}, {"B", {u8("two\r\ncat cat\r\n")}}});
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("HighMode"), 1);
    for (const bool all : {true, false}) {
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindAllBoxes"), all ? 1 : 0);
        CFindDlg dialog(&host);
        dialog.show();
        dialog.FindTextBox()->setEditText(QStringLiteral("cat"));
        dialog.OnBatchSearch();
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsSearching(); }));
        EXPECT_EQ(dialog.windowTitle(), all ? u8("全ての箱を探した結果 [3件見つかりました]")
                                            : u8("A箱を探した結果 [1件見つかりました]"));
    }
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindAllBoxes"), 0);
}

// Papers whose names are not UTF-8 (a box from a Windows zip) cannot be
// searched: the search over every box says how many under its results,
// whole beside the list; a search that met none says nothing.
TEST_F(CFindDlgTest, ABatchSearchSaysHowManyPapersItCouldNotSearchByName)
{
    makeBoxes({{"A", {u8("one\r\ncat\r\n")}}, {"B", {u8("two\r\ncat cat\r\n")}}});
    const QByteArray sjisName("\x83\x6c\x83\x52.txt"); // ネコ.txt in Shift_JIS
    TestFiles::NamedFiles named;
    for (const char *name : {"A", "B"})
        named.file(box(name), sjisName, "cat");
    host.files.Reload(box("A"));
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("HighMode"), 1);
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindAllBoxes"), 1);
    CFindDlg dialog(&host);
    dialog.show();
    const auto *note = dialog.findChild<QLabel *>(QString::number(CFindDlg::IDC_UNSEARCHED));
    ASSERT_TRUE(note);
    const auto search = [&](const char *text) {
        dialog.FindTextBox()->setEditText(QString::fromLatin1(text));
        dialog.OnBatchSearch();
        return WaitUntil([&] { return !dialog.IsSearching(); });
    };
    ASSERT_TRUE(search("cat"));
    EXPECT_EQ(dialog.windowTitle(), u8("全ての箱を探した結果 [3件見つかりました]"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), LoadString(IDS_NON_UTF8_NAMES_NOT_SEARCHED).arg(2));
    const QRect list = dialog.ResultList()->geometry();
    EXPECT_GT(note->y(), list.bottom());
    EXPECT_TRUE(dialog.rect().contains(note->geometry())) << note->geometry().width();
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));

    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("FindAllBoxes"), 0);
    for (const char *name : {"A", "B"})
        ASSERT_EQ(::rename((QFile::encodeName(box(name)) + '/' + sjisName).constData(),
                           QFile::encodeName(box(name) + u8("/ネコ.txt")).constData()),
                  0);
    host.files.Reload(box("A"));
    ASSERT_TRUE(search("dog"));
    EXPECT_FALSE(note->isVisible());
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("HighMode"), 0);
}

TEST_F(CFindDlgTest, TheFieldsSearchAndReplaceWithExactlyWhatWasTyped)
{
    makeBoxes({{"A", {u8("p\r\nmilk mint cat\r\ncat")}}});
    VopaSet::instance().removeSection(QStringLiteral("History\\Replace"));
    __WriteProfileString(QStringLiteral("History\\Replace"), QStringLiteral("0"), QStringLiteral("XX"));
    __WriteProfileString(QStringLiteral("History\\Find"), QStringLiteral("0"), QStringLiteral("milk"));
    host.OpenPaper(0);
    Prompt::Script script;

    // A shorter text than the history's stays as typed and replaces with
    // itself.
    CFindDlg replace(&host);
    replace.SetReplaceLayout();
    replace.show();
    TypeIntoCombo(replace.FindTextBox(), QStringLiteral("cat"));
    TypeIntoCombo(replace.ReplaceTextBox(), QStringLiteral("X"));
    EXPECT_EQ(replace.ReplaceTextBox()->currentText(), QStringLiteral("X"));
    QTest::mouseClick(replace.findChild<QWidget *>(QStringLiteral("1228")), Qt::LeftButton);
    EXPECT_EQ(host.editor.GetWindowText(), u8("p\r\nmilk mint X\r\nX"));

    // The box is searched for what was typed, not for the history's "milk".
    CFindDlg find(&host);
    find.show();
    TypeIntoCombo(find.FindTextBox(), QStringLiteral("mi"));
    EXPECT_EQ(find.FindTextBox()->currentText(), QStringLiteral("mi"));
    QTest::mouseClick(find.findChild<QWidget *>(QStringLiteral("1092")), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !find.IsSearching(); }));
    EXPECT_EQ(host.highlight, QStringLiteral("mi"));
    EXPECT_EQ(find.windowTitle(), u8("A箱を探した結果 [2件見つかりました]"));
}

TEST_F(CFindDlgTest, ReturnAndTheDropDownLeaveTheHistoryAsItWas)
{
    makeBoxes({{"A", {u8("p\r\nmilk cat\r\n")}}});
    host.OpenPaper(0);
    Prompt::Script script;
    for (const char *text : {"milk", "cat"}) {
        CFindDlg dialog(&host);
        dialog.FindTextBox()->setEditText(QString::fromLatin1(text));
        dialog.OnOK();
    }
    const auto history = [] {
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            QString value;
            __GetProfileString(QStringLiteral("History\\Find"), QString::number(i), value);
            texts += value;
        }
        return texts;
    };

    // Return searches for the typed text in its own case; the list gains
    // nothing until the next opening.
    CFindDlg dialog(&host);
    dialog.show();
    QComboBox *field = dialog.FindTextBox();
    ASSERT_EQ(field->count(), 2);
    TypeIntoCombo(field, QStringLiteral("MILK"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(field->currentText(), QStringLiteral("MILK"));
    EXPECT_EQ(field->count(), 2);
    EXPECT_EQ(history(), (QStringList{"MILK", "cat", "milk"}));

    // A text picked from the drop-down is the field's text, and the list
    // keeps its order.
    CFindDlg picked(&host);
    picked.show();
    field = picked.FindTextBox();
    field->showPopup();
    QAbstractItemView *list = field->view();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(field->currentText(), QStringLiteral("milk"));
    EXPECT_EQ(field->itemText(0), QStringLiteral("MILK"));
    EXPECT_EQ(history(), (QStringList{"MILK", "cat", "milk"}));

    // Both fields of the real dialog.
    picked.SetReplaceLayout();
    EXPECT_EQ(ExpectDropDownCombosKeepWhatIsTyped(picked), 2);
}

TEST_F(CFindDlgTest, ReplaceAllOverAPaperEightTimesAsLongTakesAboutEightTimesAsLong)
{
    // Lines of 60 characters with a and z, and one line with an x every
    // ten characters, for a pattern over the whole text, one over it at
    // once as its lines, and one a line at a time. When every match looked
    // at the whole rest of the paper, eight times the paper took sixty-four
    // times as long and seconds (minutes at a megabyte): the window froze.
    // Times are compared within this run, each the fastest of five.
    const auto lines = [](qsizetype size) {
        QString text;
        while (text.size() < size)
            text += u8("今日の記録 the lazy dog ひらがな zebra 会議 quick fox jumps over x\r\n");
        return text;
    };
    const auto oneLine = [](qsizetype size) {
        QString text;
        while (text.size() < size)
            text += QStringLiteral("abc 012 dx");
        return text;
    };
    struct Case
    {
        const char *pattern;
        std::function<QString(qsizetype)> paper;
    };
    const Case cases[] = {{"a|z", lines}, {"x|$", oneLine}, {"[^,]x|$", oneLine}};
    makeBoxes({{"A", {u8("p\r\nx")}}});
    host.OpenPaper(0);
    Prompt::Script script;
    CFindDlg dialog(&host);
    dialog.SetReplaceLayout();
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("1450")), Qt::LeftButton);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto replaceAll = [&](const QString &text) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < 5; ++i) {
                host.editor.SetText(text);
                host.editor.SetSel(0, 0);
                dialog.FindTextBox()->setEditText(QString::fromLatin1(c.pattern));
                dialog.ReplaceTextBox()->setEditText(QStringLiteral("[\\0]"));
                QElapsedTimer timer;
                timer.start();
                dialog.OnReplaceAll();
                best = std::min(best, timer.nsecsElapsed());
                EXPECT_NE(host.editor.GetWindowText(), text);
            }
            return best;
        };
        const qint64 small = replaceAll(c.paper(32 * 1024)), large = replaceAll(c.paper(256 * 1024));
        EXPECT_LT(large, 24 * small) << small << " ns, then " << large << " ns";
    }
}

namespace {

// What a window of fixed places shows wrong: a text that does not fit its
// control, a control over another or over a group's title, a control out of
// the window, one a line. Empty when every labelled control stands whole
// and apart.
QString placeFaults(QWidget *window)
{
    QStringList faults;
    const auto name = [](QWidget *w) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return button->text();
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text().isEmpty() ? QStringLiteral("icon") : label->text();
        return w->objectName();
    };
    const auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QList<QWidget *> controls;
    QList<QPair<QGroupBox *, QRect>> titles;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->inherits("CFindResultBox") || w->inherits("QProgressBar"))
            continue;
        const QFontMetrics metrics(w->font());
        if (auto *group = qobject_cast<QGroupBox *>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            titles.append({group, title.translated(group->pos())});
            // The title in the style's bold or plain face, within the group.
            QFont bold = group->font();
            bold.setBold(true);
            const int advance = std::max(metrics.horizontalAdvance(group->title()),
                                         QFontMetrics(bold).horizontalAdvance(group->title()));
            if (title.left() + advance > group->width())
                faults.append(QStringLiteral("group \"%1\" needs %2 from %3 in %4")
                                  .arg(group->title())
                                  .arg(advance)
                                  .arg(title.left())
                                  .arg(rect(group->geometry())));
            continue;
        }
        controls.append(w);
        if (!window->rect().contains(w->geometry()))
            faults.append(QStringLiteral("\"%1\" (%2) out of the window").arg(name(w), rect(w->geometry())));
        QSize need;
        if (auto *push = qobject_cast<QPushButton *>(w)) {
            const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
            need = QSize(metrics.horizontalAdvance(QString(push->text()).remove(u'&')) + margin, metrics.height());
        } else if (qobject_cast<QAbstractButton *>(w)) {
            // A check box's or radio button's margins may be pared down, not
            // its text.
            need = QSize(w->sizeHint().width(), metrics.height());
        } else if (qobject_cast<QLabel *>(w)) {
            need = w->sizeHint();
        } else {
            need = QSize(0, metrics.height());
        }
        if (need.width() > w->width() || need.height() > w->height())
            faults.append(QStringLiteral("\"%1\" needs %2x%3 in %4")
                              .arg(name(w))
                              .arg(need.width())
                              .arg(need.height())
                              .arg(rect(w->geometry())));
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                faults.append(QStringLiteral("\"%1\" (%2) over \"%3\" (%4)")
                                  .arg(name(controls[i]), rect(controls[i]->geometry()), name(controls[j]),
                                       rect(controls[j]->geometry())));
        }
        for (const auto &[group, title] : titles) {
            if (title.intersects(controls[i]->geometry()))
                faults.append(QStringLiteral("\"%1\" (%2) over the title \"%3\" (%4)")
                                  .arg(name(controls[i]), rect(controls[i]->geometry()), group->title(), rect(title)));
        }
    }
    return faults.join(u'\n');
}

} // namespace

// The find window in its compact layout, with the advanced area, and as the
// replace window, and the replace question: every label stands whole and
// apart, at the programs' face and at 15 points, where the desktop's font
// is that large.
TEST_F(CFindDlgTest, EveryLabelStandsWholeAndApartAtALargerFont)
{
    makeBoxes({{"A", {u8("p\r\ncat")}}});
    host.OpenPaper(0);
    const QFont before = QApplication::font();
    const struct
    {
        const char *what;
        QFont font;
    } fonts[] = {
        {"the programs' face", MakeFont(QStringLiteral("MS UI Gothic"), 9)},
        {"the programs' face at 15 points", MakeFont(QStringLiteral("MS UI Gothic"), 15)},
        {"a Latin face at 15 points", QFont(QStringLiteral("DejaVu Sans"), 15)},
    };
    for (const auto &f : fonts) {
        QApplication::setFont(f.font);
        for (const int advanced : {0, 1}) {
            __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("HighMode"), advanced);
            CFindDlg find(&host);
            find.show();
            EXPECT_EQ(placeFaults(&find).toStdString(), "") << f.what << (advanced ? ", advanced" : ", compact");
        }
        CFindDlg replace(&host);
        replace.show();
        replace.SetReplaceLayout();
        EXPECT_EQ(placeFaults(&replace).toStdString(), "") << f.what << ", replace";
        CFindReplaceDlg question(&host.window);
        question.show();
        EXPECT_EQ(placeFaults(&question).toStdString(), "") << f.what << ", the question";
    }
    QApplication::setFont(before);
}

// The result layout at the place and size kept on a day with a monitor
// right of, below, above or left of the screen left (800 x 800), or larger
// than that screen: it opens whole on the screen with its title bar, and
// what is kept stays for the day the monitor is back; at a place on the
// screen it opens exactly there. The replace question at its place kept
// right of the screen opens whole on it too. Runs on the test's X server.
VOPA_TEST_CHILD(resultLayoutAtItsPlace)
{
    const QString window = QStringLiteral("Window\\Find");
    const struct
    {
        const char *name;
        QRect kept;
        bool onScreen;
    } cases[] = {
        {"right", QRect(1000, 100, 640, 450), false}, {"below", QRect(50, 1000, 640, 450), false},
        {"above", QRect(50, -600, 640, 450), false},  {"left", QRect(-900, 100, 640, 450), false},
        {"larger", QRect(20, 30, 1000, 900), false},  {"on the screen", QRect(60, 70, 650, 460), true},
    };
    FakeFindHost host;
    QStringList failures;
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(": ");
        __WriteProfileInt(window, QStringLiteral("ResultX"), c.kept.x());
        __WriteProfileInt(window, QStringLiteral("ResultY"), c.kept.y());
        __WriteProfileInt(window, QStringLiteral("ResultCX"), c.kept.width());
        __WriteProfileInt(window, QStringLiteral("ResultCY"), c.kept.height());
        CFindDlg dialog(&host);
        dialog.show();
        if (!PlacedWindow::Shown(&dialog))
            return TestChild::fail(name + QStringLiteral("the dialog never showed"));
        dialog.SetLayout(TRUE);
        // The result layout is larger than the compact one: its size has
        // come once it stands.
        const auto placedAt = [&] {
            return QRect(PlacedWindow::FrameOf(&dialog).topLeft(), PlacedWindow::ClientOf(&dialog).size());
        };
        (void)QTest::qWaitFor([&] { return placedAt().height() >= dialog.minimumHeight(); }, 5000);
        if (const QString placed = PlacedWindow::WaitWholeOnTheScreens(&dialog); !placed.isEmpty())
            failures << name + placed;
        else if (c.onScreen && !QTest::qWaitFor([&] { return placedAt() == c.kept; }, 2000))
            failures << name + QStringLiteral("moved from where it was kept, to ")
                            + QString::fromStdString(ScreenShare::Text(placedAt()));
        const auto stored = [&] {
            return QRect(__GetProfileInt(window, QStringLiteral("ResultX"), 0),
                         __GetProfileInt(window, QStringLiteral("ResultY"), 0),
                         __GetProfileInt(window, QStringLiteral("ResultCX"), 0),
                         __GetProfileInt(window, QStringLiteral("ResultCY"), 0));
        };
        // The sizes it passes through on its way are written as they come;
        // what stands once it is placed is what was kept.
        if (!QTest::qWaitFor([&] { return stored() == c.kept; }, 3000))
            failures << name + QStringLiteral("kept ") + QString::fromStdString(ScreenShare::Text(stored()));
    }

    __WriteProfileInt(window, QStringLiteral("RepDlgX"), 1200);
    __WriteProfileInt(window, QStringLiteral("RepDlgY"), 300);
    CFindReplaceDlg question(&host.window);
    question.show();
    if (const QString placed = PlacedWindow::WaitWholeOnTheScreens(&question); !placed.isEmpty())
        failures << QStringLiteral("the replace question: ") + placed;
    // Answered where it was put, what was stored stays for the day the
    // monitor is back.
    question.OnSkip();
    if (__GetProfileInt(window, QStringLiteral("RepDlgX"), 0) != 1200
        || __GetProfileInt(window, QStringLiteral("RepDlgY"), 0) != 300)
        failures << QStringLiteral("the replace question kept %1,%2")
                        .arg(__GetProfileInt(window, QStringLiteral("RepDlgX"), 0))
                        .arg(__GetProfileInt(window, QStringLiteral("RepDlgY"), 0));
    return failures.isEmpty() ? 0 : TestChild::fail(failures.join(QStringLiteral("; ")));
}

TEST(CFindDlgPlacementTest, TheResultLayoutKeptOffTheScreenOpensWholeOnIt)
{
    XServer server(QSize(800, 800));
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    std::unique_ptr<QProcess> child(
        TestChild::start(QStringLiteral("resultLayoutAtItsPlace"), {}, server.environment()));
    ASSERT_TRUE(child->waitForFinished(90000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
}
