#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/TestChild.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <memory>

// A program of the test's own on the X server: a window holding a
// selection, which it puts on the clipboard on Ctrl+C as a browser does:
// text, HTML and the address of the page.
VOPA_TEST_CHILD(selectionWindow)
{
    class SelectionWindow : public QLabel
    {
    public:
        SelectionWindow() : QLabel(QStringLiteral("選んだ文章です。")) { setFocusPolicy(Qt::StrongFocus); }

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() != Qt::Key_C || !(event->modifiers() & Qt::ControlModifier))
                return;
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("選んだ文章です。\n二行目"));
            mime->setHtml(QStringLiteral("<p>選んだ<b>文章</b>です。<a href=\"next.html\">次</a></p>"));
            mime->setData(QStringLiteral("text/x-moz-url-priv"), "http://127.0.0.1:1/dir/page.html");
            QApplication::clipboard()->setMimeData(mime);
        }
    };
    SelectionWindow window;
    window.setWindowTitle(QStringLiteral("Selection - Helper"));
    window.resize(300, 120);
    window.show();
    return QApplication::exec();
}

namespace {

const QString kDadided = QStringLiteral(VOPA_BIN_DIR "/dadided");
constexpr int kWaitMs = 30000;

class CaptureEndToEndTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        if (!m_x.isRunning())
            GTEST_SKIP() << m_x.skipReason().toStdString();
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Option", "Rennowdate", 0);
        settings.writeInt("Option", "KeepTag", 0);
        settings.writeInt("Setting", "FixTray", 1);
        settings.writeInt("Setting", "GetTray", 1000);
        settings.removeValue("Setting", "GetApd");
        writeBoxes({{"標準", 1000}, {"仕事", 7}});
        // A main window of this version, so that none is started.
        m_frame = std::make_unique<FakeWindow>(VopaNames::kFrameClass, QStringLiteral("標準 - Vopadesk"));
        m_frame->recorder.answer = [](UINT message) { return message == WM_VOPA_QUERYVERSION ? kVopaVersion : 0; };
    }

    void TearDown() override
    {
        for (QProcess *process : {m_station.get(), m_helper.get()}) {
            if (!process || process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(5000);
        }
        BoxListFixture::TearDown();
    }

    QStringList papers() const { return QDir(folderOf("標準")).entryList(QDir::Files, QDir::Name); }

    XServer m_x;
    std::unique_ptr<FakeWindow> m_frame;
    std::unique_ptr<QProcess> m_station;
    std::unique_ptr<QProcess> m_helper;
};

} // namespace

TEST_F(CaptureEndToEndTest, TheCaptureKeyMakesAPaperOfTheSelectionInTheTargetBox)
{
    m_station = std::make_unique<QProcess>();
    m_station->setProcessEnvironment(m_x.environment());
    m_station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_station->start(kDadided);
    WindowId station = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (station = FindWindow(QString(), VopaNames::kDadidedTitle)) != 0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([] { return FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle) != 0; }, kWaitMs));

    QProcessEnvironment helper = m_x.environment();
    helper.insert(QStringLiteral("VOPA_TEST_DISPLAY"), m_x.display());
    m_helper.reset(TestChild::start(QStringLiteral("selectionWindow"), {}, helper));
    const QStringList focus{"search", "--onlyvisible", "--name", "^Selection - Helper$", "windowfocus", "--sync", "%1"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_x.xdotool(focus); }, kWaitMs)) << m_helper->readAll().toStdString();

    // Capture the selection (Ctrl+Shift+G): the station types Ctrl+C into
    // the window in front and saves what the clipboard then holds.
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+g"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !papers().isEmpty(); }, kWaitMs));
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
        [] { return VopaSet::instance().getString("Recent", "0") == QStringLiteral("選んだ文章です。.html"); }, kWaitMs));

    PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_station->state() == QProcess::NotRunning; }, kWaitMs));
}
