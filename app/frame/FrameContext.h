#pragma once

class BackupBrowser;
class BoxSwitch;
class CAddressBox;
class CBinderCtrl;
class CEditEx;
class CEditFileBox;
class CFileSet;
class CFolderSet;
class CHintDlg;
class CMainChild;
class CMenuBox;
class CPageSlideBox;
class CMyDockBar;
class CRankBox;
class CRecentSet;
class CTagSet;
class CTextCodeConverter;
class CTopicBox;
class CWBParent;
class FrameHost;
class IBrowserFrame;
class ListCommands;
class PaperCommands;
class PaperRoad;
class PathOpener;
class PaperStatus;
class PaperStrips;
class QWidget;
class StatusBarDummyParent;
class ViewCommands;
class ViewSwitch;
class WindowState;
struct FrameSettings;

// The panes of the main frame; null until the frame has made them.
struct FramePanes
{
    CMainChild *child = nullptr;
    CEditEx *editor = nullptr;
    CEditFileBox *fileBox = nullptr; // the attachment strip
    CBinderCtrl *list = nullptr;
    StatusBarDummyParent *statusParent = nullptr;
    CWBParent *mainHost = nullptr;
    CWBParent *secondHost = nullptr;
    // The link list (CCMBOXCtrl) that stands in the paper list's place.
    QWidget *linkList = nullptr;
    // The strips around the paper.
    CMenuBox *menuBox = nullptr;
    CAddressBox *addressBox = nullptr;
    CPageSlideBox *slider = nullptr;
    CTopicBox *tabs = nullptr;
    CRankBox *strip = nullptr;
    CMyDockBar *dock = nullptr;
    // The main window's one hint popup.
    CHintDlg *hint = nullptr;
};

// The parts of the main frame, for the parts that call one another.
struct FrameParts
{
    PaperRoad *papers = nullptr;
    BoxSwitch *boxes = nullptr;
    ViewSwitch *views = nullptr;
    PaperStatus *status = nullptr;
    WindowState *window = nullptr;
    ViewCommands *viewCommands = nullptr;
    PaperCommands *paperCommands = nullptr;
    ListCommands *listCommands = nullptr;
    PaperStrips *strips = nullptr;
    PathOpener *paths = nullptr;
};

// What a part of the main frame works with: the store, the frame, its
// panes, the other parts, the options and the browser's host.
struct FrameContext
{
    CFileSet &files;
    CFolderSet &boxes;
    CRecentSet &recent;
    CTagSet &tags;
    CTextCodeConverter &converter;
    FrameHost &host;
    const FramePanes &panes;
    const FrameParts &parts;
    FrameSettings &settings;
    IBrowserFrame &browser;
};
