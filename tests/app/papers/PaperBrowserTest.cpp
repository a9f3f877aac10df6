// The paper road through the browser view, with the real web engine: the
// source of a page shown in the browser reaches the hidden editor through the
// loader threads, and operations wait for the browser to let go of a
// document before they touch it. They are few: each starts the engine.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/StartupCommand.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/WebModule.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CTopicBox.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>

#include <tuple>

#include <xcb/xcb.h>

namespace {

constexpr int kWait = 10000;

class PaperBrowserTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/page.html",
              "<html><head><title>t</title></head><body>｢pair｣ <a href=\"file:///tmp/y\">y</a>\r\n"
              "file:///tmp/x<BR>\r\n</body></html>");
        write(box + "/memo.txt", "hello");
        QPdfWriter pdf(box + "/doc.pdf");
        QPainter painter(&pdf);
        painter.drawText(100, 100, "doc");
    }

    // Opens the PDF paper and waits until the browser shows it.
    IWebBrowser *openPdf(const QString &folder)
    {
        if (!open("doc.pdf") || !host()->GetBrowser())
            return nullptr;
        IWebBrowser *browser = host()->GetBrowser();
        if (!QTest::qWaitFor([&] { return browser->GetLocationURL() == folder + "/doc.pdf"
                                          && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE; },
                             kWait))
            return nullptr;
        return browser;
    }

    CWBParent *host() const { return frame->MainHost(); }
};

// The pixels the X server shows in a window, as another client reads them.
QImage windowPixels(const QByteArray &display, quint32 window)
{
    QImage image;
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (geometry && geometry->depth == 24) {
        const xcb_get_image_cookie_t cookie =
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u);
        if (xcb_get_image_reply_t *reply = xcb_get_image_reply(c, cookie, nullptr)) {
            if (xcb_get_image_data_length(reply) == geometry->width * geometry->height * 4)
                image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height, QImage::Format_RGB32)
                            .copy();
            std::free(reply);
        }
    }
    std::free(geometry);
    xcb_disconnect(c);
    return image;
}

// The share of a part of an image that is black.
double blackShare(const QImage &image, const QRect &part)
{
    const QRect area = part & image.rect();
    qint64 black = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            black += (image.pixel(x, y) & 0xffffff) == 0;
    return area.isEmpty() ? 1.0 : double(black) / double(area.width() * area.height());
}

// Whether the web engine's library is mapped into this process.
bool engineMapped()
{
    return TestFiles::isMapped("libQt6WebEngineCore");
}

} // namespace

TEST_F(PaperBrowserTest, TheEngineComesWithTheFirstPageShown)
{
    if (WebModule::IsLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded the engine";
    ASSERT_TRUE(open("memo.txt"));
    EXPECT_FALSE(engineMapped());
    ASSERT_TRUE(open("page.html"));
    EXPECT_TRUE(WebModule::IsLoaded());
    EXPECT_TRUE(engineMapped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host()->GetBrowser()->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE; },
                                kWait));
}

TEST_F(PaperBrowserTest, APageShownInTheBrowserFillsTheHiddenEditorInTheBackground)
{
    ASSERT_TRUE(open("page.html"));
    EXPECT_TRUE(host()->isVisibleTo(frame.get()));
    EXPECT_FALSE(editor()->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->GetViewMode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor()->GetWindowText().isEmpty(); }, kWait));
    EXPECT_TRUE(editor()->GetWindowText().startsWith("page.html\r\n<html>"));
    EXPECT_EQ(editor()->GetMarkerPairCount(), 1);
    // The file link line counted by the link scan marks the paper; a link
    // of the page's own is none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetAttachmentFlag(CFileSet::kCurrent) == 1; }, kWait));

    // A loader that was overtaken never writes into the paper opened next.
    ASSERT_TRUE(open("page.html"));
    ASSERT_TRUE(open("memo.txt"));
    settle(300);
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello");
    EXPECT_TRUE(editor()->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->GetViewMode(), 2);
}

TEST_F(PaperBrowserTest, OperationsWaitUntilTheBrowserHasLetGoOfTheDocument)
{
    ASSERT_NE(openPdf(box), nullptr);

    // Moving it waits for the blank page, then moves the file.
    EXPECT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 0);
    EXPECT_EQ(host()->m_pendingAction.nAction, 7);
    EXPECT_TRUE(QFileInfo::exists(box + "/doc.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(other + "/doc.pdf"); }, kWait));
    EXPECT_FALSE(QFileInfo::exists(box + "/doc.pdf"));
    EXPECT_EQ(host()->m_pendingAction.nAction, 0);
}

namespace {

// The window children's two boxes in data: "Box" holding an HTML page and
// the given text papers, and the trash; the frame knows both.
void addBoxAndTrash(CMainFrame &frame, const QTemporaryDir &data, const QStringList &textPapers = {})
{
    const QString box = data.filePath(QStringLiteral("Box"));
    const QString trash = data.filePath(QStringLiteral("Trash"));
    QDir().mkpath(box);
    QDir().mkpath(trash);
    AtomicFile::write(box + QStringLiteral("/page.html"), "<html><body>page</body></html>");
    for (const QString &name : textPapers)
        AtomicFile::write(box + u'/' + name, name.section(u'.', 0, 0).toUtf8());
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    for (const auto &[name, path, type, id] : {std::tuple(QStringLiteral("Box"), box, 0, 1000),
                                               std::tuple(QStringLiteral("ゴミ箱"), trash, 1, 2000)})
        frame.AddTopic(boxRecord(name, path, type, id));
    frame.SaveTopics();
}

} // namespace

// A message stands when the first page comes: the web view must not take
// the window from under it (a window made anew is mapped above all, and a
// message it owned loses its owner); the message stays above the window,
// owned by it. Prints what it saw; 0 when all holds.
VOPA_TEST_CHILD(messageAboveTheFirstPage)
{
    QTemporaryDir data;
    CMainFrame frame;
    addBoxAndTrash(frame, data);
    if (!frame.Create())
        return TestChild::fail("no frame");
    frame.SelectBox(0, 0, 1, 1, 1);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return TestChild::fail("the frame never showed");
    const QPointer<QDialog> message =
        Prompt::Open(&frame, Prompt::InformationIcon, QStringLiteral("message"), {}, [] {});
    if (!message || !QTest::qWaitForWindowExposed(message))
        return TestChild::fail("the message never showed");
    const quint32 before = quint32(frame.winId());
    const int page = frame.FindPaper(QStringLiteral("page.html"));
    if (page < 0 || !frame.OpenPaper(page, TRUE, FALSE) || !QTest::qWaitFor([&] {
            IWebBrowser *browser = frame.MainHost()->GetBrowser();
            return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
        }, kWait))
        return TestChild::fail("the page never came");
    QTest::qWait(300);
    const QByteArray display = qgetenv("DISPLAY");
    const quint32 window = quint32(frame.winId());
    const quint32 shown = quint32(message->winId());
    const QList<quint32> order = XServer::stackingOrder(display);
    const bool above = order.indexOf(shown) > order.indexOf(window);
    const quint32 owner = XServer::transientFor(display, shown);
    std::printf("window %x then %x, message %x above it: %d, owned by %x\n", before, window, shown, above, owner);
    if (window != before)
        return TestChild::fail("the window was made anew");
    return above && owner == window ? 0 : TestChild::fail("the message fell behind the window");
}

TEST(FirstPageOnXTest, AMessageStandingWhenTheFirstPageComesStaysAboveTheWindow)
{
    XServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    std::unique_ptr<QProcess> child(TestChild::start("messageAboveTheFirstPage", {}, server.environment()));
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray output = child->readAll();
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
}

// The first page comes while the window is minimized, by a second start
// that names it (the hand-over): the window stays the one it was, and every
// strip is drawn once it is shown again with the page (a window made anew
// under a backing store sized before its first expose showed them black).
// Prints what it saw; 0 when all holds.
VOPA_TEST_CHILD(stripsDrawnAfterTheFirstPage)
{
    QTemporaryDir data;
    CMainFrame frame;
    addBoxAndTrash(frame, data, {QStringLiteral("memo.txt")});
    if (!frame.Create())
        return TestChild::fail("no frame");
    frame.LoadWindow(StartupCommand::NewPaper, 0);
    if (!QTest::qWaitForWindowExposed(&frame))
        return TestChild::fail("the frame never showed");
    if (!frame.OpenPaper(frame.FindPaper(QStringLiteral("memo.txt")), TRUE, FALSE))
        return TestChild::fail("the text paper never came");
    frame.showMinimized();
    if (!QTest::qWaitFor([&] { return !frame.windowHandle()->isExposed(); }, kWait))
        return TestChild::fail("the frame never went");
    const quint32 before = quint32(frame.winId());
    const QString page = data.filePath(QStringLiteral("Box/page.html"));
    __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), page);
    frame.LoadWindow(StartupCommand::OpenFile, 0);
    if (!QTest::qWaitFor([&] {
            IWebBrowser *browser = frame.MainHost()->GetBrowser();
            return frame.windowHandle()->isExposed() && browser
                   && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
        }, kWait))
        return TestChild::fail("the page never came");
    QTest::qWait(500);
    const quint32 window = quint32(frame.winId());
    const QImage shown = windowPixels(qgetenv("DISPLAY"), window);
    if (shown.isNull())
        return TestChild::fail("the window's pixels cannot be read");
    int failures = 0;
    for (QWidget *strip : {static_cast<QWidget *>(frame.menuBar()), static_cast<QWidget *>(frame.findChild<CMenuBox *>()),
                           static_cast<QWidget *>(frame.TabStrip())}) {
        const QRect place(strip->mapTo(&frame, QPoint()), strip->size());
        const double black = blackShare(shown, place);
        std::printf("window %x then %x: %s at (%d,%d %dx%d) %.0f %% black\n", before, window,
                    strip->metaObject()->className(), place.x(), place.y(), place.width(), place.height(), black * 100);
        failures += black > 0.5;
    }
    if (window != before)
        return TestChild::fail("the window was made anew");
    return failures == 0 ? 0 : TestChild::fail("a strip is black");
}

TEST(FirstPageOnXTest, EveryStripIsDrawnWhenTheFirstPageComesToAMinimizedWindow)
{
    XServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.skipReason().toStdString();
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    std::unique_ptr<QProcess> child(TestChild::start("stripsDrawnAfterTheFirstPage", {}, server.environment()));
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray output = child->readAll();
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
}
