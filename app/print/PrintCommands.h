#pragma once

#include "app/frame/FrameContext.h"
#include "app/print/PrintHandOff.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"

#include <QList>

class CBinderCtrl;

// The frame's print and link-converter commands. 印刷... opens the print
// dialog over the editor's text, or the browser's print; 印刷プレビュー has
// the print tool preview a text paper (and a page the editor shows), the
// browser any other page. The frame's one print hand-off is this part's, so
// only the tool it started is ever ended. The paper list's menu (relative
// image paths) and the zone commands hand pages to the link converter.
class PrintCommands
{
public:
    explicit PrintCommands(const FrameContext &frame);
    ~PrintCommands();
    PrintCommands(const PrintCommands &) = delete;
    PrintCommands &operator=(const PrintCommands &) = delete;

    void RegisterCommands(CommandTable &commands);
    // Their place in the menu 紙.
    static QList<CommandTable::MenuItem> PaperMenuLayout();
    // The paper list's own menu asks for the relative image paths.
    void ConnectPaperList(CBinderCtrl &list);

    void OnPrint();
    void OnPrintPreview();
    // Hands the selected pages, or the box's, to the link converter; a
    // refusal is shown.
    void StartLinkConverter(bool relative, bool wholeBox);

    PrintHandOff &HandOff() { return m_handOff; }

private:
    bool CanPrint() const;
    bool EditorVisible() const;
    // The print file of the open paper from the editor's text.
    PrintHandOff::PrintFile MakePrintFile() const;
    void Tell(const QString &text) const;
    // What became of a print that did not go to a printer as a job the
    // print system took (where the pages went without a printer, or why
    // the print failed), told once nothing of the print dialog is left.
    void TellAfterPrint();

    FrameContext m_frame;
    PrintHandOff m_handOff;
    // A preview's tool is starting: its failure to answer is this
    // command's to tell.
    bool m_previewStarting = false;
    bool m_printDialogOpen = false;
    struct AfterPrint
    {
        QString text;
        Prompt::Icon icon = Prompt::InformationIcon;
    };
    AfterPrint m_afterPrint;
};
