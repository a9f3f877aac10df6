#pragma once

#include "store/StoreHost.h"

#include <memory>

class CMainFrame;
class WorkProgress;

// What the store tells the main frame as it works, answered by the frame's
// parts: the folder watch's record of its writes, the clipboard's cut
// files, the questions of file operations, the browser's documents and
// what the paper road tells of typing kept aside.
class FrameStoreHost final : public StoreHost
{
public:
    explicit FrameStoreHost(CMainFrame &frame);
    ~FrameStoreHost();

    void SetSavingFlag(bool saving) override;
    void PostFolderChanged() override;
    void LabelWritten(const QString &) override {}
    void PaperLabelSet(const QString &) override {}
    bool GetCutFiles(QStringList &paths) override;
    FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &question) override;
    void ReleaseBrowser() override;
    void FileOperationBegins(qsizetype total, bool copy) override;
    bool FileOperationGoesOn(qsizetype done) override;
    bool FileOperationCopies(qint64 bytesDone, qint64 bytesTotal) override;
    void FileOperationEnds() override;
    void Tell(const QString &text) override;

private:
    CMainFrame &m_frame;
    // The move or copy under way, how many entries it has and how many
    // are done.
    std::unique_ptr<WorkProgress> m_progress;
    qsizetype m_total = 0;
    qsizetype m_done = 0;
};
