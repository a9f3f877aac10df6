// Settings a full home disk refuses: told once with why, kept, and written
// once there is room; closing the window while they are kept asks.

#include "tests/app/FullDiskFixture.h"

#include "app/frame/UnwrittenSettings.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

namespace {

class UnwrittenSettingsTest : public FullDiskFixture
{
protected:
    // The status bar's setting as the file holds it, read by another
    // program.
    int writtenStatusBar() const { return VopaSet(settingsFile).getInt("Option", "StatusBar", -1); }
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
