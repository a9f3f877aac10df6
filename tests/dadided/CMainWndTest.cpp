#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/ipc/IpcClient.h"
#include "tests/dadided/StationFixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

class CMainWndTest : public StationFixture
{
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        StringTable::setProgram(QStringLiteral("dadided"));
        ASSERT_TRUE(station->Create());
    }
    void TearDown() override
    {
        VopaSet &settings = VopaSet::instance();
        for (const char *key : {"UseDropDlg", "SelectAvailData", "HTMLSave", "HookKeys2"})
            settings.removeValue("Setting", QLatin1String(key));
        settings.removeValue("Option", "MultiWnd");
        settings.removeSection("Recent");
        StationFixture::TearDown();
    }

    // As another program sends it: through the station's endpoint.
    std::optional<LRESULT> send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageTimeout(station->windowId(), message, wParam, lParam, 5000);
    }
};

QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST_F(CMainWndTest, WithoutAnXServerTheHotKeysFailWithTheirMessage)
{
    // The test program has no display: the bridge answers "unsupported".
    EXPECT_TRUE(prompts.contains(LoadString(61264)));
    EXPECT_EQ(GetWindowTitle(station->windowId()), VopaNames::kDadidedTitle);
}

TEST_F(CMainWndTest, WithoutAnX11DisplayTheHotKeyMessageSaysWhy)
{
    // Under the test's offscreen platform, as on a native Wayland start
    // with no XWayland, the station reaches no X server: its message says
    // that the hot keys work on an X11 display (XWayland) only.
    ASSERT_TRUE(prompts.contains(LoadString(61264)));
    ASSERT_EQ(script.details.size(), 1);
    EXPECT_EQ(script.details.first(), LoadString(61342));
    EXPECT_TRUE(script.details.first().contains(QStringLiteral("X11")));
    EXPECT_TRUE(script.details.first().contains(QStringLiteral("XWayland")));
}

TEST_F(CMainWndTest, HotKeysRunTheirCommands)
{
    FakeWindow frame(VopaNames::kFrameClass, "frame");
    QSignalSpy received(station.get(), &CMainWnd::hotKeyReceived);
    for (UINT message = WM_VOPA_HOTKEY1; message <= WM_VOPA_HOTKEY6; ++message)
        EXPECT_EQ(send(message).value_or(-1), 1);
    flush();
    EXPECT_EQ(received.count(), 6);
    // Captures, fixed phrases and free text go to the capture work; new
    // paper and continue to the main program.
    EXPECT_EQ(capture->commands, (QList<int>{33121, 32771, 33185, 32775}));
    const auto shown = frame.recorder.of(WM_VOPA_SHOWMODE);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].wParam, 0u);
    EXPECT_EQ(shown[1].wParam, 10u);
}

TEST_F(CMainWndTest, OtherProgramsReachOnlyTheirMessages)
{
    // The address of a value of the station's own process is never taken
    // from outside.
    quint32 value = 0xDEAD;
    EXPECT_EQ(send(WM_VOPA_QUERYFOREGROUND, 1, LPARAM(&value)).value_or(-1), 0);
    EXPECT_EQ(value, 0xDEADu);
    EXPECT_EQ(SendWindowMessage(station.get(), WM_VOPA_QUERYFOREGROUND, 1, LPARAM(&value)), 1);
    EXPECT_EQ(value, 0u); // no capture source yet

    send(WM_VOPA_CAPTURE, 0, 1);
    send(WM_COMMAND, CMainWnd::ID_EXIT);
    flush();
    EXPECT_TRUE(capture->messages.isEmpty());
    EXPECT_TRUE(IsWindow(station->windowId()));

    // The clipping tool's image path, within its bound.
    EXPECT_EQ(SendCopyData(station->windowId(), 0, 0, QByteArray(512, 'a')).value_or(-1), 1);
    EXPECT_EQ(SendCopyData(station->windowId(), 0, 0, QByteArray(8193, 'a')).value_or(-1), 0);
    EXPECT_EQ(capture->messages, (QList<UINT>{WM_COPYDATA}));
}

TEST_F(CMainWndTest, TheHookProgramIsKnownOnlyByItsOwnWindow)
{
    FakeWindow stranger("other", VopaNames::kHookerTitle);
    EXPECT_EQ(send(WM_VOPA_HOOKERWINDOW, stranger.id()).value_or(-1), 1);
    EXPECT_EQ(station->HookerWindow(), 0u);

    FakeWindow hooker(VopaNames::kHookerClass, VopaNames::kHookerTitle);
    send(WM_VOPA_HOOKERWINDOW, hooker.id());
    EXPECT_EQ(station->HookerWindow(), hooker.id());
    // New keys in the settings reach the hook program.
    send(WM_VOPA_RELOADHOTKEYS);
    flush();
    const auto commands = hooker.recorder.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].wParam, ID_HOOKER_RELOADKEYS);
}

TEST_F(CMainWndTest, TheDropWindowRegistersWithItsOwnWindowOnly)
{
    writeBoxes({{"a", 1}, {"b", 2}});
    FakeWindow drop(QString(), VopaNames::kDadidedDropTitle);
    FakeWindow stranger(QString(), "something else");

    send(WM_VOPA_DROPWINDOW, 3, LPARAM(stranger.id()));
    send(WM_VOPA_DROPWINDOW, 0); // the close comes before the drop window
    flush();
    EXPECT_TRUE(stranger.recorder.messages.isEmpty());
    send(WM_VOPA_DROPWINDOW, 3, LPARAM(drop.id()));
    flush();
    ASSERT_EQ(drop.recorder.of(WM_VOPA_DROPWINDOW).size(), 1);
    EXPECT_EQ(drop.recorder.of(WM_VOPA_DROPWINDOW)[0].wParam, 9u); // closed as soon as it registered

    send(WM_VOPA_DROPWINDOW, 4, 1);
    EXPECT_EQ(station->TargetPath(), folderOf("b"));
    send(WM_VOPA_DROPWINDOW, 4, LPARAM(1) << 40); // no box index
    EXPECT_EQ(station->TargetPath(), folderOf("b"));

    VopaSet::instance().writeInt("Setting", "UseDropDlg", 0);
    send(WM_VOPA_DROPWINDOW, 4, 0);
    EXPECT_EQ(station->TargetPath(), folderOf("b")); // switched off: nothing
}

TEST_F(CMainWndTest, DroppedDataGoesToTheCaptureUnlessSkipped)
{
    EXPECT_EQ(send(WM_VOPA_ASKSAVEFORMAT).value_or(-1), 1);
    EXPECT_EQ(VopaSet::instance().getInt("Setting", "HTMLSave", -1), 1);
    send(WM_VOPA_DROPDATA, 7, 0);
    send(WM_VOPA_DROPDATA, 0, 0); // nothing dropped: no capture
    EXPECT_EQ(capture->messages, (QList<UINT>{WM_VOPA_DROPDATA}));
}

TEST_F(CMainWndTest, RequestsReachTheMainProgram)
{
    FakeWindow frame(VopaNames::kFrameClass, "frame");
    const struct
    {
        const char *what;
        std::function<void()> request;
        bool visible;
        int multiWindow;
        std::optional<WPARAM> posted;
    } cases[] = {
        {"new paper", [&] { station->OnNewPaper(); }, true, 0, 0},
        {"recent paper 3", [&] { station->OnRecentPaper(CMainWnd::ID_RECENT_FIRST + 2); }, true, 0, 3},
        {"continue", [&] { station->OnContinueEdit(); }, true, 0, 10},
        {"several windows wanted: a new one instead", [&] { station->OnNewPaper(); }, true, 1, std::nullopt},
        {"several windows, a hidden one still gets it", [&] { station->OnNewPaper(); }, false, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frame.recorder.messages.clear();
        frame.endpoint.setVisible(c.visible);
        VopaSet::instance().writeInt("Option", "MultiWnd", c.multiWindow);
        c.request();
        flush();
        const auto shown = frame.recorder.of(WM_VOPA_SHOWMODE);
        ASSERT_EQ(shown.size(), c.posted ? 1 : 0);
        if (c.posted) {
            EXPECT_EQ(shown[0].wParam, *c.posted);
        }
    }

    // The capture settings open in the main program's options.
    station->OnCaptureSettings();
    flush();
    EXPECT_EQ(frame.recorder.of(WM_VOPA_OPENOPTIONS).size(), 1);

    // While the options window of that title is open, nothing is asked.
    FakeWindow options(QString(), LoadString(61335));
    frame.recorder.messages.clear();
    station->OnNewPaper();
    station->OnRecentPaper(CMainWnd::ID_RECENT_FIRST);
    flush();
    EXPECT_TRUE(frame.recorder.messages.isEmpty());
}

TEST_F(CMainWndTest, TheTrayMenu)
{
    QByteArray keys = HookKeyTable::Encode(HookKeyTable::Defaults());
    keys[16 * 3] = char(0xFF), keys[16 * 3 + 1] = char(0xFF), keys[16 * 3 + 2] = char(0xFF),
                 keys[16 * 3 + 3] = char(0xFF); // continue: no key
    VopaSet::instance().writeBinary("Setting", "HookKeys2", keys);
    VopaSet::instance().writeString("Recent", "0", QString(30, QChar(u'長')) + ".txt");
    VopaSet::instance().writeString("Recent", "0P", "/papers/box");

    std::unique_ptr<QMenu> menu(station->BuildTrayMenu());
    const QStringList texts = actionTexts(menu.get());
    ASSERT_EQ(texts.size(), 22);
    EXPECT_EQ(texts[0], QStringLiteral("新しい紙\tCtrl+Shift+K"));
    EXPECT_EQ(texts[1], QStringLiteral("前回の続きから始める\t"));
    EXPECT_EQ(texts[3], QStringLiteral("定型文を呼び出す\tAlt+1"));
    EXPECT_EQ(texts[4], QStringLiteral("選択中の文書を取り込む\tCtrl+Shift+G"));
    EXPECT_EQ(texts[6], QStringLiteral("&1 %1\t[box]").arg(QString(25, QChar(u'長'))));
    EXPECT_EQ(texts[7], QStringLiteral("2"));
    EXPECT_EQ(texts[14], QStringLiteral("9"));
    EXPECT_EQ(texts.mid(15), (QStringList{"-", "最近使った紙の履歴削除", "-", "新しくしおりを作る", "-",
                                          "取り込みの設定...", "Vopa 常駐の終了"}));
    EXPECT_EQ(menu->defaultAction(), menu->actions().first());
}

TEST_F(CMainWndTest, ClearingTheRecentPapersAsksFirst)
{
    VopaSet::instance().writeString("Recent", "0", "a.txt");
    VopaSet::instance().writeString("Recent", "8P", "/x");
    script.NextAnswer(Prompt::Cancel);
    station->OnClearHistory();
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0"), QStringLiteral("a.txt"));

    prompts.clear();
    station->OnClearHistory();
    EXPECT_TRUE(VopaSet::instance().keys("Recent").isEmpty());
    EXPECT_EQ(prompts, (QStringList{LoadString(61307), LoadString(61281)}));
}

TEST_F(CMainWndTest, EndingTheStation)
{
    FakeWindow frame(VopaNames::kFrameClass, "frame");
    frame.endpoint.setVisible(true);
    FakeWindow hidden(VopaNames::kFrameClass, "hidden frame");
    FakeWindow tag(VopaNames::kTagClass, VopaNames::kTagClass);
    QSignalSpy closed(station.get(), &CMainWnd::stationClosed);

    send(WM_VOPA_DADIDEDEXIT, 0); // a main window runs: the station stays
    flush();
    EXPECT_EQ(closed.count(), 0);

    send(WM_VOPA_DADIDEDEXIT, 1);
    flush();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(IsWindow(station->windowId()));
    // The hidden fast-start window goes with it; the shown one and the tags
    // (a main window still runs) stay.
    EXPECT_EQ(hidden.recorder.of(WM_CLOSE).size(), 1);
    EXPECT_TRUE(frame.recorder.of(WM_CLOSE).isEmpty());
    EXPECT_TRUE(tag.recorder.of(WM_CLOSE).isEmpty());
}
