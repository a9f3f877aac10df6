#pragma once

#include "app/hosts/BoxHost.h"
#include "panes/BoxDialogHost.h"
#include "panes/CBinderTreeFrame.h"
#include "panes/HintHost.h"
#include "panes/IFColorHost.h"

class CMainFrame;

// The main frame's answer to the box commands, the box dialogs, the
// interface colours, the hint popup and the date tree. What the panes of
// other parts show (box tabs, ancestor strip, paper slider, interface
// colours) goes out as the frame's signals, which those panes follow.
class BoxPanesHost final : public BoxHost,
                           public BoxDialogHost,
                           public IFColorHost,
                           public HintHost,
                           public CBinderTreeFrame
{
public:
    explicit BoxPanesHost(CMainFrame &frame) : m_frame(frame) {}

    // BoxHost
    void LeaveLinkList() override;
    bool IsLinkListShown() const override;
    bool IsDateView() const override;
    void RedrawBoxTabs(int box) override;
    void RefreshFolderList() override;
    bool IsAltHeld() const override;
    void SlideToCurrentPaper() override;
    void ShowOptionsDialog(int page) override;
    BoxDialogHost *Dialogs() override { return this; }
    IFColorHost *Colors() override { return this; }

    // BoxDialogHost
    CFolderSet &DialogBoxes() override;
    QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    void LetGoOfFolder() override;
    void SelectBox(int index) override;
    void RedrawBoxTabs() override { RedrawBoxTabs(-1); }
    FileOps::Options FileOptions() override;

    // IFColorHost
    void ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab) override;

    // HintHost
    bool IsMainWindowActive() override;
    QPoint CursorPos() override;

    // CBinderTreeFrame
    const DateIndex &TreeDateIndex() override;
    int TreePaperLabel(const QString &path) override;
    LABELDATA TreeLabelData(int label) override;
    void OpenDatePaper(const QString &path) override;

private:
    CMainFrame &m_frame;
};
