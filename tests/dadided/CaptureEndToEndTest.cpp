#include "tests/dadided/StationProcessFixture.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestChild.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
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

TEST_F(CaptureEndToEndTest, ALongPageChromiumCopiesLateIsCapturedWholeAndACopyThatNeverComesIsTold)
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

    // The page selected, and no copy ever.
    m_helper->kill();
    m_helper->waitForFinished(5000);
    ASSERT_TRUE(startSelectionWindow({"never"})) << m_helper->readAll().toStdString();
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    EXPECT_TRUE(noticeShows(QStringLiteral("コピーが間に合いませんでした。")));
    EXPECT_EQ(papers(), QStringList{"長い頁.html"});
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
