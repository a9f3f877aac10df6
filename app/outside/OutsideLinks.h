#pragma once

#include "app/frame/FrameContext.h"
#include "app/hosts/OutsideLinkHost.h"
#include "panes/OutsideCommands.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QPointer>

class CAddOnBox;
class CCMBOXCtrl;
class CEditAdBar;

// The main window's links to the outside: the add-on toolbar above the
// paper, the news ticker below it (only when Setting/ShowAdBar is set), the
// link list that can take the paper list's place, and the outside commands
// (the add-on manager and the toolbar's switches, the manual update check,
// the feed fetcher, the maker's pages).
class OutsideLinks
{
public:
    OutsideLinks(const FrameContext &frame, CommandTable &commands, OutsideLinkHost::FrameRoads roads);
    ~OutsideLinks();
    OutsideLinks(const OutsideLinks &) = delete;
    OutsideLinks &operator=(const OutsideLinks &) = delete;

    // Makes the panes once the others exist and names the link list in
    // panes: the toolbar in the main child, the link list beside the paper
    // list in the list dock, the ticker last.
    void CreatePanes(FramePanes &panes);
    void RegisterCommands(CommandTable &commands);
    // Their place in the menu 他.
    static QList<CommandTable::MenuItem> MenuLayout();

    // WM_VOPA_ADDONRELOAD: the toolbar reads section ADDON again.
    void ReloadAddOns();
    // A paper is opened or a new paper begins: the ticker's next entry, once
    // its first download has been handled.
    void AdvanceTicker();
    void RedrawTicker();
    // Option/AddCheck read again and the panes laid out; nothing once the
    // main child is going.
    void RecalcLayout();
    // The link list in the paper list's place, or the paper list back with
    // a new paper.
    void ToggleLinkList();

    CAddOnBox *AddOnBar() const;
    CEditAdBar *Ticker() const;
    CCMBOXCtrl *LinkList() const;
    // Whether the ticker is to be made: Setting/ShowAdBar set. Without a
    // ticker server it shows the offline entries and fetches nothing.
    static bool IsTickerWanted();
    // The ticker follows the setting at once: made when wanted and missing,
    // closed when it is no longer wanted.
    void ApplyTickerSetting();

private:
    void CreateLinkList(FramePanes &panes);
    void CreateTicker();

    FrameContext m_frame;
    OutsideLinkHost m_host;
    OutsideCommands m_outside;
    QPointer<CAddOnBox> m_addOnBar;
    QPointer<CEditAdBar> m_ticker;
    QPointer<CCMBOXCtrl> m_linkList;
    // The main child while it lives: its destruction comes before its
    // panes', which may ask for a layout as they go.
    CMainChild *m_child = nullptr;
    QMetaObject::Connection m_childGone;
    QMetaObject::Connection m_tickerGone;
};
