#pragma once

#include "panes/CMyDockBarFrame.h"
#include "panes/CRankBoxFrame.h"
#include "panes/CTopicBoxFrame.h"

class CMainFrame;

// What the box tabs, the ancestor-box strip and the list dock ask of the
// main frame, answered by the frame.
class BoxPaneHost final : public CTopicBoxFrame, public CRankBoxFrame, public CMyDockBarFrame
{
public:
    explicit BoxPaneHost(CMainFrame &frame) : m_frame(frame) {}

    // The box tabs
    CFileSet &TabFileSet() override;
    CFolderSet &TabFolderSet() override;
    CDropRoadHost &Drops() override;
    CommandTable &Commands() override;
    void SelectBox(int box) override;
    void OpenPath(const QString &path) override;
    void RefreshStrip() override;
    bool IsDateView() override;
    void LeaveDateView(bool showList) override;
    void SetLinkBoxMode(bool on) override;
    void NewPaper() override;
    void BeginSliderDrag() override;
    void ShowHint(const QString &text) override;
    void ShowPaperIndexList(const QPoint &at, int width) override;
    void PlaySoundEffect(const QString &name) override;

    // The ancestor-box strip
    CFileSet &StripFileSet() override;
    CFolderSet &StripFolderSet() override;
    COLORREF TrayColor() override;
    void SelectBox(int box, BOOL leaveSubBox) override;
    void FocusPaperView() override;
    void SetStripSize(int height) override;
    void RefreshPaperList() override;
    void SetLabelFilter(int filter) override;
    void CommitComposition() override;

    // The list dock
    int SortMode() override;
    void SetSortMode(int mode) override;
    bool IsLinkBoxMode() override;

private:
    CMainFrame &m_frame;
};
