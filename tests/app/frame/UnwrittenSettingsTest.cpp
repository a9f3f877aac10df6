// Settings a full home disk refuses: told once with why, kept, and written
// once there is room; closing the window while they are kept asks.

#include "tests/app/FullDiskFixture.h"

#include "app/frame/UnwrittenSettings.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/FileFailure.h"

#include <cerrno>

namespace {

class UnwrittenSettingsTest : public FullDiskFixture
{
protected:
    // The status bar's setting as the file holds it, read by another
    // program.
    int writtenStatusBar() const { return VopaSet(settingsFile).getInt("Option", "StatusBar", -1); }
};

// The settings file on a file system that takes no writes (EROFS), not a
// full one. Skipped where no such view can be mounted (not root).
class ReadOnlySettingsTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        TestFiles::writeFile(folder.filePath("registry.ini"), {});
        QString why;
        view = TestMount::readOnlyView(folder.path(), &why);
        if (!view)
            GTEST_SKIP() << why.toStdString();
        settingsFile = view->path() + "/registry.ini";
        VopaSet::useFile(settingsFile);
        PaperRoadFixture::SetUp();
    }

    void TearDown() override
    {
        if (!view)
            return;
        PaperRoadFixture::TearDown();
        VopaSet::useFile(VopaSet::defaultPath(ProgramFolder()));
        view.reset();
    }

    QTemporaryDir folder;
    std::unique_ptr<TestMount> view;
    QString settingsFile;
};

} // namespace

TEST_F(UnwrittenSettingsTest, ASettingTheDiskRefusesIsToldOnceAndWrittenOnceThereIsRoom)
{
    showAndFocus();
    const int before = writtenStatusBar();
    fill();
    frame->RouteCommand(ID_STATUS_BAR);
    settle();
    EXPECT_EQ(modal.notices, QStringList{refusal(IDS_SETTINGS_NOT_WRITTEN)});
    // The program keeps the choice; the file has not got it.
    EXPECT_EQ(__GetProfileInt("Option", "StatusBar", 0), 1);
    EXPECT_EQ(writtenStatusBar(), before);

    // Refused again: said once.
    frame->RouteCommand(ID_STATUS_BAR);
    frame->RouteCommand(ID_STATUS_BAR);
    settle();
    EXPECT_EQ(modal.notices.size(), 1);

    disk->makeRoom();
    EXPECT_TRUE(QTest::qWaitFor([&] { return writtenStatusBar() == 1; }, 2 * UnwrittenSettings::kTryAgainMs));
    EXPECT_FALSE(VopaSet::instance().hasUnwritten());
}

TEST_F(UnwrittenSettingsTest, ClosingAsksWhileSettingsAreKeptAndTheWindowStaysUntilThereIsRoom)
{
    showAndFocus();
    fill();
    frame->RouteCommand(ID_STATUS_BAR);
    modal.texts.clear();
    frame->close();
    EXPECT_EQ(modal.texts, QStringList{refusal(IDS_CLOSING_LOSES_SETTINGS)});
    EXPECT_TRUE(frame->isVisible());

    disk->makeRoom();
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(writtenStatusBar(), 1);
    EXPECT_EQ(VopaSet(settingsFile).getInt("Version", "Number", 0), 2970);
}

TEST_F(UnwrittenSettingsTest, TheNoticeGoesOnceTheSettingsAreWrittenAndOneStandsAtMost)
{
    script.reset();
    failOnWaitingMessages();
    showAndFocus();
    fill();
    frame->RouteCommand(ID_STATUS_BAR);
    settle();
    EXPECT_EQ(standing(), QStringList{refusal(IDS_SETTINGS_NOT_WRITTEN)});

    // Written with the next setting, and refused again before the next try:
    // the notice standing says it still.
    disk->makeRoom();
    frame->RouteCommand(ID_STATUS_BAR);
    EXPECT_FALSE(VopaSet::instance().hasUnwritten());
    fill();
    frame->RouteCommand(ID_STATUS_BAR);
    settle();
    EXPECT_EQ(standing(), QStringList{refusal(IDS_SETTINGS_NOT_WRITTEN)});

    // Room again: once they are written, nothing is said of them.
    disk->makeRoom();
    EXPECT_TRUE(QTest::qWaitFor([&] { return standing().isEmpty(); }, 2 * UnwrittenSettings::kTryAgainMs));
    EXPECT_EQ(writtenStatusBar(), 1);
}

// A refusal that is no full disk is told with its own cause, and closing
// never advises making room.
TEST_F(ReadOnlySettingsTest, ClosingSaysWhyWithoutSpeakingOfAFullDisk)
{
    showAndFocus();
    frame->RouteCommand(ID_STATUS_BAR);
    modal.texts.clear();
    frame->close();
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_CLOSING_LOSES_SETTINGS_REFUSED)
                                           .arg(settingsFile, "\n" + FileFailure::Cause(EROFS, settingsFile))});
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_FALSE(modal.texts[0].contains("空き容量")) << modal.texts[0].toStdString();
    EXPECT_TRUE(frame->isVisible());
}
