#include "panes/CEditAdBar.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/net/ModuleInetLoader.h"
#include "platform/net/NetPolicy.h"
#include "tests/panes/OutsideTestSupport.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRetryAfterFailureMs = 60 * 1000;

bool networkMapped()
{
    return TestFiles::isMapped("libQt6Network");
}

// A ticker with its data in dir, whose server is host (none when empty).
class Ticker
{
public:
    Ticker(const QTemporaryDir &dir, const QString &host)
    {
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kTickerHostKey, host);
        bar = std::make_unique<CEditAdBar>(&outside, nullptr, dir.path(), dir.path());
        cycled = WaitForCycle();
    }

    RecordingHost<OutsideHost> outside;
    std::unique_ptr<CEditAdBar> bar;
    bool cycled = false;

private:
    // Whether a download cycle was handled in time.
    bool WaitForCycle()
    {
        bool done = false;
        const QMetaObject::Connection connection =
            QObject::connect(bar.get(), &CEditAdBar::cycleDone, bar.get(), [&done] { done = true; });
        WaitUntil([&done] { return done; });
        QObject::disconnect(connection);
        return done;
    }
};

// Nothing listens on port 1 of this machine: a fetch there is refused.
const QString kRefusingHost = QStringLiteral("127.0.0.1:1");

} // namespace

TEST(NetModuleTest, TheMainProgramLinksNoQtNetwork)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VOPA_BIN_DIR "/vopa")});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0) << ldd.readAllStandardError().toStdString();
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    for (const char *library : {"libQt6Network", "libgssapi_krb5", "libkrb5", "libproxy"})
        EXPECT_FALSE(libraries.contains(library)) << library;
}

// Qt Network comes with the ticker's first fetch, through the module, and
// not with the ticker itself.
VOPA_TEST_CHILD(firstFetchLoadsTheModule)
{
    if (networkMapped())
        return TestChild::fail(QStringLiteral("Qt Network is mapped before any fetch"));
    QTemporaryDir dir;
    Ticker offline(dir, QString());
    if (!offline.cycled || ModuleInetLoader::IsModuleLoaded() || networkMapped())
        return TestChild::fail(QStringLiteral("a ticker without a server loaded the module"));
    Ticker online(dir, kRefusingHost);
    if (!online.cycled || !ModuleInetLoader::IsModuleLoaded() || !networkMapped())
        return TestChild::fail(QStringLiteral("the first fetch did not load Qt Network"));
    if (online.bar->LastFetchSucceeded())
        return TestChild::fail(QStringLiteral("a refused fetch counted as a success"));
    return 0;
}

TEST(NetModuleTest, QtNetworkComesWithTheFirstFetch)
{
    TestChild::expectPasses("firstFetchLoadsTheModule");
}

// A module that is missing, is no library, or is another plugin fails the
// fetch as a refused server does: no message, the retry a minute later. The
// real module comes afterwards all the same.
VOPA_TEST_CHILD(fetchWithoutTheModule)
{
    QTemporaryDir dir;
    Prompt::Script user;
    for (const QString &module : TestFiles::brokenModules(dir, QStringLiteral("vopanet.so"))) {
        ModuleInetLoader::UseModulePath(module);
        Ticker ticker(dir, kRefusingHost);
        if (!ticker.cycled || ticker.bar->LastFetchSucceeded())
            return TestChild::fail(module + QStringLiteral(": the fetch did not fail"));
        if (ticker.bar->RetryInterval() != kRetryAfterFailureMs)
            return TestChild::fail(module + QStringLiteral(": no retry after a minute"));
        if (ModuleInetLoader::IsModuleLoaded() || networkMapped())
            return TestChild::fail(module + QStringLiteral(" counted as the module"));
        if (!user.texts.isEmpty() || !ticker.outside.messages.isEmpty())
            return TestChild::fail(module + QStringLiteral(": a message was shown"));
    }
    ModuleInetLoader::UseModulePath({});
    Ticker ticker(dir, kRefusingHost);
    if (!ticker.cycled || !ModuleInetLoader::IsModuleLoaded() || !networkMapped())
        return TestChild::fail(QStringLiteral("the real module did not come after the stand-ins"));
    return 0;
}

TEST(NetModuleTest, WithoutTheModuleAFetchQuietlyFails)
{
    TestChild::expectPasses("fetchWithoutTheModule");
}
