#include "common/Names.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMessageBox.h"
#include "dadided/NoticePost.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/RuntimeFolder.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A notice program of the test's own: after a moment it takes the block
// (as a notice does when it starts) and keeps it as "taken.<n>".
class NoticePostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NamedBlock::remove(VopaNames::kDadidedMessage);
        const QString block = RuntimeFolder::displayFilePath(VopaNames::kDadidedMessage + QStringLiteral(".block"));
        ASSERT_FALSE(block.isEmpty());
        TestFiles::writeScript(programs.filePath(VopaNames::kDadidedProgram),
                               QStringLiteral("sleep 0.2\nn=$(ls '%1' | grep -c '^taken')\n"
                                              "[ -f '%2' ] && mv '%2' '%1'/taken.$n\n")
                                   .arg(taken.path(), block)
                                   .toUtf8());
        UseProgramFolder(programs.path());
    }
    void TearDown() override
    {
        UseProgramFolder({});
        NamedBlock::remove(VopaNames::kDadidedMessage);
    }

    // The texts of the notices taken, in the order they were taken.
    QStringList texts() const
    {
        QStringList found;
        for (int n = 0; QFile::exists(taken.filePath(QStringLiteral("taken.%1").arg(n))); ++n)
            found.append(NOTICEDATA::Decode(TestFiles::readFile(taken.filePath(QStringLiteral("taken.%1").arg(n)))).text);
        return found;
    }

    QTemporaryDir programs;
    QTemporaryDir taken;
};

} // namespace

TEST_F(NoticePostTest, NoticesInQuickSuccessionEachReachTheirNoticeInOrder)
{
    // A save's notice and, a moment later, its pictures' one.
    CMainWnd::ShowDadidedMessage(true, QStringLiteral("一.html"));
    CMainWnd::ShowDadidedMessage(false, QStringLiteral("二"));
    CMainWnd::ShowDadidedMessage(false, QStringLiteral("三"));
    EXPECT_TRUE(WaitUntil([this] { return texts().size() == 3; }, 10000)) << texts().join(' ').toStdString();
    EXPECT_EQ(texts(), (QStringList{"一.html", "二", "三"}));
}

TEST_F(NoticePostTest, AProcessEndingWithANoticeWaitingSendsItFirst)
{
    CMainWnd::ShowDadidedMessage(true, QStringLiteral("一.html"));
    CMainWnd::ShowDadidedMessage(false, QStringLiteral("二"));
    // No event loop from here: the end of a one-shot capture.
    NoticePost::Flush();
    EXPECT_TRUE(WaitUntil([this] { return texts().size() == 2; }, 10000)) << texts().join(' ').toStdString();
    EXPECT_EQ(texts(), (QStringList{"一.html", "二"}));
}
