/*
 * Declares EditorHost, the main frame's implementation of CEditFrame; its overrides fall into the
 * open paper's facts and saving, then the linking and opening of other papers and files, and the
 * frame's layout and commands.
 */
#pragma once

#include "editors/CEditFrame.h"

class CMainFrame;

// What the text editor asks of the main frame, answered by the frame's parts.
class EditorHost final : public CEditFrame
{
public:
    // The frame is referenced, not owned, and must outlive the host.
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
    void TellWriteProtected() override;
    QString FormatDateString() const override;
    QString GetDataRoot() const override;
    QString DecodeText(const QByteArray &bytes) const override;
    QString GetOpenPaperCharset() const override;
    // Compares code with the open paper's charset, then for any other path tests the editor's text
    // with the edit from start to end applied.
    bool KeepsStrayMarks(const QString &code, const QString &path, int start, int end,
                         const QString &text) const override;
    QChar GetMarkStandIn() const override;

    // Every listed paper except placeholders and the open paper itself, each with its list index.
    QList<LinkTarget> GetLinkTargets() const override;
    void OpenLinkTarget(const LinkTarget &target) override;
    void SetEditLink(bool on) override;
    void LaunchOutside(const NavigationPolicy::Launch &launch) override;
    bool IsNewPaper() const override;
    QString GetOpenPaperPath() const override;
    bool IsTextExt(const QString &ext) const override;
    bool IsHtmlExt(const QString &ext) const override;
    void OpenPath(const QString &path) override;
    bool IsInBox(const QString &path) const override;
    void OpenWithDesktop(const QString &path) override;
    bool ReadTextFile(const QString &path, QString &text) const override;
    bool GetAttachmentFlag() const override;
    void SetAttachmentFlag(bool on) override;
    void LayoutPaperArea(bool hasLinks) override;
    void RecalcLayout() override;
    int GetAttachAline() const override;
    QString LoadLangString(int id) const override;
    bool IsFrameCommandEnabled(UINT id) const override;
    void RunFrameCommand(UINT id) override;

private:
    // The only data member; most overrides answer through it.
    CMainFrame &m_frame;
};
