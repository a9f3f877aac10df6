#include "panes/CEditAdBar.h"
#include "panes/CEditAdBarCtrl.h"
#include "panes/CEditAdBarFrame.h"

#include "platform/VopaSet.h"
#include "platform/net/NetPolicy.h"
#include "platform/net/http/NetTls.h"
#include "tests/panes/OutsideTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CEditAdBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("install"));
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    void useServer()
    {
        VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kTickerHostKey, server.host());
    }
    // A bar whose first download cycle has been handled.
    std::unique_ptr<CEditAdBar> makeBar()
    {
        auto bar = std::make_unique<CEditAdBar>(&host, nullptr, path("data"), path("install"));
        bar->resize(800, CEditAdBar::kHeight);
        QSignalSpy done(bar.get(), &CEditAdBar::cycleDone);
        EXPECT_TRUE(WaitUntil([&done] { return done.count() > 0; }));
        return bar;
    }
    static QString itemText(CEditAdBar &bar, int frame, int item)
    {
        return bar.Frame(frame)->Item(item)->text();
    }

    QTemporaryDir dir;
    TestHttpsServer server;
    RecordingHost<OutsideHost> host;
};

const QByteArray kEntries = "ニュース\t見出し一\t補足\t右\thttps://example.com/1\r\n"
                            "\r\n"
                            "　a\tb\tc\td\thttp://example.com/2　\r\n"
                            "x\ty\tz\tw\tjavascript:alert(1)\r\n";

} // namespace

TEST(CEditAdBarRules, EntriesFieldsAndTimeStamps)
{
    const struct
    {
        QString text;
        QStringList entries;
    } cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {QStringLiteral("a\nb"), {"a", "b"}},
        {QStringLiteral("a\rb"), {"a", "b"}},
        {QStringLiteral("a\r\n\r\n  b \u3000\r\n"), {"a", "b"}},
        {QStringLiteral("   \r\nb"), {"", "b"}},
        // A CR LF further on decides the break: the LF before it stays.
        {QStringLiteral("a\nb\r\nc"), {"a\nb", "c"}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CEditAdBar::SplitEntries(c.text), c.entries) << c.text.toStdString();

    EXPECT_EQ(CEditAdBar::SplitFields(QStringLiteral(" a \t b\t\tc\u3000\td\te")),
              (QStringList{"a", "b", "", "c", "d", "e"}));
    EXPECT_EQ(CEditAdBar::SplitFields(QStringLiteral("a\tb\tc\td\te\t")).size(), 6);

    EXPECT_EQ(CEditAdBar::CleanTimeStamp(QStringLiteral("2024/03/10 12:34:56\r\n")), QStringLiteral("20240310123456"));
    EXPECT_EQ(CEditAdBar::CleanTimeStamp(QStringLiteral("2024.03.10 1:34:56")), QStringLiteral("2024031013456"));
}

TEST_F(CEditAdBarTest, WithoutAServerTheOfflineEntriesShowAndStepAround)
{
    TestFiles::writeFile(path("install/AdDataOffline.txt"), kEntries);
    auto bar = makeBar();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(bar->OfflineEntries().size(), 3);
    EXPECT_EQ(bar->AdIndex(), 1);
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kField0), QStringLiteral("ニュース - "));
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kHeadline), QStringLiteral("見出し一"));
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kField2), QStringLiteral(" - 補足"));
    EXPECT_EQ(itemText(*bar, 2, CEditAdBarCtrl::kField3), QStringLiteral("右"));
    CEditAdBarCtrl *headline = bar->Frame(1)->Item(CEditAdBarCtrl::kHeadline);
    EXPECT_EQ(headline->Link(), QStringLiteral("https://example.com/1"));
    EXPECT_TRUE(headline->font().underline());
    headline->Click();
    EXPECT_EQ(host.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/1"))});

    // " < " on the first entry shows the last; its link is no web address.
    bar->Frame(2)->Item(CEditAdBarCtrl::kPrevious)->Click();
    EXPECT_EQ(bar->AdIndex(), 3);
    EXPECT_TRUE(headline->Link().isEmpty());
    EXPECT_FALSE(headline->font().underline());
    headline->Click();
    EXPECT_EQ(host.opened.size(), 1);
    bar->Frame(2)->Item(CEditAdBarCtrl::kNext)->Click();
    EXPECT_EQ(bar->AdIndex(), 1);
    bar->ShowEntry(false, 1);
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kHeadline), QStringLiteral("b"));
}

// With no entry at all the bar says why rather than showing an empty strip:
// no server configured, or nothing from the one named; the first entry that
// comes takes the line's place.
TEST_F(CEditAdBarTest, WithNoEntryTheBarSaysWhy)
{
    const auto shownLine = [](CEditAdBar &bar) {
        QStringList texts;
        for (const auto &[frame, item] : {std::pair{1, CEditAdBarCtrl::kField0}, {1, CEditAdBarCtrl::kHeadline},
                                          {1, CEditAdBarCtrl::kField2}, {2, CEditAdBarCtrl::kField3}})
            texts.append(itemText(bar, frame, item));
        return texts.join(u'|');
    };
    auto bar = makeBar();
    EXPECT_EQ(shownLine(*bar), QStringLiteral("|ニュースの配信元が設定されていません。||"));
    EXPECT_TRUE(bar->Frame(1)->Item(CEditAdBarCtrl::kHeadline)->Link().isEmpty());
    EXPECT_GT(bar->Frame(1)->width(), 0);
    bar.reset();

    useServer();
    bar = makeBar();
    EXPECT_FALSE(bar->LastFetchSucceeded());
    EXPECT_EQ(shownLine(*bar), QStringLiteral("|表示できるニュースがありません。||"));

    server.setBody(QStringLiteral("/ticker/Zorin/AdTime.txt"), "20240310123456");
    server.setBody(QStringLiteral("/ticker/Zorin/AdData.txt"), "ニュース\t見出し\t補足\t右\thttps://example.com/1\r\n");
    QSignalSpy done(bar.get(), &CEditAdBar::cycleDone);
    bar->StartDownload();
    ASSERT_TRUE(WaitUntil([&done] { return done.count() > 0; }));
    EXPECT_EQ(shownLine(*bar), QStringLiteral("ニュース - |見出し| - 補足|右"));
}

TEST_F(CEditAdBarTest, TheLinkTipIsCutAfterEightyCharactersAndTheStripsArePlaced)
{
    const QString longLink = QStringLiteral("https://example.com/") + QString(61, u'a');
    ASSERT_EQ(longLink.size(), 81);
    TestFiles::writeFile(path("install/AdDataOffline.txt"), ("\tHead\t\t\t" + longLink + "\n").toUtf8());
    auto bar = makeBar();
    CEditAdBarCtrl *headline = bar->Frame(1)->Item(CEditAdBarCtrl::kHeadline);
    EXPECT_EQ(headline->toolTip(), longLink.left(80) + QStringLiteral("..."));
    // No field 0: no " - ", the headline starts at 3. No field 3: " < "
    // starts at 3 of the right strip.
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kField0), QString());
    EXPECT_EQ(headline->x(), 3);
    EXPECT_EQ(bar->Frame(2)->Item(CEditAdBarCtrl::kPrevious)->x(), 3);
    EXPECT_EQ(bar->Frame(2)->geometry().right(), 800 - 1);
}

TEST_F(CEditAdBarTest, ADownloadWritesTheEntryFileWithTheServersTimeAndShowsIt)
{
    useServer();
    server.setBody(QStringLiteral("/ticker/Zorin/AdTime.txt"), "2024/03/10 12:34:56\r\n");
    server.setBody(QStringLiteral("/ticker/Zorin/AdData.txt"), kEntries);
    auto bar = makeBar();

    EXPECT_EQ(server.requests(), (QStringList{QStringLiteral("/ticker/Zorin/AdTime.txt"),
                                               QStringLiteral("/ticker/Zorin/AdData.txt")}));
    EXPECT_EQ(server.userAgents().value(0), QByteArray("vopa adbar session"));
    EXPECT_EQ(TestFiles::readFile(bar->LocalEntryPath()), kEntries);
    EXPECT_EQ(QFileInfo(bar->LocalEntryPath()).lastModified().toString(QStringLiteral("yyyyMMddHHmmss")),
              QStringLiteral("20240310123456"));
    EXPECT_EQ(bar->AdTime(), QStringLiteral("20240310123456"));
    EXPECT_TRUE(bar->LastFetchSucceeded());
    EXPECT_EQ(bar->RetryInterval(), 60 * 60 * 1000);
    // New data, step 0: the stored index 0 wraps to the last entry.
    EXPECT_EQ(bar->OnlineEntries().size(), 3);
    EXPECT_EQ(bar->AdIndex(), 3);

    // The same stamp again: only the time is fetched.
    bar.reset();
    EXPECT_EQ(VopaSet::instance().getString(QStringLiteral("Setting"), QStringLiteral("AdTime")),
              QStringLiteral("20240310123456"));
    bar = makeBar();
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(bar->AdIndex(), 1);
}

TEST_F(CEditAdBarTest, AnOversizedOrUntrustedAnswerIsAFailureAndTheOldFileStays)
{
    TestFiles::writeFile(path("data/AdData.txt"), "old\tentry\tis\there\thttps://example.com/\n");
    useServer();
    server.setBody(QStringLiteral("/ticker/Zorin/AdTime.txt"), "20240310123456");
    server.setBody(QStringLiteral("/ticker/Zorin/AdData.txt"), QByteArray(CEditAdBar::kMaxFile + 1, 'x'));
    auto bar = makeBar();
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(bar->LastFetchSucceeded());
    EXPECT_EQ(bar->RetryInterval(), 60 * 1000);
    EXPECT_EQ(TestFiles::readFile(path("data/AdData.txt")), QByteArray("old\tentry\tis\there\thttps://example.com/\n"));
    EXPECT_EQ(itemText(*bar, 1, CEditAdBarCtrl::kHeadline), QStringLiteral("entry"));
    bar.reset();

    TestHttpsServer untrusted(TestHttpsServer::Certificate::Untrusted);
    VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kTickerHostKey, untrusted.host());
    bar = makeBar();
    EXPECT_TRUE(untrusted.requests().isEmpty());
    EXPECT_EQ(bar->AdTime(), CEditAdBar::kNoTime);
    EXPECT_EQ(bar->RetryInterval(), 60 * 1000);
}

TEST_F(CEditAdBarTest, TheCloseButtonTurnsTheBarOffAndRemovesIt)
{
    useServer();
    TestHttpsServer::Response held;
    held.hold = true;
    server.setResponse(QStringLiteral("/ticker/Zorin/AdTime.txt"), held);
    VopaSet::instance().writeInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 1);
    QPointer<CEditAdBar> bar = new CEditAdBar(&host, nullptr, path("data"), path("install"));
    ASSERT_TRUE(WaitUntil([&bar] { return bar->IsDownloading(); }));
    bar->Frame(2)->Item(CEditAdBarCtrl::kClose)->Click();
    EXPECT_FALSE(bar->IsDownloading());
    // The frame's event loop deletes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(host.layouts, 1);
    EXPECT_EQ(VopaSet::instance().getInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 1), 0);
}
