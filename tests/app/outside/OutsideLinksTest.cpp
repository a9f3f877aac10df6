// The main window's links to the outside, with real programs: the add-on
// toolbar (F7, its programs started with their argument lists, its menu),
// the outside commands and their rules, the manual update check, the link
// list in the paper list's place, and the news ticker (off unless it is
// wanted and configured, advancing with papers, closing safely).

#include "tests/app/PaperRoadFixture.h"
#include "tests/app/StandInPrograms.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameMenus.h"
#include "app/frame/FrameSettings.h"
#include "app/outside/OutsideLinks.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CAddOnBox.h"
#include "panes/CBinderCtrl.h"
#include "panes/CCMBOXCtrl.h"
#include "panes/CEditAdBar.h"
#include "panes/CEditAdBarCtrl.h"
#include "panes/CEditAdBarFrame.h"
#include "panes/CHintDlg.h"
#include "panes/CTopicBox.h"
#include "panes/OutsideCommands.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "platform/net/NetPolicy.h"
#include "platform/net/http/NetTls.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>

namespace {

constexpr int kWebWait = 10000;

// Receives what would go to the desktop's browser.
class DesktopCatcher : public QObject
{
    Q_OBJECT

public:
    DesktopCatcher()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// A main window whose program folder is a temporary one of stand-ins. The
// ticker is wanted (Setting/ShowAdBar) but no ticker server is named.
class OutsideLinksTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        UseProgramFolder(programs.path());
        write(box + "/memo \"x\" y.txt", "memo");
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 1);
        prepareOutside();
    }
    virtual void prepareOutside() {}

    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        UseProgramFolder({});
        for (const char *section : {"ADDON", "Network", "WebPages"})
            VopaSet::instance().removeSection(QString::fromLatin1(section));
    }

    OutsideLinks &outside() { return frame->Outside(); }
    CommandTable &table() { return frame->Commands(); }
    int paperTop() const { return frame->Editor()->geometry().top(); }

    // The ids of every item of the menu bar.
    QList<UINT> menuItems() const
    {
        QList<UINT> ids;
        for (QMenu *menu : frame->Menus().Menus()) {
            for (QAction *action : menu->actions())
                ids.append(action->data().toUInt());
        }
        return ids;
    }

    void addOn(int n, const QString &program, int kind)
    {
        VopaSet &settings = VopaSet::instance();
        const QString key = QString::number(n);
        settings.writeInt(QStringLiteral("ADDON"), QStringLiteral("count"), n + 1);
        settings.writeInt(QStringLiteral("ADDON"), key, 1);
        settings.writeString(QStringLiteral("ADDON"), key + u'T', QStringLiteral("tool %1").arg(n));
        settings.writeString(QStringLiteral("ADDON"), key + u'P', program);
        settings.writeInt(QStringLiteral("ADDON"), key + u'S', kind);
    }

    QTemporaryDir programs;
};

} // namespace

TEST_F(OutsideLinksTest, F7ShowsTheToolbarWhoseProgramsStartWithTheirArgumentLists)
{
    CAddOnBox *bar = outside().AddOnBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::AddOnBar), bar);
    frame->resize(900, 600);
    frame->show();
    EXPECT_FALSE(bar->isVisible());
    const int top = paperTop();

    const UINT f7 = table().CommandOfKey(QKeySequence(Qt::Key_F7));
    ASSERT_EQ(f7, OutsideCommands::ID_ADDON_TOOLBAR);
    table().Run(f7);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 36);
    EXPECT_EQ(paperTop(), top + 36);
    table().Update(table().Action(f7));
    EXPECT_TRUE(table().Action(f7)->isChecked());

    // The add-on manager changed the section: the toolbar reads it again.
    const QString paperTool = makeRecorder(programs.filePath(QStringLiteral("paper tool")));
    const QString boxTool = makeRecorder(programs.filePath(QStringLiteral("boxtool")));
    addOn(0, paperTool, CAddOnBox::PaperPath);
    addOn(1, boxTool, CAddOnBox::BoxFolder);
    SendWindowMessage(frame.get(), WM_VOPA_ADDONRELOAD);
    ASSERT_EQ(bar->ShownCount(), 2);

    // Over a button, its title waits in the frame's hint popup.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::mouseMove(bar, QPoint(12 + 36 + 4, 10));
    EXPECT_EQ(frame->Hint()->m_strHint, QStringLiteral("tool 1"));
    EXPECT_TRUE(frame->Hint()->IsTimerRunning(CHintDlg::kRestTimer));

    // A click starts the program by its path with the paper's path or the
    // box folder as one argument, quotes and spaces as they are.
    ASSERT_TRUE(open(QStringLiteral("memo \"x\" y.txt")));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(12 + 4, 10));
    EXPECT_EQ(recordedArguments(paperTool), QStringList{box + "/memo \"x\" y.txt"});
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(12 + 36 + 4, 10));
    EXPECT_EQ(recordedArguments(boxTool), QStringList{box});

    // The toolbar's menu runs the frame's commands: small icons, then hidden.
    auto menuOfBar = [&](int choice) {
        modal.NextMenu([choice](QMenu &menu) { return menu.actions().value(choice); });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(bar, &event);
    };
    menuOfBar(0);
    EXPECT_EQ(modal.menus.last(), (QStringList{"アイコンサイズ変更", "ショートカットツールバーの非表示"}));
    EXPECT_EQ(__GetProfileInt(QStringLiteral("ADDON"), QStringLiteral("IconBig"), 1), 0);
    EXPECT_EQ(bar->height(), 20);
    EXPECT_EQ(bar->Pitch(), 16);
    EXPECT_EQ(paperTop(), top + 20);
    menuOfBar(1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("AddCheck"), 1), 0);
    EXPECT_EQ(paperTop(), top);

    // F7 twice leaves the toolbar as it was.
    table().Run(f7);
    table().Run(f7);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(frame->Settings().m_bAddCheck, 0);
    EXPECT_EQ(paperTop(), top);
}

TEST_F(OutsideLinksTest, TheOutsideProgramsStartFromTheProgramFolderWithTheirArgumentLists)
{
    const QString rennow = makeRecorder(programs.filePath(QStringLiteral("rennow")));
    const QString manager = makeRecorder(programs.filePath(QStringLiteral("ADDON")));
    QDir(programs.path()).mkdir(QStringLiteral("lorrin"));
    const QString fetcher = makeRecorder(programs.filePath(QStringLiteral("lorrin/lorrin")));
    frame->show();

    // The manual update check, from its menu item.
    QAction *check = table().Action(OutsideCommands::ID_UPDATE_CHECK);
    ASSERT_TRUE(menuItems().contains(OutsideCommands::ID_UPDATE_CHECK));
    table().Update(check);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    EXPECT_EQ(recordedArguments(rennow), (QStringList{"/version:Vopadesk", "Direct", "/Mode:Manual"}));

    table().Run(OutsideCommands::ID_ADDON_MANAGER);
    EXPECT_EQ(recordedArguments(manager), QStringList{"vopa"});

    // The feed fetcher's command line is shown first, then run.
    table().Run(OutsideCommands::ID_FEED_FETCHER);
    const QStringList fetched = recordedArguments(fetcher);
    ASSERT_EQ(fetched.size(), 3);
    EXPECT_EQ(fetched[0], box + "/Lorrin.lst");
    EXPECT_EQ(fetched[1], box);
    EXPECT_EQ(fetched[2], QString::number(frame->windowId()));
    EXPECT_TRUE(modal.texts.last().startsWith(fetcher + " \""));
}

TEST_F(OutsideLinksTest, EachOutsideCommandHasItsPlaceAndRunsOnlyAsItsRuleAllows)
{
    DesktopCatcher desktop;
    frame->show();
    const QList<UINT> items = menuItems();
    for (const UINT id : QList<UINT>{OutsideCommands::ID_ADDON_TOOLBAR, OutsideCommands::ID_ADDON_MANAGER, ID_LINK_LIST,
                          OutsideCommands::ID_UPDATE_CHECK, OutsideCommands::ID_PAGE_BROWSER_EXTENSION,
                          OutsideCommands::ID_PAGE_HOME, OutsideCommands::ID_PAGE_FORUM,
                          OutsideCommands::ID_PAGE_COMMUNITY, OutsideCommands::ID_PAGE_PORTABLE})
        EXPECT_TRUE(items.contains(id)) << id;
    // The toolbar's own menu and the keys hold the rest.
    for (const UINT id : QList<UINT>{OutsideCommands::ID_ADDON_ICONSIZE, OutsideCommands::ID_ADDON_HIDE,
                          OutsideCommands::ID_FEED_FETCHER, OutsideCommands::ID_DISABLED_F11}) {
        EXPECT_FALSE(items.contains(id)) << id;
        EXPECT_TRUE(table().Contains(id)) << id;
    }

    // F11 does nothing; the link list is held while there are no links.
    ASSERT_EQ(table().CommandOfKey(QKeySequence(Qt::Key_F11)), OutsideCommands::ID_DISABLED_F11);
    EXPECT_FALSE(table().Run(OutsideCommands::ID_DISABLED_F11));
    EXPECT_FALSE(table().IsEnabled(ID_LINK_LIST));
    EXPECT_FALSE(table().Run(ID_LINK_LIST));
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);

    // The maker's pages are settings: only an http or https address leaves.
    VopaSet::instance().writeString(OutsideCommands::kPagesSection, QStringLiteral("Home"),
                                    QStringLiteral("https://example.com/home"));
    VopaSet::instance().writeString(OutsideCommands::kPagesSection, QStringLiteral("Forum"),
                                    QStringLiteral("javascript:alert(1)"));
    const qsizetype messages = modal.texts.size();
    EXPECT_TRUE(table().Run(OutsideCommands::ID_PAGE_HOME));
    EXPECT_TRUE(table().Run(OutsideCommands::ID_PAGE_FORUM));
    EXPECT_TRUE(table().Run(OutsideCommands::ID_PAGE_COMMUNITY));
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/home"))});
    EXPECT_EQ(modal.texts.mid(messages), QStringList(2, QStringLiteral("このページの場所が設定されていません。")));
}

// The switch alone makes the ticker: without a ticker server it fetches
// nothing and, with no offline entries either, says nothing is configured.
TEST_F(OutsideLinksTest, TheTickerFollowsItsSwitchWithOrWithoutAServer)
{
    CEditAdBar *bar = outside().Ticker();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::TickerBar), bar);
    EXPECT_TRUE(frame->MainChild()->LayoutInput().tickerBar);
    ASSERT_TRUE(WaitUntil([bar] { return !bar->IsFirstCyclePending(); }));
    EXPECT_FALSE(bar->IsDownloading());
    EXPECT_EQ(bar->Frame(CEditAdBarFrame::kLeft)->Item(CEditAdBarCtrl::kHeadline)->text(),
              QStringLiteral("ニュースの配信元が設定されていません。"));
    frame->NewPaper(TRUE, TRUE);

    const struct
    {
        int shown;
        const char *host;
        bool wanted;
    } cases[] = {
        {0, "", false}, {1, "", true}, {0, "news.example.com", false}, {1, "https://news.example.com/", true},
        {1, "news.example.com", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), c.shown);
        VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kTickerHostKey, QString::fromLatin1(c.host));
        EXPECT_EQ(OutsideLinks::IsTickerWanted(), c.wanted);
    }
}

namespace {

// The link list of a program folder with "cmbox.txt": a page of the
// folder, then a web address.
class OutsideLinkListTest : public OutsideLinksTest
{
protected:
    void prepareOutside() override
    {
        TestFiles::writeFile(programs.filePath(QStringLiteral("cmbox.txt")),
                             "ヘルプ,help.html\r\nホーム,https://example.com/\r\n");
        TestFiles::writeFile(programs.filePath(QStringLiteral("help.html")),
                             "<html><head><title>help</title></head><body>help</body></html>");
    }
};

} // namespace

TEST_F(OutsideLinkListTest, TheLinkListTakesThePaperListsPlaceAndOpensItsFirstLink)
{
    DesktopCatcher desktop;
    frame->show();
    CCMBOXCtrl *links = outside().LinkList();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->topLevelItemCount(), 2);
    EXPECT_EQ(frame->Panes().linkList, links);
    EXPECT_FALSE(links->isVisible());

    ASSERT_TRUE(table().Run(ID_LINK_LIST));
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 1);
    // It stands where the paper list stood.
    EXPECT_EQ(links->parentWidget(), frame->PaperList()->parentWidget());
    EXPECT_TRUE(links->isVisible());
    EXPECT_FALSE(frame->PaperList()->isVisible());
    IWebBrowser *browser = frame->MainHost()->GetBrowser();
    ASSERT_NE(browser, nullptr);
    const QString help = programs.filePath(QStringLiteral("help.html"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->GetLocationURL() == help; }, kWebWait));
    EXPECT_TRUE(frame->MainHost()->isVisibleTo(frame.get()));

    // A click on the web link goes to the desktop's browser.
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {},
                      links->visualItemRect(links->topLevelItem(1)).center());
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});

    // Again: the paper list is back, with a new paper.
    ASSERT_TRUE(open(QStringLiteral("memo \"x\" y.txt")));
    ASSERT_TRUE(table().Run(ID_LINK_LIST));
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_FALSE(links->isVisible());
    EXPECT_TRUE(frame->PaperList()->isVisible());
    EXPECT_TRUE(frame->IsNewPaper());
}

TEST_F(OutsideLinkListTest, TheBoxTabsLinkRowShowsTheLinkListAndATabBringsThePaperListBack)
{
    DesktopCatcher desktop;
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("CMBOX"), 1);
    frame->show();
    CTopicBox *tabs = frame->TabStrip();
    tabs->resize(50, 400);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Geometry().LinkRowRect().center());
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 1);
    EXPECT_EQ(tabs->m_bLinkBox, 1);
    EXPECT_TRUE(outside().LinkList()->isVisible());
    EXPECT_FALSE(frame->PaperList()->isVisible());
    // A tab: the paper list is back, with a new paper.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTrayRect(1, TRUE, FALSE).center());
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_EQ(tabs->m_bLinkBox, 0);
    EXPECT_TRUE(frame->PaperList()->isVisible());
    EXPECT_FALSE(outside().LinkList()->isVisible());
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 1);
}

TEST_F(OutsideLinkListTest, TheUpdateCheckLeavesTheLinkListForANewPaperFirst)
{
    frame->show();
    ASSERT_TRUE(table().Run(ID_LINK_LIST));
    ASSERT_EQ(frame->Settings().m_bLinkBoxMode, 1);
    const QString rennow = makeRecorder(programs.filePath(QStringLiteral("rennow")));
    table().Run(OutsideCommands::ID_UPDATE_CHECK);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_TRUE(frame->PaperList()->isVisible());
    EXPECT_EQ(recordedArguments(rennow), (QStringList{"/version:Vopadesk", "Direct", "/Mode:Manual"}));
}

namespace {

const QByteArray kEntries = "一\t見出し一\t補足\t右\thttps://example.com/1\r\n"
                            "二\t見出し二\t補足\t右\thttps://example.com/2\r\n"
                            "三\t見出し三\t補足\t右\thttps://example.com/3\r\n";

// The ticker wanted, with the local test server as its ticker server.
class OutsideTickerTest : public OutsideLinksTest
{
protected:
    void prepareOutside() override
    {
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
        server.setBody(QStringLiteral("/ticker/Zorin/AdTime.txt"), "2024/05/01 10:00:00\r\n");
        server.setBody(QStringLiteral("/ticker/Zorin/AdData.txt"), kEntries);
        VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kTickerHostKey, server.host());
    }
    void TearDown() override
    {
        OutsideLinksTest::TearDown();
        NetTls::SetTestCertificateAuthority({});
    }

    // The bar once its first download has been handled.
    CEditAdBar *shownTicker()
    {
        CEditAdBar *bar = outside().Ticker();
        if (!bar || !WaitUntil([bar] { return !bar->IsFirstCyclePending(); }))
            return nullptr;
        return bar;
    }
    static QString headline(CEditAdBar *bar)
    {
        return bar->Frame(CEditAdBarFrame::kLeft)->Item(CEditAdBarCtrl::kHeadline)->text();
    }

    TestHttpsServer server;
};

// The ticker wanted, no ticker server, and the offline entries installed in
// the program folder.
class OutsideOfflineTickerTest : public OutsideLinksTest
{
protected:
    void prepareOutside() override { write(programs.filePath(QStringLiteral("AdDataOffline.txt")), kEntries); }
};

} // namespace

// Without a ticker server the bar is there all the same and shows the
// offline entries, stepping with the papers; nothing is fetched.
TEST_F(OutsideOfflineTickerTest, TheOfflineEntriesShowWithoutAServer)
{
    frame->show();
    CEditAdBar *bar = outside().Ticker();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitUntil([bar] { return !bar->IsFirstCyclePending(); }));
    EXPECT_FALSE(bar->IsDownloading());
    EXPECT_TRUE(bar->OnlineEntries().isEmpty());
    CEditAdBarCtrl *headline = bar->Frame(CEditAdBarFrame::kLeft)->Item(CEditAdBarCtrl::kHeadline);
    EXPECT_EQ(headline->text(), QStringLiteral("見出し一"));
    EXPECT_EQ(headline->Link(), QStringLiteral("https://example.com/1"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), PaneLayout::kTickerHeight);
    ASSERT_TRUE(open(QStringLiteral("memo \"x\" y.txt")));
    EXPECT_EQ(headline->text(), QStringLiteral("見出し二"));
}

TEST_F(OutsideTickerTest, TheTickerAdvancesWithPapersAndItsCloseBoxGivesItsRoomBack)
{
    frame->show();
    CEditAdBar *bar = shownTicker();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::TickerBar), bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), PaneLayout::kTickerHeight);
    // New data shows the last entry first (the stored index 0 wraps).
    EXPECT_EQ(bar->AdIndex(), 3);
    EXPECT_EQ(headline(bar), QStringLiteral("見出し三"));

    // An opened paper shows the next entry.
    ASSERT_TRUE(open(QStringLiteral("memo \"x\" y.txt")));
    EXPECT_EQ(bar->AdIndex(), 1);
    EXPECT_EQ(headline(bar), QStringLiteral("見出し一"));

    // "×": the bar goes, and the paper takes its room.
    const int top = paperTop();
    QPointer<CEditAdBar> gone(bar);
    bar->Frame(CEditAdBarFrame::kRight)->Item(CEditAdBarCtrl::kClose)->Click();
    // The window's event loop deletes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    EXPECT_EQ(outside().Ticker(), nullptr);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::TickerBar), nullptr);
    EXPECT_EQ(paperTop(), top - PaneLayout::kTickerHeight);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 1), 0);
    frame->NewPaper(TRUE, TRUE);
}

TEST_F(OutsideTickerTest, TheWindowClosesSafelyRightAfterTheCloseBoxAndDuringADownload)
{
    frame->show();
    CEditAdBar *bar = shownTicker();
    ASSERT_NE(bar, nullptr);
    // The bar is still there, to be deleted later, when the window goes.
    bar->Frame(CEditAdBarFrame::kRight)->Item(CEditAdBarCtrl::kClose)->Click();
    frame.reset();

    // A window made while the server holds its answer goes mid-download.
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 1);
    TestHttpsServer::Response held;
    held.hold = true;
    server.setResponse(QStringLiteral("/ticker/Zorin/AdTime.txt"), held);
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->Create());
    ASSERT_NE(outside().Ticker(), nullptr);
    EXPECT_TRUE(outside().Ticker()->IsDownloading());
    frame->show();
    frame.reset();
    EXPECT_EQ(VopaSet::instance().getString(QStringLiteral("Setting"), QStringLiteral("AdTime")),
              QStringLiteral("20240501100000"));
}

#include "OutsideLinksTest.moc"
