/*
 * Registers the frame's print, preview and convert commands and routes them. Printing goes to the
 * browser or to the print dialog, preview goes to the print tool or the browser, and conversion
 * goes to LinkConverterHandOff. The constructor listens to the single PrintHandOff member, and two
 * flags, m_previewStarting and m_printDialogOpen, decide which handler tells the user. Messages
 * about where a print went wait in m_afterPrint and are shown through a queued call once no dialog
 * is open.
 */
#include "app/print/PrintCommands.h"

#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "app/print/CPrintOptionDlg.h"
#include "app/print/LinkConverterHandOff.h"
#include "common/CommandIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/IWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/ViewModes.h"

#include <QDir>

#include <utility>

namespace {

// Papers the browser prints as pictures.
bool isImageExt(const QString &ext)
{
    // Compared without regard to case, so ".PNG" counts.
    for (const char *image : {".jpg", ".jpeg", ".gif", ".png"}) {
        if (ext.compare(QLatin1String(image), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

PrintCommands::PrintCommands(const FrameContext &frame) : m_frame(frame)
{
    // Every connection uses m_handOff as context, so the connections end with the member they
    // listen to. Ready ends a preview's wait.
    QObject::connect(&m_handOff, &PrintHandOff::Ready, &m_handOff, [this] { m_previewStarting = false; });
    QObject::connect(&m_handOff, &PrintHandOff::StartFailed, &m_handOff, [this] {
        // Told only when a preview start is pending, and only once. While the dialog is open, it
        // shows its own start failures.
        if (std::exchange(m_previewStarting, false))
            Tell(PrintHandOff::LinkFailedMessage());
    });
    QObject::connect(&m_handOff, &PrintHandOff::StillStarting, &m_handOff, [this] {
        if (m_previewStarting)
            Tell(PrintHandOff::StillStartingMessage());
    });
    // Pages that go to a PDF file the user did not name are no print
    // without a word: the user is told where they are.
    QObject::connect(&m_handOff, &PrintHandOff::PrintStarted, &m_handOff, [this](const QString &pdfPath) {
        // An empty path means the print went to a printer, and nothing is stored. The separators
        // are made native only for display.
        if (!pdfPath.isEmpty())
            m_afterPrint = {PrintHandOff::PdfFileMessage(QDir::toNativeSeparators(pdfPath)), Prompt::InformationIcon};
        // While the dialog runs, OnPrint tells the message after the dialog is gone.
        if (!m_printDialogOpen)
            TellAfterPrint();
    });
    // A print the print system did not take is told as such, in place of
    // the PDF file's message when that has not been told yet.
    QObject::connect(&m_handOff, &PrintHandOff::PrintFailed, &m_handOff, [this](const QString &message) {
        m_afterPrint = {message, Prompt::WarningIcon};
        if (!m_printDialogOpen)
            TellAfterPrint();
    });
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::RegisterCommands(CommandTable &commands)
{
    CommandTable::Command print;
    print.text = QStringLiteral("印刷...\tCtrl+P");
    print.keys = {QKeySequence(Qt::CTRL | Qt::Key_P)};
    // The enabled state is worked out again on each query, from the open paper.
    print.enabled = [this] { return CanPrint(); };
    print.run = [this] { OnPrint(); };
    commands.Add(ID_PRINT, print);

    CommandTable::Command preview;
    preview.text = QStringLiteral("印刷プレビュー");
    preview.enabled = [this] {
        // Preview needs a saved paper that is HTML or ".txt".
        return PrintHandOff::CanPreview(m_frame.files.IsNewPaper(), m_frame.parts.papers->OpenPaperExt());
    };
    preview.run = [this] { OnPrintPreview(); };
    commands.Add(ID_PRINT_PREVIEW, preview);

    // Both menu entries ask for the zone mark, not relative image paths.
    commands.Add(ID_CONVERT_SELECTED, {QStringLiteral("選択中のファイルを変換"), {}, {}, {}, {},
                                       [this] { StartLinkConverter(false, false); }});
    commands.Add(ID_CONVERT_BOX, {QStringLiteral("箱内のファイルの一括変換"), {}, {}, {}, {},
                                  [this] { StartLinkConverter(false, true); }});
}

QList<CommandTable::MenuItem> PrintCommands::PaperMenuLayout()
{
    return {ID_PRINT, ID_PRINT_PREVIEW};
}

void PrintCommands::ConnectPaperList(CBinderCtrl &list)
{
    // The list's own request passes relative through; the BOOL values convert to bool.
    QObject::connect(&list, &CBinderCtrl::linkConverterRequested, &m_handOff,
                     [this](BOOL relative, BOOL wholeBox) { StartLinkConverter(relative, wholeBox); });
}

bool PrintCommands::EditorVisible() const
{
    return m_frame.parts.papers->ViewState().editorVisible;
}

bool PrintCommands::CanPrint() const
{
    // A new paper never prints. Otherwise printing is allowed while the editor is shown, or for an
    // HTML or picture page.
    if (m_frame.files.IsNewPaper())
        return false;
    const QString ext = m_frame.parts.papers->OpenPaperExt();
    return EditorVisible() || CFileSet::IsHtmlExt(ext, TRUE) || isImageExt(ext);
}

PrintHandOff::PrintFile PrintCommands::MakePrintFile() const
{
    const bool newPaper = m_frame.files.IsNewPaper();
    // A new paper has no path, so it has no remembered charset and gives no paper name to the
    // print file.
    const QString path = newPaper ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    QString text;
    // Without an editor pane, the text stays empty.
    if (m_frame.panes.editor)
        m_frame.panes.editor->GetText(text);
    // The brackets a text paper's file holds itself are printed as they are.
    const PaperRoad &papers = *m_frame.parts.papers;
    // ".txt" is compared with case here.
    const bool markers = papers.OpenPaperExt() == QLatin1String(".txt") && !papers.Loader().OpenFormat().ownBrackets;
    return PrintHandOff::MakePrintFile(m_frame.files, m_frame.converter, path, markers, text);
}

void PrintCommands::OnPrint()
{
    // With the editor hidden, the browser prints the page itself, and neither the dialog nor the
    // tool is involved.
    if (!EditorVisible()) {
        if (IWebBrowser *browser = m_frame.parts.papers->MainBrowser())
            browser->Print();
        return;
    }
    // State left by an earlier print or preview is dropped before the dialog starts a new tool.
    m_previewStarting = false;
    m_afterPrint = {};
    {
        // The dialog lives only in this block, so it is destroyed before TellAfterPrint runs.
        CPrintOptionDlg dialog(m_handOff, MakePrintFile(), m_frame.host.Window());
        m_printDialogOpen = true;
        Prompt::Run(dialog);
        m_printDialogOpen = false;
    }
    TellAfterPrint();
}

void PrintCommands::TellAfterPrint()
{
    // When nothing is stored, nothing is queued.
    if (m_afterPrint.text.isEmpty())
        return;
    // After the command (and the dialog it ran) has returned; a failure
    // that comes meanwhile takes the place of a PDF file's message.
    QMetaObject::invokeMethod(
        &m_handOff,
        [this] {
            // Taken and cleared when the call runs, so a second queued call finds nothing to show.
            const AfterPrint told = std::exchange(m_afterPrint, {});
            if (!told.text.isEmpty())
                Prompt::Message(m_frame.host.Window(), told.icon, told.text);
        },
        Qt::QueuedConnection);
}

void PrintCommands::OnPrintPreview()
{
    const QString ext = m_frame.parts.papers->OpenPaperExt();
    const bool editorShowsPaper = m_frame.parts.papers->GetViewMode() == ViewModes::Source;
    // Example: ".txt" always uses the tool. ".html" uses it only in source view; otherwise the
    // browser previews it. A picture gets no preview here.
    if (!PrintHandOff::UsesPrintTool(ext, editorShowsPaper)) {
        IWebBrowser *browser = m_frame.parts.papers->MainBrowser();
        if (browser && CFileSet::IsHtmlExt(ext, TRUE))
            browser->PrintPreview();
        return;
    }
    switch (m_handOff.LaunchPrintTool(MakePrintFile(), PrintHandOff::Caller::PreviewCommand)) {
    case PrintHandOff::Launch::Started:
        // While this is set, the constructor's handlers tell the user when the tool fails to
        // answer.
        m_previewStarting = true;
        break;
    case PrintHandOff::Launch::FileFailed:
        // Both messages are shown, one after the other.
        Tell(PrintHandOff::FileFailedMessage());
        Tell(PrintHandOff::LinkFailedMessage());
        break;
    case PrintHandOff::Launch::StartFailed:
        Tell(PrintHandOff::LinkFailedMessage());
        break;
    }
}

void PrintCommands::StartLinkConverter(bool relative, bool wholeBox)
{
    const CBinderCtrl *list = m_frame.panes.list;
    LinkConverterHandOff::Selection selection;
    selection.wholeBox = wholeBox;
    // Without a list pane, the selection is empty and unfocused, so StartLinkConverter answers 0
    // unless wholeBox is set.
    selection.listHasFocus = list && list->hasFocus();
    selection.selectedPapers = list ? list->SelectedPapers() : QList<int>();
    selection.groupRowSelected = list && list->IsGroupRowSelected();
    // A non-zero answer is a string table number, which is loaded and shown.
    if (const int message = LinkConverterHandOff::StartLinkConverter(m_frame.files, relative, selection))
        Tell(LoadString(message));
}

void PrintCommands::Tell(const QString &text) const
{
    Prompt::Information(m_frame.host.Window(), text);
}
