/*
 * Wires the main window's outside features into the frame. It registers their commands with texts,
 * keys and state callbacks, and builds the add-on toolbar, the hidden link list and, if the
 * profile asks for it, the ticker as panes of the main child. It then passes later frame events on
 * to those panes. Commands run through an OutsideCommands object that reaches the frame through
 * the embedded host. Panes are held by QPointer and the main child by a raw pointer that its
 * destroyed signal clears, so the forwarding calls check them before use.
 */
#include "app/outside/OutsideLinks.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/frame/ViewCommands.h"
#include "common/CommandIds.h"
#include "common/StringTable.h"
#include "panes/CAddOnBox.h"
#include "panes/CBinderCtrl.h"
#include "panes/CCMBOXCtrl.h"
#include "panes/CEditAdBar.h"
#include "platform/VopaSet.h"


namespace {

using Item = CommandTable::MenuItem;
// Ids passed to LoadString for the texts of the icon-size and hide-toolbar commands.
constexpr int kMenuIconSize = 62602;
constexpr int kMenuHideToolbar = 62603;

// One menu entry: the command id and its UTF-8 text, looked up by commandText.
struct OutsideCommand
{
    UINT id;
    const char *text;
};

// The menu texts; the toolbar's two come from its own menu.
const OutsideCommand kCommands[] = {
    {OutsideCommands::ID_ADDON_MANAGER, "ショートカットマネージャー..."},
    {OutsideCommands::ID_ADDON_TOOLBAR, "ショートカットツールバー\tF7"},
    {OutsideCommands::ID_UPDATE_CHECK, "最新バージョンの確認"},
    {OutsideCommands::ID_FEED_FETCHER, "RSSを取得"},
    {OutsideCommands::ID_PAGE_BROWSER_EXTENSION, "FireFoxプラグインはこちら"},
    {OutsideCommands::ID_PAGE_HOME, "ホームページ"},
    {OutsideCommands::ID_PAGE_FORUM, "ユーザーフォーラム"},
    {OutsideCommands::ID_PAGE_COMMUNITY, "コミュニティサイト"},
    {OutsideCommands::ID_PAGE_PORTABLE, "ポータブル版の最新バージョン"},
    {OutsideCommands::ID_DISABLED_F11, ""},
};

// The two toolbar commands take their text from the string table, the rest from kCommands; an id
// found in neither gets an empty QString.
QString commandText(UINT id)
{
    if (id == OutsideCommands::ID_ADDON_ICONSIZE)
        return LoadString(kMenuIconSize);
    if (id == OutsideCommands::ID_ADDON_HIDE)
        return LoadString(kMenuHideToolbar);
    for (const OutsideCommand &command : kCommands) {
        if (command.id == id)
            return QString::fromUtf8(command.text);
    }
    return {};
}

// F7 is bound to the add-on toolbar and F11 to ID_DISABLED_F11; every other command gets no
// shortcut.
QList<QKeySequence> commandKeys(UINT id)
{
    if (id == OutsideCommands::ID_ADDON_TOOLBAR)
        return {QKeySequence(Qt::Key_F7)};
    if (id == OutsideCommands::ID_DISABLED_F11)
        return {QKeySequence(Qt::Key_F11)};
    return {};
}

} // namespace

// m_host is declared before m_outside, so it is fully built when its address is handed to
// m_outside here.
OutsideLinks::OutsideLinks(const FrameContext &frame, CommandTable &commands, OutsideLinkHost::FrameRoads roads)
    : m_frame(frame)
    , m_host(frame, commands, *this, std::move(roads))
    , m_outside(&m_host)
{
}

// The lambdas behind these connections capture this; cutting them keeps a child or ticker
// destroyed later from writing into a dead object.
OutsideLinks::~OutsideLinks()
{
    QObject::disconnect(m_childGone);
    QObject::disconnect(m_tickerGone);
}

CAddOnBox *OutsideLinks::AddOnBar() const
{
    return m_addOnBar;
}

CEditAdBar *OutsideLinks::Ticker() const
{
    return m_ticker;
}

CCMBOXCtrl *OutsideLinks::LinkList() const
{
    return m_linkList;
}

// A missing key reads as 0, so the ticker is off unless the profile turns it on.
bool OutsideLinks::IsTickerWanted()
{
    return __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("ShowAdBar"), 0) != 0;
}

// panes.child and panes.list must already be set. The toolbar is built first, then the link list,
// then the ticker only if the profile wants it.
void OutsideLinks::CreatePanes(FramePanes &panes)
{
    m_child = panes.child;
    // The child can die before this object; clearing m_child lets RecalcLayout and
    // ApplyTickerSetting see that and do nothing.
    m_childGone = QObject::connect(m_child, &QObject::destroyed, [this] { m_child = nullptr; });
    m_addOnBar = new CAddOnBox(&m_host, m_child);
    m_child->SetPane(CMainChild::AddOnBar, m_addOnBar);
    CreateLinkList(panes);
    if (IsTickerWanted())
        CreateTicker();
}

void OutsideLinks::CreateTicker()
{
    m_ticker = new CEditAdBar(m_host.Services(), m_child);
    m_child->SetPane(CMainChild::TickerBar, m_ticker);
    // Its room is given back before the layout its close asks for runs.
    QObject::disconnect(m_tickerGone);
    // Any earlier watcher was cut just above, so exactly one connection clears the pane slot. The
    // slot is cleared only while the main child still lives.
    m_tickerGone = QObject::connect(m_ticker, &QObject::destroyed, [this] {
        if (m_child)
            m_child->SetPane(CMainChild::TickerBar, nullptr);
    });
}

// Each call either creates the ticker, deletes it, or returns early with no relayout.
void OutsideLinks::ApplyTickerSetting()
{
    if (!m_child)
        return;
    const bool wanted = IsTickerWanted();
    if (wanted && !m_ticker) {
        CreateTicker();
        // The ticker is made after the child may already be visible, and a widget added then stays
        // hidden until shown.
        m_ticker->show();
    } else if (!wanted && m_ticker) {
        // Deleting it nulls the QPointer and fires the destroyed lambda, which empties the pane
        // slot before the relayout below.
        delete m_ticker.data();
    } else {
        return;
    }
    m_child->RecalcLayout();
}

void OutsideLinks::CreateLinkList(FramePanes &panes)
{
    // The link list shares the paper list's place in the dock; the dock
    // shows one of the two at a time.
    m_linkList = new CCMBOXCtrl(&m_host, panes.list->parentWidget());
    // It stays hidden and disabled until the dock switches to it. Storing it in panes lets the
    // frame's other code find it.
    m_linkList->hide();
    m_linkList->setEnabled(false);
    panes.linkList = m_linkList;
}

void OutsideLinks::RegisterCommands(CommandTable &commands)
{
    // The two toolbar commands come first, then the ten of kCommands in table order, giving twelve
    // commands built the same way.
    QList<UINT> ids = {OutsideCommands::ID_ADDON_ICONSIZE, OutsideCommands::ID_ADDON_HIDE};
    for (const OutsideCommand &command : kCommands)
        ids.append(command.id);
    for (const UINT id : std::as_const(ids)) {
        CommandTable::Command command;
        command.text = commandText(id);
        command.keys = commandKeys(id);
        // State is asked for each time it is needed, so it follows OutsideCommands without this
        // object pushing updates; only the toolbar command is checkable.
        command.enabled = [id] { return OutsideCommands::IsEnabled(id); };
        if (id == OutsideCommands::ID_ADDON_TOOLBAR)
            command.checked = [id] { return OutsideCommands::IsChecked(id); };
        command.run = [this, id] { m_outside.Run(id); };
        commands.Add(id, command);
    }

    CommandTable::Command links;
    links.text = QStringLiteral("リンク集");
    // The link-list command is enabled only when the list exists and holds at least one link. It
    // shows as checked while the frame is in link-box mode.
    links.enabled = [this] { return m_linkList && !m_linkList->Links().isEmpty(); };
    links.checked = [this] { return m_frame.settings.m_bLinkBoxMode != 0; };
    links.run = [this] { ToggleLinkList(); };
    commands.Add(ID_LINK_LIST, links);
    // Held while there are no links: pointed at, the item says why.
    const QString why = QStringLiteral("リンク集にはリンクがありません（プログラムのフォルダの cmbox.txt から読みます）。");
    // The status tip is set on the action the table made, so Add must come first.
    commands.Action(ID_LINK_LIST)->setStatusTip(why);
}

QList<CommandTable::MenuItem> OutsideLinks::MenuLayout()
{
    constexpr UINT kSeparator = CommandTable::kSeparator;
    return {OutsideCommands::ID_ADDON_TOOLBAR,
            OutsideCommands::ID_ADDON_MANAGER,
            ID_LINK_LIST,
            kSeparator,
            OutsideCommands::ID_UPDATE_CHECK,
            {QStringLiteral("Webサイト"),
             {OutsideCommands::ID_PAGE_HOME, OutsideCommands::ID_PAGE_FORUM, OutsideCommands::ID_PAGE_COMMUNITY,
              OutsideCommands::ID_PAGE_BROWSER_EXTENSION, OutsideCommands::ID_PAGE_PORTABLE}},
            kSeparator};
}

void OutsideLinks::ReloadAddOns()
{
    if (m_addOnBar)
        m_addOnBar->LoadAddOns();
}

// Nothing advances until the ticker's first cycle is no longer pending.
void OutsideLinks::AdvanceTicker()
{
    if (m_ticker && !m_ticker->IsFirstCyclePending())
        m_ticker->Advance(false, 1);
}

void OutsideLinks::RedrawTicker()
{
    if (m_ticker)
        m_ticker->repaint();
}

void OutsideLinks::RecalcLayout()
{
    // The value is stored in the shared frame settings before the relayout, so the layout sees the
    // current profile value.
    m_frame.settings.m_bAddCheck = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("AddCheck"), 0);
    if (m_child)
        m_child->RecalcLayout();
}

// Leaving link-box mode goes through the host; entering it goes through the view commands.
void OutsideLinks::ToggleLinkList()
{
    if (m_frame.settings.m_bLinkBoxMode)
        m_host.LeaveLinkBox();
    else
        m_frame.parts.viewCommands->SetLinkBoxMode(TRUE);
}
