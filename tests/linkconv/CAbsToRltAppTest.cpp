#include "linkconv/CAbsToRltApp.h"

#include "common/MarliskList.h"
#include "common/Names.h"
#include "linkconv/CAbsToRltDlg.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"

#include <QFile>
#include <QTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QProcess> startMarlisk(const QStringList &arguments)
{
    auto marlisk = std::make_unique<QProcess>();
    marlisk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    marlisk->start(QStringLiteral(VOPA_BIN_DIR "/marlisk"), arguments);
    return marlisk;
}

} // namespace

// One converter per user: a second start brings the first to the front and
// ends; the first takes its list and deletes it.
TEST(CAbsToRltAppTest, OneConverterAtATime)
{
    const QString list = HandOffFile::path(VopaNames::kMarliskList);
    ASSERT_TRUE(HandOffFile::create(list, MarliskList::Encode(QStringLiteral("/x/a.html\r\n"))));
    auto first = startMarlisk({QStringLiteral("/i"), list});
    WindowId window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = FindWindow(VopaNames::kMarliskClass)) != 0; }, 20000));
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_EQ(GetWindowTitle(window), QStringLiteral("HTML変換"));

    auto second = startMarlisk({QStringLiteral("/z"), QStringLiteral("/x/b.html")});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(FindWindows(VopaNames::kMarliskClass), QList<WindowId>{window});
    EXPECT_EQ(first->state(), QProcess::Running);

    first->kill();
    ASSERT_TRUE(first->waitForFinished(20000));
}

// The dialog is the program's one window: the program's loop ends with it,
// and the converter can no longer be found.
TEST(CAbsToRltAppTest, TheProgramEndsWithItsDialog)
{
    CAbsToRltApp marlisk;
    ASSERT_TRUE(marlisk.InitInstance({QStringLiteral("/i")}));
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(marlisk.Dialog()->isVisible());
        EXPECT_NE(FindWindow(VopaNames::kMarliskClass), 0u);
        marlisk.Dialog()->reject();
    });
    EXPECT_EQ(marlisk.Run(), 0);
    EXPECT_EQ(marlisk.Dialog(), nullptr);
    EXPECT_EQ(FindWindow(VopaNames::kMarliskClass), 0u);
}
