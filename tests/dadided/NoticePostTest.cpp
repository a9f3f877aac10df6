#include "common/Names.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMessageBox.h"
#include "dadided/NoticePost.h"
#include "dadided/StationCapture.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/RuntimeFolder.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A notice program of the test's own: after a moment (seconds) it takes the
// block (as a notice does when it starts) and keeps it as "taken.<n>", with
// the times it started and took it ("times.<n>", seconds).
void writeNoticeProgram(const QTemporaryDir &programs, const QTemporaryDir &taken, const char *moment)
{
    const QString block = RuntimeFolder::displayFilePath(VopaNames::kDadidedMessage + QStringLiteral(".block"));
    ASSERT_FALSE(block.isEmpty());
    TestFiles::writeScript(programs.filePath(VopaNames::kDadidedProgram),
                           QStringLiteral("start=$(date +%s.%N)\nsleep %3\nn=$(ls '%1' | grep -c '^taken')\n"
                                          "[ -f '%2' ] && mv '%2' '%1'/taken.$n && echo \"$start $(date +%s.%N)\" > '%1'/times.$n\n")
                               .arg(taken.path(), block, QLatin1String(moment))
                               .toUtf8());
}

// The texts of the notices taken, in the order they were taken.
QStringList takenTexts(const QTemporaryDir &taken)
{
    QStringList found;
    for (int n = 0; QFile::exists(taken.filePath(QStringLiteral("taken.%1").arg(n))); ++n)
        found.append(NOTICEDATA::Decode(TestFiles::readFile(taken.filePath(QStringLiteral("taken.%1").arg(n)))).text);
    return found;
}

class NoticePostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NamedBlock::remove(VopaNames::kDadidedMessage);
        writeNoticeProgram(programs, taken, "0.2");
        UseProgramFolder(programs.path());
    }
    void TearDown() override
    {
        UseProgramFolder({});
        NamedBlock::remove(VopaNames::kDadidedMessage);
    }

    QStringList texts() const { return takenTexts(taken); }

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

namespace {

// A station whose notices go to a notice program slow to start, as the
// first of a session is.
class FollowingNoticeTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        NamedBlock::remove(VopaNames::kDadidedMessage);
        writeNoticeProgram(programs, taken, "1.5");
        UseProgramFolder(programs.path());
        writeBoxes({{"標準", 1000}});
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Setting", "FixTray", 1);
        settings.writeInt("Setting", "GetTray", 1000);
        settings.writeInt("Setting", "GetApd", 0);
    }
    void TearDown() override
    {
        UseProgramFolder({});
        NamedBlock::remove(VopaNames::kDadidedMessage);
        VopaSet::instance().removeValue("Setting", "GetApd");
        BoxListFixture::TearDown();
    }

    // When the notice n's program started and took its block (seconds).
    std::pair<double, double> times(int n) const
    {
        const QList<QByteArray> words = TestFiles::readFile(taken.filePath(QStringLiteral("times.%1").arg(n))).trimmed().split(' ');
        return {words.value(0).toDouble(), words.value(1).toDouble()};
    }

    QTemporaryDir programs;
    QTemporaryDir taken;
};

} // namespace

// The notice of pictures left on the web follows the save's once that has
// been on the screen for its moment, counted from when its notice took it:
// with a notice slow to start it would else replace the save's at once.
TEST_F(FollowingNoticeTest, ThePicturesNoticeFollowsOnceTheSavesHasBeenShownItsMoment)
{
    TestHttpsServer server(TestHttpsServer::Certificate::None);
    ASSERT_TRUE(server.isListening());
    FakedStation<StationCapture> faked;
    faked.station->LoadTrayList();
    faked.station->GetSaveFolder(-1);
    faked.capture->State().captureKind = 1;
    const QString page = QStringLiteral("<p>頁<img src=\"%1\"><img src=\"%2\"></p>")
                             .arg(server.url("/img/gone.png"), server.url("/img/gone2.png"));
    ASSERT_EQ(faked.capture->Saver().SaveCapture(QStringLiteral("頁"), page, 0), 1);
    ASSERT_TRUE(WaitUntil([this] { return QFile::exists(taken.filePath(QStringLiteral("times.1"))); }, 20000))
        << takenTexts(taken).join(' ').toStdString();
    EXPECT_EQ(takenTexts(taken), (QStringList{"頁.html", "取り込みました。\r\nただし画像2枚は保存できず、Web上のままです。"}));
    const double saveShown = times(0).second;
    const double picturesSent = times(1).first;
    EXPECT_GE(picturesSent - saveShown, CMessageBox::kShowMs / 1000.0)
        << "the save's notice was on the screen " << picturesSent - saveShown << " s before the pictures' came";
}
