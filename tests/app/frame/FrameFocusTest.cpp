// Keys typed into the main window reach the paper shown, also right after
// the program's own roads gave the keyboard to the window itself (a drop on
// a box tab, the feed report read while a paper is being named). Each case
// runs in a child process on an X server of the test's own, with a window
// manager, dragged and typed into with xdotool as the user does.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/StartupCommand.h"
#include "common/Messages.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "panes/CTopicBox.h"
#include "platform/ipc/WindowMessageEvent.h"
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
class FrameFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << server.skipReason().toStdString();
        manager = std::make_unique<WindowManager>(server);
        if (!manager->isRunning())
            GTEST_SKIP() << manager->skipReason().toStdString();
    }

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

    XServer server;
    std::unique_ptr<WindowManager> manager;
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
