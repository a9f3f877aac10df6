#pragma once

class BoxDialogHost;
class IFColorHost;

// What the box commands and the path road ask of the main frame beyond its
// parts: the panes that other parts build (the link list, the box tabs, the
// paper slider, the ancestor strip, the options dialog) and the hosts of
// the box dialogs. The frame answers through an adapter.
class BoxHost
{
public:
    // The paper list takes the link list's place again when it was shown.
    virtual void LeaveLinkList() = 0;
    virtual bool IsLinkListShown() const = 0;
    // The date view stands in place of the paper list.
    virtual bool IsDateView() const = 0;
    // The box tabs show the box list anew; box (>= 0) is brought into sight.
    virtual void RedrawBoxTabs(int box) = 0;
    // The ancestor strip reads the open folder again.
    virtual void RefreshFolderList() = 0;
    // Whether Alt is held now; with it the paper slider follows a box switch.
    virtual bool IsAltHeld() const = 0;
    virtual void SlideToCurrentPaper() = 0;
    virtual void ShowOptionsDialog(int page) = 0;
    virtual BoxDialogHost *Dialogs() = 0;
    virtual IFColorHost *Colors() = 0;

protected:
    ~BoxHost() = default;
};
