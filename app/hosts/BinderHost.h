/*
 * Declares the paper list's host, which holds a reference to the main frame and its own
 * small-image list.
 */
#pragma once

#include "app/frame/SmallImageList.h"
#include "panes/CBinderFrame.h"

class CMainFrame;

// What the paper list asks of the main frame, answered by the frame.
class BinderHost final : public CBinderFrame
{
public:
    // Keeps only a reference, so the frame must outlive this host.
    explicit BinderHost(CMainFrame &frame) : m_frame(frame) {}

    CFileSet &BinderFileSet() override;
    CFolderSet &BinderFolderSet() override;
    // Icons come from this host's own image list, not from the frame.
    QIcon SmallImage(int image) override { return m_images.Image(image); }
    void OpenPaper(int index, BOOL) override;
    void OpenPath(const QString &path, BOOL asNewBox) override;
    void OpenWithShell(const QString &path, const QString &ext) override;
    void FocusPaperView() override;
    void SetSortMode(int mode) override;
    void SendCommand(UINT id) override;
    void ShowMessage(const QString &text) override;
    CDropRoadHost &Drops() override;
    int LeaveBrowserView(int action, int *blank) override;
    void ShowOpenPaperInBrowser() override;
    void ShowLabelDialog() override;
    void LabelsChanged(const QString &path) override;
    void RepaintSlider() override;
    void UpdatePaperNumberMenu() override;
    void PlaySoundEffect(const QString &name) override;

private:
    CMainFrame &m_frame;
    SmallImageList m_images;
};
