/*
 * Declares FrameFindHost, the main frame's implementation of FindHost, holding only a reference to
 * the frame.
 */
#pragma once

#include "editors/FindHost.h"

class CMainFrame;

// What the find dialog asks of the main frame, answered by the frame and
// its parts.
class FrameFindHost final : public FindHost
{
public:
    // The frame is referenced, not owned, and must outlive the host.
    explicit FrameFindHost(CMainFrame &frame) : m_frame(frame) {}

    QWidget *Window() override;
    CEditEx *Editor() override;
    IPageFind *PageFinder() override;
    CFileSet &Papers() override;
    CFolderSet &Boxes() override;
    int GetViewMode() override;
    void SetViewMode(int mode) override;
    void SetNextViewMode(int mode) override;
    void FocusPaperView() override;
    void LeaveLinkBoxMode() override;
    bool OpenPaper(int index) override;
    bool OpenPath(const QString &path) override;
    void SelectBox(int box) override;
    void PlaySound(const QString &name) override;
    void SetFindHighlight(const FindPattern &pattern, bool dateRange) override;
    QString FileCharset(const QString &path) override;
    QString TextOpenCharset() override;
    bool SaveBrowserPage() override;

private:
    // PlaySound alone does not use it; the other overrides answer through it.
    CMainFrame &m_frame;
};
