// What follows an accepted options dialog: the capture station started or
// told to end through its endpoint, and the fixed-phrase file's backup
// moved without ever removing what is not surely it.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/options/OptionsHandOff.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CTopicBox.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "tests/support/WindowsFolders.h"

namespace {

// A stand-in for the capture station's window: it records what it is sent.
class StationWindow : public QObject
{
public:
    // Appends each window message with its wParam in arrival order; all other events go to
    // QObject.
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        const auto *message = static_cast<WindowMessageEvent *>(event);
        received.append({message->message(), message->wParam()});
        return true;
    }
    QList<std::pair<UINT, WPARAM>> received;
};

class OptionsHandOffTest : public PaperRoadFixture
{
protected:
    // Removes the named block before the base teardown, so a station id written by a test does not
    // reach the next test.
    void TearDown() override
    {
        NamedBlock::remove(VopaNames::kDadidedMap);
        PaperRoadFixture::TearDown();
    }
};

} // namespace

TEST_F(OptionsHandOffTest, TheStationIsToldToEndWhenItIsNoLongerResident)
{
    StationWindow station;
    // Registers under a test class name with the station's title; the accepted list is set to the
    // exit message alone.
    IpcEndpoint endpoint(QStringLiteral("VOPA_DADIDED_TEST"), VopaNames::kDadidedTitle, &station);
    endpoint.setAcceptedMessages({WM_VOPA_DADIDEDEXIT});
    // Publishing the endpoint's id makes this endpoint the running station the frame finds.
    ASSERT_TRUE(NamedBlock::writeWindowId(VopaNames::kDadidedMap, endpoint.id()));

    __WriteProfileInt("Option", "StayTask", 1);
    frame->Options().SyncCaptureStation(); // resident and running: nothing
    __WriteProfileInt("Option", "StayTask", 0);
    // StayTask is now 0 while the station runs, so this call sends the exit.
    frame->Options().SyncCaptureStation();
    // Delivery is not immediate, so the test waits up to 3000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station.received.isEmpty(); }, 3000));
    // Exactly one message arrived: the exit with wParam 1. The earlier call with StayTask 1 sent
    // nothing.
    EXPECT_EQ(station.received, (QList<std::pair<UINT, WPARAM>>{{WM_VOPA_DADIDEDEXIT, 1}}));
}

TEST_F(OptionsHandOffTest, AMissingStationIsStartedAndItsAbsenceTellsNoOne)
{
    // With no station id published, the frame finds no running station.
    NamedBlock::remove(VopaNames::kDadidedMap);
    __WriteProfileInt("Option", "StayTask", 1);
    // The test's program folder holds no capture station: the start fails
    // quietly.
    frame->Options().SyncCaptureStation();
    // The failed start showed no message box.
    EXPECT_TRUE(modal.texts.isEmpty());
}

TEST_F(OptionsHandOffTest, AcceptedOptionsReachTheWindowAndTheStrips)
{
    __WriteProfileInt("Option", "StayTask", 0);
    __WriteProfileInt("Setting", "ShowMenu", 0);
    __WriteProfileInt("Option", "Tumami", 1);
    __WriteProfileInt("Option", "IncTitle", 1);
    // ShowMenu and Tumami must land in the main child's flags and IncTitle in the frame settings.
    // StayTask 0 with no station published leaves nothing to end.
    frame->Options().AfterOptionsAccepted();
    EXPECT_EQ(frame->MainChild()->m_bShowMenu, 0);
    EXPECT_EQ(frame->MainChild()->m_bShowSlider, 1);
    EXPECT_EQ(frame->Settings().m_bIncTitle, 1);
}

// The box menu lives as long as the window: the options that let it list
// system folders reach it once they are written.
TEST_F(OptionsHandOffTest, WrittenOptionsLetTheBoxMenuListSystemFolders)
{
    QString carried;
    QString why;
    // Skips when no NTFS stick with a box can be mounted; carried receives the folder on it to
    // list.
    const std::unique_ptr<TestMount> stick = WindowsFolders::stickWithBox(WindowsFolders::Stick::Ntfs, &carried, &why);
    if (!stick)
        GTEST_SKIP() << "no stick: " << why.toStdString();
    QString teikei;
    __GetProfileString("Option", "Teikei", teikei);
    // Data root and Teikei are passed as they currently stand, so the change record holds the
    // present values.
    const OptionChanges unchanged{frame->GetDataRoot(FALSE), teikei};
    CListMenu &menu = frame->TabStrip()->ListMenu();
    // Each option set is written, handed to the frame and the menu relisted; the trace names the
    // set that failed.
    for (const WindowsFolders::Options &options : WindowsFolders::kOptions) {
        SCOPED_TRACE(::testing::PrintToString(options));
        WindowsFolders::writeOptions(options);
        frame->Options().AfterOptionsWritten(unchanged);
        // The root is set after the options reach the frame, so the listing is made with them.
        menu.SetRootFolder(carried);
        WindowsFolders::Level level;
        for (const CListMenuItem &item : menu.GetChildren()) {
            level.names << item.GetName();
            // 1 where the item reports some children, 0 otherwise.
            level.deeper << int(item.HasChildren() == CListMenuItem::Children::Some);
        }
        EXPECT_EQ(level, WindowsFolders::shown(WindowsFolders::Stick::Ntfs, options.jokyu, options.system));
    }
}

TEST_F(OptionsHandOffTest, TheFixedPhraseBackupKeepsItsPathAndNeverRemovesARelativeOne)
{
    const QString name = LoadString(IDS_FIXED_PHRASE_FILE);
    // The backup path is the folder plus the file name. An empty folder falls back to the default,
    // and "/" gets no doubled slash.
    EXPECT_EQ(OptionsHandOff::FixedPhraseBackupPath("/Data/Mixed Case", "/def"), "/Data/Mixed Case/" + name);
    EXPECT_EQ(OptionsHandOff::FixedPhraseBackupPath("", "/def"), "/def/" + name);
    EXPECT_EQ(OptionsHandOff::FixedPhraseBackupPath("/", "/def"), "/" + name);

    const QString working = data.filePath("work");
    const QString oldFolder = data.filePath("old");
    const QString newFolder = data.filePath("new");
    for (const QString &folder : {working, oldFolder, newFolder})
        QDir().mkpath(folder);
    write(working + "/" + name, "phrases");
    write(oldFolder + "/" + name, "old backup");
    __WriteProfileString("Option", "TeikeiFile", working);
    __WriteProfileString("Option", "Teikei", newFolder);
    // working holds the fixed-phrase file and Teikei names the new backup folder; the old folder
    // is passed in.
    frame->Options().MoveFixedPhraseBackup(oldFolder);
    // The new folder gets the working file's content, and the old backup is removed.
    EXPECT_EQ(read(newFolder + "/" + name), "phrases");
    EXPECT_FALSE(QFile::exists(oldFolder + "/" + name));

    // An old setting that is no absolute path names nothing to remove.
    const QString before = QDir::currentPath();
    // With the data folder current, the relative name points at a real folder holding a file.
    ASSERT_TRUE(QDir::setCurrent(data.path()));
    const QString relative = QStringLiteral("relative-folder");
    QDir::current().mkpath(relative);
    write(QDir::current().filePath(relative + "/" + name), "someone's file");
    __WriteProfileString("Option", "Teikei", oldFolder);
    // With a relative old folder, the backup is still written to Teikei's folder, but the relative
    // folder's file is left alone.
    frame->Options().MoveFixedPhraseBackup(relative);
    EXPECT_EQ(read(oldFolder + "/" + name), "phrases");
    EXPECT_EQ(read(QDir::current().filePath(relative + "/" + name)), "someone's file");
    // Restores the current folder for the tests that follow.
    QDir::setCurrent(before);
}
