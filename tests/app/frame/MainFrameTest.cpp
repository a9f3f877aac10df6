#include "app/frame/CIVApp.h"
#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainChild.h"
#include "app/frame/CMainFrame.h"
#include "app/find/FindCommands.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/WindowState.h"

#include "common/CommandIds.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CFindDlg.h"
#include "platform/VopaSet.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/BoxScanPrefetch.h"
#include "store/CTopic.h"

#include "tests/support/TestChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
}

// A frame over two boxes in a temporary data folder, the first one current.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        box = m_data.filePath("Box");
        other = m_data.filePath("Other");
        QDir().mkpath(box);
        QDir().mkpath(other);
        touch(box + "/a.txt");
        touch(box + "/b.txt");
        m_frame = std::make_unique<CMainFrame>();
        addBox("Box", box, 0);
        addBox("Other", other, 0);
        addBox("ゴミ箱", m_data.filePath("Trash"), 1);
        m_frame->SaveTopics();
        ASSERT_TRUE(m_frame->Create());
        m_frame->SelectBox(0, 0, 1, 1, 1);
    }

    void TearDown() override
    {
        m_frame.reset();
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
    }

    void addBox(const QString &name, const QString &path, int type)
    {
        CTopic topic;
        topic.SetName(name);
        topic.SetPath(path);
        topic.SetType(type);
        m_frame->AddTopic(topic);
    }

    // Waits until the frame has read the folder again, at most timeoutMs.
    bool waitForRescans(int count, int timeoutMs = 3000)
    {
        return QTest::qWaitFor([&] { return m_frame->Boxes().RescanCount() >= count; }, timeoutMs);
    }

    QTemporaryDir m_data;
    QString box, other;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace

TEST_F(MainFrameTest, AForeignChangeInTheBoxShowsInTheList)
{
    ASSERT_NE(m_frame->Boxes().WatchThread(), nullptr);
    EXPECT_EQ(m_frame->GetPaperCount(), 2);
    m_frame->OpenPaper(m_frame->FindPaper("b.txt"), TRUE, FALSE);
    const int before = m_frame->Boxes().RescanCount();

    touch(box + "/0.txt"); // written by another program; sorts first
    ASSERT_TRUE(waitForRescans(before + 1));
    EXPECT_EQ(m_frame->GetPaperCount(), 3);
    EXPECT_NE(m_frame->FindPaper("0.txt"), -1);
    // The open paper stays selected by its name.
    EXPECT_EQ(m_frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");

    ASSERT_TRUE(QFile::rename(box + "/0.txt", box + "/z.txt"));
    ASSERT_TRUE(waitForRescans(m_frame->Boxes().RescanCount() + 1));
    EXPECT_NE(m_frame->FindPaper("z.txt"), -1);
    EXPECT_EQ(m_frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
}

TEST_F(MainFrameTest, OwnChangesAreReadOnceAfterTheBurst)
{
    QTest::qWait(100);
    const int before = m_frame->Boxes().RescanCount();
    // One mark for a move of five papers, as a drop target sets it.
    m_frame->Boxes().m_watch.bOwnListChange = 1;
    for (int i = 0; i < 5; ++i) {
        touch(box + QStringLiteral("/own%1.txt").arg(i));
        QTest::qWait(30);
    }
    EXPECT_EQ(m_frame->Boxes().RescanCount(), before); // nothing read during the burst
    ASSERT_TRUE(waitForRescans(before + 1, 5000));
    QTest::qWait(500);
    EXPECT_EQ(m_frame->Boxes().RescanCount(), before + 1);
    EXPECT_EQ(m_frame->GetPaperCount(), 7);
    EXPECT_FALSE(m_frame->IsTimerRunning(FrameHost::kOwnChangeTimer));

    // While the store saves, the watch does not report at all.
    m_frame->Boxes().m_watch.bSaving = 1;
    touch(box + "/saved.txt");
    QTest::qWait(300);
    EXPECT_EQ(m_frame->Boxes().RescanCount(), before + 1);
    m_frame->Boxes().m_watch.bSaving = 0;
}

TEST_F(MainFrameTest, TheOpenPaperDeletedElsewhere)
{
    m_frame->OpenPaper(m_frame->FindPaper("a.txt"), TRUE, FALSE);
    const int before = m_frame->Boxes().RescanCount();
    ASSERT_TRUE(QFile::remove(box + "/a.txt"));
    ASSERT_TRUE(waitForRescans(before + 1));
    // The paper that took its place is opened.
    EXPECT_EQ(m_frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
}

TEST_F(MainFrameTest, TheWatchFollowsTheBoxAndStopsPromptly)
{
    const FolderWatchThread *first = m_frame->Boxes().WatchThread();
    ASSERT_NE(first, nullptr);
    m_frame->SelectBox(0, 0, 1, 1, 1);
    EXPECT_EQ(m_frame->Boxes().WatchThread(), first); // same folder, same watch
    m_frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_NE(m_frame->Boxes().WatchThread(), nullptr);
    EXPECT_EQ(m_frame->Boxes().WatchThread()->folder(), other);
    EXPECT_EQ(m_frame->Boxes().m_watch.szWatchPath, other);

    // Removing the watched folder ends the thread by itself.
    ASSERT_TRUE(QDir(other).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->Boxes().WatchThread()->isFinished(); }, 3000));
    QElapsedTimer clock;
    clock.start();
    m_frame->Boxes().StopWatchThread();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(m_frame->Boxes().WatchThread(), nullptr);
}

VOPA_TEST_CHILD(fakeSender)
{
    // Sends what the test asks for to the main window and prints the results.
    const WindowId frame = FindWindow(VopaNames::kFrameClass);
    if (!frame)
        return 2;
    QTextStream out(stdout);
    for (int i = 0; i + 2 < args.size(); i += 3) {
        const UINT message = args[i].toUInt(nullptr, 0);
        const auto result = message == WM_COPYDATA
            ? SendCopyData(frame, 0, args[i + 2].toULongLong(nullptr, 0), args[i + 1].toUtf8())
            : SendMessageTimeout(frame, message, args[i + 1].toULongLong(nullptr, 0),
                                 args[i + 2].toLongLong(nullptr, 0), 10000);
        out << (result ? QString::number(*result) : QStringLiteral("none")) << ' ';
    }
    return 0;
}

namespace {

QString runSender(const QStringList &args)
{
    std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("fakeSender"), args));
    // The frame answers from this process's event loop.
    if (!QTest::qWaitFor([&] { return child->state() == QProcess::NotRunning; }, 20000))
        return QStringLiteral("timed out");
    return QString::fromUtf8(child->readAll()).trimmed();
}

} // namespace

TEST_F(MainFrameTest, MessagesFromAnotherProgram)
{
    // The feed fetcher's "fetched" code reads as -1 in 16 bits: the feed
    // page is written into the box, which is read again once as the
    // program's own change.
    const int first = m_frame->Boxes().RescanCount();
    EXPECT_EQ(runSender({QString::number(WM_COPYDATA), "<rss/>", "65535"}), "1");
    EXPECT_TRUE(QFileInfo::exists(box + "/rsslist.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame->Boxes().RescanCount() > first; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_frame->IsTimerRunning(FrameHost::kOwnChangeTimer); }, 5000));

    const int before = m_frame->Boxes().RescanCount();
    const QString hex = [](UINT m) { return QStringLiteral("0x%1").arg(m, 0, 16); }(WM_VOPA_FOLDERCHANGED);
    __WriteProfileString(QStringLiteral("Tag\\7"), QStringLiteral("Dir"), box);
    __WriteProfileString(QStringLiteral("Tag\\8"), QStringLiteral("Dir"), other);
    const QString results = runSender({
        // The program's own messages are refused from outside.
        hex, "0", "0",
        QString::number(WM_VOPA_DEFERREDACTION), "0", "123456",
        // A tag in the current box makes the list read again; another does not.
        QString::number(WM_VOPA_TAGCHANGED), "7", "0",
        QString::number(WM_VOPA_TAGCHANGED), "8", "0",
    });
    EXPECT_EQ(results, "0 0 0 0");
    EXPECT_EQ(m_frame->Boxes().RescanCount(), before + 1);

    // A second start's hand-over: mode 11 takes the file from TempOpenPath.
    __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), box + "/b.txt");
    EXPECT_EQ(runSender({QString::number(WM_VOPA_SHOWMODE), "11", "0"}), "0");
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
    QString left;
    __GetProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), left);
    EXPECT_TRUE(left.isEmpty());

    QSignalSpy closed(m_frame.get(), &CMainFrame::frameClosed);
    EXPECT_EQ(runSender({QString::number(WM_CLOSE), "0", "0"}), "0");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Version"), QStringLiteral("Number"), 0), 2970);
}

TEST_F(MainFrameTest, PrivateMessagesAndTimersInsideTheProgram)
{
    const int before = m_frame->Boxes().RescanCount();
    PostWindowMessage(m_frame.get(), WM_VOPA_FOLDERCHANGED);
    ASSERT_TRUE(waitForRescans(before + 1));

    // Changes marked as the program's own go through the debounce timers.
    m_frame->Boxes().m_watch.bRenaming = 1;
    m_frame->Boxes().m_watch.bOwnListChange = 1;
    SendWindowMessage(m_frame.get(), WM_VOPA_FOLDERCHANGED);
    EXPECT_TRUE(m_frame->IsTimerRunning(FrameHost::kRenameTimer));
    m_frame->OnTimer(FrameHost::kRenameTimer);
    EXPECT_EQ(m_frame->Boxes().m_watch.bRenaming, 0);
    EXPECT_FALSE(m_frame->IsTimerRunning(FrameHost::kRenameTimer));

    m_frame->Boxes().m_watch.bSaving = 1;
    SendWindowMessage(m_frame.get(), WM_VOPA_FOLDERCHANGED);
    EXPECT_TRUE(m_frame->IsTimerRunning(FrameHost::kSavingTimer));
    m_frame->OnTimer(FrameHost::kSavingTimer);
    EXPECT_EQ(m_frame->Boxes().m_watch.bSaving.load(), 0);
    EXPECT_EQ(m_frame->Boxes().RescanCount(), before + 1);

    // With F4OLD on, a dock-frame request with wParam 0 does nothing.
    m_frame->Settings().m_bF4Old = 1;
    const QRect geometry = m_frame->geometry();
    EXPECT_EQ(SendWindowMessage(m_frame.get(), WM_VOPA_DOCKFRAME, 0, 1), 0);
    EXPECT_EQ(m_frame->geometry(), geometry);
}

TEST(MainFrameDayTest, TheDailyCheckCountsLocalCalendarDays)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    ::tzset();
    // 20:00 UTC on New Year's Eve is already New Year's Day in Tokyo.
    const QDateTime instant(QDate(2023, 12, 31), QTime(20, 0), Qt::UTC);
    EXPECT_EQ(CMainFrame::DayStamp(instant), "2024/01/01");
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    ::tzset();
}

TEST_F(MainFrameTest, FastStartHidesTheFrameWhileDadidedRuns)
{
    QObject dadided;
    IpcEndpoint station(QString(), VopaNames::kDadidedTitle, &dadided);
    ASSERT_TRUE(NamedBlock::writeWindowId(VopaNames::kDadidedMap, station.id()));
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("SyncTask"), 1);
    m_frame->LoadWindow(0, SW_SHOWNORMAL);
    QSignalSpy closed(m_frame.get(), &CMainFrame::frameClosed);

    EXPECT_FALSE(m_frame->close());
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(m_frame->windowTitle(), VopaNames::kFastStartTitle);
    EXPECT_TRUE(m_frame->IsTimerRunning(FrameHost::kFastStartTimer));
    EXPECT_EQ(FindWindow(VopaNames::kFrameClass, VopaNames::kFastStartTitle), m_frame->windowId());
    EXPECT_FALSE(IsWindowVisible(m_frame->windowId()));

    // A new start shows it again at once.
    SendWindowMessage(m_frame.get(), WM_VOPA_SHOWMODE, 0, 0);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(IsWindowVisible(m_frame->windowId()));
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Box - ") + WindowState::GetTitleBase());
    EXPECT_GE(m_frame->GetCount(), 2); // the box list was read again

    // Left hidden, the frame ends when its timer fires.
    m_frame->close();
    m_frame->OnTimer(FrameHost::kFastStartTimer);
    EXPECT_EQ(closed.count(), 1);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("SyncTask"), 0);
    NamedBlock::remove(VopaNames::kDadidedMap);
}

TEST_F(MainFrameTest, WindowStateRoundTripsThroughTheSettings)
{
    VopaSet::instance().removeSection(QStringLiteral("Window\\Main"));
    QRect rect;
    int zoom = -1;
    m_frame->LoadWindowState(rect, zoom);
    EXPECT_EQ(zoom, 0);
    EXPECT_EQ(rect.size(), QSize(640, 400));

    m_frame->setGeometry(QRect(30, 40, 700, 500));
    m_frame->SaveWindowState();
    m_frame->LoadWindowState(rect, zoom);
    EXPECT_EQ(rect, QRect(30, 40, 700, 500));

    // Off-screen origins are pulled back to 0.
    __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("X"), -50);
    __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("Y"), -10);
    m_frame->LoadWindowState(rect, zoom);
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
}

// The window shows a stored placement; what the user asks of the program
// afterwards (the placement reset, the window narrowed with the list) is
// what is stored, though no move of the user's came through the window
// manager.
TEST_F(MainFrameTest, APlacementTheUserAskedForIsStored)
{
    const QRect day1(60, 50, 700, 500);
    const QSize screen = m_frame->screen()->size();
    const struct
    {
        const char *what;
        std::function<void()> ask;
        std::function<QRect()> stored;
    } cases[] = {
        {"the placement reset", [&] { m_frame->Commands().Run(ID_RESET_PLACEMENT); },
         [&] { return QRect((screen.width() - 640) / 2, (screen.height() - 400) / 2, 640, 400); }},
        {"the window narrowed on its right, the list hidden",
         [&] {
             m_frame->Settings().m_bF4Old = 1;
             SendWindowMessage(m_frame.get(), WM_VOPA_DOCKFRAME, 1, 1);
         },
         [&] { return day1.adjusted(0, 0, -m_frame->DockBarStep(), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = std::make_unique<CMainFrame>();
        m_frame.swap(frame);
        ASSERT_TRUE(m_frame->Create());
        VopaSet::Batch batch;
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 1);
        __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("X"), day1.x());
        __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("Y"), day1.y());
        __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("CX"), day1.width());
        __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("CY"), day1.height());
        __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("Zoom"), 0);
        m_frame->LoadWindow(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        c.ask();
        m_frame->SaveWindowState();
        QRect rect;
        int zoom = -1;
        m_frame->LoadWindowState(rect, zoom);
        EXPECT_EQ(rect, c.stored());
    }
}

TEST_F(MainFrameTest, StartModesShowTheirPaperOrBox)
{
    __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("LatestPath"), box + "/b.txt");
    __WriteProfileString(QStringLiteral("Option"), QStringLiteral("TeikeiFile"), other);
    struct Case
    {
        int mode;
        int box;
        QString paper; // empty: the new-paper state
    };
    const Case cases[] = {
        {10, 0, box + "/b.txt"}, // the paper open at the last exit
        {12, 1, {}},             // the box of the fixed-phrase file
        {0, 0, {}},              // the first box, new paper
        {5, 0, {}},              // a recent paper that cannot be opened: the first box
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        m_frame->NewPaper(1, 1);
        m_frame->LoadWindow(c.mode, 0);
        EXPECT_TRUE(m_frame->isVisible());
        EXPECT_EQ(m_frame->CFolderSet::GetCurSel(), c.box);
        EXPECT_EQ(m_frame->IsNewPaper() ? QString() : m_frame->GetPaperPath(CFileSet::kCurrent), c.paper);
    }
    EXPECT_EQ(m_frame->m_bFirstShow, 0);
    // The layout guard is set back once the window has painted.
    QTest::qWaitFor([] { return __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 0) == 1; });
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 0), 1);
}

TEST_F(MainFrameTest, TheLayoutGuardHoldsUntilTheWindowHasPainted)
{
    // A stored layout is applied under LoadWindow 0: a start that dies
    // before its first paint takes the default layout the next time.
    const auto guard = [] { return __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), -1); };
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 1);
    __WriteProfileInt(QStringLiteral("Window\\Main"), QStringLiteral("X"), 30);
    m_frame->LoadWindow(0, 0);
    EXPECT_EQ(guard(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard() == 1; }));

    // A frame that ends before it has painted ended normally all the same;
    // a second show keeps its hands off the guard.
    auto unpainted = std::make_unique<CMainFrame>();
    ASSERT_TRUE(unpainted->Create());
    unpainted->LoadWindow(0, 0);
    EXPECT_EQ(guard(), 0);
    unpainted->LoadWindow(0, 0);
    EXPECT_EQ(guard(), 0);
    unpainted.reset();
    EXPECT_EQ(guard(), 1);
}

TEST_F(MainFrameTest, WithoutAStoredLayoutTheGuardIsNotWritten)
{
    // Nothing stored, nothing to guard: the setting is not written while
    // the first show applies the default placement.
    const auto guard = [] { return __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), -1); };
    VopaSet::instance().removeSection(QStringLiteral("Window\\Main"));
    VopaSet::instance().removeSection(QStringLiteral("Window\\Bar"));
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 1);
    const QString settings = VopaSet::instance().filePath();
    const QDateTime written = QFileInfo(settings).lastModified();
    QThread::msleep(20);
    m_frame->LoadWindow(0, 0);
    QTest::qWait(50);
    EXPECT_EQ(guard(), 1);
    EXPECT_EQ(QFileInfo(settings).lastModified(), written);

    // A first start has no guard yet: it is written once the window has
    // painted.
    auto first = std::make_unique<CMainFrame>();
    ASSERT_TRUE(first->Create());
    VopaSet::instance().removeValue(QStringLiteral("Setting"), QStringLiteral("LoadWindow"));
    first->LoadWindow(0, 0);
    EXPECT_EQ(guard(), -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard() == 1; }));
}

TEST_F(MainFrameTest, APaperChangedElsewhereIsReadAgainOnActivation)
{
    m_frame->OpenPaper(m_frame->FindPaper("a.txt"), TRUE, FALSE);
    const FILETIME before = *m_frame->GetLastWriteTime(CFileSet::kCurrent);
    m_frame->OnActivateApp(false);
    // Another program writes the paper while the main program is inactive.
    QFile file(box + "/a.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    m_frame->OnActivateApp(true);
    EXPECT_GT(m_frame->GetLastWriteTime(CFileSet::kCurrent)->value(), before.value());

    // Nothing remembered: a second activation changes nothing.
    const FILETIME after = *m_frame->GetLastWriteTime(CFileSet::kCurrent);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
    file.close();
    m_frame->OnActivateApp(true);
    EXPECT_EQ(m_frame->GetLastWriteTime(CFileSet::kCurrent)->value(), after.value());
}

TEST_F(MainFrameTest, TheMainChildPlacesItsPanesByTheLayout)
{
    CMainChild *child = m_frame->MainChild();
    auto *editor = new QWidget;
    auto *tabs = new QWidget;
    child->SetPane(CMainChild::Editor, editor);
    child->SetPane(CMainChild::TabStrip, tabs);
    m_frame->Settings().m_bStatusBar = 1;
    child->resize(800, 600);
    child->RecalcLayout();

    PaneLayoutInput in = child->LayoutInput();
    EXPECT_EQ(in.width, 800);
    EXPECT_TRUE(in.statusBar);
    const PaneLayout layout = PaneLayout::compute(in);
    EXPECT_EQ(editor->geometry(), layout.paper);
    EXPECT_EQ(tabs->geometry(), layout.tabStrip);
    EXPECT_EQ(editor->geometry(), QRect(51, 37, 747, 542));
    // The main browser host shares the paper area.
    EXPECT_EQ(child->GetPane(CMainChild::MainBrowserHost)->geometry(), layout.paper);
}

// A pane that hands Qt a Windows face name gets the same font in the end
// (the names are registered as substitutes), but only after Qt has asked
// fontconfig for the unknown name and sorted every font as its fallbacks,
// again for each new size: the first paint paid for that several times.
TEST_F(MainFrameTest, ThePanesAskForTheInstalledFamiliesNotTheWindowsNames)
{
    m_frame->show();
    const QList<QWidget *> widgets = m_frame->findChildren<QWidget *>();
    ASSERT_FALSE(widgets.isEmpty());
    for (const QWidget *widget : widgets) {
        const QString family = widget->font().family();
        EXPECT_EQ(SubstituteFontFamily(family).toStdString(), family.toStdString()) << widget->metaObject()->className();
    }
}

TEST_F(MainFrameTest, TheEditorTakesTheBoxFormatAndArmsTheSaveTimer)
{
    CEditEx *editor = m_frame->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(m_frame->MainChild()->GetPane(CMainChild::Editor), editor);
    // A box without its folder takes no typing: this one has its folder.
    QDir().mkpath(m_data.filePath("Trash"));
    m_frame->SelectBox(2, 0, 1, 1, 1); // the trash box: scheme 9
    QString scheme;
    COLORREF text = 0, back = 0, mark = 0;
    m_frame->GetColorScheme(scheme, m_frame->GetTopic(2)->GetEditColor(), text, back, mark);
    COLORREF shownText = 1, shownBack = 1, shownMark = 1;
    editor->GetColors(&shownText, &shownBack, &shownMark);
    EXPECT_EQ(shownText, text);
    EXPECT_EQ(shownMark, mark);

    EXPECT_FALSE(m_frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
    editor->TypeText("x");
    EXPECT_TRUE(m_frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
}

TEST(CIVAppTest, TheFixedPhraseStartOffersTheTemplate)
{
    QTemporaryDir data;
    VopaSet::instance().removeSection(QStringLiteral("Tray"));
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    __WriteProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), data.path());
    {
        CIVApp app;
        ASSERT_TRUE(app.InitInstance({"/o_teikei"}));
        CMainFrame *frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        // The first-run boxes were made; no box holds the fixed-phrase file.
        EXPECT_EQ(frame->GetCount(), 2);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->IsNewPaper());
        EXPECT_EQ(frame->Editor()->GetWindowText(), LoadString(61601));
        app.ExitInstance();
    }
    VopaSet::instance().removeSection(QStringLiteral("Tray"));
}

TEST_F(MainFrameTest, TheFindCommandsOpenTheDialogAndRepeatItsSearch)
{
    CommandTable &commands = m_frame->Commands();
    EXPECT_FALSE(commands.IsEnabled(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(commands.Text(ID_EDIT_FIND_NEXT), QStringLiteral("下を探す (F3)"));
    EXPECT_EQ(commands.CommandOfKey(QKeySequence(Qt::CTRL | Qt::Key_F)), UINT(ID_FIND));
    EXPECT_EQ(commands.CommandOfKey(QKeySequence(Qt::SHIFT | Qt::Key_F3)), UINT(ID_EDIT_FIND_PREVIOUS));

    m_frame->show();
    ASSERT_TRUE(m_frame->OpenPaper(0, 1, 0));
    ASSERT_TRUE(commands.Run(ID_FIND));
    CFindDlg *dialog = m_frame->Find().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->FindTextBox()->setEditText(QStringLiteral("ext"));
    dialog->OnOK();
    EXPECT_FALSE(dialog->isVisible());
    int start = 0, end = 0;
    m_frame->Editor()->GetSel(start, end);
    EXPECT_EQ(m_frame->Editor()->GetWindowText().mid(start, end - start), QStringLiteral("ext"));
    // F3 now repeats the search; its menu item says so.
    EXPECT_TRUE(commands.IsEnabled(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(commands.Text(ID_EDIT_FIND_NEXT), QStringLiteral("続けて下を探す"));
    // Ctrl+H makes a fresh dialog in the replace layout.
    ASSERT_TRUE(commands.Run(ID_REPLACE));
    EXPECT_NE(m_frame->Find().Dialog(), nullptr);
    EXPECT_EQ(m_frame->Find().Dialog()->windowTitle(), QStringLiteral("置き換え"));
}

// A start may show the box as the last start kept it; once the window is up
// the folder is read again, and a paper written in place meanwhile (the
// folder's own times stay) shows as it is now.
TEST_F(MainFrameTest, AKeptStartScanIsReadAgainOnceTheWindowIsUp)
{
    const QString snapshot = m_data.filePath("cache/startbox.scan");
    const auto terms = [this] {
        return std::optional(CFileSet::MakeTerms(box, 0, 0, false, QDateTime::currentDateTime()));
    };
    const auto offer = [&] {
        m_frame->Boxes().OfferScan(std::make_unique<BoxScanPrefetch>(terms, snapshot));
        m_frame->SelectBox(0, 0, 1, 1, 1);
    };
    const auto sizeOfA = [this] { return m_frame->GetFileData(m_frame->FindPaper("a.txt"))->size; };
    QTest::qWait(150); // the folder's time falls behind the clock's step
    offer();
    m_frame->Boxes().SettleStartScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(snapshot); }));
    const DWORD kept = sizeOfA();
    ASSERT_LT(kept, 17u);

    QFile a(box + "/a.txt");
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    ASSERT_EQ(a.write("written elsewhere"), 17);
    a.close();
    offer();
    EXPECT_EQ(sizeOfA(), kept);
    const int before = m_frame->Boxes().RescanCount();
    m_frame->Boxes().SettleStartScan();
    ASSERT_TRUE(waitForRescans(before + 1));
    EXPECT_EQ(sizeOfA(), 17u);
    EXPECT_EQ(m_frame->GetPaperCount(), 2);
}
