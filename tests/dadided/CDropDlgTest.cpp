/*
 * Tests the drop window, a column of boxes that data is dragged onto, and the CDropTarget calls
 * that hand a drag over to the resident station. The fixture publishes a FakeWindow as the station
 * in the shared map block and clears the drop-data and message blocks, so each test sees only what
 * its own drop wrote. messages() waits for the station's recorder to fill. Tests cover the
 * window's size and scrolling for a given number of boxes, how files, text and html are written
 * into their blocks and announced, the notices for refused or empty drops and for a missing
 * station, and closing on the station's word. On a test X server, a child process opens the drop
 * window and checks that it lands inside a given work area for several monitor layouts.
 */
#include "common/Names.h"
#include "dadided/CDropDlg.h"
#include "dadided/CMessageBox.h"
#include "dadided/DropBlocks.h"
#include "platform/VopaSet.h"
#include "platform/ipc/NamedBlock.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/PlacedWindow.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class CDropDlgTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        // Drops find the station through this block: the test without it gets a
        // station-not-running notice. Writing the fake's id here routes every message to its
        // recorder.
        NamedBlock::writeWindowId(VopaNames::kDadidedMap, station.id());
        // Blocks left by an earlier test would otherwise satisfy the exists and read checks below.
        for (const QString &block : {VopaNames::kDropDataFile, VopaNames::kDropDataText,
                                     VopaNames::kUnicodeDropDataText, VopaNames::kDropDataHtml,
                                     VopaNames::kDadidedMessage})
            NamedBlock::remove(block);
    }
    void TearDown() override
    {
        NamedBlock::remove(VopaNames::kDadidedMap);
        VopaSet::instance().removeValue("Setting", "TrayNum");
        VopaSet::instance().removeValue("Setting", "HTMLSave");
        BoxListFixture::TearDown();
    }

    void writeManyBoxes(int count)
    {
        QList<Box> boxes;
        for (int i = 0; i < count; ++i)
            boxes.append({QStringLiteral("箱%1").arg(i), 100 + i});
        writeBoxes(boxes);
    }

    QList<MessageRecorder::Message> messages()
    {
        // Waits up to 2000 ms for a first message, then processes events once so that messages
        // queued with it are recorded too.
        WaitUntil([this] { return !station.recorder.messages.isEmpty(); }, 2000);
        QCoreApplication::processEvents();
        return station.recorder.messages;
    }

    // The fake station carries the station's title and no class name.
    FakeWindow station{QString(), VopaNames::kDadidedTitle};
};

} // namespace

TEST_F(CDropDlgTest, TheColumnShowsAtMostTheRowLimitAndScrolls)
{
    writeManyBoxes(10);
    CDropDlg drop;
    ASSERT_TRUE(drop.Create());
    // The window registered with the station.
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(station.recorder.messages[0].message, WM_VOPA_DROPWINDOW);
    EXPECT_EQ(station.recorder.messages[0].wParam, 3u);
    EXPECT_EQ(WindowId(station.recorder.messages[0].lParam), drop.windowId());

    // Ten boxes give a height of 334 = 6 × 50 + 34 and three boxes give 184 = 3 × 50 + 34. Rows
    // are 50 high, and ten boxes are cut to six visible rows.
    EXPECT_EQ(drop.size(), QSize(70, 334));
    drop.show();
    drop.repaint();
    EXPECT_EQ(drop.FirstShown(), 0);
    EXPECT_EQ(drop.LastShown(), 6);
    drop.SelectRow(2);
    EXPECT_EQ(drop.DropBox(), 2);
    // A negative value scrolls rather than choosing a box. -200 moves FirstShown from 0 to 1 and
    // clears the hover.
    drop.SelectRow(-200);
    EXPECT_EQ(drop.FirstShown(), 1);
    EXPECT_EQ(drop.HoveredRow(), -1);
    // With row 1 first, y = 17 + 2 × 50 + 5 = 122 lies 5 pixels into the third visible row, which
    // is box 1 + 2 = 3.
    EXPECT_EQ(drop.RowFromPoint(QPoint(10, 17 + 50 * 2 + 5)), 3);
    for (int i = 0; i < 10; ++i)
        drop.SelectRow(-200);
    // Ten more -200 steps from FirstShown 1 would pass the end, but LastShown stops at 10, so
    // scrolling is clamped.
    EXPECT_EQ(drop.LastShown(), 10);
    drop.SelectRow(-100);
    EXPECT_EQ(drop.FirstShown(), 3);

    writeManyBoxes(3);
    CDropDlg small;
    small.Create();
    EXPECT_EQ(small.size(), QSize(70, 184));
}

TEST_F(CDropDlgTest, DroppedFilesAreHandedOverWholeAndRefusedOnesTold)
{
    writeManyBoxes(3);
    QTemporaryDir dir;
    // The name holds a semicolon and a space, so the file list must carry it whole rather than
    // split it.
    const QString good = dir.filePath("a;b c.txt");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QFile empty(dir.filePath("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    QMimeData mime;
    // Three URLs are dropped: a file with content, an empty file and a folder. Only the first is
    // expected in the file block.
    mime.setUrls({QUrl::fromLocalFile(good), QUrl::fromLocalFile(empty.fileName()), QUrl::fromLocalFile(dir.path())});
    // Box 1 is the target, and lParam of both messages carries it.
    ASSERT_TRUE(CDropTarget::HandOver(mime, 1, QPoint()));
    // The first wait only ensures that something arrived. The next wait needs the opening message
    // and WM_VOPA_DROPDATA both.
    messages();
    WaitUntil([this] { return station.recorder.messages.size() >= 2; }, 2000);
    ASSERT_GE(station.recorder.messages.size(), 2);
    EXPECT_EQ(station.recorder.messages[0].wParam, 4u);
    EXPECT_EQ(station.recorder.messages[0].lParam, 1);
    EXPECT_EQ(station.recorder.messages[1].message, WM_VOPA_DROPDATA);
    EXPECT_EQ(station.recorder.messages[1].lParam, 1);
    EXPECT_EQ(DropBlocks::DecodeFiles(NamedBlock::read(VopaNames::kDropDataFile).value_or(QByteArray())),
              QStringList{good});
    // The refused ones were told (the folder and the empty file).
    const std::optional<QByteArray> notice = NamedBlock::read(VopaNames::kDadidedMessage);
    ASSERT_TRUE(notice);
    EXPECT_EQ(NOTICEDATA::Decode(*notice).text, QStringLiteral("取り込みを中断しました。"));
}

TEST_F(CDropDlgTest, DroppedTextAndHtmlGoInTheirBlocks)
{
    writeManyBoxes(3);
    QMimeData mime;
    mime.setText(QStringLiteral("選択 😀"));
    mime.setHtml(QStringLiteral("<b>選択 😀</b>"));
    // The page address given under text/x-moz-url-priv is expected as a SourceURL line after the
    // text and inside the html header.
    mime.setData(QStringLiteral("text/x-moz-url-priv"), "https://h.example/p.html");
    ASSERT_TRUE(CDropTarget::HandOver(mime, 0, QPoint()));
    WaitUntil([this] { return station.recorder.messages.size() >= 2; }, 2000);
    ASSERT_GE(station.recorder.messages.size(), 2);
    EXPECT_EQ(station.recorder.messages[1].wParam, 1u);
    EXPECT_EQ(station.recorder.messages[1].lParam, 2);
    EXPECT_EQ(DropBlocks::DecodeUtf16(NamedBlock::read(VopaNames::kUnicodeDropDataText).value_or(QByteArray())),
              QStringLiteral("選択 😀\r\nSourceURL:https://h.example/p.html"));
    // Text goes only to the UTF-16 block, and the emoji comes back intact. The plain text block
    // stays absent.
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDropDataText));
    const QByteArray html = NamedBlock::read(VopaNames::kDropDataHtml).value_or(QByteArray());
    // The html block is expected to begin with a CF_HTML-style header: Version:0.9, then
    // StartHTML.
    EXPECT_TRUE(html.startsWith("Version:0.9\r\nStartHTML:"));
    EXPECT_TRUE(html.contains("SourceURL:https://h.example/p.html\r\n<html><body>"));
    // The drop also stores HTMLSave as 1, which TearDown removes.
    EXPECT_EQ(__GetProfileInt("Setting", "HTMLSave", 0), 1);
}

// A drag whose data came to nothing the station can keep (an empty text,
// a blank page) hands nothing over and says so.
TEST_F(CDropDlgTest, ADropOfNothingTheStationCanKeepIsTold)
{
    writeManyBoxes(3);
    QMimeData empty;
    // Empty plain text and an html of one space: Offers accepts these types, yet HandOver finds
    // nothing to keep and returns false.
    empty.setData(QStringLiteral("text/plain"), QByteArray());
    empty.setData(QStringLiteral("text/html"), QByteArray(" "));
    ASSERT_TRUE(CDropTarget::Offers(empty));
    EXPECT_FALSE(CDropTarget::HandOver(empty, 0, QPoint()));
    const std::optional<QByteArray> notice = NamedBlock::read(VopaNames::kDadidedMessage);
    ASSERT_TRUE(notice);
    EXPECT_EQ(NOTICEDATA::Decode(*notice).text, QStringLiteral("取り込みに失敗しました。\r\n扱えないデータ形式です。"));
    // The notice carries success 0 alongside its failure text.
    EXPECT_EQ(NOTICEDATA::Decode(*notice).success, 0);
    QCoreApplication::processEvents();
    // processEvents lets any queued message arrive before checking that no WM_VOPA_DROPDATA came.
    EXPECT_TRUE(station.recorder.of(WM_VOPA_DROPDATA).isEmpty());
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDropDataText));
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDropDataHtml));
}

TEST_F(CDropDlgTest, ADropWithoutTheStationIsToldAndWritesNothing)
{
    // With the map block gone there is no station to address. The drop must fail before writing
    // any data block.
    NamedBlock::remove(VopaNames::kDadidedMap);
    QMimeData mime;
    mime.setText(QStringLiteral("lost?"));
    EXPECT_FALSE(CDropTarget::HandOver(mime, 0, QPoint()));
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDropDataText));
    const std::optional<QByteArray> notice = NamedBlock::read(VopaNames::kDadidedMessage);
    ASSERT_TRUE(notice);
    EXPECT_EQ(NOTICEDATA::Decode(*notice).text, QStringLiteral("取り込みに失敗しました。\r\nVopa 常駐が動いていません。"));
    EXPECT_EQ(NOTICEDATA::Decode(*notice).success, 0);
}

TEST_F(CDropDlgTest, TheStationClosesItUnlessADragIsOverIt)
{
    writeManyBoxes(3);
    CDropDlg drop;
    drop.Create();
    drop.show();
    bool closed = false;
    QObject::connect(&drop, &CDropDlg::dropClosed, [&closed] { closed = true; });
    // The three calls are the station's words in order. The first puts the window in move mode,
    // the second marks it rejected, and the third must close it, which dropClosed reports within
    // 5000 ms.
    drop.OnDropWindow(2, 0);
    EXPECT_TRUE(drop.IsMoveMode());
    drop.OnDropWindow(10, 1);
    EXPECT_TRUE(drop.IsRejected());
    drop.OnDropWindow(9, 0);
    EXPECT_TRUE(WaitUntil([&closed] { return closed; }, 5000));
}

// The drop window as the station opens it, on the test's X server; args:
// the work area it is to stand in, "x y width height".
VOPA_TEST_CHILD(dropWindowInFront)
{
    // The parent passes four arguments, x, y, width and height. A missing argument reads as an
    // empty string and so as 0.
    const QRect area(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toInt(), args.value(3).toInt());
    CDropDlg drop;
    if (!drop.Create())
        return TestChild::fail(QStringLiteral("no drop window"));
    drop.show();
    if (!PlacedWindow::Shown(&drop))
        return TestChild::fail(QStringLiteral("the drop window never showed"));
    (void)QTest::qWaitFor([&] { return area.contains(PlacedWindow::FrameOf(&drop)); }, 2000);
    if (!area.contains(PlacedWindow::FrameOf(&drop)))
        return TestChild::fail(QStringLiteral("the drop window is at ")
                               + QString::fromStdString(ScreenShare::Text(PlacedWindow::FrameOf(&drop))));
    // Exit code 0 means the drop window's frame lay inside the area.
    return 0;
}

// A laptop below a larger monitor, the window in front and the pointer on
// the laptop: the drop window opens whole on the laptop, also with the
// pointer at its top edge, where its top would be above the laptop's; and
// on the monitor above, with the window in front there.
TEST_F(CDropDlgTest, ItOpensOnTheMonitorOfTheWindowInFrontWithTheLaptopBelowAnother)
{
    writeManyBoxes(3);
    XServer server;
    // Where no X server can be started, the test is skipped rather than failed.
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    // The monitor spans y 0 to 599 and the narrower laptop y 600 to 1023. A window placed by a
    // pointer at y 605 could therefore reach above the laptop's top.
    const QRect monitor(0, 0, 1280, 600);
    const QRect laptop(0, 600, 1024, 424);
    if (!server.setMonitors({monitor, laptop}))
        GTEST_SKIP() << server.skipReason().toStdString();
    // Made before the window manager, which takes it in as it starts (one
    // made as openbox starts can be left unmanaged).
    XServer::Window editor(server, "作業中", "Editor", 4242);
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    XWindows windows(server);
    // Waits up to 10 s for the manager to list the editor under process 4242.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(4242).contains(editor.id()); }, 10000));
    const struct
    {
        const char *where;
        QRect area;
        QPoint window;
        QPoint pointer;
    } cases[] = {
        {"the laptop, the pointer in its middle", laptop, QPoint(100, 700), QPoint(300, 800)},
        {"the laptop, the pointer at its top", laptop, QPoint(100, 700), QPoint(300, 605)},
        {"the laptop, the pointer at its bottom", laptop, QPoint(100, 700), QPoint(300, 1020)},
        {"the monitor above", monitor, QPoint(100, 100), QPoint(300, 300)},
    };
    QProcessEnvironment environment = server.environment();
    // The child gets the server's environment plus VOPA_TEST_DISPLAY naming the server's display.
    environment.insert(QStringLiteral("VOPA_TEST_DISPLAY"), server.display());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        // One xdotool call moves the editor, activates it with --sync and moves the pointer. The
        // child therefore starts with focus and pointer where the case puts them.
        ASSERT_TRUE(server.xdotool({"windowmove", QString::number(editor.id()), QString::number(c.window.x()),
                                    QString::number(c.window.y()), "windowactivate", "--sync",
                                    QString::number(editor.id()), "mousemove", QString::number(c.pointer.x()),
                                    QString::number(c.pointer.y())}));
        // The editor must be active and wholly inside the case's area before the child starts, or
        // the child would see a layout other than the case's.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return windows.activeWindow() == editor.id() && c.area.contains(windows.frameOf(editor.id())); },
            10000));
        const QStringList area{QString::number(c.area.x()), QString::number(c.area.y()),
                               QString::number(c.area.width()), QString::number(c.area.height())};
        // The child gets the expected area as four numbers and exits with 0 only if its drop
        // window's frame lies inside it.
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("dropWindowInFront"), area, environment));
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
}

// A laptop left of a larger monitor with a panel along the monitor's right
// edge, the window in front on the monitor: the drop window stands left of
// the panel, as it does with one monitor, not over it.
TEST_F(CDropDlgTest, ItStandsLeftOfAPanelOnTheMonitorOfTheWindowInFront)
{
    writeManyBoxes(3);
    XServer server(QSize(3286, 1080));
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    const QRect laptop(0, 0, 1366, 768);
    const QRect monitor(1366, 0, 1920, 1080);
    if (!server.setMonitors({laptop, monitor}))
        GTEST_SKIP() << server.skipReason().toStdString();
    // Made before the window manager, which takes them in as it starts.
    XServer::Window browser(server, "ブラウザ", "Browser", 4242);
    constexpr quint32 kPanelProcess = 4343;
    // The panel is the last 40 pixels of the 3286-wide screen, x 3246 to 3285, along the monitor's
    // right edge.
    const QRect panel(3246, 0, 40, 1080);
    XServer::Panel taskbar(server, panel, Qt::RightEdge, kPanelProcess);
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    XWindows windows(server);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.windowsOf(4242).contains(browser.id()) && !windows.windowsOf(kPanelProcess).isEmpty(); },
        10000));
    // The browser at (1600, 200) and the pointer at (2000, 500) both lie on the monitor, which
    // starts at x 1366.
    ASSERT_TRUE(server.xdotool({"windowmove", QString::number(browser.id()), "1600", "200", "windowactivate", "--sync",
                                QString::number(browser.id()), "mousemove", "2000", "500"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.activeWindow() == browser.id() && monitor.contains(windows.frameOf(browser.id())); },
        10000));
    // The expected area is the monitor less the panel: x 1366, width 1920 − 40 = 1880, full height
    // 1080.
    const QRect area = monitor.adjusted(0, 0, -panel.width(), 0);
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("VOPA_TEST_DISPLAY"), server.display());
    std::unique_ptr<QProcess> child(TestChild::start(
        QStringLiteral("dropWindowInFront"),
        {QString::number(area.x()), QString::number(area.y()), QString::number(area.width()),
         QString::number(area.height())},
        environment));
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
}
