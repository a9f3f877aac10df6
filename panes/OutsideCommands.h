#pragma once

#include "common/WinTypes.h"

#include <QString>

class OutsideCommandHost;

// The main frame's commands that hand work to other programs or the
// desktop's browser: the add-on manager and the add-on toolbar's switches,
// the manual update check, the feed fetcher and the maker's web pages. The
// pages' addresses are settings (section "WebPages"), empty by default; a
// page without one says so.
class OutsideCommands
{
public:
    enum : UINT {
        ID_ADDON_MANAGER = 33456,
        ID_ADDON_TOOLBAR = 33457, // F7
        ID_ADDON_ICONSIZE = 33458,
        ID_ADDON_HIDE = 33459,
        ID_UPDATE_CHECK = 33448,
        ID_FEED_FETCHER = 33408,
        ID_PAGE_BROWSER_EXTENSION = 33449,
        ID_PAGE_HOME = 33455,
        ID_PAGE_FORUM = 33494,
        ID_PAGE_COMMUNITY = 33503,
        ID_PAGE_PORTABLE = 33507,
        ID_DISABLED_F11 = 33505,
    };

    static const QString kPagesSection;

    explicit OutsideCommands(OutsideCommandHost *host);

    // Whether id is one of these commands.
    static bool Handles(UINT id);
    // The update rules: everything is enabled but F11; the toolbar entry
    // carries a check mark while the toolbar is shown.
    static bool IsEnabled(UINT id);
    static bool IsChecked(UINT id);
    // Runs the command; false for an id that is not one of these.
    bool Run(UINT id);

    // The settings key of a web page command, empty for other ids.
    static QString PageKey(UINT id);

    void OnAddOnManager();
    void OnToggleAddOnBar();
    void OnToggleIconSize();
    void OnHideAddOnBar();
    void OnCheckUpdate();
    void OnFeedFetcher();
    void OnWebPage(UINT id);

private:
    // Starts an outside program; where it cannot start (absent here, as the
    // add-on manager always is), says so, naming it as what.
    void StartOrSay(const QString &program, const QStringList &args, const QString &what);

    OutsideCommandHost *const m_host;
};
