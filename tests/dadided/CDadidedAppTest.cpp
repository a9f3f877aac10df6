/*
 * Drives the capture program's start-up through InitInstance with various command lines and checks
 * the prompts it raises and what it leaves behind. The fixture, built on the box list, selects the
 * program's string table, writes one box, and reads recorded prompts through prompts. TearDown
 * clears the option keys the tests set. The tests cover the version question sent to the main
 * program's window, the set-up notice, a named guard allowing one capture at a time, and the
 * resident station's window, shared block and mutex. A child process that exits while holding the
 * guard shows that a crashed holder leaves no lock.
 */
#include "dadided/CDadidedApp.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMessageBox.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/TestChild.h"

#include <cstdlib>

// A capture that crashed while it held the guard.
VOPA_TEST_CHILD(captureCrashes)
{
    // Returning 1 when the guard is already taken means an exit code of 0 tells the parent that
    // the child really held it.
    NamedMutex saving(VopaNames::kCaptureGuard);
    if (!saving.tryLock())
        return 1;
    // _Exit runs no destructors, so this process never releases the mutex itself.
    std::_Exit(0); // no clean-up at all
}

namespace {

class CDadidedAppTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        // The dadided table is selected so that LoadString gives the texts the recorded prompts
        // are compared with.
        StringTable::setProgram(QStringLiteral("dadided"));
        writeBoxes({{"標準", 1000}});
    }
    void TearDown() override
    {
        VopaSet &settings = VopaSet::instance();
        settings.removeValue("Option", "StayTask");
        settings.removeValue("RSS", "Run");
        settings.removeValue("Setting", "Sound");
        settings.removeValue("Setting", "IEExtMenuNoticeTold");
        BoxListFixture::TearDown();
    }

    // Prompts raised during a test are expected in script.texts, which prompts refers to.
    Prompt::Script script;
    QStringList &prompts = script.texts;
};

} // namespace

TEST_F(CDadidedAppTest, TheMainProgramsVersionIsAskedOverItsWindow)
{
    // With no frame window present the check passes, so a main program that is not running is not
    // an error.
    EXPECT_TRUE(CDadidedApp::CheckMainVersion()); // none runs

    FakeWindow frame(VopaNames::kFrameClass, QStringLiteral("frame"));
    LRESULT version = kVopaVersion;
    // The fake frame reads version at the moment it answers, so changing version inside the loop
    // changes the reply.
    frame.recorder.answer = [&](UINT message) { return message == WM_VOPA_QUERYVERSION ? version : 0; };
    EXPECT_TRUE(CDadidedApp::CheckMainVersion());
    EXPECT_TRUE(prompts.isEmpty());

    // Another build, or an older one that does not know the question.
    for (LRESULT other : {kVopaVersion - 1, LRESULT(0)}) {
        version = other;
        prompts.clear();
        EXPECT_FALSE(CDadidedApp::CheckMainVersion());
        // kVopaVersion - 1 stands for another build and 0 for a frame that does not answer the
        // question. Both are expected to fail with text 61278.
        EXPECT_EQ(prompts, QStringList{LoadString(61278)});
    }
}

TEST_F(CDadidedAppTest, TheContextMenuSetUpSaysItCannotBeHere)
{
    const struct
    {
        QStringList args;
        bool says;
    } cases[] = {
        {{"/setup/option"}, true},
        {{"/setup", "/first"}, true},
        {{"/setup/option/delete"}, false},
        {{"/setup", "/option", "/delete:jpn"}, false},
    };
    // Plain set-up and first-run set-up prompt with 61340. Set-up with delete, whether joined into
    // one argument or given separately, stays silent. Every case returns false and is still parsed
    // as Setup.
    for (const auto &c : cases) {
        prompts.clear();
        CDadidedApp app;
        EXPECT_FALSE(app.InitInstance(c.args));
        EXPECT_EQ(app.Command().kind, DadidedCommandLine::Setup);
        EXPECT_EQ(prompts, c.says ? QStringList{LoadString(61340)} : QStringList()) << c.args.join(' ').toStdString();
    }
}

TEST_F(CDadidedAppTest, TheOptionsSetUpTellsOnceOnThisMachine)
{
    // Every OK of the options runs the set-up while the option is on: only
    // the first says that browsers take no entries here.
    const auto run = [&](const QStringList &args) {
        prompts.clear();
        CDadidedApp app;
        EXPECT_FALSE(app.InitInstance(args));
        return prompts;
    };
    const QStringList notice{LoadString(61340)};
    // The first option run tells, and later runs stay quiet, including one with delete. The reset
    // of IEExtMenuNoticeTold below shows that this key remembers the notice.
    EXPECT_EQ(run({"/setup/option"}), notice);
    EXPECT_EQ(run({"/setup/option"}), QStringList());
    EXPECT_EQ(run({"/setup/option/delete"}), QStringList());
    EXPECT_EQ(run({"/setup/option"}), QStringList());

    // After the first run of an installation told it, the options stay quiet.
    VopaSet::instance().removeValue("Setting", "IEExtMenuNoticeTold");
    // With the key cleared, the first-run set-up tells again, and the option run after it is
    // silent.
    EXPECT_EQ(run({"/setup", "/first"}), notice);
    EXPECT_EQ(run({"/setup/option"}), QStringList());
}

TEST_F(CDadidedAppTest, OneCaptureAtATimeAndNoStaleGuard)
{
    {
        // A capture still saving: a second ends without a word.
        NamedMutex saving(VopaNames::kCaptureGuard);
        ASSERT_TRUE(saving.tryLock());
        CDadidedApp second;
        EXPECT_FALSE(second.InitInstance({"/getclipbd/firefox"}));
        EXPECT_EQ(second.MainWnd(), nullptr);
        EXPECT_TRUE(prompts.isEmpty());
    }
    // A holder that crashed left no guard behind: the next capture runs (and
    // here stops at its missing feed folder).
    ASSERT_EQ(TestChild::run("captureCrashes").exitCode, 0);
    CDadidedApp capture;
    EXPECT_FALSE(capture.InitInstance({"/getclipbd/rss"}));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("必要な情報が取得できませんでした。 \nRSS")});
    capture.ExitInstance();
    // After ExitInstance the guard must be free, so the capture must release what it took.
    EXPECT_FALSE(NamedMutex::isHeld(VopaNames::kCaptureGuard));
}

TEST_F(CDadidedAppTest, CapturesThatCannotStart)
{
    // With RSS Run at 1, the plain /getclipbd case is refused with its own message. The two rss
    // messages differ only by the space before the line break: the space appears with no extra
    // arguments and is absent when -- x follows.
    VopaSet::instance().writeInt("RSS", "Run", 1);
    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{"/getclipbd/rss"}, QStringLiteral("必要な情報が取得できませんでした。 \nRSS")},
        {{"/getclipbd/rss", "--", "x"}, QStringLiteral("必要な情報が取得できませんでした。\nRSS")},
        {{"/getclipbd"}, QStringLiteral("自動取り込み中なので、取り込めません。")},
        {{"/getclipbd/image"}, QString()}, // no address: refused silently
    };
    for (const auto &c : cases) {
        prompts.clear();
        CDadidedApp app;
        EXPECT_FALSE(app.InitInstance(c.args));
        EXPECT_EQ(prompts, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.args.join(' ').toStdString();
    }
}

TEST_F(CDadidedAppTest, TheResidentStationRunsOnce)
{
    // A leftover SaveSubFolder choice is expected to be cleared when the resident station starts.
    VopaSet::instance().writeString("Setting", "SaveSubFolder", "/old/choice");
    CDadidedApp resident;
    ASSERT_TRUE(resident.InitInstance({}));
    ASSERT_NE(resident.MainWnd(), nullptr);
    const WindowId station = resident.MainWnd()->windowId();
    // The station's window id is expected both in the named block and behind its window title.
    EXPECT_EQ(NamedBlock::readWindowId(VopaNames::kDadidedMap), station);
    EXPECT_EQ(FindWindow(QString(), VopaNames::kDadidedTitle), station);
    EXPECT_TRUE(VopaSet::instance().getString("Setting", "SaveSubFolder").isEmpty());

    CDadidedApp second;
    // While the first resident holds its mutex, a second start fails and makes no window.
    EXPECT_FALSE(second.InitInstance({}));
    EXPECT_EQ(second.MainWnd(), nullptr);

    // ExitInstance must undo all three: the named block, the window and the mutex.
    resident.ExitInstance();
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDadidedMap));
    EXPECT_FALSE(IsWindow(station));
    EXPECT_FALSE(NamedMutex::isHeld(VopaNames::kDadidedMutex));
}

TEST_F(CDadidedAppTest, TheLogOnStartHonoursStayTask)
{
    // StayTask at 0 makes a /startup run end without a station window.
    VopaSet::instance().writeInt("Option", "StayTask", 0);
    CDadidedApp startup;
    EXPECT_FALSE(startup.InitInstance({"/startup"}));
    EXPECT_EQ(startup.MainWnd(), nullptr);
}

TEST_F(CDadidedAppTest, ANoticeGoesToTheOpenOne)
{
    // A message box already shows a notice, so a /message run is expected to stay Resident without
    // a window of its own.
    CMessageBox open(false, true);
    open.Create();
    open.ShowNotice();
    CDadidedApp notice;
    EXPECT_FALSE(notice.InitInstance({"/message"}));
    EXPECT_EQ(notice.ProcessModeValue(), CDadidedApp::Resident); // no window of its own
}

TEST_F(CDadidedAppTest, SoundsFollowTheSetting)
{
    VopaSet::instance().writeInt("Setting", "Sound", 0);
    // With Sound at 0, PlaySoundResource is expected to return false for PIRO.
    EXPECT_FALSE(CDadidedApp::PlaySoundResource(QStringLiteral("PIRO")));
}
