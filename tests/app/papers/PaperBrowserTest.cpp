// The paper road through the browser view, with the real web engine: the
// source of a page shown in the browser reaches the hidden editor through the
// loader threads, and operations wait for the browser to let go of a
// document before they touch it. They are few: each starts the engine.

#include "tests/app/PaperRoadFixture.h"

#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/WebModule.h"
#include "tests/support/TestChild.h"
#include "tests/support/XServer.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>

#include <tuple>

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

// A message stands when the first page comes: the frame is made anew for the
// web view (a new X window, mapped above all), and the message must stay
// above it, owned by it. Prints what it saw; 0 when all holds.
VOPA_TEST_CHILD(messageAboveTheFirstPage)
{
    QTemporaryDir data;
    const QString box = data.filePath(QStringLiteral("Box"));
    QDir().mkpath(box);
    AtomicFile::write(box + QStringLiteral("/page.html"), "<html><body>page</body></html>");
    const QString trash = data.filePath(QStringLiteral("Trash"));
    QDir().mkpath(trash);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    CMainFrame frame;
    for (const auto &[name, path, type, id] : {std::tuple(QStringLiteral("Box"), box, 0, 1000),
                                               std::tuple(QStringLiteral("ゴミ箱"), trash, 1, 2000)}) {
        CTopic topic;
        topic.SetName(name);
        topic.SetPath(path);
        topic.SetType(type);
        topic.SetID(id);
        frame.AddTopic(topic);
    }
    frame.SaveTopics();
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
