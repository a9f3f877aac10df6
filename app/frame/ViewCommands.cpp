/*
 * Carries the frame's view commands over the shared FrameContext panes. It registers Ctrl+Tab
 * focus switching and the F4 list toggle in the command table, moves focus between the paper list
 * and the paper view, and shows or hides the list dock. It also puts the link list in the paper
 * list's place and caches the list's font variants, one per bold and underline combination.
 */
#include "app/frame/ViewCommands.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "panes/CBinderCtrl.h"
#include "panes/CCMBOXCtrl.h"
#include "panes/CMyDockBar.h"
#include "panes/CTopicBox.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QDockWidget>

namespace {

// Where the main child lies when the list is docked beside it.
constexpr int kListOnLeft = 129;
constexpr int kListOnRight = 131;
// WM_VOPA_DOCKFRAME: widen the window on the right, on the left.
constexpr WPARAM kWidenRight = 2;
constexpr WPARAM kWidenLeft = 4;

} // namespace

void ViewCommands::RegisterCommands(CommandTable &commands)
{
    CommandTable::Command focus;
    focus.text = QStringLiteral("フォーカス切り替え\tCtrl+Tab");
    focus.keys = {QKeySequence(Qt::CTRL | Qt::Key_Tab)};
    // Disabled while the link list stands in the paper list's place.
    focus.enabled = [this] { return !m_frame.settings.m_bLinkBoxMode; };
    focus.run = [this] { SwitchFocus(); };
    commands.Add(ID_FOCUS_SWITCH, focus);

    CommandTable::Command list;
    list.text = LoadString(IDS_SHOW_LIST);
    list.keys = {QKeySequence(Qt::Key_F4)};
    // The menu text is worked out each time it is asked for, so it follows the dock's visibility.
    list.textRule = [this] { return LoadString(IsListShown() ? IDS_HIDE_LIST : IDS_SHOW_LIST); };
    list.run = [this] { ToggleList(); };
    commands.Add(ID_TOGGLE_LIST, list);
}

void ViewCommands::FocusPaperView()
{
    CEditEx *editor = m_frame.panes.editor;
    // The browser host gets focus only when the editor is missing or hidden. With neither shown,
    // focus stays where it is.
    if (editor && editor->isVisible())
        editor->setFocus();
    else if (m_frame.panes.mainHost && m_frame.panes.mainHost->isVisible())
        m_frame.panes.mainHost->FocusBrowser();
}

bool ViewCommands::IsListShown() const
{
    // A dock that is hidden or was never made counts as not shown.
    return m_frame.panes.dock && m_frame.panes.dock->isVisible();
}

void ViewCommands::SwitchFocus()
{
    CBinderCtrl *list = m_frame.panes.list;
    // Focus goes to the list only when it is shown and lacks focus. From the list, or with the
    // list hidden, it goes to the paper view.
    if (list && !list->hasFocus() && IsListShown()) {
        list->setFocus();
        list->viewport()->update();
        return;
    }
    FocusPaperView();
}

void ViewCommands::ToggleList()
{
    QDockWidget *dock = m_frame.panes.dock;
    if (!dock)
        return;
    if (dock->isVisible()) {
        dock->hide();
        // Focus leaves the hidden list for the paper view.
        FocusPaperView();
        return;
    }
    // The window is widened on the dock's side before the dock shows. For any other side value the
    // dock shows without a message.
    const int side = m_frame.panes.child->m_nDockSide;
    if (side == kListOnLeft)
        SendWindowMessage(m_frame.host.Window(), WM_VOPA_DOCKFRAME, kWidenLeft);
    else if (side == kListOnRight)
        SendWindowMessage(m_frame.host.Window(), WM_VOPA_DOCKFRAME, kWidenRight);
    dock->show();
    if (m_frame.panes.mainHost)
        m_frame.panes.mainHost->FocusBrowser();
}

// ---- the link list -----------------------------------------------------------------

void ViewCommands::SetLinkBoxMode(BOOL on)
{
    m_frame.settings.m_bLinkBoxMode = on ? 1 : 0;
    if (CTopicBox *tabs = m_frame.panes.tabs) {
        tabs->m_bLinkBox = on ? 1 : 0;
        tabs->update();
    }
    m_frame.host.UpdateButtons();
    m_frame.host.UpdateViewTabs();
    QWidget *links = m_frame.panes.linkList;
    CBinderCtrl *list = m_frame.panes.list;
    // Without both panes, only the flag, the tab box and the buttons change.
    if (!links || !list)
        return;
    // Exactly one of the two lists is enabled, the one placed in the dock.
    list->setEnabled(!on);
    links->setEnabled(on);
    // One of the two stands in the dock's place at a time.
    QWidget *shown = on ? links : static_cast<QWidget *>(list);
    if (m_frame.panes.dock) {
        m_frame.panes.dock->SetMainPane(shown);
        m_frame.panes.dock->DrawCaption();
    }
    shown->show();
    // Its first link opens as a click opens it.
    if (auto *linkList = qobject_cast<CCMBOXCtrl *>(links); on && linkList)
        linkList->OpenLink(0);
}

QFont ViewCommands::GetListFont(BOOL bold, BOOL underline)
{
    // Bit 1 is bold and bit 2 is underline, so bold and underlined gives 3, and at most four fonts
    // are ever cached.
    const int variant = (bold ? 1 : 0) | (underline ? 2 : 0);
    if (const auto found = m_listFonts.find(variant); found != m_listFonts.end())
        return found->second;
    // Only the face and the height of the list's font are kept.
    const QFont base = m_frame.panes.list ? m_frame.panes.list->font() : QFont();
    QFont font(base.family());
    // A QFont sets either a pixel size or a point size, and pixelSize is -1 for a point-sized
    // font. The list's font keeps whichever kind it has.
    if (base.pixelSize() > 0)
        font.setPixelSize(base.pixelSize());
    else
        font.setPointSizeF(base.pointSizeF());
    font.setBold(bold);
    font.setUnderline(underline);
    // Later calls return this cached font, so a list font changed afterwards is not picked up.
    return m_listFonts.emplace(variant, font).first->second;
}
