#pragma once

#include "store/StoreHost.h"

class CMainFrame;

// What the store tells the main frame as it works, answered by the frame's
// parts: the folder watch's record of its writes, the clipboard's cut
// files, the questions of file operations, the browser's documents and
// what the paper road tells of typing kept aside.
class FrameStoreHost final : public StoreHost
{
public:
    explicit FrameStoreHost(CMainFrame &frame) : m_frame(frame) {}

    void SetSavingFlag(bool saving) override;
    void PostFolderChanged() override;
    void LabelWritten(const QString &) override {}
    void PaperLabelSet(const QString &) override {}
    bool GetCutFiles(QStringList &paths) override;
    FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &question) override;
    void ReleaseBrowser() override;
    void Tell(const QString &text) override;

private:
    CMainFrame &m_frame;
};
