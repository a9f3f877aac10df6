/*
 * Maps the command ids to their handlers. Handles and IsEnabled give the menu's update state, and
 * Run dispatches. Each handler either flips a setting in VopaSet and has the host lay out again,
 * or starts an outside program or web page through the host. Most programs go through StartOrSay,
 * which reports a failure to start. Web page addresses come from the WebPages section and are
 * opened only when they parse as web addresses.
 */
#include "panes/OutsideCommands.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "panes/OutsideCommandHost.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/net/NetPolicy.h"

#include <QDir>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kAddCheck = QStringLiteral("AddCheck");
const QString kAddOn = QStringLiteral("ADDON");
const QString kIconBig = QStringLiteral("IconBig");
// String table ids for the messages shown through LoadString.
constexpr int kUpdateRunning = 62605;
constexpr int kPageNotConfigured = 62606;

} // namespace

const QString OutsideCommands::kPagesSection = QStringLiteral("WebPages");

OutsideCommands::OutsideCommands(OutsideCommandHost *host)
    : m_host(host)
{
}

bool OutsideCommands::Handles(UINT id)
{
    switch (id) {
    case ID_ADDON_MANAGER:
    case ID_ADDON_TOOLBAR:
    case ID_ADDON_ICONSIZE:
    case ID_ADDON_HIDE:
    case ID_UPDATE_CHECK:
    case ID_FEED_FETCHER:
    case ID_DISABLED_F11:
        return true;
    default:
        // Web page commands count as handled only through their settings key, so adding a page
        // means adding a key in PageKey.
        return !PageKey(id).isEmpty();
    }
}

bool OutsideCommands::IsEnabled(UINT id)
{
    return Handles(id) && id != ID_DISABLED_F11;
}

bool OutsideCommands::IsChecked(UINT id)
{
    return id == ID_ADDON_TOOLBAR && VopaSet::instance().getInt(kOption, kAddCheck, 0) != 0;
}

bool OutsideCommands::Run(UINT id)
{
    // A disabled command that is one of these, F11, is swallowed and reported as handled; an
    // unknown id gives false.
    if (!IsEnabled(id))
        return Handles(id);
    switch (id) {
    case ID_ADDON_MANAGER:
        OnAddOnManager();
        break;
    case ID_ADDON_TOOLBAR:
        OnToggleAddOnBar();
        break;
    case ID_ADDON_ICONSIZE:
        OnToggleIconSize();
        break;
    case ID_ADDON_HIDE:
        OnHideAddOnBar();
        break;
    case ID_UPDATE_CHECK:
        OnCheckUpdate();
        break;
    case ID_FEED_FETCHER:
        OnFeedFetcher();
        break;
    default:
        OnWebPage(id);
        break;
    }
    return true;
}

QString OutsideCommands::PageKey(UINT id)
{
    switch (id) {
    case ID_PAGE_BROWSER_EXTENSION:
        return QStringLiteral("BrowserExtension");
    case ID_PAGE_HOME:
        return QStringLiteral("Home");
    case ID_PAGE_FORUM:
        return QStringLiteral("Forum");
    case ID_PAGE_COMMUNITY:
        return QStringLiteral("Community");
    case ID_PAGE_PORTABLE:
        return QStringLiteral("PortableDownload");
    default:
        return {};
    }
}

void OutsideCommands::StartOrSay(const QString &program, const QStringList &args, const QString &what)
{
    if (!m_host->StartProgram(program, args))
        m_host->ShowMessage(QStringLiteral("%1を起動できませんでした。").arg(what));
}

void OutsideCommands::OnAddOnManager()
{
    StartOrSay(ProgramPath(QStringLiteral("ADDON")), {QStringLiteral("vopa")}, QStringLiteral("ショートカットマネージャー"));
}

void OutsideCommands::OnToggleAddOnBar()
{
    VopaSet &settings = VopaSet::instance();
    // Flips between 0 and 1, with a missing setting read as hidden.
    const int shown = settings.getInt(kOption, kAddCheck, 0) ? 0 : 1;
    settings.writeInt(kOption, kAddCheck, shown);
    // The hint is made only when the toolbar is being shown.
    if (shown)
        m_host->CreateHint();
    m_host->RecalcLayout();
}

void OutsideCommands::OnToggleIconSize()
{
    VopaSet &settings = VopaSet::instance();
    // A missing setting counts as big icons, so the first toggle switches to small.
    settings.writeInt(kAddOn, kIconBig, settings.getInt(kAddOn, kIconBig, 1) ? 0 : 1);
    m_host->ReloadAddOnBar();
    m_host->RecalcLayout();
    m_host->RedrawTicker();
}

void OutsideCommands::OnHideAddOnBar()
{
    VopaSet::instance().writeInt(kOption, kAddCheck, 0);
    m_host->RecalcLayout();
}

void OutsideCommands::OnCheckUpdate()
{
    // The paper list comes back before the update check runs.
    if (m_host->IsLinkBoxMode())
        m_host->LeaveLinkBox();
    // While the update tool's window exists, only a message is shown and no second copy is
    // started.
    if (FindWindow(VopaNames::kRennowClass)) {
        m_host->ShowMessage(LoadString(kUpdateRunning));
        return;
    }
    // The update tool tells the outcome itself, "not configured" included.
    StartOrSay(ProgramPath(VopaNames::kRennowProgram),
               {VopaSwitches::kRennowVersion + VopaNames::kEdition, VopaSwitches::kRennowDirect,
                VopaSwitches::kRennowManual},
               QStringLiteral("最新バージョンの確認"));
}

void OutsideCommands::OnFeedFetcher()
{
    m_host->RebuildFeedPage();
    const QString box = m_host->CurrentBoxFolder();
    // Unlike the other programs, this one is not started through StartOrSay.
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("lorrin/lorrin"));
    // The list file, the box folder and the frame's window id, which the fetcher reports to.
    const QStringList args = {QDir(box).filePath(QStringLiteral("Lorrin.lst")), box,
                              QString::number(m_host->FrameWindowId())};
    // The command line is shown before it runs, each argument quoted.
    QString shown = program;
    for (const QString &arg : args)
        shown += QStringLiteral(" \"") + arg + u'"';
    m_host->ShowMessage(shown);
    m_host->StartProgram(program, args);
}

void OutsideCommands::OnWebPage(UINT id)
{
    // Whitespace is trimmed, so an address with stray spaces still opens.
    const QString address = VopaSet::instance().getString(kPagesSection, PageKey(id)).trimmed();
    // Strict parsing, together with IsWebUrl, turns an empty or malformed address into the "not
    // configured" message.
    const QUrl url(address, QUrl::StrictMode);
    if (!NetPolicy::IsWebUrl(url)) {
        m_host->ShowMessage(LoadString(kPageNotConfigured));
        return;
    }
    m_host->OpenUrl(url);
}
