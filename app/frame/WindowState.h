#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class ForegroundRequest;
class UserPlacement;

// How the main window presents itself: the caption, the paper number in the
// menu bar, the placement kept in "Window\Main", and the items that Windows
// put in the window's system menu (topmost, the command-button strip, the
// layout reset), which here stand in the 他 menu.
class WindowState
{
public:
    // What the caption is made of.
    struct CaptionFacts
    {
        QString product;     // the program's title
        QString boxName;     // the current box's name
        QString subBoxPath;  // the open sub-box below the box folder ("A/B"), empty when none
        QString currentName; // the shown name of the box or sub-box
        int titleBar = 0;    // Option/TitleBar
        int fullPath = 0;    // Option/FullPath
        bool newPaper = true;
        QString fileName;      // the open paper's name with its extension
        QString path;          // its full path
        QString documentTitle; // the page's own title, when the browser gave one
        bool displayCharset = false;
        QString charset;
        bool topMost = false;
        bool readOnly = false;
        QString labelName; // empty for label 0
    };

    // noLayoutSave: the frame's flag that closing keeps no layout.
    WindowState(const FrameContext &frame, int &noLayoutSave);
    ~WindowState();

    void RegisterCommands(CommandTable &commands);
    // The window items of the 他 menu.
    static QList<CommandTable::MenuItem> MenuLayout();

    // The caption for facts.
    static QString CaptionText(const CaptionFacts &facts);
    // A code name as the caption shows it.
    static QString CharsetDisplayName(const QString &charset);
    static QString GetTitleBase();
    // The paper number of the menu bar: "New " or "No.<n> ".
    static QString PaperNumberText(bool newPaper, int index);

    // Recomputes the caption; bDocTitle lets an HTML paper shown in the
    // browser give its document title.
    void UpdateTitleBar(BOOL bDocTitle);
    void SaveWindowState();
    // The placement in "Window\Main", negative coordinates taken as 0.
    void LoadWindowState(QRect &rect, int &zoom) const;
    // The window shows that placement, fitted to the screens of the day, as
    // it is about to: it stays what is stored unless the user changes it.
    void ShowPlacement(const QRect &rect, int zoom);
    // Gives the window a normal placement the user asked for (the
    // placement reset, the window widened or narrowed with the list), which
    // is stored as theirs.
    void PlaceAsAsked(const QRect &placement);
    // Whether a placement was stored at all (a first start has none).
    static bool HasStoredPlacement();
    // The window was minimised or restored from it: the tag program follows
    // unless its notes are to stay.
    void OnStateChange(bool wasMinimized, bool minimized);

    // Command 33056: the window stays on top, or no longer.
    void ToggleTopMost();
    // Command 115: the command-button strip is shown, or hidden.
    void ToggleMenuRow();
    // Command 33057: the settings of the layout go and the program starts
    // again with them.
    void ResetLayout();
    // Command 33109: 640 x 400 in the middle of the screen, the list docked
    // on the left.
    void ResetPlacement();
    // The window-manager hint that keeps the window above the others.
    void ApplyTopMost();
    // The window comes to the front with the keyboard (a paper handed over,
    // the options asked for by another program).
    void BringToForeground();

private:
    CaptionFacts Facts(BOOL bDocTitle) const;

    FrameContext m_frame;
    int &m_bNoLayoutSave;
    std::unique_ptr<ForegroundRequest> m_foreground;
    UserPlacement *m_placement = nullptr;
};
