// Tests with the real web engine. They are few: each starts the engine.

#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/HtmlPapers.h"
#include "editors/IPageFind.h"
#include "tests/editors/FakeBrowserFrame.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

using TestFiles::readFile;

namespace {

// Milliseconds given to every wait on the engine in this file.
constexpr int kWait = 10000;

void writePicture(const QString &path)
{
    // A 4×3 picture, so a naturalWidth of 4 proves this very file was loaded; a picture that
    // failed to load reports 0.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "PNG"));
}

QVariant evaluate(IWebBrowser *browser, const QString &script)
{
    // When Evaluate gives no value, the marker string is returned so that a failed comparison
    // prints something readable instead of an empty QVariant.
    return browser->Evaluate(script).value_or(QVariant(QStringLiteral("<no answer>")));
}

// Shows path in the frame's main host the way the frame does and waits until
// the page is complete.
IWebBrowser *showPaper(FakeBrowserFrame &frame, HtmlPapers &papers, const QString &path)
{
    frame.host->show();
    papers.ShowFileInBrowser(path);
    // Returns nullptr when no browser exists or no DocumentComplete arrives within kWait; every
    // caller asserts on that.
    IWebBrowser *browser = frame.host->GetBrowser();
    if (!browser)
        return nullptr;
    QSignalSpy complete(browser, &IWebBrowser::DocumentComplete);
    if (!complete.wait(kWait))
        return nullptr;
    return browser;
}

// Puts text at the end of the element with the id, as typing in design mode would.
QString typeInto(IWebBrowser *browser, const QString &id, const QString &text)
{
    // Collapses a range to the end of the element's contents, selects it and inserts the text
    // through execCommand('insertText'), the editing path that typing takes, so the browser marks
    // the page modified. The text is placed inside single quotes as it is, so it must not hold a
    // quote or a backslash. The element's textContent afterwards is returned.
    return evaluate(browser, QStringLiteral("(function () {"
                                            "  var e = document.getElementById('%1');"
                                            "  var r = document.createRange(); r.selectNodeContents(e); r.collapse(false);"
                                            "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                            "  document.execCommand('insertText', false, '%2');"
                                            "  return e.textContent; })()")
                                 .arg(id, text))
        .toString();
}

// Receives what would go to the desktop's browser or mail program.
// Calls started once, when the browser's page starts its next load. The
// engine's signal is reached by name: the test sees the engine only through
// the web module.
class LoadStartWatch : public QObject
{
    Q_OBJECT

public:
    // Connects to each child whose class inherits QWebEnginePage, using string-based SIGNAL and
    // SLOT, so the test needs no engine headers.
    LoadStartWatch(IWebBrowser *browser, std::function<void()> started)
        : m_started(std::move(started))
    {
        for (QObject *child : browser->findChildren<QObject *>()) {
            if (child->inherits("QWebEnginePage"))
                connect(child, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(onLoadingChanged()));
        }
    }

private slots:
    void onLoadingChanged()
    {
        // std::exchange sets m_fired and returns the old value, so only the first loading change
        // calls m_started; the change at the end of the load is ignored.
        if (std::exchange(m_fired, true))
            return;
        m_started();
    }

private:
    std::function<void()> m_started;
    bool m_fired = false;
};

// Registers itself as the QDesktopServices handler for four schemes, so each openUrl for them
// reaches open and is recorded instead of launching a program. The destructor removes the
// handlers, so they never outlive the object.
class DesktopCatcher : public QObject
{
    Q_OBJECT

public:
    DesktopCatcher()
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(WebView, ShowsAPaperWithItsOwnPictureButNeverRunsItsScript)
{
    QTemporaryDir dir;
    QTcpServer network;
    // The server listens but never accepts, so hasPendingConnections tells afterwards whether the
    // engine tried to fetch far.png.
    ASSERT_TRUE(network.listen(QHostAddress::LocalHost));
    writePicture(dir.filePath("pic.png"));
    const QString path = dir.filePath("page.html");
    ASSERT_TRUE(AtomicFile::write(
        path, QStringLiteral("<html><head><title>P</title></head><body><img id=pic src=pic.png>"
                             "<img id=far src=http://127.0.0.1:%1/far.png>"
                             "<script>document.body.setAttribute('data-ran', 'yes');</script></body></html>")
                  .arg(network.serverPort())
                  .toUtf8()));

    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    IWebBrowser *browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetLocationURL(), path);
    EXPECT_EQ(evaluate(browser, "document.getElementById('pic').naturalWidth").toInt(), 4);
    // The script would have set data-ran. getAttribute on a missing attribute gives JavaScript
    // null, which arrives as a null QVariant.
    EXPECT_TRUE(evaluate(browser, "document.body.getAttribute('data-ran')").isNull());
    QString title;
    EXPECT_TRUE(browser->GetDocumentTitle(title));
    EXPECT_EQ(title, "P");
    // The program's own navigation never reached the network, and the
    // connection is back once the page is complete.
    QTest::qWait(100);
    EXPECT_FALSE(network.hasPendingConnections());
    EXPECT_FALSE(IWebBrowser::IsOffline());

    // What the print preview draws: the page printed through the engine.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    // Blocks until printing ends. A file starting with "%PDF" shows the engine really wrote the
    // PDF.
    EXPECT_TRUE(browser->PrintAndWait(&printer));
    EXPECT_TRUE(readFile(dir.filePath("page.pdf")).startsWith("%PDF"));

    // A document of the office kinds is left for the blank page before the
    // browser is handed out again; the blank page hands over the pending action.
    IWebBrowser *viewer = showPaper(frame, papers, dir.filePath("page.pdf"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetLocationURL(), dir.filePath("page.pdf"));
    // Showing the PDF posts nothing. Only the blank page reached through NavigateBlankAndWait
    // posts exactly one deferred action.
    EXPECT_TRUE(frame.posted.isEmpty());
    IWebBrowser *fresh = frame.host->NavigateBlankAndWait();
    EXPECT_NE(fresh, nullptr);
    ASSERT_EQ(frame.posted.size(), 1);
    EXPECT_EQ(frame.posted.first().message, WM_VOPA_DEFERREDACTION);
}

// The page declares shift_jis, and the typed é and emoji have no shift_jis form. They must be
// saved as numeric references: é is U+00E9 = 233, and the emoji is U+1F600 = 128512. The
// declaration must stay single, with the title moved after it.
TEST(WebView, AnEditedPageIsSavedInItsOwnCodeWithItsDeclaration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    const QString source = QStringLiteral(
        "<!DOCTYPE html>\r\n<html><head><title>見出し</title>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"></head>"
        "<body><p id=\"p\">日本語</p></body></html>\r\n");
    FakeBrowserFrame frame;
    QByteArray bytes;
    // Encoded with the frame's own converter, which also decodes the saved file, so both sides use
    // the same shift-jis table.
    ASSERT_TRUE(frame.converter.ConvertToCharset("shift-jis", source, bytes));
    ASSERT_TRUE(AtomicFile::write(path, bytes));

    HtmlPapers papers(&frame);
    frame.openPath = path;
    // The HtmlPapers tests show that an unknown current charset stops the save, so the current
    // charset is the code the file is written in.
    frame.openCharset = frame.currentCharset = "shift-jis";
    frame.viewMode = 1;
    frame.htmlEdit = true;
    frame.editorText = "page.html\r\n" + source;
    IWebBrowser *browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->IsDesignMode(); }, kWait));
    // A page newly put into design mode is unmodified; only the typing below sets IsModified.
    EXPECT_FALSE(browser->IsModified());

    EXPECT_EQ(typeInto(browser, "p", u"追記é\U0001F600"_qs), u"日本語追記é\U0001F600"_qs);
    EXPECT_TRUE(browser->IsModified());
    EXPECT_EQ(papers.SaveCurrentPaper(), 1);

    QString saved;
    ASSERT_TRUE(frame.converter.ConvertToUnicode("shift-jis", readFile(path), saved));
    EXPECT_TRUE(saved.startsWith("<!DOCTYPE html>\r\n<html><head>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<p id=\"p\">日本語追記&#233;&#128512;</p>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("charset=shift_jis\">\r\n<title>見出し</title></head>")) << saved.toStdString();
    EXPECT_EQ(saved.count("charset=", Qt::CaseInsensitive), 1);
    // The first real write makes one backup of the old file.
    EXPECT_EQ(frame.backups, 1);

    // Saved: the next save has nothing to write.
    EXPECT_FALSE(browser->IsModified());
    // The first save cleared IsModified, so this call again returns 1 but the write count stays at
    // 1.
    EXPECT_EQ(papers.SaveCurrentPaper(), 1);
    EXPECT_EQ(frame.writes, 1);
}

// A saved archive whose html part is quoted-printable utf-8 and whose picture is base64. After the
// edit, only the html part may change: head and tail must be byte-for-byte the same, and the new
// text must appear in quoted-printable form.
TEST(WebView, AnMhtPaperIsEditedInsideItsArchive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.mht");
    writePicture(dir.filePath("pic.png"));
    QByteArray picture = readFile(dir.filePath("pic.png")).toBase64();
    const QByteArray head = "From: <Saved by a browser>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                            "\ttype=\"text/html\";\r\n\tboundary=\"----=_NextPart_01\"\r\n\r\n"
                            "This is a multi-part message in MIME format.\r\n\r\n------=_NextPart_01";
    const QByteArray html = "\r\nContent-Type: text/html;\r\n\tcharset=\"utf-8\"\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "Content-Location: http://example.com/page.html\r\n\r\n"
                            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
                            "<HTML><HEAD><TITLE>MHT</TITLE></HEAD>\r\n"
                            "<BODY><P id=3Dp>=E6=97=A5=E6=9C=AC</P><IMG id=3Dpic src=3D\"http://example.com/pic.png\">"
                            "</BODY></HTML>\r\n\r\n";
    const QByteArray tail = "------=_NextPart_01\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Location: http://example.com/pic.png\r\n\r\n" + picture
                            + "\r\n\r\n------=_NextPart_01--\r\n";
    ASSERT_TRUE(AtomicFile::write(path, head + html + tail));

    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    frame.openPath = path;
    frame.viewMode = 1;
    frame.htmlEdit = true;
    QString text;
    ASSERT_TRUE(frame.converter.ConvertToUnicode("utf-8", readFile(path), text));
    frame.editorText = "page.mht\r\n" + text;
    // Split from the raw bytes before showing; the later save rebuilds the archive around the html
    // part taken here.
    ASSERT_TRUE(papers.SplitMhtHtmlPart(readFile(path)));
    IWebBrowser *browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    // The picture has only a web address, which the program's own navigation does not fetch, so
    // width 4 shows it came from the archive's base64 part.
    EXPECT_EQ(evaluate(browser, "document.getElementById('pic').naturalWidth").toInt(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->IsDesignMode(); }, kWait));

    EXPECT_EQ(typeInto(browser, "p", u"追記"_qs), u"日本追記"_qs);
    EXPECT_EQ(papers.SaveCurrentPaper(), 1);
    const QByteArray file = readFile(path);
    EXPECT_TRUE(file.startsWith(head + "\r\nContent-Type: text/html;")) << file.constData();
    EXPECT_TRUE(file.endsWith("\r\n\r\n" + tail)) << file.constData();
    // The doctype line is kept as written, while the markup after it comes from the engine and
    // starts with a lower-case "<html>".
    EXPECT_TRUE(file.contains("\r\n\r\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<html>"));
    EXPECT_TRUE(file.contains("=E6=97=A5=E6=9C=AC=E8=BF=BD=E8=A8=98")) << file.constData();
    // Saving inside the archive recorded it as a saved MHT paper.
    EXPECT_EQ(papers.SavedMhtPapers(), QStringList{path});

    // Shown again, the archive holds the edit and still its picture.
    frame.htmlEdit = false;
    // With htmlEdit false the archive is shown for reading; the edit and the picture must both
    // come from the rewritten file.
    browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(evaluate(browser, "document.getElementById('p').textContent").toString(), u"日本追記"_qs);
    EXPECT_EQ(evaluate(browser, "document.getElementById('pic').naturalWidth").toInt(), 4);
    EXPECT_TRUE(frame.tracked.contains("-" + path));
}

TEST(WebView, LinksOfAPageFollowTheHostsRules)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target.txt");
    ASSERT_TRUE(AtomicFile::write(target, "x"));
    const QString path = dir.filePath("links.html");
    // Four links: a local file in a second temporary folder, a web address, and two target=_blank
    // links, one to the web and one to that same file.
    ASSERT_TRUE(AtomicFile::write(path, QStringLiteral("<html><body>"
                                                       "<a id=local href='file://%1'>l</a>"
                                                       "<a id=web href='https://example.com/a'>w</a>"
                                                       "<a id=window target=_blank href='https://example.org/n'>n</a>"
                                                       "<a id=file target=_blank href='file://%1'>f</a>"
                                                       "</body></html>")
                                            .arg(target)
                                            .toUtf8()));
    DesktopCatcher desktop;
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    IWebBrowser *browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    // A real click: a page that opens a window without one is refused.
    const auto click = [&](const char *id) {
        // Finds the element's centre in page coordinates, so a real mouse event can be sent there.
        // The policy refuses navigation without a user action, so a scripted click would be
        // refused.
        const QVariantList box = evaluate(browser, QStringLiteral("(function () {"
                                                                  "  var r = document.getElementById('%1').getBoundingClientRect();"
                                                                  "  return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                                       .arg(id))
                                     .toList();
        ASSERT_EQ(box.size(), 2);
        // The engine draws into the innermost widget of the focus chain.
        QWidget *surface = browser;
        // Follows focusProxy down to the last widget in the chain, which receives the mouse event.
        while (surface->focusProxy())
            surface = surface->focusProxy();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
        // Leaves time for the navigation, the question or the desktop call that the click causes.
        QTest::qWait(300);
    };

    // A local file outside every box: only after the user agreed.
    click("local");
    // The folder is outside every box folder, so the frame is asked once, with the folder in the
    // question, and nothing opens.
    EXPECT_EQ(frame.questions.size(), 1);
    EXPECT_TRUE(frame.questions.value(0).contains(elsewhere.path()));
    EXPECT_TRUE(frame.openedPaths.isEmpty());
    frame.boxFolders = {elsewhere.path()};
    // With the folder now a box folder, the same click opens the file as a paper without a second
    // question.
    click("local");
    EXPECT_EQ(frame.questions.size(), 1);
    EXPECT_EQ(frame.openedPaths, QStringList{target});

    click("web");
    click("window");
    click("file");
    // Only the two web links reach the desktop. The file link in a new window has no allowed
    // target, and the page itself stays where it was.
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl("https://example.com/a"), QUrl("https://example.org/n")}));
    EXPECT_EQ(browser->GetLocationURL(), path);

    // A completed blank page hands the frame its pending action.
    frame.host->m_pendingAction.nAction = 4;
    browser->Navigate("about:blank");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.posted.isEmpty(); }, kWait));
    EXPECT_EQ(frame.posted.first().message, WM_VOPA_DEFERREDACTION);
    EXPECT_EQ(reinterpret_cast<DEFERREDACTION *>(frame.posted.first().lParam), &frame.host->m_pendingAction);
}

TEST(WebView, TheProgramsOwnNavigationReachesNoNetwork)
{
    // A small web server that counts the requests for its page.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    // Counts GET requests for the page and answers each connection with a small HTTP/1.0 page that
    // sets the title "net".
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            if (socket->readAll().startsWith("GET /page.html "))
                ++requests;
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>net</title>");
            // HTTP/1.0 with no length: closing the connection marks the end of the body.
            socket->disconnectFromHost();
        });
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort());

    FakeBrowserFrame frame;
    frame.host->show();
    // Creates the browser directly, without HtmlPapers, so the navigation below is the program's
    // own.
    frame.host->CreateControls(FALSE);
    IWebBrowser *browser = frame.host->GetBrowser();
    QSignalSpy complete(browser, &IWebBrowser::DocumentComplete);
    browser->Navigate(address);
    ASSERT_TRUE(complete.wait(kWait));
    // The program's navigation was kept offline, so the server saw no request.
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(IWebBrowser::IsOffline()); // back online once the page is done

    // The feed list hands its links over to be shown as they are.
    frame.host->m_bPassNextNavigation = 1;
    browser->Navigate(address);
    ASSERT_TRUE(complete.wait(kWait));
    EXPECT_EQ(requests, 1);
    QString title;
    EXPECT_TRUE(browser->GetDocumentTitle(title));
    EXPECT_EQ(title, "net");
}

#include "WebViewTest.moc"

namespace {

// One in-page find, waited for; its answer.
bool waitFind(const std::function<void(IPageFind::Done)> &find)
{
    // An empty optional tells "no answer yet" apart from "not found". On timeout the result counts
    // as not found.
    std::optional<bool> found;
    find([&](bool f) { found = f; });
    WaitUntil([&] { return found.has_value(); }, kWait);
    return found.value_or(false);
}

QString selectedText(IPageFind *finder)
{
    // Starts as a marker, so a selection request that never answers fails with a readable value.
    QString text = QStringLiteral("<no answer>");
    bool answered = false;
    finder->GetSelectionText(false, [&](const QString &t) {
        text = t;
        answered = true;
    });
    WaitUntil([&] { return answered; }, kWait);
    return text;
}

} // namespace

// The page reads "One Cat here," then "a cat there and the last cat.", so the search, which
// ignores case here, has three hits: "Cat" in B and two "cat"s in the second P.
TEST(WebView, InPageFindSelectsNextPreviousAndCountedOccurrences)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("find.html");
    ASSERT_TRUE(AtomicFile::write(path, QByteArray("<html><body><p>One <b>Cat</b> here,</p><p>a cat there and "
                                                   "the last cat.</p></body></html>")));
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    IWebBrowser *browser = showPaper(frame, papers, path);
    ASSERT_NE(browser, nullptr);
    IPageFind *finder = browser->Finder();
    const QString cat = QStringLiteral("cat");

    // Next, then the one after it; keep finds the selected one again.
    EXPECT_TRUE(waitFind([&](auto done) { finder->FindNext(cat, false, done); }));
    EXPECT_EQ(selectedText(finder), QStringLiteral("Cat"));
    EXPECT_TRUE(waitFind([&](auto done) { finder->FindNext(cat, false, done); }));
    EXPECT_EQ(evaluate(browser, "window.getSelection().anchorNode.parentNode.tagName").toString(), "P");
    EXPECT_TRUE(waitFind([&](auto done) { finder->FindNext(cat, true, done); }));
    EXPECT_TRUE(waitFind([&](auto done) { finder->FindPrevious(cat, false, done); }));
    EXPECT_EQ(evaluate(browser, "window.getSelection().anchorNode.parentNode.tagName").toString(), "B");
    // The third occurrence from the top; a fourth does not exist and the
    // selection stays.
    EXPECT_TRUE(waitFind([&](auto done) { finder->SelectOccurrence(cat, 3, done); }));
    // After selecting the third hit, asking for a fourth fails, and the selection stays on the
    // third, which the replacement then turns into "dog".
    EXPECT_FALSE(waitFind([&](auto done) { finder->SelectOccurrence(cat, 4, done); }));
    EXPECT_EQ(evaluate(browser, "window.getSelection().toString()").toString(), "cat");
    EXPECT_TRUE(waitFind([&](auto done) { finder->ReplaceSelection(QStringLiteral("dog"), done); }));
    EXPECT_EQ(evaluate(browser, "document.body.textContent").toString(), "One Cat here,a cat there and the last dog.");
    // Nothing selected: previous searches from the end of the page.
    evaluate(browser, "window.getSelection().removeAllRanges()");
    EXPECT_TRUE(waitFind([&](auto done) { finder->FindPrevious(cat, false, done); }));
    EXPECT_EQ(evaluate(browser, "window.getSelection().toString()").toString(), "cat");
    // Searching back from the end, the last "cat" is now "dog", so the hit is in "a cat there and
    // the last dog.", where "cat" starts at offset 2.
    EXPECT_EQ(evaluate(browser, "window.getSelection().anchorOffset").toInt(), 2);

    // While a page loads the find waits for it and counts as found.
    bool kept = false, wasLoading = false;
    // Runs at the first loading change of the Navigate below. The find issued during the load
    // reports found, and after the load the second hit is selected.
    LoadStartWatch watch(browser, [&] {
        wasLoading = finder->IsLoading();
        finder->SelectOccurrence(cat, 2, [&](bool found) { kept = found; });
    });
    browser->Navigate(path);
    QSignalSpy complete(browser, &IWebBrowser::DocumentComplete);
    ASSERT_TRUE(complete.wait(kWait));
    EXPECT_TRUE(wasLoading);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(WaitUntil([&] { return evaluate(browser, "window.getSelection().toString()").toString() == "cat"; },
                          kWait));
}
