// The update sequence against a local HTTPS server: found, downloaded,
// verified and installed; and every way it must refuse or stop.
#include "updater/CMainFrame.h"
#include "updater/CRennowdateApp.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "platform/net/NetPolicy.h"
#include "platform/net/http/NetTls.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using rennow::CMainFrame;

namespace {

const QByteArray kInstaller = "#!/bin/sh\necho ran > installer-ran\n";

// Answers the questions as told and records what was shown.
class FakePrompts : public RennowPrompts
{
public:
    void Message(const QString &text, Icon icon, std::function<void()> closed) override
    {
        messages.append(text);
        icons.append(icon);
        QTimer::singleShot(0, [closed = std::move(closed)] { closed(); });
    }
    void AskDownload(const QString &edition, const QString &version, std::function<void(bool)> answer) override
    {
        questions.append(QStringLiteral("download ") + edition + QStringLiteral("  ") + version);
        ask(download, std::move(answer));
    }
    void AskInstall(const QString &edition, const QString &version, std::function<void(bool)> answer) override
    {
        questions.append(QStringLiteral("install ") + edition + QStringLiteral("  ") + version);
        ask(install, std::move(answer));
    }
    void CloseQuestions() override
    {
        if (auto answer = std::exchange(pending, nullptr))
            answer(false);
    }
    void SetTopmost(bool on) override { topmost = on; }

    bool download = true;
    bool install = true;
    bool hold = false; // keep the question open until closed
    std::function<void(bool)> pending;
    QStringList messages;
    QList<Icon> icons;
    QStringList questions;
    bool topmost = false;

private:
    void ask(bool yes, std::function<void(bool)> answer)
    {
        if (hold) {
            pending = std::move(answer);
            return;
        }
        QTimer::singleShot(0, [yes, answer = std::move(answer)] { answer(yes); });
    }
};

// A main-program window that closes when asked.
class ClosingFrame : public QObject
{
public:
    ClosingFrame() : endpoint(VopaNames::kFrameClass, QStringLiteral("Vopa"), this) {}

    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        auto *m = static_cast<WindowMessageEvent *>(e);
        if (m->message() == WM_SYSCOMMAND && m->wParam() == SC_CLOSE) {
            ++closeRequests;
            endpoint.unregister();
        }
        return true;
    }

    IpcEndpoint endpoint;
    int closeRequests = 0;
};

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

class RennowFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringTable::setProgram(QStringLiteral("rennow"));
        VopaSet::useFile(root.filePath(QStringLiteral("registry.ini")));
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
        useHost(server.host());
        for (const char *folder : {"install", "archive", "work"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder)));
        frame = std::make_unique<CMainFrame>(&prompts);
        frame->SetFolders({path("install"), path("archive"), path("work")});
        frame->SetInternetCheck([] { return true; });
        frame->SetCloseTimeouts({2000, 300});
        TestFiles::writeFile(path("install/LocalVersion.txt"),
                             "Version=2.96\r\nInstallerDate=20240101\r\nInstallerTime=1200\r\n");
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

    QString path(const char *name) const { return root.filePath(QLatin1String(name)); }
    static void useHost(const QString &host)
    {
        VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kUpdateHostKey, host);
    }

    // The server offers version 2.97 of the edition "Vopadesk".
    void offer(const QString &fileUrl, const QString &crc, const QString &sha = {})
    {
        QByteArray answer = "[Vopadesk2]\r\nVersion=9.0\r\n[Vopadesk]\r\nVersion=2.97\r\nInstallerDate=20240301\r\n"
                            "CRC=" + crc.toLatin1() + "\r\nFileUrl=" + fileUrl.toUtf8() + "\r\n";
        if (!sha.isEmpty())
            answer += "SHA256=" + sha.toLatin1() + "\r\n";
        server.setBody(QStringLiteral("/version_auto.txt"), answer);
        server.setBody(QStringLiteral("/version_manual.txt"), answer);
        server.setBody(QStringLiteral("/dl/setup.sh"), kInstaller);
    }
    void offerInstaller() { offer(server.url(QStringLiteral("/dl/setup.sh")), md5(kInstaller), sha256(kInstaller)); }

    bool run(const QStringList &args)
    {
        frame->RunUpdateCheck(RennowCommandLine::Parse(args));
        return WaitUntil([this] { return frame->IsCheckDone(); });
    }
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const QString &target : server.requests())
            paths.append(target.section(u'?', 0, 0));
        return paths;
    }
    QByteArray record() const { return TestFiles::readFile(path("work/update.txt")); }

    QTemporaryDir root;
    TestHttpsServer server;
    FakePrompts prompts;
    std::unique_ptr<CMainFrame> frame;
};

const QStringList kDaily = {QStringLiteral("/version:Vopadesk")};
const QStringList kDirect = {QStringLiteral("/version:Vopadesk"), QStringLiteral("Direct")};

} // namespace

TEST_F(RennowFrameTest, ANewerInstallerIsDownloadedVerifiedAndStartedAfterTheMainProgramCloses)
{
    offerInstaller();
    ClosingFrame vopa;
    ASSERT_TRUE(run(kDaily));

    EXPECT_EQ(frame->GetResult(), 1);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    EXPECT_EQ(prompts.questions, QStringList({QStringLiteral("download Vopadesk  2.97"),
                                              QStringLiteral("install Vopadesk  2.97")}));
    // The version list of the automatic check, with the random identifier.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/version_auto\\.txt\\?p=[0-9a-f]{40}$"))
                    .match(server.requests().at(0))
                    .hasMatch())
        << server.requests().at(0).toStdString();
    EXPECT_EQ(server.requests().at(1), QStringLiteral("/dl/setup.sh"));
    EXPECT_EQ(server.userAgents().at(0), QByteArray("vopa rennowdate session"));
    // The answer is kept with LF line ends.
    EXPECT_FALSE(TestFiles::readFile(path("work/OnlineUpdateInfo.txt")).contains('\r'));
    EXPECT_TRUE(TestFiles::readFile(path("work/OnlineUpdateInfo.txt")).contains("Version=2.97\n"));

    EXPECT_EQ(vopa.closeRequests, 1);
    EXPECT_EQ(TestFiles::readFile(path("archive/setup.sh")), kInstaller);
    ASSERT_TRUE(WaitUntil([this] { return QFile::exists(path("archive/installer-ran")); }));
    EXPECT_EQ(record(), today().toLatin1());
}

TEST_F(RennowFrameTest, AnInstallerWhoseDigestDiffersIsDeletedAndNeverRun)
{
    const struct
    {
        QString crc;
        QString sha;
    } wrong[] = {
        {md5("something else"), QString()},
        {md5(kInstaller).toUpper(), QString()},
        {md5(kInstaller), sha256("something else")},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.crc.toStdString() + " " + c.sha.toStdString());
        frame = std::make_unique<CMainFrame>(&prompts);
        frame->SetFolders({path("install"), path("archive"), path("work")});
        frame->SetInternetCheck([] { return true; });
        prompts.messages.clear();
        prompts.questions.clear();
        offer(server.url(QStringLiteral("/dl/setup.sh")), c.crc, c.sha);
        ASSERT_TRUE(run(kDirect));
        EXPECT_EQ(frame->GetResult(), 0);
        EXPECT_EQ(prompts.messages, QStringList{frame->Strings().Text(RennowStrings::kDownloadFailed)});
        EXPECT_EQ(prompts.questions.size(), 1); // no install question
        EXPECT_FALSE(QFile::exists(path("archive/setup.sh")));
        EXPECT_EQ(record(), QByteArray("<missing>"));
    }
    EXPECT_FALSE(QFile::exists(path("archive/installer-ran")));
}

TEST_F(RennowFrameTest, OnlyAnHttpsInstallerOnTheUpdateServerIsFetched)
{
    const QString hostPath = server.host() + QStringLiteral("/dl/setup.sh");
    const QString refused[] = {
        QStringLiteral("http://") + hostPath,
        QStringLiteral("file://") + path("install/LocalVersion.txt"),
        QStringLiteral("https://localhost:%1/dl/setup.sh").arg(server.host().section(u':', 1)), // another host
        QStringLiteral("https://") + server.host() + QStringLiteral("/dl/"),
        QStringLiteral("https://") + server.host() + QStringLiteral("/dl/.."),
    };
    for (const QString &url : refused) {
        SCOPED_TRACE(url.toStdString());
        frame = std::make_unique<CMainFrame>(&prompts);
        frame->SetFolders({path("install"), path("archive"), path("work")});
        frame->SetInternetCheck([] { return true; });
        prompts.messages.clear();
        offer(url, md5(kInstaller));
        ASSERT_TRUE(run(kDirect));
        EXPECT_EQ(frame->GetResult(), 0);
        EXPECT_EQ(prompts.messages, QStringList{frame->Strings().Text(RennowStrings::kDownloadFailed)});
        EXPECT_FALSE(requestedPaths().contains(QStringLiteral("/dl/setup.sh")));
    }
    EXPECT_TRUE(QDir(path("archive")).isEmpty());
}

TEST_F(RennowFrameTest, ACertificateErrorEndsTheCheckWithNothingSavedOrRecorded)
{
    TestHttpsServer untrusted(TestHttpsServer::Certificate::Untrusted);
    useHost(untrusted.host());
    ASSERT_TRUE(run(kDirect));
    EXPECT_EQ(frame->GetResult(), 0);
    EXPECT_EQ(prompts.messages, QStringList{frame->Strings().Text(RennowStrings::kNameResolution)});
    EXPECT_TRUE(untrusted.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(path("work/OnlineUpdateInfo.txt")));
    EXPECT_EQ(record(), QByteArray("<missing>"));
}

VOPA_TEST_CHILD(stubbornFrame)
{
    // A main-program window that never closes; it counts the requests.
    class Stubborn : public QObject
    {
    public:
        explicit Stubborn(QString log) : m_log(std::move(log)) {}
        bool event(QEvent *e) override
        {
            if (e->type() != WindowMessageEvent::eventType())
                return QObject::event(e);
            auto *m = static_cast<WindowMessageEvent *>(e);
            if (m->message() == WM_SYSCOMMAND && m->wParam() == SC_CLOSE) {
                QFile log(m_log);
                if (log.open(QIODevice::Append))
                    log.write("close\n");
            }
            return true;
        }

    private:
        QString m_log;
    } stubborn(args.value(0));
    IpcEndpoint endpoint(VopaNames::kFrameClass, QStringLiteral("Vopa"), &stubborn);
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

TEST_F(RennowFrameTest, AMainProgramThatWillNotCloseIsAskedTwiceAndNothingIsInstalled)
{
    offerInstaller();
    const QString log = path("requests.log");
    std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("stubbornFrame"), {log}));
    ASSERT_TRUE(WaitUntil([] { return FindWindow(VopaNames::kFrameClass) != 0; }));

    ASSERT_TRUE(run(kDirect));
    EXPECT_EQ(frame->GetResult(), 1);
    EXPECT_EQ(prompts.messages, QStringList{frame->Strings().Text(RennowStrings::kProgramsStillOpen)});
    EXPECT_EQ(TestFiles::readFile(log), QByteArray("close\nclose\n"));
    // Verified and kept, but never run.
    EXPECT_EQ(TestFiles::readFile(path("archive/setup.sh")), kInstaller);
    EXPECT_FALSE(QFile::exists(path("archive/installer-ran")));
    child->kill();
    child->waitForFinished();
}

TEST_F(RennowFrameTest, ACloseRequestStopsTheDownloadAndRecordsNothing)
{
    offerInstaller();
    TestHttpsServer::Response held;
    held.hold = true;
    server.setResponse(QStringLiteral("/dl/setup.sh"), held);
    frame->RunUpdateCheck(RennowCommandLine::Parse(kDaily));
    ASSERT_TRUE(WaitUntil([this] { return frame->GetState() == CMainFrame::State::Downloading; }));
    ASSERT_TRUE(WaitUntil([this] { return server.requests().size() == 2; }));

    // Another program asks the tool to close, through its endpoint.
    const WindowId rennow = FindWindow(VopaNames::kRennowClass);
    ASSERT_NE(rennow, 0u);
    ASSERT_TRUE(SendMessageTimeout(rennow, WM_SYSCOMMAND, SC_CLOSE, 0, 5000).has_value());
    ASSERT_TRUE(WaitUntil([this] { return frame->IsCheckDone(); }));
    EXPECT_EQ(frame->GetResult(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(QDir(path("archive")).isEmpty());
    EXPECT_EQ(record(), QByteArray("<missing>"));
}

TEST_F(RennowFrameTest, ACloseRequestEndsAnOpenQuestionAndTheFrameRefusesToCloseBeforeTheEnd)
{
    offerInstaller();
    prompts.hold = true;
    frame->RunUpdateCheck(RennowCommandLine::Parse(kDaily));
    ASSERT_TRUE(WaitUntil([this] { return frame->GetState() == CMainFrame::State::AskingDownload; }));
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->IsCheckDone());

    const WindowId rennow = FindWindow(VopaNames::kRennowClass);
    PostMessage(rennow, WM_VOPA_UPDATEACTIVATE, 1, 0);
    PostMessage(rennow, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(WaitUntil([this] { return frame->IsCheckDone(); }));
    EXPECT_TRUE(prompts.topmost);
    EXPECT_EQ(frame->GetResult(), 0);
    EXPECT_EQ(requestedPaths(), QStringList{QStringLiteral("/version_auto.txt")});
    EXPECT_EQ(record(), QByteArray("<missing>"));
    EXPECT_TRUE(frame->close());
}

TEST_F(RennowFrameTest, WhatADirectCheckSaysAndWhatADailyCheckKeepsToItself)
{
    const QString notConfigured = frame->Strings().Text(RennowStrings::kNotConfigured);
    const QString badAnswer = frame->Strings().Text(RennowStrings::kBadAnswer).arg(500);
    const QString upToDate = frame->Strings().Text(RennowStrings::kUpToDate);
    const QString notConnected = frame->Strings().Text(RennowStrings::kNotConnected);
    const struct
    {
        const char *situation;
        QStringList args;
        QStringList messages;
        int result;
        QByteArray record;
    } cases[] = {
        {"no server", kDirect, {notConfigured}, 0, "<missing>"},
        {"no server", kDaily, {}, 0, "<missing>"},
        {"error status", kDirect, {badAnswer}, 0, "<missing>"},
        {"error status", kDaily, {}, 0, "<missing>"},
        {"up to date", kDirect, {upToDate}, 1, (today() + "\r\n" + today() + " d").toLatin1()},
        {"up to date", kDaily, {}, 1, today().toLatin1()},
        {"no section", kDirect, {upToDate}, 1, (today() + "\r\n" + today() + " d").toLatin1()},
        {"offline", kDirect, {notConnected}, 0, "<missing>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.situation) + " " + c.args.join(u' ').toStdString());
        QFile::remove(path("work/update.txt"));
        frame = std::make_unique<CMainFrame>(&prompts);
        frame->SetFolders({path("install"), path("archive"), path("work")});
        frame->SetInternetCheck([&c] { return std::string(c.situation) != "offline"; });
        prompts.messages.clear();
        useHost(std::string(c.situation) == "no server" ? QString() : server.host());
        if (std::string(c.situation) == "error status")
            server.setBody(QStringLiteral("/version_auto.txt"), "oops", 500);
        else if (std::string(c.situation) == "no section")
            server.setBody(QStringLiteral("/version_auto.txt"), "[Other]\nVersion=9\nCRC=x\nFileUrl=https://x/y\n");
        else
            server.setBody(QStringLiteral("/version_auto.txt"), "[Vopadesk]\nVersion=2.96\nInstallerDate=20240101\n"
                                                                "InstallerTime=1200\nCRC=x\nFileUrl=https://x/y\n");
        ASSERT_TRUE(run(c.args));
        EXPECT_EQ(prompts.messages, c.messages);
        EXPECT_EQ(frame->GetResult(), c.result);
        EXPECT_EQ(record(), c.record);
    }
}

TEST_F(RennowFrameTest, ADailyStartChecksOncePerDayAndAStartWithoutVersionNever)
{
    offerInstaller();
    TestFiles::writeFile(path("work/update.txt"), today().toLatin1());
    ASSERT_TRUE(run(kDaily));
    EXPECT_EQ(frame->GetResult(), -1);

    frame = std::make_unique<CMainFrame>(&prompts);
    frame->SetFolders({path("install"), path("archive"), path("work")});
    ASSERT_TRUE(run({QStringLiteral("Vopadesk"), QStringLiteral("Direct")}));
    EXPECT_EQ(frame->GetResult(), -1);
    EXPECT_TRUE(server.requests().isEmpty());
}

VOPA_TEST_CHILD(holdRennowLock)
{
    NamedMutex guard(VopaNames::kRennowClass);
    if (!guard.tryLock())
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

TEST_F(RennowFrameTest, ASecondRennowEndsAtOnceWithoutChecking)
{
    offerInstaller();
    frame.reset();
    std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("holdRennowLock")));
    // The child says when it holds the guard (a probe would take it too).
    ASSERT_TRUE(WaitUntil([&child] { return child->canReadLine(); }));
    ASSERT_EQ(child->readLine(), QByteArray("locked\n"));
    {
        CRennowdateApp second;
        EXPECT_FALSE(second.InitInstance(kDirect));
        EXPECT_EQ(second.MainFrame(), nullptr);
    }
    child->kill();
    child->waitForFinished();
    EXPECT_TRUE(server.requests().isEmpty());
}
