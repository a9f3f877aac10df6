/*
 * Builds the main window's caption from the current box, the open paper and the settings, and
 * keeps the window's placement in the profile section "Window\Main". RegisterCommands ties the
 * topmost, menu-row, layout-reset and placement-reset commands to the toggles and resets below,
 * which change the state, apply it, refresh the caption and write the setting. At start-up,
 * LoadWindowState reads a rect and zoom, and ShowPlacement applies them while a lazily made
 * UserPlacement records them; PlaceAsAsked reports later user-requested placements to it, and
 * SaveWindowState writes back what it reports. ResetLayout sets the noLayoutSave flag shared with
 * the frame before it closes the window.
 */
#include "app/frame/WindowState.h"

#include "app/frame/CIVApp.h"
#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/frame/ForegroundRequest.h"
#include "app/frame/UserPlacement.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "editors/IWebBrowser.h"
#include "panes/CMyDockBar.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/ScreenFit.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/codec/CodeNames.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");
const QString kWindowMain = QStringLiteral("Window\\Main");

// The size used when "CX" or "CY" is missing, when a missing "X" or "Y" is centred, and for the
// placement reset.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 400;

int profileInt(const QString &section, const QString &key, int defaultValue)
{
    return __GetProfileInt(section, key, defaultValue);
}

// Whether the stored placement began left of or above the screens' origin,
// which is read as 0: it was not on the screens.
bool storedBeyondTheOrigin()
{
    // A missing key reads as 0, so a window with no stored placement counts as within the screens.
    return profileInt(kWindowMain, QStringLiteral("X"), 0) < 0 || profileInt(kWindowMain, QStringLiteral("Y"), 0) < 0;
}

QSize screenSize(const QWidget *window)
{
    // Falls back to the primary screen when the window is null or has no screen yet, and to 1024 x
    // 768 when there is no screen at all.
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

} // namespace

WindowState::WindowState(const FrameContext &frame, int &noLayoutSave)
    : m_frame(frame)
    , m_bNoLayoutSave(noLayoutSave)
{
}

WindowState::~WindowState() = default;

void WindowState::RegisterCommands(CommandTable &commands)
{
    CommandTable::Command topMost;
    topMost.text = LoadString(61468);
    // The checked state is read from the settings each time the menu asks, so it follows changes
    // made elsewhere.
    topMost.checked = [this] { return m_frame.settings.m_bTopMost != 0; };
    topMost.run = [this] { ToggleTopMost(); };
    commands.Add(ID_TOPMOST, topMost);

    CommandTable::Command menuRow;
    menuRow.text = LoadString(61469);
    menuRow.checked = [this] { return m_frame.panes.child && m_frame.panes.child->m_bShowMenu; };
    menuRow.run = [this] { ToggleMenuRow(); };
    commands.Add(ID_SHOW_MENU_ROW, menuRow);

    // Positional fields: only the text and the run action are given; the placement reset gets no
    // text and is left out of MenuLayout.
    commands.Add(ID_RESET_LAYOUT, {LoadString(61470), {}, {}, {}, {}, [this] { ResetLayout(); }});
    commands.Add(ID_RESET_PLACEMENT, {{}, {}, {}, {}, {}, [this] { ResetPlacement(); }});
}

QList<CommandTable::MenuItem> WindowState::MenuLayout()
{
    return {ID_TOPMOST, ID_SHOW_MENU_ROW, CommandTable::kSeparator, ID_RESET_LAYOUT};
}

// ---- the caption -------------------------------------------------------------------

QString WindowState::GetTitleBase()
{
    return LoadString(IDS_PROGRAM_TITLE);
}

QString WindowState::CharsetDisplayName(const QString &charset)
{
    // Names compare without regard to case; others are shown as they are.
    const QString lower = charset.toLower();
    // The lookup takes the lowered name, and an unchanged result means no display name:
    // "Shift_JIS" keeps that spelling if the lookup returns "shift_jis".
    const QString shown = CodeNames::displayName(lower);
    return shown == lower ? charset : shown;
}

QString WindowState::CaptionText(const CaptionFacts &facts)
{
    QString caption;
    // Caption names the place: box "Work" with sub-box "A/B" gives "Work>A>B - " and the product.
    if (facts.titleBar == 0) {
        QString place = facts.boxName;
        if (!facts.subBoxPath.isEmpty())
            place += QLatin1Char('>') + QString(facts.subBoxPath).replace(QLatin1Char('/'), QLatin1Char('>'));
        caption = place + QStringLiteral(" - ") + facts.product;
    } else {
        QString first = LoadString(IDS_NEW_PAPER_TITLE);
        // A saved paper shows its page title when one was fetched, else its full path when
        // FullPath is 1, else its file name.
        if (!facts.newPaper)
            first = !facts.documentTitle.isEmpty() ? facts.documentTitle
                    : facts.fullPath == 1          ? facts.path
                                                   : facts.fileName;
        caption = first + QStringLiteral(" - ") + facts.product + QStringLiteral(" [") + facts.currentName
            + QLatin1Char(']');
    }
    // Suffixes follow in a fixed order: charset, topmost mark, write-protected mark, label.
    if (facts.displayCharset)
        caption += QStringLiteral(" [") + CharsetDisplayName(facts.charset) + QLatin1Char(']');
    if (facts.topMost)
        caption += LoadString(IDS_TOPMOST_MARK);
    if (facts.readOnly)
        caption += LoadString(IDS_WRITE_PROTECTED_MARK);
    if (!facts.labelName.isEmpty())
        caption += QStringLiteral(" <<") + facts.labelName + QStringLiteral(">>");
    return caption;
}

WindowState::CaptionFacts WindowState::Facts(BOOL bDocTitle) const
{
    CFileSet &files = m_frame.files;
    // The topic is dereferenced unchecked; UpdateTitleBar, its only caller here, returns first
    // when there is none.
    const CTopic *topic = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    PaperRoad &papers = *m_frame.parts.papers;
    CaptionFacts facts;
    facts.product = GetTitleBase();
    facts.boxName = topic->GetName();
    if (topic->IsSubBoxOpen())
        facts.subBoxPath = topic->GetCurrentPath().mid(topic->GetPath().size() + 1);
    facts.currentName = topic->GetCurrentName();
    facts.titleBar = profileInt(kOption, QStringLiteral("TitleBar"), 0);
    facts.fullPath = profileInt(kOption, QStringLiteral("FullPath"), 0);
    facts.newPaper = files.IsNewPaper();
    facts.displayCharset = m_frame.settings.m_bDisplayCharset;
    facts.charset = papers.Loader().m_strOpenCharset;
    facts.topMost = m_frame.settings.m_bTopMost;
    // A new paper stops here, so its file name, path, title, read-only flag and label stay at
    // their defaults.
    if (facts.newPaper)
        return facts;
    facts.fileName = files.GetPaperFileName(CFileSet::kCurrent);
    facts.path = files.GetPaperPath(CFileSet::kCurrent);
    IWebBrowser *browser = papers.MainBrowser();
    // The page title is asked for only with bDocTitle, a nonzero TitleBar, a browser, an HTML
    // extension and a view mode other than 2, the source in the editor.
    if (bDocTitle && facts.titleBar && browser && CFileSet::IsHtmlExt(files.GetPaperExt(CFileSet::kCurrent), TRUE)
        && papers.GetViewMode() != 2)
        browser->GetDocumentTitle(facts.documentTitle);
    facts.readOnly = files.IsReadOnly();
    // Label 0 or below leaves labelName empty, so no "<<...>>" suffix.
    if (const int label = files.GetPaperLabel(CFileSet::kCurrent); label > 0)
        facts.labelName = files.GetLabelName(label);
    return facts;
}

void WindowState::UpdateTitleBar(BOOL bDocTitle)
{
    // No current topic: the caption is left as it is.
    if (!m_frame.boxes.GetTopic(CFileSet::kCurrent))
        return;
    m_frame.host.Window()->setWindowTitle(CaptionText(Facts(bDocTitle)));
}

QString WindowState::PaperNumberText(bool newPaper, int index)
{
    // index is zero-based: 0 gives "No.1 ".
    return newPaper ? QStringLiteral("New ") : QStringLiteral("No.%1 ").arg(index + 1);
}

// ---- the placement -------------------------------------------------------------------

void WindowState::LoadWindowState(QRect &rect, int &zoom) const
{
    const QSize screen = screenSize(m_frame.host.Window());
    zoom = profileInt(kWindowMain, QStringLiteral("Zoom"), 0);
    // Missing coordinates centre the default size: on 1920 x 1080, left 640 and top 340.
    int left = profileInt(kWindowMain, QStringLiteral("X"), (screen.width() - kDefaultWidth) / 2);
    int top = profileInt(kWindowMain, QStringLiteral("Y"), (screen.height() - kDefaultHeight) / 2);
    int right = left + profileInt(kWindowMain, QStringLiteral("CX"), kDefaultWidth);
    int bottom = top + profileInt(kWindowMain, QStringLiteral("CY"), kDefaultHeight);
    // Right and bottom come from the unclamped edges, so X = -100 with CX = 640 keeps width 540. X
    // = -700 gives right -60, so the right edge becomes 0 + 640.
    left = qMax(left, 0);
    top = qMax(top, 0);
    if (right <= 0)
        right = left + kDefaultWidth;
    if (bottom <= 0)
        bottom = top + kDefaultHeight;
    // The two-point QRect includes its corner, hence the -1s, which keep width right - left.
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void WindowState::ShowPlacement(const QRect &rect, int zoom)
{
    QWidget *window = m_frame.host.Window();
    // Made on the first call; it is told the stored rect and zoom before the window is placed.
    if (!m_placement)
        m_placement = new UserPlacement(window);
    m_placement->Shown(rect, zoom);
    // A stored origin beyond the screens goes through ScreenFit::Fit rather than being applied as
    // stored.
    if (storedBeyondTheOrigin())
        ScreenFit::Fit(window, rect);
    else
        ScreenFit::SetGeometry(window, rect);
}

void WindowState::PlaceAsAsked(const QRect &placement)
{
    m_frame.host.Window()->setGeometry(placement);
    // Before the first ShowPlacement there is no UserPlacement, and only the geometry is set.
    if (m_placement)
        m_placement->Asked(placement);
}

bool WindowState::HasStoredPlacement()
{
    return VopaSet::instance().hasSection(kWindowMain);
}

void WindowState::SaveWindowState()
{
    const QWidget *window = m_frame.host.Window();
    // The normal geometry keeps a maximised window's restored size; the current geometry serves
    // when it is invalid.
    QRect r = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    int zoom = window->isMaximized() ? 1 : 0;
    // A UserPlacement overrides both, from the window's rect and maximised state.
    if (m_placement) {
        r = m_placement->Rect(r);
        zoom = m_placement->Zoom(window->isMaximized());
    }
    // The batch lives to the end of the function, so each write below falls within it.
    VopaSet::Batch batch;
    __WriteProfileInt(kWindowMain, QStringLiteral("Zoom"), zoom);
    __WriteProfileInt(kWindowMain, QStringLiteral("X"), r.left());
    __WriteProfileInt(kWindowMain, QStringLiteral("Y"), r.top());
    __WriteProfileInt(kWindowMain, QStringLiteral("CX"), r.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("CY"), r.height());
    // Without a dock the default QSize is invalid, so -1 is written for all four list sizes.
    const QSize dock = m_frame.panes.dock ? m_frame.panes.dock->size() : QSize();
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCX"), dock.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCY"), dock.height());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDWidth"), dock.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDHeight"), dock.height());
}

void WindowState::ResetPlacement()
{
    QWidget *window = m_frame.host.Window();
    const QSize screen = screenSize(window);
    // Goes through PlaceAsAsked so the reset counts as the user's placement: on 1920 x 1080, (640,
    // 340, 640, 400).
    PlaceAsAsked(QRect((screen.width() - kDefaultWidth) / 2, (screen.height() - kDefaultHeight) / 2, kDefaultWidth,
                       kDefaultHeight));
    auto *main = qobject_cast<QMainWindow *>(window);
    // The list is docked left again only when the window is a QMainWindow and a dock exists.
    if (main && m_frame.panes.dock) {
        m_frame.panes.dock->setFloating(false);
        main->addDockWidget(Qt::LeftDockWidgetArea, m_frame.panes.dock);
    }
}

// ---- the system menu's items ----------------------------------------------------------

void WindowState::ApplyTopMost()
{
    QWidget *window = m_frame.host.Window();
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, m_frame.settings.m_bTopMost != 0);
    // Changing a window flag hides the window.
    if (wasVisible)
        window->show();
}

void WindowState::BringToForeground()
{
    // Made once; its callback reads the topmost setting each time it is asked.
    if (!m_foreground)
        m_foreground = std::make_unique<ForegroundRequest>(m_frame.host.Window(),
                                                           [this] { return m_frame.settings.m_bTopMost != 0; });
    m_foreground->Start();
}

void WindowState::ToggleTopMost()
{
    // Toggle, apply the hint, redraw the caption with or without the topmost mark, then store the
    // setting.
    m_frame.settings.m_bTopMost = !m_frame.settings.m_bTopMost;
    ApplyTopMost();
    UpdateTitleBar(0);
    __WriteProfileInt(kSetting, QStringLiteral("TopMost"), m_frame.settings.m_bTopMost);
}

void WindowState::ToggleMenuRow()
{
    CMainChild *child = m_frame.panes.child;
    child->m_bShowMenu = !child->m_bShowMenu;
    // The strip's visibility takes effect through the child's relayout before the setting is
    // stored.
    child->RecalcLayout();
    UpdateTitleBar(0);
    __WriteProfileInt(kSetting, QStringLiteral("ShowMenu"), child->m_bShowMenu);
}

void WindowState::ResetLayout()
{
    QWidget *window = m_frame.host.Window();
    // Anything but Ok leaves the layout untouched.
    if (Prompt::Question(window, LoadString(IDS_ASK_RESET_LAYOUT), Prompt::OkCancel, Prompt::Ok,
                         Prompt::InformationIcon)
        != Prompt::Ok)
        return;
    window->hide();
    // Layout sections are removed, and the flag is set before the close is posted, so closing
    // stores no layout over them. Then the program is started again.
    VopaSet::Batch batch;
    __WriteProfileInt(kSetting, QStringLiteral("LoadWindow"), 0);
    __WriteProfileInt(QStringLiteral("Window\\Bar\\BarStateMN-Summary"), QStringLiteral("Bars"), 0);
    for (const char *key : {"Binder", "Find", "Main"})
        VopaSet::instance().removeSection(QStringLiteral("Window\\") + QLatin1String(key));
    m_bNoLayoutSave = 1;
    m_frame.host.PostFrameMessage(WM_SYSCOMMAND, SC_CLOSE);
    CIVApp::StartProgram(VopaNames::kVopaProgram, {VopaSwitches::kOtherWindow});
}

void WindowState::OnStateChange(bool wasMinimized, bool minimized)
{
    // Acts only when the minimised state really changed, and never while "KeepTag" is set.
    if (wasMinimized == minimized || profileInt(kOption, QStringLiteral("KeepTag"), 0))
        return;
    CTagSet &tags = m_frame.tags;
    if (!minimized) {
        tags.ShowTags();
        return;
    }
    // On minimising, with a tag window: the tag window is found by class and title and asked to
    // close, then the tag program is forgotten.
    if (!tags.TagWindow())
        return;
    if (const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass))
        PostMessage(tag, WM_CLOSE);
    tags.ForgetTagProgram();
}
