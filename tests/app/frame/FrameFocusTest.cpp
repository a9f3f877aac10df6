// Keys typed into the main window reach the paper shown, also right after
// the program's own roads gave the keyboard to the window itself (a drop on
// a box tab, the feed report read while a paper is being named) or took it
// back for the list (a paper opened from the keyboard, then clicked into). Each case
// runs in a child process on an X server of the test's own, with a window
// manager, dragged and typed into with xdotool as the user does.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/StartupCommand.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CTopicBox.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "tests/support/ManagedDisplay.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <tuple>

namespace {

constexpr int kWait = 10000;
const QString kLetters = QStringLiteral("abcdefghijklmnopqrst");

// The main window over "Box" (holding the given papers), "Other" and the
// trash, shown and active.
class WindowOnX
{
public:
    // missing: the name of a paper of "Box" that is not there, which the
    // window is started on as "vopa PATH" starts it; it is then shown with
    // the message that says so.
    explicit WindowOnX(const QList<std::pair<QString, QByteArray>> &papers, const QString &missing = {})
    {
        box = data.filePath(QStringLiteral("Box"));
        other = data.filePath(QStringLiteral("Other"));
        const QString trash = data.filePath(QStringLiteral("Trash"));
        for (const QString &folder : {box, other, trash})
            QDir().mkpath(folder);
        for (const auto &[name, bytes] : papers)
            AtomicFile::write(box + u'/' + name, bytes);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        for (const auto &[name, path, type, id] : {std::tuple(QStringLiteral("Box"), box, 0, 1000),
                                                   std::tuple(QStringLiteral("Other"), other, 0, 1001),
                                                   std::tuple(QStringLiteral("ゴミ箱"), trash, 1, 2000)})
            frame.AddTopic(boxRecord(name, path, type, id));
        frame.SaveTopics();
        if (!frame.Create())
            return;
        if (missing.isEmpty()) {
            frame.LoadWindow(StartupCommand::NewPaper, 0);
            shown = QTest::qWaitForWindowActive(&frame, kWait);
            return;
        }
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), box + u'/' + missing);
        frame.LoadWindow(StartupCommand::OpenFile, 0);
        shown = QTest::qWaitForWindowExposed(&frame, kWait);
    }

    CEditEx *editor() const { return frame.Editor(); }

    // Runs xdotool on this display while the event loop goes on (a drag
    // runs its own loop inside it).
    static bool xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
        return tool.waitForStarted(kWait) && QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 60000)
               && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // The pointer to a point of the screen, with a moment for the window to
    // follow it.
    static QStringList at(const QPoint &global)
    {
        return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                QStringLiteral("sleep"), QStringLiteral("0.03")};
    }

    QTemporaryDir data;
    QString box, other;
    CMainFrame frame;
    bool shown = false;
};

// The X server and window manager of a test's children, and the settings
// the children wrote (their boxes) taken away after them.
class FrameFocusTest : public ManagedDisplay
{
protected:
    void TearDown() override
    {
        forgetFrameSettings();
    }

    // Runs the child with arg and expects it to end with 0.
    void expectChildPasses(const char *name, const char *arg)
    {
        SCOPED_TRACE(arg);
        std::unique_ptr<QProcess> child(TestChild::start(name, {arg}, server.environment()));
        ASSERT_TRUE(child->waitForFinished(90000));
        const QByteArray output = child->readAll();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    }
};

// What a child saw, and 0 when it is what was wanted.
int expectText(const CEditEx *editor, const QString &wanted)
{
    // Whatever is still on its way lands before the text is read.
    (void)QTest::qWaitFor([&] { return editor->GetWindowText() == wanted; }, 3000);
    const QString seen = editor->GetWindowText();
    std::printf("the paper holds \"%s\"\n", qPrintable(QString(seen).replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
    return seen == wanted ? 0 : TestChild::fail(QStringLiteral("keys were lost"));
}

} // namespace

// A paper of the list dragged onto another box's tab, then 20 letters typed
// at 50 ms from the moment of the release. args: "open" (a paper open with
// the caret at its end) or "new" (a new paper whose first naming is still
// to come: the drop within 300 ms of its last key).
VOPA_TEST_CHILD(keysAfterATabDrop)
{
    const bool newPaper = args.value(0) == QLatin1String("new");
    WindowOnX window({{QStringLiteral("open.txt"), "line"}, {QStringLiteral("drag.txt"), "drag"}});
    if (!window.shown)
        return TestChild::fail(QStringLiteral("the window never came"));
    CMainFrame &frame = window.frame;
    QStringList typing;
    if (!newPaper) {
        if (!frame.OpenPaper(frame.FindPaper(QStringLiteral("open.txt")), TRUE, FALSE))
            return TestChild::fail(QStringLiteral("the paper never opened"));
        window.editor()->SetSel(-1, -1, FALSE);
    } else {
        // Keys, not "type": a chain's "type" takes every word after it.
        typing = QStringList{QStringLiteral("key")} + QStringLiteral("H e a d i n g Return").split(u' ');
    }
    frame.FocusPaperView();

    CBinderCtrl *list = frame.PaperList();
    const int row = list->Model()->RowOfPaper(frame.FindPaper(QStringLiteral("drag.txt")));
    const QPoint from = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
    CTopicBox *tabs = frame.TabStrip();
    const QPoint to = tabs->mapToGlobal(tabs->GetTrayRect(1, FALSE, FALSE).center());
    // One run of the tool: what it types after the release is queued right
    // behind the release.
    QStringList run = typing;
    run << WindowOnX::at(from) << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 3; ++step)
        run << WindowOnX::at(from + (to - from) * step / 4);
    run << WindowOnX::at(to) << WindowOnX::at(to + QPoint(1, 1)) << QStringLiteral("mouseup") << QStringLiteral("1")
        << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("50") << kLetters;
    if (!WindowOnX::xdotool(run))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(window.other + QStringLiteral("/drag.txt")); }, kWait))
        return TestChild::fail(QStringLiteral("the paper never moved"));
    return expectText(window.editor(), newPaper ? QStringLiteral("Heading\r\n") + kLetters
                                                : QStringLiteral("open\r\nline") + kLetters);
}

TEST_F(FrameFocusTest, KeysTypedRightAfterADropOnABoxTabReachThePaper)
{
    for (const char *paper : {"open", "new"})
        expectChildPasses("keysAfterATabDrop", paper);
}

// The feed fetcher's report comes while a paper is being named from its
// first line: "tH1" is typed, the report is read (the paper takes its name
// as the list is read again), then "H2" is typed. args: "new" (a new
// paper) or "heading" (a paper whose heading is typed anew).
VOPA_TEST_CHILD(keysAfterTheFeedReport)
{
    const bool newPaper = args.value(0) == QLatin1String("new");
    WindowOnX window({{QStringLiteral("old.txt"), "body"}});
    if (!window.shown)
        return TestChild::fail(QStringLiteral("the window never came"));
    CMainFrame &frame = window.frame;
    QStringList typing{QStringLiteral("type"), QStringLiteral("tH1")};
    if (!newPaper) {
        if (!frame.OpenPaper(frame.FindPaper(QStringLiteral("old.txt")), TRUE, FALSE))
            return TestChild::fail(QStringLiteral("the paper never opened"));
        typing = QStringList{QStringLiteral("key"), QStringLiteral("ctrl+Home"), QStringLiteral("shift+End")} + typing;
    }
    frame.FocusPaperView();
    const QString body = newPaper ? QString() : QStringLiteral("\r\nbody");
    if (!WindowOnX::xdotool(typing)
        || !QTest::qWaitFor([&] { return window.editor()->GetWindowText() == QStringLiteral("tH1") + body; }, kWait))
        return TestChild::fail(QStringLiteral("the first keys never came"));

    // As the frame's endpoint hands it on from the fetcher.
    WindowMessageEvent report(WM_COPYDATA, 0, 0xFFFF, "<rss/>", true);
    QCoreApplication::sendEvent(&frame, &report);
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(window.box + QStringLiteral("/tH1.txt")); }, kWait))
        return TestChild::fail(QStringLiteral("the paper was never named"));
    if (!WindowOnX::xdotool({QStringLiteral("type"), QStringLiteral("H2")}))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    return expectText(window.editor(), QStringLiteral("tH1H2") + body);
}

TEST_F(FrameFocusTest, KeysTypedAfterTheFeedReportReachThePaperBeingNamed)
{
    for (const char *paper : {"new", "heading"})
        expectChildPasses("keysAfterTheFeedReport", paper);
}

// Sends the main window what another program sends it, over the window's
// own socket: args "feed" (the feed fetcher's report: WM_COPYDATA with code
// -1 and no data) or "blank" (the message that blanks the browser).
VOPA_TEST_CHILD(sendToTheWindow)
{
    const WindowId window = FindWindow(VopaNames::kFrameClass);
    if (!window)
        return TestChild::fail(QStringLiteral("no main window"));
    const std::optional<LRESULT> answer = args.value(0) == QLatin1String("feed")
                                              ? SendCopyData(window, 0, 0xFFFF, {}, 30000)
                                              : SendMessageTimeout(window, WM_VOPA_BLANKBROWSER, 0, 0, 30000);
    return answer ? 0 : TestChild::fail(QStringLiteral("the window never answered"));
}

namespace {

// Starts the tool on this display; the event loop goes on while it types.
std::unique_ptr<QProcess> startXdotool(const QStringList &arguments)
{
    auto tool = std::make_unique<QProcess>();
    tool->setProcessChannelMode(QProcess::ForwardedChannels);
    tool->start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    return tool;
}

// Waits for a program started here to end, and whether it ended well.
bool endedWell(QProcess &process)
{
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)
           && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether a browser host has its first view and that view shows its page.
bool pageShown(const CWBParent *host)
{
    IWebBrowser *browser = host->GetBrowser();
    return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
}

} // namespace

// The main window makes its first web view while the user types: the feed
// page comes with the fetcher's report ("feed") or the browser is blanked
// by another program ("blank") while a new paper's heading is typed on,
// letter after letter; the first HTML paper comes by a second start that
// names it ("html") or the first page is edited (加工する, "process"); or
// the report comes while the window waits hidden for a fast start
// ("hidden"), and the keys are typed once it is shown again. Every key
// reaches the paper, the paper keeps the keyboard where the page does not
// take it, and the window is never made anew: its X window stays the one
// the keys go to.
VOPA_TEST_CHILD(keysAcrossTheFirstWebView)
{
    const QString road = args.value(0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    WindowOnX window({{QStringLiteral("page.html"), "<html><body>page</body></html>"}});
    if (!window.shown)
        return TestChild::fail(QStringLiteral("the window never came"));
    CMainFrame &frame = window.frame;
    const WId before = frame.winId();
    CWBParent *host = road == QLatin1String("feed") || road == QLatin1String("hidden") ? frame.Panes().secondHost
                                                                                      : frame.MainHost();
    frame.FocusPaperView();
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    std::unique_ptr<QProcess> typing;
    std::unique_ptr<QProcess> other;
    if (road == QLatin1String("feed") || road == QLatin1String("blank")) {
        // The message comes with the third key, the rest follow at once.
        typing = startXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), letters});
        if (!QTest::qWaitFor([&] { return window.editor()->GetWindowText().size() >= 3; }, kWait))
            return TestChild::fail(QStringLiteral("the first keys never came"));
        other.reset(TestChild::start(QStringLiteral("sendToTheWindow"), {road}));
    } else if (road == QLatin1String("hidden")) {
        frame.hide();
        other.reset(TestChild::start(QStringLiteral("sendToTheWindow"), {QStringLiteral("feed")}));
    } else {
        if (!WindowOnX::xdotool({QStringLiteral("type"), QStringLiteral("abc")})
            || !QTest::qWaitFor([&] { return window.editor()->GetWindowText() == QStringLiteral("abc"); }, kWait))
            return TestChild::fail(QStringLiteral("the first keys never came"));
        const QString page = window.box + QStringLiteral("/page.html");
        if (road == QLatin1String("html")) {
            other = std::make_unique<QProcess>();
            other->start(QStringLiteral(VOPA_BIN_DIR "/vopa"), {page});
        } else {
            frame.SetNextViewMode(2);
            if (!frame.OpenPaper(frame.FindPaper(QStringLiteral("page.html")), TRUE, FALSE) || !frame.SetViewMode(1))
                return TestChild::fail(QStringLiteral("the page was never edited"));
        }
    }
    if (!QTest::qWaitFor([&] { return pageShown(host); }, 30000))
        return TestChild::fail(QStringLiteral("the page never came"));
    if (other && !endedWell(*other))
        return TestChild::fail(QStringLiteral("the other program failed: ") + QString::fromLocal8Bit(other->readAll()));
    if (road == QLatin1String("hidden")) {
        frame.LoadWindow(StartupCommand::NewPaper, 0);
        if (!QTest::qWaitForWindowActive(&frame, kWait))
            return TestChild::fail(QStringLiteral("the window never came back"));
        typing = startXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), letters});
    }
    if (typing && !endedWell(*typing))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    const QString named = typing ? letters : QStringLiteral("abc");
    int failures = typing ? expectText(window.editor(), named) : 0;
    const WId after = frame.winId();
    std::printf("window %llx then %llx\n", qulonglong(before), qulonglong(after));
    if (after != before)
        failures += TestChild::fail(QStringLiteral("the window was made anew"));
    if (QGuiApplication::focusWindow() != frame.windowHandle() || (typing && !window.editor()->hasFocus()))
        failures += TestChild::fail(QStringLiteral("the paper lost the keyboard"));
    // What was typed is in the paper's file, named after it.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(window.box + u'/' + named + QStringLiteral(".txt")); }, kWait))
        failures += TestChild::fail(QStringLiteral("no paper is named after all the keys: ")
                                    + QDir(window.box).entryList(QDir::Files).join(u' '));
    return failures == 0 ? 0 : 1;
}

TEST_F(FrameFocusTest, KeysTypedAcrossTheFirstWebViewReachThePaperAndTheWindowStays)
{
    for (const char *road : {"feed", "blank", "html", "process", "hidden"})
        expectChildPasses("keysAcrossTheFirstWebView", road);
}

// Started on a paper that is not there: "file not found" comes over the
// window, which shows a new paper of the box. Enter closes the message,
// and what is typed next is the new paper's.
VOPA_TEST_CHILD(keysAfterAStartOnAMissingPath)
{
    WindowOnX window({{QStringLiteral("old.txt"), "body"}}, QStringLiteral("gone.txt"));
    if (!window.shown)
        return TestChild::fail(QStringLiteral("the window never came"));
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() && QApplication::activeWindow(); }, kWait))
        return TestChild::fail(QStringLiteral("the message never came"));
    if (!WindowOnX::xdotool({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("sleep"),
                             QStringLiteral("0.5"), QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("50"), kLetters}))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    if (QApplication::activeModalWidget())
        return TestChild::fail(QStringLiteral("Enter did not close the message"));
    return expectText(window.editor(), kLetters);
}

TEST_F(FrameFocusTest, AfterAStartOnAMissingPathEnterClosesTheMessageAndTheKeysReachTheNewPaper)
{
    expectChildPasses("keysAfterAStartOnAMissingPath", "");
}

// A paper opened from the list by a pause after Down, then clicked into at
// the end of its text right as it shows and typed into at once: the list,
// which takes back a moment after such an opening the keyboard the paper's
// view took, leaves it where the click put it, and every key reaches the
// paper.
VOPA_TEST_CHILD(keysAfterAClickIntoAPaperOpenedFromTheList)
{
    WindowOnX window({{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("b.txt"), "beta"}});
    if (!window.shown)
        return TestChild::fail(QStringLiteral("the window never came"));
    CMainFrame &frame = window.frame;
    CBinderCtrl *list = frame.PaperList();
    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->Model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int paper = list->Model()->PaperIndexOfRow(1);
    if (!WindowOnX::xdotool({QStringLiteral("key"), QStringLiteral("Down")})
        || !QTest::qWaitFor([&] { return frame.CFileSet::GetCurSel() == paper; }, kWait))
        return TestChild::fail(QStringLiteral("the paper never opened"));
    CEditEx *editor = window.editor();
    const QString text = editor->GetWindowText();
    const QPoint end = editor->mapToGlobal(editor->PosFromChar(int(text.size())) + QPoint(2, 3));
    if (!WindowOnX::xdotool(WindowOnX::at(end) + QStringList{QStringLiteral("click"), QStringLiteral("1"),
                                                            QStringLiteral("type"), QStringLiteral("--delay"),
                                                            QStringLiteral("50"), kLetters}))
        return TestChild::fail(QStringLiteral("xdotool failed"));
    return expectText(editor, text + kLetters);
}

TEST_F(FrameFocusTest, KeysTypedRightAfterAClickIntoAPaperOpenedFromTheListReachThePaper)
{
    expectChildPasses("keysAfterAClickIntoAPaperOpenedFromTheList", "");
}
