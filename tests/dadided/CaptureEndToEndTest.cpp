#include "tests/dadided/StationProcessFixture.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"
#include "dadided/CMessageBox.h"
#include "platform/ipc/DisplayScope.h"
#include "platform/ipc/RuntimeFolder.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestHttpsServer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

// A program of the test's own on the X server: a window holding a
// selection, which it puts on the clipboard on Ctrl+C as a browser does:
// text, HTML and the address of the page. With "nul" its selection holds
// NULs, and it offers the page at its first copy and only the text after.
// With "late" it is Chromium on a long page after Ctrl+A: the page selected
// (the primary selection), and its copy on the clipboard 0.65 s after the
// Ctrl+C; with "never" the copy never comes. With "page=<address>" the page
// is there.
VOPA_TEST_CHILD(selectionWindow)
{
    class SelectionWindow : public QLabel
    {
    public:
        explicit SelectionWindow(const QStringList &modes)
            : QLabel(QStringLiteral("選んだ文章です。"))
            , m_nul(modes.contains(QStringLiteral("nul")))
            , m_late(modes.contains(QStringLiteral("late")))
            , m_never(modes.contains(QStringLiteral("never")))
            , m_page(pageOf(modes))
        {
            setFocusPolicy(Qt::StrongFocus);
            if (m_late || m_never)
                QApplication::clipboard()->setText(QStringLiteral("長い頁"), QClipboard::Selection);
        }

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            if (!(event->modifiers() & Qt::ControlModifier))
                return;
            // A paste is told on the output, for the test to read.
            if (event->key() == Qt::Key_V) {
                std::printf("pasted:%s\n", QApplication::clipboard()->text().toUtf8().constData());
                std::fflush(stdout);
                return;
            }
            if (event->key() != Qt::Key_C || m_never)
                return;
            if (m_late) {
                QTimer::singleShot(650, [] {
                    QApplication::clipboard()->setMimeData(ChromiumLongCopy("http://127.0.0.1:1/long.html"));
                    // Chromium takes its selection again with each copy.
                    QApplication::clipboard()->setText(QStringLiteral("長い頁"), QClipboard::Selection);
                });
                return;
            }
            auto *mime = new QMimeData;
            const QChar nul(0);
            if (!m_nul) {
                mime->setText(QStringLiteral("選んだ文章です。\n二行目"));
                mime->setHtml(QStringLiteral("<p>選んだ<b>文章</b>です。<a href=\"next.html\">次</a></p>"));
            } else {
                mime->setText(QStringLiteral("前") + nul + QStringLiteral("後\n二") + nul + QStringLiteral("行目"));
                if (m_copies++ == 0)
                    mime->setHtml(QStringLiteral("<p title=\"題") + nul + QStringLiteral("名\">前") + nul
                                  + QStringLiteral("後</p><p>二行目</p>"));
            }
            mime->setData(QStringLiteral("text/x-moz-url-priv"), m_page);
            QApplication::clipboard()->setMimeData(mime);
        }

    private:
        static QByteArray pageOf(const QStringList &modes)
        {
            for (const QString &mode : modes) {
                if (mode.startsWith(QLatin1String("page=")))
                    return mode.mid(5).toUtf8();
            }
            return "http://127.0.0.1:1/dir/page.html";
        }

        const bool m_nul;
        const bool m_late;
        const bool m_never;
        const QByteArray m_page;
        int m_copies = 0;
    };
    SelectionWindow window(args);
    window.setWindowTitle(QStringLiteral("Selection - Helper"));
    window.resize(300, 120);
    window.show();
    return QApplication::exec();
}


// A browser's window as the test plays it: on Ctrl+C it puts on the
// clipboard what Debian's Firefox ESR or Chromium put there for the whole
// page (the page served at the origin given, "/dir/p1-utf8.html"), with the
// window's title and class (its program's name) that browser's.
VOPA_TEST_CHILD(browserWindow)
{
    const bool firefox = args.value(0) == QLatin1String("firefox");
    const QString origin = args.value(1);
    // The class of the window, as X11 tells it.
    QCoreApplication::setApplicationName(firefox ? QStringLiteral("firefox-esr") : QStringLiteral("Chromium"));

    class BrowserWindow : public QLabel
    {
    public:
        BrowserWindow(bool firefox, const QString &origin)
            : QLabel(QStringLiteral("写真の頁です。")), m_firefox(firefox), m_origin(origin)
        {
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            if (!(event->modifiers() & Qt::ControlModifier) || event->key() != Qt::Key_C)
                return;
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("写真の頁です。ｶﾀｶﾅと髙。\n\n\n\n背景\n表\n\n次へ"));
            if (m_firefox) {
                // The copy's own addresses absolute, the srcset and the style
                // as the page wrote them; the page's address its origin alone,
                // in UTF-16.
                mime->setHtml(QStringLiteral(
                    "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                    "<p>写真の頁です。ｶﾀｶﾅと髙。</p>\n"
                    "<p><img src=\"HOST/dir/img/set1.png\" srcset=\"img/set1.png 1x, img/set2.png 2x\" alt=\"セット\"></p>\n"
                    "<p><img src=\"HOST/dir/img/rel.png\" alt=\"相対\"></p>\n"
                    "<picture><source srcset=\"img/pic.webp\" type=\"image/webp\"><img src=\"HOST/dir/img/set1.png\" alt=\"ピクチャ\"></picture>\n"
                    "<div style=\"background-image: url('img/rel.png'); width: 120px; height: 80px\">背景</div>\n"
                    "<table background=\"img/rel.png\"><tbody><tr><td>表</td></tr></tbody></table>\n"
                    "<p><a href=\"HOST/dir/next.html\">次へ</a></p>\n").replace(QLatin1String("HOST"), m_origin));
                mime->setData(QStringLiteral("text/x-moz-url-priv"), utf16(m_origin));
                mime->setData(QStringLiteral("text/_moz_htmlcontext"), utf16(QStringLiteral("<html><body></body></html>")));
                mime->setData(QStringLiteral("text/_moz_htmlinfo"), utf16(QStringLiteral("0,0")));
            } else {
                // Every block with the style it had; the page's address whole.
                mime->setHtml(ChromiumCopied(
                    QStringLiteral(
                        "<p STYLE>写真の頁です。ｶﾀｶﾅと髙。</p><p STYLE><img src=\"HOST/dir/img/set1.png\" "
                        "srcset=\"img/set1.png 1x, img/set2.png 2x\" alt=\"セット\"></p><p STYLE><img src=\"HOST/dir/img/rel.png\" "
                        "alt=\"相対\"></p><picture STYLE><source srcset=\"img/pic.webp\" type=\"image/webp\"><img "
                        "src=\"HOST/dir/img/set1.png\" alt=\"ピクチャ\"></picture><span STYLE></span><div style=\"color: rgb(0, 0, 0); "
                        "background-image: url(&quot;img/rel.png&quot;); width: 120px; height: 80px;\">背景</div><table "
                        "background=\"HOST/dir/img/rel.png\" STYLE><tbody><tr><td>表</td></tr></tbody></table><p STYLE><a "
                        "href=\"HOST/dir/next.html\">次へ</a></p>"),
                    m_origin));
                mime->setData(QStringLiteral("chromium/x-source-url"), (m_origin + "/dir/p1-utf8.html").toUtf8());
            }
            QApplication::clipboard()->setMimeData(mime);
        }

    private:
        static QByteArray utf16(const QString &text)
        {
            return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }

        bool m_firefox;
        QString m_origin;
    };
    BrowserWindow window(firefox, origin);
    window.setWindowTitle(firefox ? QStringLiteral("ページ一の題名 — Mozilla Firefox") : QStringLiteral("ページ一の題名 - Chromium"));
    window.resize(300, 120);
    window.show();
    return QApplication::exec();
}

namespace {

// A small picture of the size and colour, as PNG.
QByteArray png(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The site of the browsers' page, served from the machine (plain HTTP):
// its pictures, the page and the site's top page, each with a title.
void serveSite(TestHttpsServer &site)
{
    const auto serve = [&site](const char *path, const QByteArray &body, const QByteArray &type) {
        TestHttpsServer::Response response;
        response.body = body;
        response.contentType = type;
        site.setResponse(QString::fromLatin1(path), response);
    };
    serve("/dir/img/set1.png", png(3, 2, Qt::red), "image/png");
    serve("/dir/img/set2.png", png(6, 4, Qt::blue), "image/png");
    serve("/dir/img/rel.png", png(3, 2, Qt::green), "image/png");
    serve("/dir/img/pic.webp", png(3, 2, Qt::yellow), "image/webp");
    serve("/", QStringLiteral("<html><head><title>サイトのトップページ</title></head><body>top</body></html>").toUtf8(), "text/html");
    serve("/dir/p1-utf8.html", QStringLiteral("<html><head><title>ページ一の題名</title></head><body>…</body></html>").toUtf8(),
          "text/html");
}

} // namespace

namespace {

class CaptureEndToEndTest : public StationProcessFixture
{
protected:
    void SetUp() override
    {
        StationProcessFixture::SetUp();
        if (IsSkipped())
            return;
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Setting", "FixTray", 1);
        settings.writeInt("Setting", "GetTray", 1000);
        settings.removeValue("Setting", "GetApd");
        settings.removeValue("Option", "IncTitle");
    }

    void TearDown() override
    {
        if (m_helper && m_helper->state() != QProcess::NotRunning) {
            m_helper->kill();
            m_helper->waitForFinished(5000);
        }
        StationProcessFixture::TearDown();
    }

    QStringList papers() const { return QDir(folderOf("標準")).entryList(QDir::Files, QDir::Name); }

    // The selection window of the helper, in front.
    bool startSelectionWindow(const QStringList &args = {})
    {
        QProcessEnvironment helper = m_x.environment();
        helper.insert(QStringLiteral("VOPA_TEST_DISPLAY"), m_x.display());
        m_helper.reset(TestChild::start(QStringLiteral("selectionWindow"), args, helper));
        const QStringList focus{"search", "--onlyvisible", "--name", "^Selection - Helper$", "windowfocus", "--sync", "%1"};
        return QTest::qWaitFor([&] { return m_x.xdotool(focus); }, kStartMs);
    }

    // A browser's window of the helper, in front.
    bool startBrowserWindow(const QString &browser, const QString &origin)
    {
        if (m_helper && m_helper->state() != QProcess::NotRunning) {
            m_helper->kill();
            m_helper->waitForFinished(5000);
        }
        QProcessEnvironment helper = m_x.environment();
        helper.insert(QStringLiteral("VOPA_TEST_DISPLAY"), m_x.display());
        m_helper.reset(TestChild::start(QStringLiteral("browserWindow"), {browser, origin}, helper));
        const QStringList focus{"search", "--onlyvisible", "--name", "^ページ一の題名", "windowfocus", "--sync", "%1"};
        return QTest::qWaitFor([&] { return m_x.xdotool(focus); }, kStartMs);
    }

    // Whether a notice of the station shows the text (a notice is named by
    // its text).
    bool noticeShows(const QString &text) const
    {
        return QTest::qWaitFor([&] { return m_x.xdotool({"search", "--name", text}); }, kStartMs);
    }

    // Switches the keyboard layout of the test's X server.
    bool setLayout(const QString &layout) const
    {
        QProcess setxkbmap;
        setxkbmap.setProcessEnvironment(m_x.environment());
        setxkbmap.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout});
        return setxkbmap.waitForFinished(kStartMs) && setxkbmap.exitStatus() == QProcess::NormalExit
            && setxkbmap.exitCode() == 0;
    }

    // A hot key held down the way a person holds it.
    bool hold(const QString &keys, int ms) const
    {
        return m_x.xdotool({"keydown", keys, "sleep", QString::number(ms / 1000.0), "keyup", keys});
    }

    std::unique_ptr<QProcess> m_helper;
};

} // namespace

TEST_F(CaptureEndToEndTest, TheCaptureKeyMakesAPaperOfTheSelectionInTheTargetBox)
{
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    QProcessEnvironment helper = m_x.environment();
    helper.insert(QStringLiteral("VOPA_TEST_DISPLAY"), m_x.display());
    m_helper.reset(TestChild::start(QStringLiteral("selectionWindow"), {}, helper));
    const QStringList focus{"search", "--onlyvisible", "--name", "^Selection - Helper$", "windowfocus", "--sync", "%1"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_x.xdotool(focus); }, kStartMs)) << m_helper->readAll().toStdString();

    // Capture the selection (Ctrl+Shift+G): the station types Ctrl+C into
    // the window in front and saves what the clipboard then holds.
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !papers().isEmpty(); }, kStartMs));
    ASSERT_EQ(papers(), QStringList{"選んだ文章です。.html"});

    QFile file(folderOf("標準") + "/選んだ文章です。.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString page = QString::fromUtf8(bytes);
    EXPECT_EQ(page.toUtf8(), bytes); // UTF-8 throughout
    EXPECT_TRUE(page.startsWith(QLatin1String("<!-- saved from url=(0032)http://127.0.0.1:1/dir/page.html -->\r\n<html>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("charset=utf-8")));
    EXPECT_TRUE(page.contains(QStringLiteral("<p>選んだ<b>文章</b>です。<a href=\"http://127.0.0.1:1/dir/next.html\">次</a></p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("URL:<A HREF=\"http://127.0.0.1:1/dir/page.html\" TARGET=\"_blank\">")));
    EXPECT_TRUE(page.contains(QLatin1String("DATE:")));
    // The recent papers follow the file.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return VopaSet::instance().getString("Recent", "0") == QStringLiteral("選んだ文章です。.html"); }, kStartMs));
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, ANulOfTheSelectionIsNeverAZeroByteAndTheMainProgramReadsThePaperAsCaptured)
{
    VopaSet::instance().writeInt("Option", "IncTitle", 1);
    VopaSet::instance().writeInt("Setting", "GetApd", 0);
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    ASSERT_TRUE(startSelectionWindow({"nul"})) << m_helper->readAll().toStdString();

    // The page first, then the text alone, through the X server's
    // clipboard: each NUL is U+FFFD, the character the main program puts
    // in a UTF-8 paper's place, and what follows it is kept.
    const QString page = QStringLiteral("前\ufffd後.html");
    const QString text = QStringLiteral("前\ufffd後.txt");
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return papers().contains(page); }, kStartMs)) << papers().join(' ').toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return papers().contains(text); }, kStartMs)) << papers().join(' ').toStdString();

    CTextCodeConverter mainProgram;
    for (const QString &name : {page, text}) {
        QFile file(folderOf("標準") + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains('\0')) << name.toStdString();
        const auto opened = PaperCharset::Read(mainProgram, file.fileName(), bytes, QStringLiteral("utf-8"));
        ASSERT_TRUE(opened) << name.toStdString();
        EXPECT_FALSE(opened->zeros);
        EXPECT_EQ(opened->code, "utf-8");
        if (name == text)
            EXPECT_EQ(opened->text, QStringLiteral("前\ufffd後\r\n二\ufffd行目"));
        else
            EXPECT_TRUE(opened->text.contains(QStringLiteral("<p title=\"題\ufffd名\">前\ufffd後</p><p>二行目</p>")))
                << opened->text.toStdString();
    }
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, ACaptureKeyHeldAWhileStillCapturesTheSelection)
{
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    ASSERT_TRUE(startSelectionWindow()) << m_helper->readAll().toStdString();

    // While the letter is down the hook program's grab takes every key:
    // the copy keys go out once it is let go.
    const struct
    {
        int heldMs;
        const char *paper;
    } holds[] = {{150, "選んだ文章です。.html"}, {350, "選んだ文章です。 (2).html"}};
    for (const auto &held : holds) {
        ASSERT_TRUE(hold("ctrl+shift+g", held.heldMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return papers().contains(QString::fromUtf8(held.paper)); }, kStartMs))
            << held.heldMs << " ms: " << papers().join(' ').toStdString();
    }
    EXPECT_EQ(papers().size(), 2);
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, TheFixedPhraseMenuOfAHeldKeyTakesTheKeyboard)
{
    QTemporaryDir phrases;
    QFile file(phrases.filePath(QStringLiteral("定型文.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("定型文\r\nお世話になっております。\r\n").toUtf8());
    file.close();
    VopaSet::instance().writeString("Option", "Teikei", phrases.path());

    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    ASSERT_TRUE(startSelectionWindow()) << m_helper->readAll().toStdString();

    // Alt+1 held, then the menu's first phrase chosen by its number: it is
    // pasted into the window in front.
    ASSERT_TRUE(hold("alt+1", 350));
    QByteArray output;
    const bool pasted = QTest::qWaitFor(
        [&] {
            (void)m_x.xdotool({"key", "1"});
            output += m_helper->readAllStandardOutput();
            return output.contains("pasted:");
        },
        10000);
    EXPECT_TRUE(pasted);
    EXPECT_TRUE(output.contains(QStringLiteral("pasted:お世話になっております。").toUtf8())) << output.toStdString();
    VopaSet::instance().removeValue("Option", "Teikei");
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, ABrowsersCopyWithASrcsetIsAPaperShowingThePicturesKept)
{
    TestHttpsServer site(TestHttpsServer::Certificate::None);
    ASSERT_TRUE(site.isListening());
    serveSite(site);
    const QString origin = site.url("/").chopped(1);
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    const struct
    {
        const char *browser;
        const char *paper;
    } browsers[] = {{"chromium", "写真の頁です。ｶﾀｶﾅと髙。"}, {"firefox", "写真の頁です。ｶﾀｶﾅと髙。 (2)"}};
    for (const auto &b : browsers) {
        SCOPED_TRACE(b.browser);
        ASSERT_TRUE(startBrowserWindow(QString::fromLatin1(b.browser), origin)) << m_helper->readAll().toStdString();
        ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
        const QString stem = QString::fromUtf8(b.paper);
        const QString path = folderOf("標準") + "/" + stem + ".html";
        const QByteArray folder = QUrl::toPercentEncoding(stem + ".files");
        // Once the image step has named the kept pictures.
        QByteArray written;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QFile file(path);
                written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                return written.contains(folder + "/set1.png");
            },
            kStartMs))
            << papers().join(' ').toStdString() << "\n" << written.toStdString();
        const QString page = QString::fromUtf8(written);
        EXPECT_EQ(QDir(folderOf("標準") + "/" + stem + ".files").entryList(QDir::Files), (QStringList{"rel.png", "set1.png"}));
        // No address the view could load for a kept picture is left, and
        // no relative one became an address of another host.
        EXPECT_FALSE(page.contains(QLatin1String("srcset"), Qt::CaseInsensitive)) << written.toStdString();
        for (const char *other : {"set2.png", "pic.webp", "http://img/", "http://dir/"})
            EXPECT_FALSE(page.contains(QLatin1String(other))) << other << "\n" << written.toStdString();
        EXPECT_EQ(page.count(QString::fromUtf8("<img src=\"" + folder + "/set1.png\"")), 2);
        // The title is the page's own, from its window (the copies carry
        // none, and Firefox's address is an origin, not the page).
        EXPECT_TRUE(page.contains(QStringLiteral("TITLE:ページ一の題名<BR>"))) << written.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("サイトのトップページ")));
        if (QLatin1String(b.browser) == QLatin1String("firefox")) {
            EXPECT_FALSE(site.requests().contains(QStringLiteral("/")));
            EXPECT_TRUE(page.contains(QStringLiteral("url('%1/img/rel.png')").arg(origin))) << written.toStdString();
        }
    }
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, PicturesTheServerCouldNotGiveAreToldAndThePaperIsSaved)
{
    // The notices, as an open notice takes them (its block lies in the
    // folder of the station's display).
    QList<NOTICEDATA> notices;
    FakeWindow notice(VopaNames::kNoticeClass, QString());
    const QString block = RuntimeFolder::path() + "/" + DisplayScope::keyOf(m_x.display(), QString()) + "/"
        + VopaNames::kDadidedMessage + ".block";
    notice.recorder.answer = [&notices, block](UINT message) -> LRESULT {
        if (message != WM_VOPA_NOTICEUPDATE)
            return 0;
        if (const std::optional<QByteArray> data = RuntimeFolder::readSmallFile(block, NOTICEDATA::kSize)) {
            QFile::remove(block);
            notices.append(NOTICEDATA::Decode(*data));
        }
        return 100;
    };
    VopaSet::instance().writeString("Setting", "Message", QString::number(notice.id()));

    // The page's server is gone by the time of the capture.
    QString origin;
    {
        TestHttpsServer site(TestHttpsServer::Certificate::None);
        ASSERT_TRUE(site.isListening());
        origin = site.url("/").chopped(1);
    }
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    ASSERT_TRUE(startBrowserWindow(QStringLiteral("firefox"), origin)) << m_helper->readAll().toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.size() >= 2; }, kStartMs)) << notices.size();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices[0].success);
    EXPECT_EQ(notices[0].text, QStringLiteral("写真の頁です。ｶﾀｶﾅと髙。.html"));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_FALSE(notices[1].success);
    EXPECT_EQ(notices[1].text, QStringLiteral("取り込みました。\r\nただし画像2枚は保存できず、Web上のままです。"));

    // The paper is there, its pictures' addresses on the web, resolved as
    // a browser resolves them against an origin.
    EXPECT_EQ(papers(), QStringList{"写真の頁です。ｶﾀｶﾅと髙。.html"});
    EXPECT_FALSE(QFileInfo::exists(folderOf("標準") + "/写真の頁です。ｶﾀｶﾅと髙。.files"));
    QFile file(folderOf("標準") + "/写真の頁です。ｶﾀｶﾅと髙。.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"%1/dir/img/set1.png\" srcset=\"%1/img/set1.png 1x, %1/img/set2.png 2x\"")
                                  .arg(origin)))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QLatin1String("http://img/")));
    stop(station, dadided);
    VopaSet::instance().removeValue("Setting", "Message");
}

TEST_F(CaptureEndToEndTest, ALongPageChromiumCopiesLateIsCapturedWholeEachTimeAndACopyThatNeverComesIsTold)
{
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    // 1.8 MB of HTML offered 0.65 s after the Ctrl+C, through the X
    // server's clipboard.
    ASSERT_TRUE(startSelectionWindow({"late"})) << m_helper->readAll().toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !papers().isEmpty(); }, kStartMs));
    ASSERT_EQ(papers(), QStringList{"長い頁.html"});
    QFile file(folderOf("標準") + "/長い頁.html");
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.size() > 1800 * 1000; }, kStartMs)) << file.size();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    EXPECT_TRUE(page.contains("<p>最後の段落です。</p>"));
    EXPECT_TRUE(page.contains("URL:<A HREF=\"http://127.0.0.1:1/long.html\""));

    // Captured again, the same selection: its copy is as late again.
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return papers().size() == 2; }, kStartMs)) << papers().join(' ').toStdString();
    QFile again(folderOf("標準") + "/" + papers().filter(QStringLiteral("(2)")).value(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.size() > 1800 * 1000; }, kStartMs)) << again.fileName().toStdString();

    // The page selected, and no copy ever.
    m_helper->kill();
    m_helper->waitForFinished(5000);
    ASSERT_TRUE(startSelectionWindow({"never"})) << m_helper->readAll().toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(noticeShows(QStringLiteral("コピーが間に合いませんでした。")));
    EXPECT_EQ(papers().size(), 2);
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, AfterTheNewPaperKeyAndTwoLayoutChangesTheCopyKeysFollowTheLayout)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        GTEST_SKIP() << "setxkbmap is not installed";
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    ASSERT_TRUE(startSelectionWindow()) << m_helper->readAll().toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return papers().size() == 1; }, kStartMs));

    // jp,us, the new-paper key, then Dvorak, where C sits where J was. The
    // hook program's keys follow each change: the new-paper key is pressed
    // until it arrives.
    int newPapers = 0;
    for (const char *layout : {"jp,us", "dvorak"}) {
        ASSERT_TRUE(setLayout(QString::fromLatin1(layout))) << layout;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                (void)m_x.xdotool({"key", "ctrl+shift+k"});
                return QTest::qWaitFor([&] { return frame->recorder.of(WM_VOPA_SHOWMODE).size() > newPapers; }, 1000);
            },
            kStartMs))
            << layout;
        newPapers = int(frame->recorder.of(WM_VOPA_SHOWMODE).size());
    }
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return papers().size() == 2; }, kStartMs)) << papers().join(' ').toStdString();
    stop(station, dadided);
}

TEST_F(CaptureEndToEndTest, AWaitForAPageWhoseServerHoldsTheHeadIsShownAndASecondCaptureMeanwhileIsTold)
{
    // The page's server takes the request for the head and never answers.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            held.emplace_back(socket);
    });
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    const QString page = QStringLiteral("page=http://127.0.0.1:%1/held.html").arg(server.serverPort());
    ASSERT_TRUE(startSelectionWindow({page})) << m_helper->readAll().toStdString();

    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(noticeShows(QStringLiteral("大急ぎで探しています。")));
    ASSERT_FALSE(held.empty());
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(noticeShows(QStringLiteral("前の取り込みの途中です。")));
    EXPECT_TRUE(papers().isEmpty());

    // The server gone, the page is saved.
    server.close();
    held.clear();
    EXPECT_TRUE(QTest::qWaitFor([this] { return papers() == QStringList{"選んだ文章です。.html"}; }, kStartMs))
        << papers().join(' ').toStdString();
    stop(station, dadided);
}
