#pragma once

#include "app/frame/FrameContext.h"
#include "platform/gui/CommandTable.h"

#include <QPointer>

#include <functional>
#include <memory>

class CIndexDlg;
class StripHost;

// The strips around the paper: the command-button strip with its address
// strip, the paper slider and the paper index popup; their commands (the
// paper index, the label menu) and the character information of the text.
class PaperStrips
{
public:
    PaperStrips(const FrameContext &frame, CommandTable &commands);
    ~PaperStrips();
    PaperStrips(const PaperStrips &) = delete;
    PaperStrips &operator=(const PaperStrips &) = delete;

    // Makes the strips in the main child and names them in panes.
    void Create(FramePanes &panes);
    void RegisterCommands(CommandTable &commands);

    // The buttons, the label and the address strip follow the open paper;
    // the slider is drawn again.
    void UpdateButtons();
    // The view tabs are drawn again: the open paper's kind or its view
    // changed.
    void UpdateViewTabs();
    // The slider option: the slider's column beside the paper, and the
    // editor's narrow margin that makes room for it.
    void ShowSlider(bool on);
    // Command 33002: the paper index below the address strip's title.
    void ShowPaperIndex();
    // The paper index at a point of the screen (its top left), width wide,
    // as the box tabs open it.
    void ShowPaperIndexAt(const QPoint &at, int width);
    // The colour list under the browser tool box's text colour button (or
    // its background colour button); the chosen colour text goes to apply.
    void ShowColorList(bool background, std::function<void(const QString &)> apply);
    // Command 33284: the label menu at the address strip.
    void ShowLabelMenu();
    // Command 33260: 文字情報 of the editor's selection or whole text.
    void ShowCharacterInfo();
    // The paper index popup with the colour list, made on first use; null
    // before the strips are made.
    CIndexDlg *IndexDialog();

private:
    FrameContext m_frame;
    std::unique_ptr<StripHost> m_host;
    QPointer<CIndexDlg> m_indexDlg;
    std::function<void(const QString &)> m_applyColor;
};
