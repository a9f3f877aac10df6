/*
 * Drives OutsideCommands against a FakeOutsideCommandHost that records each request, and reads
 * back the settings the commands write. SetUp points VopaSet at a registry file in a temporary
 * folder that belongs to this fixture, so each test starts from a fresh file. The commands object
 * is built over the host. The host's counters and lists then show what each command asked for:
 * hints, layouts, add-on bar reloads, ticker redraws, started programs, opened pages and messages.
 */
#include "panes/OutsideCommands.h"

#include "common/Names.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcEndpoint.h"
#include "tests/panes/OutsideTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OutsideCommandsTest : public ::testing::Test
{
protected:
    // Runs before each test body. dir is declared before host and commands, so it is already built
    // and its path is usable here.
    void SetUp() override { VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini"))); }
    // Reads through the same VopaSet instance that the commands write to. The tests pass a default
    // opposite to the value they expect, so an unwritten key does not pass the check.
    static int setting(const char *section, const char *key, int defaultValue)
    {
        return VopaSet::instance().getInt(QLatin1String(section), QLatin1String(key), defaultValue);
    }

    QTemporaryDir dir;
    FakeOutsideCommandHost host;
    // Members are built in declaration order, so host already exists when commands takes its
    // address.
    OutsideCommands commands{&host};
};

} // namespace

TEST_F(OutsideCommandsTest, TheToolbarSwitchesWriteTheirSettingsAndLayOutAgain)
{
    // IsChecked is static, so it reads settings rather than this commands object's state. Before
    // any run, the toolbar reads as unchecked.
    EXPECT_FALSE(OutsideCommands::IsChecked(OutsideCommands::ID_ADDON_TOOLBAR));
    commands.Run(OutsideCommands::ID_ADDON_TOOLBAR);
    EXPECT_EQ(setting("Option", "AddCheck", 0), 1);
    EXPECT_TRUE(OutsideCommands::IsChecked(OutsideCommands::ID_ADDON_TOOLBAR));
    // Showing the toolbar also asks the host for one hint.
    EXPECT_EQ(host.hints, 1);
    // The second run turns the toolbar off again. Each toggle lays out once, so layouts reaches 2.
    commands.Run(OutsideCommands::ID_ADDON_TOOLBAR);
    EXPECT_EQ(setting("Option", "AddCheck", 1), 0);
    EXPECT_EQ(host.layouts, 2);

    // The icon size changes while the toolbar is hidden too.
    commands.Run(OutsideCommands::ID_ADDON_ICONSIZE);
    // IconBig is written although AddCheck is now 0. The add-on bar and the ticker are each
    // refreshed once.
    EXPECT_EQ(setting("ADDON", "IconBig", 1), 0);
    EXPECT_EQ(host.addOnReloads, 1);
    EXPECT_EQ(host.tickerRedraws, 1);

    // Shows the toolbar again so that ID_ADDON_HIDE has a shown toolbar to turn off.
    commands.Run(OutsideCommands::ID_ADDON_TOOLBAR);
    commands.Run(OutsideCommands::ID_ADDON_HIDE);
    EXPECT_EQ(setting("Option", "AddCheck", 1), 0);

    // F11 does nothing; unknown ids are not these commands.
    EXPECT_FALSE(OutsideCommands::IsEnabled(OutsideCommands::ID_DISABLED_F11));
    // Run returns true for an id in its own set even when the command does nothing, and false for
    // an id outside it, such as 1.
    EXPECT_TRUE(commands.Run(OutsideCommands::ID_DISABLED_F11));
    EXPECT_FALSE(commands.Run(1));
    // None of the toolbar, icon size, hide or F11 commands starts a program.
    EXPECT_TRUE(host.started.isEmpty());
}

TEST_F(OutsideCommandsTest, TheManualUpdateCheckStartsRennowUnlessItRuns)
{
    // While the host is in link-box mode, the update check first leaves that mode, as leftLinkBox
    // counts.
    host.linkBox = TRUE;
    commands.Run(OutsideCommands::ID_UPDATE_CHECK);
    EXPECT_EQ(host.leftLinkBox, 1);
    ASSERT_EQ(host.started.size(), 1);
    // The program path and the argument list are checked separately, because the arguments go as a
    // list and not as one command line.
    EXPECT_EQ(host.started[0].first, ProgramPath(QStringLiteral("rennow")));
    EXPECT_EQ(host.started[0].second, (QStringList{QStringLiteral("/version:Vopadesk"), QStringLiteral("Direct"),
                                                   QStringLiteral("/Mode:Manual")}));

    QObject receiver;
    // An endpoint registered under the rennow class name makes the updater appear to be running.
    // The second check then starts nothing and shows exactly one message.
    IpcEndpoint rennow(VopaNames::kRennowClass, QStringLiteral("Vopa"), &receiver);
    commands.Run(OutsideCommands::ID_UPDATE_CHECK);
    EXPECT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("自動アップデートを実行中です")});
}

TEST_F(OutsideCommandsTest, ManagerAndFeedFetcherAreStartedWithArgumentLists)
{
    commands.Run(OutsideCommands::ID_ADDON_MANAGER);
    host.box = QStringLiteral("/data/my box");
    commands.Run(OutsideCommands::ID_FEED_FETCHER);
    EXPECT_EQ(host.feedPages, 1);
    ASSERT_EQ(host.started.size(), 2);
    EXPECT_EQ(host.started[0], std::make_pair(ProgramPath(QStringLiteral("ADDON")), QStringList{"vopa"}));
    // lorrin is built from a subfolder of the program folder, not through ProgramPath like the
    // other programs.
    const QString lorrin = QDir(ProgramFolder()).filePath(QStringLiteral("lorrin/lorrin"));
    EXPECT_EQ(host.started[1].first, lorrin);
    // The box path keeps its space inside a single argument. 4242 is the fake host's frame window
    // id, written as text.
    EXPECT_EQ(host.started[1].second,
              (QStringList{QStringLiteral("/data/my box/Lorrin.lst"), host.box, QStringLiteral("4242")}));
    // The message repeats the command with each argument quoted, so the spaced box path reads as
    // one argument.
    EXPECT_EQ(host.messages, QStringList{lorrin + QStringLiteral(" \"/data/my box/Lorrin.lst\" \"/data/my box\" \"4242\"")});
}

TEST_F(OutsideCommandsTest, WebPagesOpenOnlyWhenAWebAddressIsConfigured)
{
    const UINT pages[] = {OutsideCommands::ID_PAGE_BROWSER_EXTENSION, OutsideCommands::ID_PAGE_HOME,
                          OutsideCommands::ID_PAGE_FORUM, OutsideCommands::ID_PAGE_COMMUNITY,
                          OutsideCommands::ID_PAGE_PORTABLE};
    // No page settings exist yet, so each of the five pages shows one message and none opens.
    for (const UINT id : pages)
        commands.Run(id);
    EXPECT_EQ(host.messages.size(), 5);
    EXPECT_TRUE(host.opened.isEmpty());

    VopaSet &settings = VopaSet::instance();
    settings.writeString(OutsideCommands::kPagesSection, QStringLiteral("Home"), QStringLiteral("https://example.com/"));
    // Of the two configured pages, only the https one opens. The file URL adds one more message
    // instead, taking messages from 5 to 6.
    settings.writeString(OutsideCommands::kPagesSection, QStringLiteral("Forum"), QStringLiteral("file:///etc/passwd"));
    commands.Run(OutsideCommands::ID_PAGE_HOME);
    commands.Run(OutsideCommands::ID_PAGE_FORUM);
    EXPECT_EQ(host.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    EXPECT_EQ(host.messages.size(), 6);
}
