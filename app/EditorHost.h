#pragma once

#include "editors/CEditFrame.h"

class CMainFrame;

// What the text editor asks of the main frame, answered by the frame's parts.
class EditorHost final : public CEditFrame
{
public:
    explicit EditorHost(CMainFrame &frame) : m_frame(frame) {}

    QString GetOpenPaperExt() const override;
    bool GetOpenPaperWriteDate(QDate &date) const override;
    bool IsEditLink() const override;
    bool IsLinkBoxMode() const override;
    int GetViewMode() const override;
    void MakeBackupCopy() override;
    void ArmSaveTimer(int milliseconds) override;
    void StopLoaderThreads() override;
    void UpdateStatusInfo(int flag) override;
    void ShowStatusParts() override;
    QString FormatDateString() const override;
    QString GetDataRoot() const override;
    QString DecodeText(const QByteArray &bytes) const override;

private:
    CMainFrame &m_frame;
};
