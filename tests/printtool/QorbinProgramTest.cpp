#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// A standalone print tool shows its preview at once and ends when told,
// also while the preview is open.
TEST(QorbinProgramTest, AStandaloneToolEndsWithItsPreviewOpen)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, "a note to print");
    QProcess qorbin;
    qorbin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qorbin.start(QStringLiteral(VOPA_BIN_DIR "/qorbin"), {file});
    WindowId window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = FindWindow(VopaNames::kQorbinClass)) != 0; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(window); }, 20000));
    ASSERT_TRUE(PostMessage(window, WM_QUIT));
    ASSERT_TRUE(qorbin.waitForFinished(20000));
    EXPECT_EQ(qorbin.exitCode(), 0);
    // The user's file stays.
    EXPECT_EQ(TestFiles::readFile(file), "a note to print");
}
