#include "editors/CEditEx.h"
#include "editors/EditorLayout.h"
#include "editors/LineCountThread.h"

#include "common/CommandIds.h"
#include "platform/VopaSet.h"

#include "tests/editors/Compositions.h"
#include "tests/editors/EditTestSupport.h"
#include "tests/support/TestWait.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <atomic>
#include <functional>

#include <time.h>

#include <gtest/gtest.h>

namespace {

class CEditExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(420, 300);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        COLORREF back = 0xFFFFFF;
        const COLORREF text = 0x000000, mark = 0x0000FF;
        editor.SetColors(&text, &back, &mark);
        editor.SetHighlightColor(0xC080FF);
        editor.setFocus();
    }

    QImage Grab()
    {
        QApplication::processEvents();
        return editor.grab().toImage();
    }

    // Pixels of exactly that colour inside r.
    static int CountColour(const QImage &image, const QRect &r, QColor colour)
    {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb();
        return n;
    }

    FakeEditFrame frame;
    CEditEx editor{&frame};
};

} // namespace

TEST_F(CEditExTest, PositionsMapOntoTheDocumentBothWays)
{
    // Long lines wrap; lone CR and LF are characters of their line.
    const QString line = QStringLiteral("word ").repeated(40);
    editor.SetText(line + QStringLiteral("\r\n\r\nab\rc\nd\r\n") + line);
    QApplication::processEvents();
    const int length = editor.GetWindowTextLength();
    for (int pos = 0; pos <= length; ++pos) {
        const int normal = editor.NormalizePos(pos);
        ASSERT_EQ(editor.FromDocPos(editor.ToDocPos(pos)), normal) << pos;
    }
    EXPECT_EQ(editor.document()->blockCount(), editor.HardLineCount());
    EXPECT_GT(editor.GetLineCount(), editor.HardLineCount()); // soft wraps are lines
    for (int line = 0; line < editor.GetLineCount(); ++line) {
        ASSERT_EQ(editor.LineFromChar(editor.LineIndex(line)), line) << line;
        const int next = editor.LineIndex(line + 1);
        const int end = editor.LineIndex(line) + editor.LineLength(line);
        ASSERT_EQ(next < 0 ? length : next, end + (editor.LineHasBreak(line) ? 2 : 0)) << line;
    }
}

TEST_F(CEditExTest, TheDocumentShowsTheTextAfterEveryEdit)
{
    // Replacements that make and break CR LF pairs at their edges, undone
    // and redone: the document must show the text one for one.
    const QStringList pieces{QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                             QStringLiteral("word "), QString()};
    editor.SetText(QStringLiteral("ab\r\ncd\ref\ngh\r\n\r\nij"));
    QRandomGenerator rng(7);
    for (int step = 0; step < 500; ++step) {
        const int len = editor.GetWindowTextLength();
        const int a = int(rng.bounded(len + 1)), b = int(rng.bounded(len + 1));
        const int choice = int(rng.bounded(7));
        if (choice == 5 && editor.CanUndo()) {
            editor.Undo();
        } else if (choice == 6 && editor.CanRedo()) {
            editor.Redo();
        } else {
            editor.SetSel(a, b);
            editor.TypeText(pieces[int(rng.bounded(int(pieces.size())))]);
        }
        QString shown = editor.GetWindowText();
        shown.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator))
            .replace(u'\r', u'\u240D')
            .replace(u'\n', u'\u240A')
            .replace(QChar::ParagraphSeparator, u'\n');
        ASSERT_EQ(editor.toPlainText(), shown) << "step " << step;
        int s, e;
        editor.GetSel(s, e);
        const QTextCursor c = editor.textCursor();
        ASSERT_EQ(editor.ToDocPos(s), c.selectionStart()) << "step " << step;
        ASSERT_EQ(editor.ToDocPos(e), c.selectionEnd()) << "step " << step;
    }
}

TEST_F(CEditExTest, TheDocumentKeepsEveryCharacterOfTheText)
{
    // The document keeps the text: characters it shows as others (lone CR
    // and LF, separators Qt would break blocks at) and the symbols it shows
    // them as must come back as they were, edit after edit, as the editor
    // without a window keeps them in a string.
    const QStringList pieces{QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                             QString(QChar(0x2029)), QString(QChar(0xFDD0)), QString(QChar(0xFDD1)),
                             QString(QChar(0x240D)), QString(QChar(0x240A)), QString(QChar(0xFFFD)),
                             u8("｢"), u8("｣"), QStringLiteral("word "), QString()};
    TestEditor plain(&frame);
    const QString start = QStringLiteral("ab\r\ncd\ref\ngh\r\n") + QChar(0x2029) + QStringLiteral("\r\nij");
    editor.SetText(start);
    plain.SetText(start);
    ASSERT_EQ(editor.GetWindowText(), start);
    QRandomGenerator rng(11);
    for (int step = 0; step < 1500; ++step) {
        const int len = editor.GetWindowTextLength();
        const int a = int(rng.bounded(len + 1)), b = int(rng.bounded(len + 1));
        const QString piece = pieces[int(rng.bounded(int(pieces.size())))];
        editor.SetSel(a, b);
        plain.SetSel(a, b);
        editor.TypeText(piece);
        plain.TypeText(piece);
        const QString text = plain.GetWindowText();
        ASSERT_EQ(editor.GetWindowText(), text) << "step " << step;
        ASSERT_EQ(editor.HardLineCount(), plain.HardLineCount()) << "step " << step;
        ASSERT_EQ(editor.GetMarkerPairs(), CEditCore::BuildMarkerPairs(text)) << "step " << step;
        const int at = int(rng.bounded(len + 1)), n = int(rng.bounded(8));
        ASSERT_EQ(editor.GetTextRange(at, at + n), text.mid(at, n)) << "step " << step;
        ASSERT_EQ(editor.document()->blockCount(), editor.HardLineCount()) << "step " << step;
    }
}

TEST_F(CEditExTest, TypingGoesThroughTheEditor)
{
    editor.SetText(QString());
    QTest::keyClicks(&editor, QStringLiteral("ab"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("c"));
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("ab\r\nc"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("ab\nc"));
    EXPECT_EQ(editor.GetUndoCount(), 4);
    QTest::keyClick(&editor, Qt::Key_Left);
    QTest::keyClick(&editor, Qt::Key_Left);
    EXPECT_EQ(editor.GetCaret(), 2); // the caret steps over the CR LF at once
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("a\r\nc"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("a\r\nc"));
}

TEST_F(CEditExTest, TabIndentsTheSelectedLines)
{
    editor.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    editor.SetSel(0, -1);
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("\tone\r\n\ttwo\r\n\tthree"));
    QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("one\ntwo\nthree"));
}

TEST_F(CEditExTest, CopyAndPasteByKeys)
{
    editor.SetText(u8("x｢ab｣y"));
    editor.SetSel(0, -1);
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("xaby"));
    editor.SetSel(-1, -1);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), u8("x｢ab｣yx｢ab｣y"));
    EXPECT_EQ(editor.GetMarkerPairCount(), 2);
}

TEST_F(CEditExTest, UndoAndRedoByKeys)
{
    editor.SetText(QStringLiteral("ab"));
    editor.SetSel(-1, -1);
    QTest::keyClicks(&editor, QStringLiteral("cd"));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("abc"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("abcd"));
}

TEST_F(CEditExTest, AnInputMethodResultIsOneUndoStep)
{
    editor.SetText(QString());
    QInputMethodEvent preedit(u8("にほん"), {});
    QApplication::sendEvent(&editor, &preedit);
    EXPECT_TRUE(editor.GetWindowText().isEmpty()); // a composition is only shown
    QInputMethodEvent commit;
    commit.setCommitString(u8("日本"));
    QApplication::sendEvent(&editor, &commit);
    EXPECT_EQ(editor.GetWindowText(), u8("日本"));
    EXPECT_EQ(editor.GetUndoCount(), 1);
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor.GetWindowText().isEmpty());
}

TEST_F(CEditExTest, AComposedTextReplacesTheSelectionOnlyWhenCommitted)
{
    editor.SetText(QStringLiteral("abcdef"));
    editor.SetSel(1, 4);
    const auto selection = [&] {
        int s, e;
        editor.GetSel(s, e);
        return std::pair{s, e};
    };
    // Started and cancelled: text and selection as they were.
    QInputMethodEvent preedit(u8("にほん"), {});
    QApplication::sendEvent(&editor, &preedit);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("abcdef"));
    EXPECT_EQ(selection(), std::pair(1, 4));
    QInputMethodEvent cancel;
    QApplication::sendEvent(&editor, &cancel);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("abcdef"));
    EXPECT_EQ(selection(), std::pair(1, 4));
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("bcd"));
    EXPECT_EQ(editor.GetUndoCount(), 0);

    // Committed: the result replaces the selection in one step, which one
    // undo takes back whole.
    QApplication::sendEvent(&editor, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(u8("日本"));
    QApplication::sendEvent(&editor, &commit);
    EXPECT_EQ(editor.GetWindowText(), u8("a日本ef"));
    ASSERT_EQ(editor.GetUndoCount(), 1);
    EXPECT_EQ(editor.GetUndoStep(0).strRemoved, QStringLiteral("bcd"));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("abcdef"));
}

// The context menu asked from the keyboard while a word is composed over a
// selection offers what it offers for the text as it will be: the word in,
// where the selection was.
TEST_F(CEditExTest, TheKeyboardsContextMenuIsForTheTextWithTheComposedWordIn)
{
    editor.SetText(QStringLiteral("title\r\nabcdef"));
    editor.SetSel(8, 11);
    compose(&editor, u8("日本"));
    bool offersCut = true;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        offersCut = menu->actions().contains(editor.Commands().Action(ID_EDIT_CUT));
        menu->close();
    });
    QContextMenuEvent key(QContextMenuEvent::Keyboard, editor.rect().center());
    QApplication::sendEvent(&editor, &key);
    EXPECT_FALSE(offersCut);
    EXPECT_EQ(editor.GetWindowText(), u8("title\r\na日本ef"));
    EXPECT_EQ(drawnComposition(&editor), QString());
}

// The input method places its candidate list below the rectangle the editor
// gives it: that of the word composed, in the editor's own co-ordinates,
// whatever the ruler and the line numbers take above and left of the text.
TEST_F(CEditExTest, TheInputMethodIsGivenTheComposedWordsRectangle)
{
    editor.ShowHeader(TRUE);
    editor.SetShowLineNumbers(TRUE);
    editor.UpdateMargins(TRUE);
    editor.SetText(u8("一行目\r\n二行目"));
    editor.SetSel(-1, -1, FALSE);
    QApplication::processEvents();
    ASSERT_GT(editor.viewport()->geometry().top(), 0);
    ASSERT_GT(editor.viewport()->geometry().left(), 0);
    const QPoint wordAt = editor.PosFromChar(editor.GetWindowTextLength());
    QInputMethodEvent preedit(u8("かいぎ"), {{QInputMethodEvent::Cursor, 3, 1}});
    QApplication::sendEvent(&editor, &preedit);
    QInputMethodQueryEvent query(Qt::ImCursorRectangle);
    QApplication::sendEvent(&editor, &query);
    const QRect rect = query.value(Qt::ImCursorRectangle).toRect();
    // At the word's end, on its line, from its top to its bottom.
    EXPECT_GT(rect.left(), wordAt.x());
    EXPECT_EQ(rect.top(), wordAt.y());
    EXPECT_NEAR(rect.bottom() + 1, wordAt.y() + editor.GetLineHeight(), 1);
}

TEST_F(CEditExTest, CtrlTabIsLeftToTheFrame)
{
    // The switch between the list and the paper is the frame's key: the
    // editor neither types a tab nor takes the key.
    editor.SetText(QStringLiteral("ab"));
    editor.SetSel(1, 1);
    for (const auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                            Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, mods, QStringLiteral("\t"));
        QApplication::sendEvent(&editor, &press);
        EXPECT_FALSE(press.isAccepted());
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, mods);
        QApplication::sendEvent(&editor, &back);
        EXPECT_FALSE(back.isAccepted());
    }
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("ab"));
    EXPECT_EQ(frame.timerArms, 0);
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.GetWindowText(), QStringLiteral("a\tb"));
}

TEST_F(CEditExTest, TheStatusBarHearsOfTypingEnterAndClicks)
{
    editor.SetText(QStringLiteral("one\r\ntwo"));
    QApplication::processEvents();
    const auto reports = [&](const std::function<void()> &act) {
        frame.statusUpdates = 0;
        act();
        QApplication::processEvents();
        return frame.statusUpdates;
    };
    EXPECT_GT(reports([&] { QTest::keyClicks(&editor, QStringLiteral("x")); }), 0);
    EXPECT_GT(reports([&] { QTest::keyClick(&editor, Qt::Key_Return); }), 0);
    const QPoint two = editor.PosFromChar(6) - editor.viewport()->geometry().topLeft();
    EXPECT_GT(reports([&] { QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, two + QPoint(1, 3)); }), 0);
}

TEST_F(CEditExTest, LineAndColumnOfAParagraphLayOutNothingElse)
{
    // The status bar asks for the caret's line and column and the text
    // before it on its line: a long paper must not be laid out whole for
    // that (leaving a large paper once froze the window).
    const QString paragraph = QStringLiteral("word ").repeated(200);
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i)
        paragraphs.append(paragraph);
    editor.SetText(paragraphs.join(QStringLiteral("\r\n")));
    QApplication::processEvents();
    const int end = editor.GetWindowTextLength();
    int line = -1, column = -1;
    editor.LineColFromChar(end, &line, &column);
    EXPECT_GT(line, 0);
    EXPECT_EQ(editor.GetTextRange(end - column, end), editor.GetLine(line));
    EXPECT_EQ(editor.LineIndex(line), end - column);
    int laidOut = 0;
    for (QTextBlock b = editor.document()->firstBlock(); b.isValid(); b = b.next())
        laidOut += b.layout()->lineCount() > 0;
    EXPECT_LT(laidOut, 100);
}

TEST_F(CEditExTest, KeysInTheWidestParagraphMeasureNoOtherParagraph)
{
    // Qt's own layout keeps the widest paragraph, and where that one comes
    // out narrower it measures every paragraph of the document again and
    // tells a new document size: each key typed there in a long paper took
    // seconds. The editor lays each paragraph out alone and tells the size
    // only when the lines it counts change.
    // The widest paragraph fills most of one line.
    const QFontMetrics metrics(editor.font());
    const int fits = editor.viewport()->width() * 3 / 4 / metrics.horizontalAdvance(u'x');
    ASSERT_GT(fits, 12);
    QStringList paragraphs{QStringLiteral("heading"), QStringLiteral("x").repeated(fits)};
    for (int i = 0; i < 20000; ++i)
        paragraphs.append(QStringLiteral("short %1").arg(i));
    editor.SetText(paragraphs.join(QStringLiteral("\r\n")));
    Grab();
    const QTextBlock widest = editor.document()->findBlockByNumber(1);
    ASSERT_EQ(widest.layout()->lineCount(), 1);
    int lines = editor.document()->lineCount();
    int toldWithoutNewLines = 0;
    QObject::connect(editor.document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&] {
        toldWithoutNewLines += editor.document()->lineCount() == lines;
        lines = editor.document()->lineCount();
    });
    const int end = editor.HardLineEnd(1);
    editor.SetSel(end, end);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClicks(&editor, QStringLiteral("abc"));
    Grab();
    EXPECT_EQ(editor.GetLine(editor.LineFromChar(editor.HardLineStart(1))), QStringLiteral("x").repeated(fits - 10) + "abc");
    EXPECT_EQ(toldWithoutNewLines, 0);
}

namespace {

// Paragraphs of every kind a paper holds, joined by CR LF: Japanese and
// half-width kana, ASCII words, tabs, a lone CR and LF, a stray byte's
// mark, the characters Qt would break blocks at, empty lines, and now and
// then one that wraps a hundred times.
QString mixedPaper(int paragraphs, quint32 seed)
{
    const QStringList pieces{QStringLiteral("今日は"), QStringLiteral("天気が良いので"), QStringLiteral("散歩に"),
                             QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("東京駅から"), QStringLiteral(" word "),
                             QStringLiteral("quick brown "), QStringLiteral("\t"), QStringLiteral("「記録」"),
                             QStringLiteral("a\rb"), QStringLiteral("c\nd"), QString(QChar(0xdc81)),
                             QString(QChar(QChar::ParagraphSeparator)), QString(QChar(0xFDD0)),
                             QStringLiteral("２０２４年"), QStringLiteral("、"), QStringLiteral("。")};
    QRandomGenerator rng(seed);
    QStringList lines;
    for (int p = 0; p < paragraphs; ++p) {
        QString line;
        const int words = rng.bounded(200) == 0 ? 2000 : int(rng.bounded(40));
        for (int w = 0; w < words; ++w)
            line += pieces[int(rng.bounded(int(pieces.size())))];
        lines.append(line);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The CPU time the calling thread has taken, in seconds: a machine busy
// with other work makes a thread wait longer, not work longer.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

TEST_F(CEditExTest, TheWindowsThreadRestsWhileTheLinesOfALargePaperComeToCountEverySoftWrap)
{
    // Once a paper shows, its visual lines are counted to the end while
    // the window waits for the user. Laying every paragraph out on the
    // window's thread kept it busy for minutes after a paper of 50 MB
    // showed, and held a layout for each paragraph.
    editor.SetText(mixedPaper(4000, 11));
    QApplication::processEvents();
    QTextDocument *doc = editor.document();
    ASSERT_LT(doc->lineCount(), doc->blockCount() * 2);

    // What laying the whole paper out on this thread costs, and the lines
    // it comes to: each paragraph as shown, in a layout of the document's
    // font and option, broken at the width the editor's lines have.
    const QTextOption option = doc->defaultTextOption();
    qreal width = doc->documentLayout()->frameBoundingRect(nullptr).width() - 2 * doc->documentMargin();
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        width -= QFontMetrics(doc->firstBlock().charFormat().font()).horizontalAdvance(QChar(0x21B5));
    const double layoutStart = threadCpuSeconds();
    int wholeLines = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        QTextLayout paragraph(b.text(), doc->defaultFont());
        paragraph.setTextOption(option);
        paragraph.beginLayout();
        for (QTextLine line = paragraph.createLine(); line.isValid(); line = paragraph.createLine()) {
            line.setLineWidth(width);
            ++wholeLines;
        }
        paragraph.endLayout();
    }
    const double wholeLayout = threadCpuSeconds() - layoutStart;
    ASSERT_GT(wholeLines, doc->blockCount() * 2);

    // The thread's time while the lines are counted, less what waiting
    // alone costs it for as long (the looks at the count, the caret's
    // blinking), which a loaded machine stretches.
    const auto cpuWhileWaiting = [](const std::function<bool()> &done, qint64 *ms) {
        QElapsedTimer clock;
        clock.start();
        const double start = threadCpuSeconds();
        const bool came = WaitUntilIdly(done, 50000);
        *ms = clock.elapsed();
        return came ? threadCpuSeconds() - start : -1.;
    };
    qint64 countMs = 0, idleMs = 0;
    const double whileCounting = cpuWhileWaiting([&] { return doc->lineCount() == wholeLines; }, &countMs);
    ASSERT_GE(whileCounting, 0);
    QElapsedTimer idle;
    idle.start();
    const double idling = cpuWhileWaiting([&] { return idle.elapsed() >= 1000; }, &idleMs);
    const double spent = whileCounting - idling * double(countMs) / double(std::max<qint64>(idleMs, 1));
    EXPECT_LT(spent, wholeLayout / 4) << "the window's thread took " << spent << " s; laying the paper out takes "
                                      << wholeLayout << " s";
    int laidOut = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
        laidOut += b.layout()->lineCount() > 0;
    EXPECT_LT(laidOut, 200);
}

TEST_F(CEditExTest, EveryParagraphCountsTheLinesItIsLaidOutInThoughKeysCameWhileItWasCounted)
{
    // Keys come while the lines are counted: within a paragraph, a new
    // paragraph and a paste of several, before and after the place the
    // count has come to. Each paragraph's count is then what laying it out
    // gives, and only the paragraphs shown or typed in were laid out.
    editor.SetText(mixedPaper(3000, 5));
    QApplication::processEvents();
    ASSERT_TRUE(WaitUntil([&] { return editor.findChild<LineCountThread *>() != nullptr; }));
    const auto typeAt = [&](int hardLine, const QString &text) {
        const int start = editor.HardLineStart(hardLine);
        const int at = start + std::min(3, editor.HardLineEnd(hardLine) - start);
        editor.SetSel(at, at, FALSE);
        editor.TypeText(text);
    };
    typeAt(1500, QStringLiteral("\r\n"));
    typeAt(10, QStringLiteral("前\r\n") + QStringLiteral("長い行 ").repeated(300) + QStringLiteral("\r\n後"));
    QApplication::processEvents();
    typeAt(2600, QStringLiteral("\r\n\r\n"));
    // The count begun again once the keys rest, and a paragraph it has not
    // come to yet lengthened by many lines.
    ASSERT_TRUE(WaitUntil([&] {
        const QList<LineCountThread *> counts = editor.findChildren<LineCountThread *>();
        return std::any_of(counts.begin(), counts.end(), [](LineCountThread *c) { return !c->IsCancelled(); });
    }));
    typeAt(2300, QStringLiteral("あいう").repeated(100));
    QTextDocument *doc = editor.document();
    const auto allCounted = [&] {
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
            if (!EditorLayout::HasLineCount(b))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitUntil(allCounted, 50000));
    ASSERT_EQ(doc->blockCount(), editor.HardLineCount());

    int laidOut = 0, wrong = 0;
    QString firstWrong;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        laidOut += b.layout()->lineCount() > 0;
        const int counted = b.lineCount();
        b.layout()->clearLayout();
        doc->documentLayout()->blockBoundingRect(b);
        if (b.layout()->lineCount() != counted && wrong++ == 0)
            firstWrong = QStringLiteral("paragraph %1 counted %2, laid out %3: %4")
                             .arg(b.blockNumber()).arg(counted).arg(b.layout()->lineCount()).arg(b.text().left(80));
    }
    EXPECT_EQ(wrong, 0) << firstWrong.toStdString();
    EXPECT_LT(laidOut, 200);
    EXPECT_GT(editor.GetLineCount(), 2 * editor.HardLineCount());
}

TEST_F(CEditExTest, ThePaperLeftWhileItsLinesAreCountedIsCountedNoFurther)
{
    editor.SetText(mixedPaper(12000, 3));
    QApplication::processEvents();
    QPointer<LineCountThread> count;
    ASSERT_TRUE(WaitUntil([&] { return (count = editor.findChild<LineCountThread *>()) != nullptr; }));
    std::atomic<int> counted = 0;
    QObject::connect(count, &LineCountThread::counted, count,
                     [&](int, int, const QList<int> &lines) { counted += int(lines.size()); }, Qt::DirectConnection);
    ASSERT_TRUE(WaitUntil([&] { return counted > 0; }, 50000));
    editor.SetText(QStringLiteral("small\r\ntext"));
    ASSERT_TRUE(WaitUntil([&] { return count.isNull(); }));
    EXPECT_LT(counted, 12000);
    EXPECT_EQ(editor.document()->lineCount(), 2);
}

TEST_F(CEditExTest, MarginsFollowTheSettings)
{
    editor.SetSlimMargin(TRUE);
    editor.SetShowLineNumbers(FALSE);
    editor.UpdateMargins(TRUE);
    int left, top;
    editor.GetMargins(&left, &top);
    EXPECT_EQ(left, 6);
    EXPECT_EQ(editor.viewport()->geometry().left(), 7);
    editor.SetSlimMargin(FALSE);
    editor.UpdateMargins(TRUE);
    EXPECT_EQ(editor.viewport()->geometry().left(), 15);
    editor.SetShowLineNumbers(TRUE);
    editor.UpdateMargins(TRUE);
    editor.GetMargins(&left, &top);
    EXPECT_EQ(left, 14 + editor.GetTabWidth());
    editor.ShowHeader(FALSE);
    editor.UpdateMargins(TRUE);
    EXPECT_EQ(editor.viewport()->geometry().top(), 0);

    editor.SetReturnMark(-3);
    EXPECT_EQ(editor.GetReturnMarkWidth(), 9);
    editor.SetReturnMark(3);
    EXPECT_EQ(editor.GetReturnMarkWidth(), 12);
}

TEST_F(CEditExTest, OverTheMarginThePointerIsTheLineArrowFromItsFirstComingIn)
{
    QEnterEvent enter(QPointF(2, 40), QPointF(2, 40), editor.mapToGlobal(QPointF(2, 40)));
    QCoreApplication::sendEvent(&editor, &enter);
    EXPECT_EQ(editor.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(editor.cursor().hotSpot(), QPoint(11, 1));
}

TEST_F(CEditExTest, ManyLinesWidenTheLineNumberMargin)
{
    editor.SetShowLineNumbers(TRUE);
    editor.SetText(QStringLiteral("\r\n").repeated(9998));
    int left, top;
    editor.GetMargins(&left, &top);
    EXPECT_EQ(left, 6 + editor.GetTabWidth());
    editor.SetText(QStringLiteral("\r\n").repeated(10000));
    editor.GetMargins(&left, &top);
    EXPECT_EQ(left, 6 + (editor.GetTabWidth() / 4) * 5);
}

TEST_F(CEditExTest, MarkerSpansAreTintedAndMarkersBoxed)
{
    editor.SetText(u8("head\r\n  ｢    ｣  "));
    const QImage image = Grab();
    const QPoint origin = editor.viewport()->geometry().topLeft();
    const int lineTop = origin.y() + editor.GetLineHeight();
    // Between the markers the white background shows the marker colour.
    const int open = editor.PosFromChar(8).x();
    const int close = editor.PosFromChar(13).x();
    const int inside = editor.PosFromChar(9).x();
    const QRect span(inside + 1, lineTop + 2, close - inside - 2, editor.GetLineHeight() - 4);
    EXPECT_EQ(CountColour(image, span, QColor(0xFF, 0x80, 0xC0)), span.width() * span.height());
    // Outside the span it stays white.
    const QRect before(origin.x() + 1, lineTop + 2, open - origin.x() - 2, editor.GetLineHeight() - 4);
    EXPECT_EQ(CountColour(image, before, Qt::white), before.width() * before.height());
    // The ｢ is drawn as a box of marker AND background (the marker colour on white).
    const QRect box(open, lineTop + 2, 2, 2);
    EXPECT_EQ(CountColour(image, box, QColor(0xFF, 0x80, 0xC0)), 4);
}

TEST_F(CEditExTest, MarksOfBreaksLineNumbersAndEnd)
{
    const QColor red(0xFF, 0, 0);
    editor.SetText(QStringLiteral("ab\r\ncd"));
    QImage image = Grab();
    const QPoint end0 = editor.PosFromChar(2);
    const QRect breakCell(end0.x(), end0.y(), editor.GetReturnMarkWidth(), editor.GetLineHeight());
    EXPECT_GT(CountColour(image, breakCell, red), 3);
    int left, top;
    editor.GetMargins(&left, &top);
    const QRect margin(0, top, left - 4, 3 * editor.GetLineHeight());
    EXPECT_EQ(CountColour(image, margin, red), 0);

    editor.SetShowLineNumbers(TRUE);
    editor.UpdateMargins(TRUE);
    editor.SetShowEof(TRUE);
    image = Grab();
    editor.GetMargins(&left, &top);
    EXPECT_GT(CountColour(image, QRect(0, top, left - 6, 2 * editor.GetLineHeight()), red), 10);
    const QPoint end1 = editor.PosFromChar(6);
    EXPECT_GT(CountColour(image, QRect(end1.x(), end1.y(), 60, editor.GetLineHeight()), red), 10);
}

TEST_F(CEditExTest, SearchHitsAreMarkedBesideTheirLines)
{
    editor.SetText(u8("one\r\nｔｗｏ\r\nthree"));
    editor.SetFindHighlight(FindPattern(QStringLiteral("two"), {}), FALSE);
    const QColor highlight = editor.palette().color(QPalette::Highlight);
    const QImage image = Grab();
    int left, top;
    editor.GetMargins(&left, &top);
    const int h = editor.GetLineHeight();
    const auto marked = [&](int line) {
        return CountColour(image, QRect(left - 6, top + line * h, 6, h), highlight) > 0;
    };
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1)); // width ignored: full-width letters match
    EXPECT_FALSE(marked(2));
    editor.SetFindHighlight(FindPattern(QStringLiteral("two"), {false, true, false}), FALSE);
    editor.Redraw();
    const QImage exact = Grab();
    EXPECT_EQ(CountColour(exact, QRect(left - 6, top + h, 6, h), highlight), 0);
}

TEST_F(CEditExTest, PaintingTouchesOnlyTheVisibleLines)
{
    // A long paper paints as fast as a short one: the links of the painted
    // lines are all the paint records.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("http://example.com/%1\r\n").arg(i);
    editor.SetText(text);
    Grab();
    const int visible = editor.viewport()->height() / editor.GetLineHeight() + 2;
    EXPECT_LE(editor.GetUrlRanges().size(), visible);
    EXPECT_GE(editor.GetUrlRanges().size(), visible - 4);
}

TEST_F(CEditExTest, AddressAndMailLinksOfTheVisibleLines)
{
    struct Case
    {
        const char *line;
        QList<std::pair<int, int>> links; // start, mail
        QList<int> ends;
    };
    const Case cases[] = {
        {"see (http://a.b/c) now", {{5, 0}}, {17}},
        {"xhttp://a.b", {}, {}},               // glued to a word: no link
        {"ftp://u@h.jp", {{0, 0}}, {12}},      // its "@" starts no mail link
        {"@first", {}, {}},
        {"mail me: me@example.com.", {{9, 1}}, {24}},
        {"https://x.jp and a@b", {{0, 0}, {17, 1}}, {12, 20}},
    };
    // Each case on the line after the heading line, which has no links.
    const QString heading = QStringLiteral("head\r\n");
    const int at = int(heading.size());
    for (const Case &c : cases) {
        editor.SetText(heading + u8(c.line));
        Grab();
        const auto &ranges = editor.GetUrlRanges();
        ASSERT_EQ(ranges.size(), c.links.size()) << c.line;
        for (int i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].nStart, at + c.links[i].first) << c.line;
            EXPECT_EQ(ranges[i].bMail, c.links[i].second) << c.line;
            EXPECT_EQ(ranges[i].nEnd, at + c.ends[i]) << c.line;
        }
    }
}

TEST_F(CEditExTest, AnAddressRunningOverASoftWrapIsOneLink)
{
    const QString heading = QStringLiteral("head\r\n");
    const int at = int(heading.size());
    const QString address = QStringLiteral("http://example.com/") + QString(120, u'a');
    editor.SetText(heading + address + QStringLiteral(" end"));
    Grab();
    ASSERT_GT(editor.LineFromChar(at + address.size()), editor.LineFromChar(at)); // it wraps
    ASSERT_EQ(editor.GetUrlRanges().size(), 1);
    EXPECT_EQ(editor.GetUrlRanges()[0].nStart, at);
    EXPECT_EQ(editor.GetUrlRanges()[0].nEnd, at + address.size());
}

TEST_F(CEditExTest, TheHeadingLineHasNoLinks)
{
    // The heading names the paper: an address or mail address in it is no
    // link, the same on the next line is.
    const QString line = QStringLiteral("see http://a.b/c and me@example.com");
    editor.SetText(line + QStringLiteral("\r\n") + line);
    Grab();
    const int next = int(line.size()) + 2;
    const auto &ranges = editor.GetUrlRanges();
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].nStart, next + 4);
    EXPECT_EQ(ranges[1].nStart, next + 21);
    // A click on the heading's address puts the caret there, it selects nothing.
    const QPoint address = editor.PosFromChar(6) - editor.viewport()->geometry().topLeft();
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, address + QPoint(2, 3));
    EXPECT_FALSE(editor.HasSelection());
}

TEST_F(CEditExTest, PointsAndCharacters)
{
    editor.SetText(QStringLiteral("abc\r\ndefgh"));
    QApplication::processEvents();
    int line = -1, col = -1;
    editor.LineColFromChar(-5, &line, &col);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    int left, top;
    editor.GetMargins(&left, &top);
    const int y1 = top + editor.GetLineHeight() + 2;
    EXPECT_EQ(editor.CharFromPoint(left - 2, y1), 5);   // the margin: the line's start
    EXPECT_EQ(editor.CharFromPoint(380, y1), 10);      // right of the last line: the end
    const QPoint d = editor.PosFromChar(6);
    EXPECT_EQ(editor.CharFromPoint(d.x() + 1, d.y() + 2), 6);
    EXPECT_EQ(editor.CharFromLineCol(1, 2), 7);
}

TEST(CharClassTest, WordClasses)
{
    const QString text = QString::fromUtf8("aZ9_ \t.あんアー亜０ｱ");
    const int expected[] = {1006, 1006, 1006, 1006, 1007, 1009, '.', 1001, 1001, 1002, 1002, 1003, 1004, 0xB1};
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(CEditEx::GetCharClass(text, i), expected[i]) << i;
    EXPECT_TRUE(CEditEx::IsRegexPattern(QStringLiteral("a.b")));
    EXPECT_TRUE(CEditEx::IsRegexPattern(QStringLiteral("!x")));
    EXPECT_FALSE(CEditEx::IsRegexPattern(QString::fromUtf8("日本 abc")));
}

TEST_F(CEditExTest, WideTabsDoubleTheTabButNotTheColumn)
{
    editor.SetEditFont(14, QString::fromUtf8("ＭＳ ゴシック"));
    const int tab = editor.GetTabWidth();
    const int column = editor.GetColumnWidth();
    __WriteProfileInt("Option", "WideTab", 1);
    editor.SetEditFont(14, QString::fromUtf8("ＭＳ ゴシック"));
    __WriteProfileInt("Option", "WideTab", 0);
    EXPECT_EQ(editor.GetTabWidth(), 2 * tab);
    EXPECT_EQ(editor.GetColumnWidth(), column);
    EXPECT_EQ(int(editor.document()->defaultTextOption().tabStopDistance()), 2 * tab);
    editor.SetShowLineNumbers(TRUE);
    int left, top;
    editor.GetMargins(&left, &top);
    EXPECT_EQ(left, 6 + 2 * tab); // room for eight digits
}

TEST_F(CEditExTest, LinesLeaveRoomForTheBreakMarkWhetherTheTextIsSetOrTyped)
{
    // The room comes with the first text, whichever way it arrives.
    const auto roomLeft = [](CEditEx &e) {
        e.grab();
        const QTextLayout *layout = e.document()->firstBlock().layout();
        return layout->lineCount() ? e.viewport()->width() - int(std::lround(layout->lineAt(0).width())) : -1;
    };
    const int mark = QFontMetrics(editor.document()->defaultFont()).horizontalAdvance(QChar(0x21B5));
    ASSERT_GT(mark, 0);
    editor.SetText(QStringLiteral("abc"));
    EXPECT_EQ(roomLeft(editor), mark);

    CEditEx typed{&frame};
    typed.resize(420, 300);
    typed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&typed));
    typed.setFocus();
    QTest::keyClicks(&typed, QStringLiteral("abc"));
    EXPECT_EQ(roomLeft(typed), mark);
}

TEST_F(CEditExTest, AStrayBytesMarkShowsAndLastsThroughTypingCopyingAndUndo)
{
    // The document shows U+FFFD for a mark, which no font draws; the text
    // keeps the mark, which the save writes back as its byte.
    const QString mark(QChar(0xdc82));
    editor.SetText("head\r\nab" + mark + "cd");
    EXPECT_EQ(editor.GetWindowText(), "head\r\nab" + mark + "cd");
    EXPECT_EQ(editor.toPlainText(), u8("head\nab\uFFFDcd"));
    // Its byte in the mark colour, in a frame of it, where the mark stands.
    const QImage image = Grab();
    const QPoint at = editor.PosFromChar(8), after = editor.PosFromChar(9);
    const QRect cell(at.x(), at.y(), after.x() - at.x(), editor.GetLineHeight());
    EXPECT_GT(CountColour(image, cell, QColor(0xFF, 0, 0)), 2 * cell.height());

    editor.SetSel(9, 9);
    QTest::keyClicks(&editor, QStringLiteral("x"));
    editor.SetSel(8, 8);
    QTest::keyClicks(&editor, QStringLiteral("y"));
    EXPECT_EQ(editor.GetWindowText(), "head\r\naby" + mark + "xcd");
    // Copied within the paper, it stays a mark.
    editor.SetSel(9, 11);
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    editor.SetSel(-1, -1);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), "head\r\naby" + mark + "xcd" + mark + "x");
    // Deleted and brought back by undo.
    editor.SetSel(9, 10);
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.GetWindowText(), "head\r\nabyxcd" + mark + "x");
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.GetWindowText(), "head\r\naby" + mark + "xcd" + mark + "x");
    EXPECT_EQ(editor.GetTextRange(9, 10), mark);
    EXPECT_EQ(editor.toPlainText(), u8("head\naby\uFFFDxcd\uFFFDx"));
}
