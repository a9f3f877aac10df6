// Typing Japanese as its users do, through a real input method (ibus with
// Anthy) on an X server of the test's own: a word composed and converted in
// a paper, or composed in a page edited in the browser, then the window
// closed, another box's tab clicked or the heading selected, and Enter
// pressed as if to confirm it. The word is in the paper it was typed in, in
// no other, and nothing of it stays drawn. Each case runs in a child
// process that types with xdotool; the test skips where the machine has no
// such input method.

#include "tests/app/PaperRoadFixture.h"
#include "tests/editors/Compositions.h"

#include "app/frame/StartupCommand.h"
#include "app/hosts/FrameHost.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CTopicBox.h"
#include "tests/support/InputMethod.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int kWait = 20000;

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

// The main window over "Box" and the trash, shown and active, with the
// paper the word is typed into open: 今日の予定.txt in the editor, or
// page.html edited in the browser.
struct TypingWindow
{
    explicit TypingWindow(bool page)
    {
        box = data.filePath(QStringLiteral("Box"));
        const QString trash = data.filePath(QStringLiteral("Trash"));
        QDir().mkpath(box);
        QDir().mkpath(trash);
        AtomicFile::write(box + QStringLiteral("/今日の予定.txt"), QStringLiteral("本文").toUtf8());
        AtomicFile::write(box + QStringLiteral("/page.html"),
                          "<html><head><meta charset=\"utf-8\"><title>p</title></head><body><p>one</p></body></html>");
        paper = box + (page ? QStringLiteral("/page.html") : QStringLiteral("/今日の予定.txt"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        frame.AddTopic(boxRecord(QStringLiteral("Box"), box, 0, 1000));
        frame.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), trash, 1, 2000));
        frame.SaveTopics();
        if (!frame.Create())
            return;
        frame.LoadWindow(StartupCommand::NewPaper, 0);
        if (!QTest::qWaitForWindowActive(&frame, kWait))
            return;
        frame.SetNextViewMode(page ? 1 : -1);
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

// args: the road ("close", "tab", "heading", "page-tab").
VOPA_TEST_CHILD(composedWordOnARoad)
{
    const QString road = args.value(0);
    const bool page = road.startsWith(QLatin1String("page"));
    TypingWindow window(page);
    if (!window.ready)
        return TestChild::fail(QStringLiteral("the paper was never shown"));
    CMainFrame &frame = window.frame;

    // In the editor the word is converted; in the page it stays kana.
    if (!xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"),
                  page ? QStringLiteral("yoru") : QStringLiteral("owari")})
        || (!page && !xdotool({QStringLiteral("key"), QStringLiteral("space")})))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    QString word = QStringLiteral("よる");
    const bool composed = page ? QTest::qWaitFor([&] { return window.pageText().contains(QStringLiteral("oneよる")); }, kWait)
                               : QTest::qWaitFor([&] {
                                     word = drawnComposition(frame.Editor());
                                     return word == QStringLiteral("終わり");
                                 }, kWait);
    if (!composed)
        return TestChild::fail(QStringLiteral("the input method never showed the word: \"%1\"")
                                   .arg(page ? window.pageText() : word));

    CTopicBox *tabs = frame.TabStrip();
    if (road == QLatin1String("close")) {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")})
            || !QTest::qWaitFor([&] { return !frame.isVisible(); }, kWait))
            return TestChild::fail(QStringLiteral("the window did not close"));
    } else if (road == QLatin1String("heading")) {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}))
            return TestChild::fail(QStringLiteral("xdotool failed"));
    } else if (!clickAt(tabs->mapToGlobal(tabs->GetTrayRect(1, FALSE, FALSE).center()))
               || !QTest::qWaitFor([&] { return frame.CFolderSet::GetCurSel() == 1; }, kWait)) {
        return TestChild::fail(QStringLiteral("the trash's tab did not take the click"));
    }
    // Enter, as if to confirm the word: nothing is left to confirm. (After
    // the heading was selected it would replace it, as any Enter does.)
    if (road != QLatin1String("heading") && !xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    QTest::qWait(1000);
    (void)QTest::qWaitFor([&] { return !frame.IsTimerRunning(FrameHost::kAutoSaveTimer); }, kWait);

    const QStringList holding = filesHolding(window.data.path(), word);
    std::printf("\"%s\" is in: %s\n", qPrintable(word), qPrintable(holding.join(QStringLiteral(", "))));
    if (holding != QStringList{window.paper})
        return TestChild::fail(QStringLiteral("the word is not in the paper it was typed in alone"));
    if (!drawnComposition(frame.Editor()).isEmpty())
        return TestChild::fail(QStringLiteral("a composition is still drawn"));
    if (road == QLatin1String("heading") && frame.Editor()->GetSelectedText() != QStringLiteral("今日の予定"))
        return TestChild::fail(QStringLiteral("the heading is not selected as it was"));
    return 0;
}

namespace {

// The children's boxes are the settings of the test's home: they go after it.
class RealInputMethodTest : public ::testing::Test
{
protected:
    void TearDown() override { forgetFrameSettings(); }
};

} // namespace

TEST_F(RealInputMethodTest, AComposedWordStaysInThePaperItWasTypedIn)
{
    XServer server;
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    InputMethod method(server);
    if (!method.isRunning())
        GTEST_SKIP() << method.skipReason().toStdString();
    for (const char *road : {"close", "tab", "heading", "page-tab"}) {
        SCOPED_TRACE(road);
        std::unique_ptr<QProcess> child(TestChild::start("composedWordOnARoad", {road}, method.environment()));
        ASSERT_TRUE(child->waitForFinished(120000));
        const QByteArray output = child->readAll();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    }
}
