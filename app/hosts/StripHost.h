/*
 * Carries the strips' requests to the main frame. Every override is answered from the frame
 * context and the command table, and the host keeps no state of its own beyond these two.
 */
#pragma once

#include "app/frame/FrameContext.h"
#include "panes/CStripFrame.h"

class CommandTable;

// What the strips around the paper ask of the main frame, answered by the
// frame's parts.
class StripHost final : public CStripFrame
{
public:
    // The frame context is copied in; the command table is held by reference and must outlive this
    // host.
    StripHost(const FrameContext &frame, CommandTable &commands) : m_frame(frame), m_commands(commands) {}

    CFileSet &StripFileSet() override;
    CFolderSet &StripFolderSet() override;
    bool IsLinkBoxMode() override;
    void SetLinkBoxMode(bool on) override;
    int GetViewMode() override;
    bool IsViewModeAvailable(int mode) override;
    // Returns what the command table's Run reports for the id.
    bool RunCommand(UINT id) override;
    void OpenPaper(int index) override;
    void OpenPath(const QString &path) override;
    void FocusPaperView() override;
    void AddTag() override;
    void ShowLabelDialog() override;
    void LabelChanged(const QString &path) override;
    void SaveCurrentPaper() override;
    void OwnFolderChange() override;
    void ShowPaperIndex() override;
    QPoint ColorListPoint(bool background) override;
    QFont ListFont(bool bold, bool underline) override;
    QFont TabFont() override;
    QIcon PaperIcon(int index) override;
    void EditorColors(QColor &text, QColor &back, QColor &mark) override;
    // The editor's size plus the slider and, when stacked, the attachment strip, placed at the
    // origin.
    QRect ExpandedArea() override;
    bool IsEditorEnabled() override;
    void PressEditor(int y) override;
    bool ShowSlider() override;
    QString DecodeSample(const QString &path, const QByteArray &bytes) override;
    Qt::KeyboardModifiers HeldModifiers() override;
    QWidget *MouseGrabber() override;

private:
    FrameContext m_frame;
    CommandTable &m_commands;
};
