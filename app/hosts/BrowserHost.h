/*
 * Declares BrowserHost, the main frame's implementation of IBrowserFrame; every member is an
 * override, and the only data is the frame reference its methods forward to.
 */
#pragma once

#include "editors/IBrowserFrame.h"

class CMainFrame;

// What the browser hosts, the browser and the handling of HTML and MHT
// papers ask of the main frame, answered by the frame's parts.
class BrowserHost final : public IBrowserFrame
{
public:
    // The frame is held by reference and not owned, so it must outlive this host, and the host
    // cannot be rebound to another frame.
    explicit BrowserHost(CMainFrame &frame) : m_frame(frame) {}

    void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsForeground() override;
    void ShowMessage(const QString &text) override;
    bool AskYesNo(const QString &text) override;
    int GetViewMode() override;
    bool IsHtmlEdit() override;
    void SetHtmlEdit(bool on) override;
    CWBParent *MainHost() override;
    void ShowFileInBrowser(const QString &pathOrUrl) override;
    void UpdateButtons() override;
    void UpdateStatusInfo() override;
    void UpdateTitleBar() override;
    bool HasStatusBar() override;
    void ShowStatusParts(bool show) override;
    void SetStatusText(const QString &text) override;
    // Empty when the frame has no current topic.
    QString CurrentBoxName() override;
    CommandTable &Commands() override;
    // Empty for a new paper.
    QString OpenPaperPath() override;
    bool OpenPath(const QString &path, bool asNewBox) override;
    bool HasBoxFor(const QString &path) override;
    void NewPaper(bool updateList, bool focus) override;
    void ReopenPaper() override;
    void TrackMhtEdit(bool add, const QString &path) override;
    bool IsOfficeExt(const QString &ext) override;
    bool IsHtmlExt(const QString &ext) override;
    bool EncodeText(const QString &charset, QStringView text, QByteArray &out) override;
    bool DecodeText(const QString &charset, const QByteArray &bytes, QString &out) override;
    QString OpenCharset() override;
    QString CurrentCharset() override;
    QString DefaultCharset() override;
    void MakeBackupCopy() override;
    bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset) override;
    bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                         bool updateTime) override;
    QByteArray ReadPaperBytes(const QString &path) override;
    void KeepDateEntry(const QString &path) override;
    QString EditorText() override;
    void SetEditorText(const QString &text) override;
    void InsertIntoEditor(int position, const QString &text) override;
    void ClearAndHideEditor() override;
    // True when the path is among the links parsed from the editor's text.
    bool IsAttached(const QString &path) override;

private:
    // Set once by the constructor; most methods reach the frame, and through it the frame's parts,
    // by this reference.
    CMainFrame &m_frame;
};
