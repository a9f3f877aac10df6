// Typing Japanese as its users do, through a real input method (ibus or
// fcitx5, with Anthy or Mozc) on an X server of the test's own: a word or a
// sentence of several segments composed and converted in a paper, a new
// paper's heading, or a word composed in a page edited in the browser, then
// the window closed, another box's tab or the new-paper button clicked,
// another paper handed over, the view changed, the heading selected or
// clicked, a line selected by a press in the margin, or the importance list
// opened, and Enter pressed as if to confirm it. The word is in the paper it
// was typed in, once, in no other, names no paper, and nothing of it stays
// drawn; what the road selected keeps its text. Each case runs in a child
// process that types with xdotool; the test skips where the machine has no
// such input method.

#include "tests/app/PaperRoadFixture.h"
#include "tests/editors/Compositions.h"

#include "app/frame/StartupCommand.h"
#include "app/hosts/FrameHost.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "tests/support/CpuLoad.h"
#include "tests/support/InputMethod.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int kWait = 20000;
// How often the close is tried under load, within how long, and how many
// tries a slow machine makes at least.
constexpr int kTriesUnderLoad = 20;
constexpr int kTriesUnderLoadMs = 180000;
constexpr int kFewestTriesUnderLoad = 6;

// Runs xdotool on the child's display while its event loop goes on.
bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    return tool.waitForStarted(kWait) && QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 60000)
           && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool clickAt(const QPoint &global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1")});
}

// Where the word is typed: at the end of a paper in the editor, of a page's
// source in the editor, in a new paper, or in a page edited in the browser.
enum class Typing { Paper, Source, NewPaper, Page };

// The main window over "Box" and the trash, shown and active, with the
// paper the word is typed into open: 今日の予定.txt in the editor, a new
// paper, or page.html as source in the editor or edited in the browser.
struct TypingWindow
{
    explicit TypingWindow(Typing typing)
    {
        const bool page = typing == Typing::Page;
        box = data.filePath(QStringLiteral("Box"));
        const QString trash = data.filePath(QStringLiteral("Trash"));
        QDir().mkpath(box);
        QDir().mkpath(trash);
        AtomicFile::write(box + QStringLiteral("/今日の予定.txt"), QStringLiteral("本文").toUtf8());
        AtomicFile::write(box + QStringLiteral("/B.txt"), QStringLiteral("Bの本文").toUtf8());
        AtomicFile::write(box + QStringLiteral("/page.html"),
                          "<html><head><meta charset=\"utf-8\"><title>p</title></head><body><p>one</p></body></html>");
        paper = box + (page || typing == Typing::Source ? QStringLiteral("/page.html") : QStringLiteral("/今日の予定.txt"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        frame.AddTopic(boxRecord(QStringLiteral("Box"), box, 0, 1000));
        frame.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), trash, 1, 2000));
        frame.SaveTopics();
        if (!frame.Create())
            return;
        frame.LoadWindow(StartupCommand::NewPaper, 0);
        if (!QTest::qWaitForWindowActive(&frame, kWait))
            return;
        if (typing == Typing::NewPaper) {
            frame.NewPaper(TRUE, TRUE);
            ready = frame.Editor()->hasFocus();
            return;
        }
        frame.SetNextViewMode(page ? 1 : typing == Typing::Source ? 2 : -1);
        ready = frame.OpenPaper(frame.FindPaper(QFileInfo(paper).fileName()), TRUE, FALSE);
        if (!page) {
            frame.Editor()->SetSel(-1, -1, FALSE);
            frame.FocusPaperView();
            return;
        }
        // The caret at the end of the page's paragraph.
        ready = ready && QTest::qWaitFor([this] {
            IWebBrowser *view = browser();
            return view && view->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE && view->IsDesignMode();
        }, kWait);
        // The first page makes the window anew (a new X window), which is
        // brought up before it is clicked.
        frame.activateWindow();
        ready = ready && QTest::qWaitForWindowActive(&frame, kWait) && clickAt(browser()->mapToGlobal(QPoint(60, 18)))
                && xdotool({QStringLiteral("key"), QStringLiteral("End")});
        // The engine says that the page takes an input method only once
        // the click's caret has reached it; keys before go past it.
        ready = ready && QTest::qWaitFor([] {
            QObject *focus = QGuiApplication::focusObject();
            QInputMethodQueryEvent query(Qt::ImEnabled);
            return focus && QCoreApplication::sendEvent(focus, &query) && query.value(Qt::ImEnabled).toBool();
        }, kWait);
    }

    IWebBrowser *browser() const { return frame.MainHost()->GetBrowser(); }
    QString pageText() const
    {
        const std::optional<QVariant> text = browser()->Evaluate(QStringLiteral("document.body.innerText"));
        return text ? text->toString() : QString();
    }

    QTemporaryDir data;
    QString box;
    QString paper;
    CMainFrame frame;
    bool ready = false;
};

} // namespace

namespace {

// A road the word takes: where it is typed, the keys that compose it, what
// the input method shows then, and what the user does next.
struct Road
{
    Typing typing;
    const char *keys;
    const char *shown;
    enum { Close, Tab, NewPaperButton, HandOver, ToView, Heading, ClickOnHeading, ImportanceList, Margin } go;
    // A press in the line margin: beside which line, and with line numbers.
    int marginLine = 0;
    bool lineNumbers = false;
    // What the road leaves selected, where it selects.
    const char *selected = "";
};

const std::map<QString, Road> kRoads = {
    {QStringLiteral("close"), {Typing::Paper, "owari", "終わり", Road::Close}},
    {QStringLiteral("tab"), {Typing::Paper, "owari", "終わり", Road::Tab}},
    {QStringLiteral("sentence-tab"), {Typing::Paper, "kyouhaamedesu", "今日は雨です", Road::Tab}},
    {QStringLiteral("new-paper-button"), {Typing::Paper, "owari", "終わり", Road::NewPaperButton}},
    {QStringLiteral("hand-over"), {Typing::Paper, "owari", "終わり", Road::HandOver}},
    {QStringLiteral("source-view"), {Typing::Source, "owari", "終わり", Road::ToView}},
    {QStringLiteral("heading"), {Typing::Paper, "owari", "終わり", Road::Heading, 0, false, "今日の予定"}},
    {QStringLiteral("click-on-heading"), {Typing::Paper, "owari", "終わり", Road::ClickOnHeading}},
    {QStringLiteral("importance-list"), {Typing::Paper, "owari", "終わり", Road::ImportanceList}},
    // The heading or the line the word is typed in selected whole by a press
    // beside it: it keeps its text, the word in first where it was composed.
    {QStringLiteral("margin-heading"), {Typing::Paper, "owari", "終わり", Road::Margin, 0, false, "今日の予定\r\n"}},
    {QStringLiteral("margin-line-numbers"), {Typing::Paper, "owari", "終わり", Road::Margin, 1, true, "本文終わり"}},
    {QStringLiteral("new-heading-tab"), {Typing::NewPaper, "kaigi", "会議", Road::Tab}},
    // In the page the word stays kana.
    {QStringLiteral("page-tab"), {Typing::Page, "yoru", "", Road::Tab}},
    {QStringLiteral("page-close"), {Typing::Page, "yoru", "", Road::Close}},
    {QStringLiteral("page-new-paper-button"), {Typing::Page, "yoru", "", Road::NewPaperButton}},
};

// Takes the road after the word is shown; empty when it did, else what went
// wrong.
QString takeRoad(const Road &road, TypingWindow &window)
{
    CMainFrame &frame = window.frame;
    switch (road.go) {
    case Road::Close:
        if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")})
            || !QTest::qWaitFor([&] { return !frame.isVisible(); }, kWait))
            return QStringLiteral("the window did not close");
        return {};
    case Road::Tab: {
        CTopicBox *tabs = frame.TabStrip();
        if (!clickAt(tabs->mapToGlobal(tabs->GetTrayRect(1, FALSE, FALSE).center()))
            || !QTest::qWaitFor([&] { return frame.CFolderSet::GetCurSel() == 1; }, kWait))
            return QStringLiteral("the trash's tab did not take the click");
        return {};
    }
    case Road::NewPaperButton: {
        QWidget *menu = frame.Panes().menuBox;
        if (!clickAt(menu->mapToGlobal(CMenuBox::ButtonRect(0).center()))
            || !QTest::qWaitFor([&] { return frame.IsNewPaper(); }, kWait))
            return QStringLiteral("the new-paper button did not take the click");
        return {};
    }
    case Road::HandOver:
        // What a second start with a path hands over.
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), window.box + QStringLiteral("/B.txt"));
        SendWindowMessage(&frame, WM_VOPA_SHOWMODE, StartupCommand::OpenFile, 0);
        if (frame.GetPaperPath(CFileSet::kCurrent) != window.box + QStringLiteral("/B.txt"))
            return QStringLiteral("the paper handed over was not opened");
        return {};
    case Road::ToView:
        frame.RouteCommand(ID_VIEW_MODE_VIEW);
        if (frame.GetViewMode() != 0)
            return QStringLiteral("the view did not change");
        return {};
    case Road::ClickOnHeading: {
        CEditEx *editor = frame.Editor();
        if (!clickAt(editor->viewport()->mapToGlobal(editor->PosFromChar(2) - editor->viewport()->geometry().topLeft()
                                                     + QPoint(1, 3)))
            || !QTest::qWaitFor([&] {
                   int start, end;
                   editor->GetSel(start, end);
                   return start == 2;
               }, kWait))
            return QStringLiteral("the click did not put the caret in the heading");
        return {};
    }
    case Road::Margin: {
        CEditEx *editor = frame.Editor();
        int left, top;
        editor->GetMargins(&left, &top);
        const int line = editor->LineIndex(road.marginLine);
        if (!clickAt(editor->mapToGlobal(QPoint(left / 2, editor->PosFromChar(line).y() + 3)))
            || !QTest::qWaitFor([&] {
                   int start, end;
                   editor->GetSel(start, end);
                   return start == line && end > start;
               }, kWait))
            return QStringLiteral("the press in the margin did not select the line");
        return {};
    }
    case Road::ImportanceList: {
        // The importance filter's list opened, and closed again.
        QComboBox *list = frame.Strip()->LabelFilter();
        if (!clickAt(frame.Strip()->mapToGlobal(list->geometry().center()))
            || !QTest::qWaitFor([&] { return list->view()->isVisible(); }, kWait))
            return QStringLiteral("the importance list did not open");
        if (!xdotool({QStringLiteral("key"), QStringLiteral("Escape")})
            || !QTest::qWaitFor([&] { return !list->view()->isVisible(); }, kWait))
            return QStringLiteral("the importance list did not close");
        return {};
    }
    case Road::Heading:
        // fcitx5's engines and Mozc keep Ctrl+S while a word is composed:
        // there the command comes from the menu.
        if (InputMethod::typesThroughFcitx5() || InputMethod::typesThroughMozc())
            frame.RouteCommand(ID_SELECT_HEADING);
        else if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}))
            return QStringLiteral("xdotool failed");
        return {};
    }
    return {};
}

} // namespace

// args: the road (a name of kRoads).
VOPA_TEST_CHILD(composedWordOnARoad)
{
    const Road &road = kRoads.at(args.value(0));
    const bool page = road.typing == Typing::Page;
    TypingWindow window(road.typing);
    if (!window.ready)
        return TestChild::fail(QStringLiteral("the paper was never shown"));
    CMainFrame &frame = window.frame;
    frame.Editor()->SetShowLineNumbers(road.lineNumbers);
    frame.Editor()->UpdateMargins(TRUE);
    // fcitx5 knows the window's input a moment after it first has the
    // keyboard; keys before go past it.
    if (InputMethod::typesThroughFcitx5() && !QTest::qWaitFor([] { return InputMethod::fcitxStateHere() != 0; }, kWait))
        return TestChild::fail(QStringLiteral("fcitx5 never knew the window's input"));

    // In the editor the word is converted; in the page it stays kana.
    if (!xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromLatin1(road.keys)})
        || (!page && !xdotool({QStringLiteral("key"), QStringLiteral("space")})))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    QString word = page ? QStringLiteral("よる") : QString::fromUtf8(road.shown);
    QString drawn;
    const bool composed = page ? QTest::qWaitFor([&] { return window.pageText().contains(QStringLiteral("oneよる")); }, kWait)
                               : QTest::qWaitFor([&] {
                                     drawn = drawnComposition(frame.Editor());
                                     return drawn == word;
                                 }, kWait);
    if (!composed)
        return TestChild::fail(QStringLiteral("the input method never showed the word: \"%1\"")
                                   .arg(page ? window.pageText() : drawn));
    const QString wrong = takeRoad(road, window);
    if (!wrong.isEmpty())
        return TestChild::fail(wrong);
    // Enter, as if to confirm the word: nothing is left to confirm. (After
    // the heading or a line was selected, or the heading clicked, it would
    // change them, as any Enter does.)
    if (road.go != Road::Heading && road.go != Road::ClickOnHeading && road.go != Road::Margin
        && !xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    QTest::qWait(1000);
    (void)QTest::qWaitFor([&] { return !frame.IsTimerRunning(FrameHost::kAutoSaveTimer); }, kWait);

    if (road.typing == Typing::NewPaper) {
        // The heading is the paper's name.
        const QStringList names = QDir(window.box).entryList(QDir::Files);
        std::printf("the box holds: %s\n", qPrintable(names.join(QStringLiteral(", "))));
        if (!names.contains(word + QStringLiteral(".txt")) || !names.filter(word + word).isEmpty())
            return TestChild::fail(QStringLiteral("the new paper is not named after the word once"));
    } else {
        const QStringList holding = filesHolding(window.data.path(), word);
        const QString text = QString::fromUtf8(TestFiles::readFile(window.paper));
        std::printf("\"%s\" is in: %s\n", qPrintable(word), qPrintable(holding.join(QStringLiteral(", "))));
        if (holding != QStringList{window.paper})
            return TestChild::fail(QStringLiteral("the word is not in the paper it was typed in alone"));
        // Nor does it name a paper (a new one, or this one by its heading).
        for (QDirIterator it(window.data.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            if (const QString path = it.next(); QFileInfo(path).fileName().contains(word))
                return TestChild::fail(QStringLiteral("a paper is named after the word: %1").arg(path));
        }
        if (text.count(word) != 1)
            return TestChild::fail(QStringLiteral("the paper holds the word more than once: \"%1\"").arg(text));
    }
    if (!drawnComposition(frame.Editor()).isEmpty())
        return TestChild::fail(QStringLiteral("a composition is still drawn"));
    const QString selected = frame.Editor()->GetSelectedText();
    if (*road.selected && selected != QString::fromUtf8(road.selected))
        return TestChild::fail(
            QStringLiteral("\"%1\" is selected, not \"%2\"").arg(selected, QString::fromUtf8(road.selected)));
    return 0;
}

// A word converted in a page edited in the browser, not confirmed, and the
// window closed with Alt+F4: the window goes without a question and the page
// holds the word once. What came of it: once, twice, lost, a question, or
// why the try could not be made.
QString closeOverAConvertedWord()
{
    Prompt::Script script;
    TypingWindow window(Typing::Page);
    if (!window.ready)
        return QStringLiteral("failed: the paper was never shown");
    const QString word = QStringLiteral("水");
    if (!xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("mizu")})
        || !xdotool({QStringLiteral("key"), QStringLiteral("space")}))
        return QStringLiteral("failed: xdotool failed");
    if (!QTest::qWaitFor([&] { return window.pageText().contains(QStringLiteral("one") + word); }, kWait))
        return QStringLiteral("failed: the input method never showed the word: \"%1\"").arg(window.pageText());
    CMainFrame &frame = window.frame;
    if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")})
        || !QTest::qWaitFor([&] { return !frame.isVisible() || !script.texts.isEmpty(); }, kWait))
        return QStringLiteral("failed: the window did not close");
    // A copy of the word that came late would be written by a second save.
    QTest::qWait(1000);
    const qsizetype count = QString::fromUtf8(TestFiles::readFile(window.paper)).count(word);
    if (!script.texts.isEmpty())
        return QStringLiteral("question: %1 (the page holds the word %2 times)")
            .arg(script.texts.join(QStringLiteral(" / ")))
            .arg(count);
    return count == 1 ? QStringLiteral("once") : count == 0 ? QStringLiteral("lost") : QStringLiteral("twice");
}

// args: how many times, and within how many milliseconds (no try starts
// after). Prints each try's outcome on a line of its own.
VOPA_TEST_CHILD(convertedWordInAPageAtClose)
{
    bool allOnce = true;
    QElapsedTimer time;
    time.start();
    for (int i = 0; i < args.value(0).toInt() && time.elapsed() < args.value(1).toInt(); ++i) {
        const QString outcome = closeOverAConvertedWord();
        std::printf("outcome: %s\n", qPrintable(outcome));
        std::fflush(stdout);
        allOnce = allOnce && outcome == u"once";
        forgetFrameSettings();
    }
    return allOnce ? 0 : 1;
}

namespace {

// The children's boxes are the settings of the test's home: they go after
// it. Each input method with each engine in turn.
class RealInputMethodTest : public ::testing::TestWithParam<std::tuple<InputMethod::Framework, InputMethod::Engine>>
{
protected:
    void TearDown() override { forgetFrameSettings(); }
};

} // namespace

TEST_P(RealInputMethodTest, AComposedWordStaysInThePaperItWasTypedIn)
{
    XServer server;
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    InputMethod method(server, std::get<0>(GetParam()), std::get<1>(GetParam()));
    if (!method.isRunning())
        GTEST_SKIP() << method.skipReason().toStdString();
    for (const auto &[road, unused] : kRoads) {
        SCOPED_TRACE(road.toStdString());
        std::unique_ptr<QProcess> child(TestChild::start("composedWordOnARoad", {road}, method.environment()));
        ASSERT_TRUE(child->waitForFinished(120000));
        const QByteArray output = child->readAll();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(InputMethods, RealInputMethodTest,
                         ::testing::Combine(::testing::Values(InputMethod::Ibus, InputMethod::Fcitx5),
                                            ::testing::Values(InputMethod::Anthy, InputMethod::Mozc)),
                         [](const ::testing::TestParamInfo<RealInputMethodTest::ParamType> &info) {
                             return std::string(std::get<0>(info.param) == InputMethod::Ibus ? "Ibus" : "Fcitx5")
                                    + (std::get<1>(info.param) == InputMethod::Mozc ? "Mozc" : "");
                         });

// The same close on a machine under load (busy processes, five for each
// processor), tried again and again: the input method's copy of the word
// and the page's write then come in any order.
TEST(RealInputMethodUnderLoadTest, AWordConvertedInAPageIsWrittenOnceAsTheWindowCloses)
{
    XServer server;
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    InputMethod method(server, InputMethod::Ibus, InputMethod::Mozc);
    if (!method.isRunning())
        GTEST_SKIP() << method.skipReason().toStdString();
    const CpuLoad load(5);
    std::unique_ptr<QProcess> child(TestChild::start(
        "convertedWordInAPageAtClose", {QString::number(kTriesUnderLoad), QString::number(kTriesUnderLoadMs)},
        method.environment()));
    ASSERT_TRUE(child->waitForFinished(kTriesUnderLoadMs + 60000));
    const QByteArray output = child->readAll();
    std::map<QString, int> outcomes;
    int tries = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("outcome: ")) {
            ++outcomes[QString::fromUtf8(line.mid(9)).section(QLatin1Char(':'), 0, 0)];
            ++tries;
        }
    }
    for (const auto &[outcome, times] : outcomes)
        std::printf("%s: %d of %d\n", qPrintable(outcome), times, tries);
    EXPECT_GE(tries, kFewestTriesUnderLoad) << output.toStdString();
    EXPECT_EQ(outcomes[QStringLiteral("once")], tries) << output.toStdString();
    forgetFrameSettings();
}
