#pragma once

#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/XServer.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// The real station as a process of its own, with its hook program, on an X
// server of the test's own; boxes in the settings and nothing else of the
// system started.
class StationProcessFixture : public BoxListFixture
{
protected:
    static constexpr int kStartMs = 30000;

    void SetUp() override
    {
        BoxListFixture::SetUp();
        if (!m_x.isRunning())
            GTEST_SKIP() << m_x.skipReason().toStdString();
        // Nothing else of the system is to start from here.
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Option", "Rennowdate", 0);
        settings.writeInt("Option", "KeepTag", 0);
        writeBoxes({{"標準", 1000}, {"仕事", 7}, {"ゴミ箱", 9, 1}});
    }

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess> &process : m_processes) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(5000);
        }
        BoxListFixture::TearDown();
    }

    QProcess *startDadided(const QStringList &args = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_x.environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VOPA_BIN_DIR "/dadided"), args);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static WindowId waitForWindow(const QString &windowClass, const QString &title)
    {
        WindowId window = 0;
        (void)QTest::qWaitFor([&] { return (window = FindWindow(windowClass, title)) != 0; }, kStartMs);
        return window;
    }

    // The station, once its hook program holds the keys.
    WindowId waitForStation()
    {
        const WindowId station = waitForWindow(QString(), VopaNames::kDadidedTitle);
        if (station && !waitForWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle))
            return 0;
        return station;
    }

    // Waits with the test's own windows answering.
    static bool ends(QProcess *process)
    {
        return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, kStartMs)
            && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

    // A program started by another has no parent here to collect it: gone
    // or a zombie both mean it ended.
    static bool processEnded(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const qsizetype close = fields.lastIndexOf(')');
        return close < 0 || fields.mid(close + 2, 1) == "Z";
    }

    // Ends the station; its hook program goes with it.
    static void stop(WindowId station, QProcess *process)
    {
        PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
        EXPECT_TRUE(ends(process));
        EXPECT_TRUE(QTest::qWaitFor([] { return !FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle); },
                                    kStartMs));
    }

    // A main window of the same version, so that the station starts none.
    static std::unique_ptr<FakeWindow> fakeFrame()
    {
        auto frame = std::make_unique<FakeWindow>(VopaNames::kFrameClass, QStringLiteral("標準 - Vopadesk"));
        frame->recorder.answer = [](UINT message) { return message == WM_VOPA_QUERYVERSION ? kVopaVersion : 0; };
        frame->endpoint.setVisible(true);
        return frame;
    }

    XServer m_x;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
