#pragma once

#include "common/WinTypes.h"
#include "platform/ipc/IpcMessage.h"
#include "printtool/PRINTSETTINGS.h"
#include "printtool/PageLayout.h"
#include "printtool/PrintText.h"
#include "store/codec/CTextCodeConverter.h"

#include <QWidget>

#include <memory>
#include <vector>

class CQorbinApp;
class PrintProgress;
class QPrintPreviewWidget;
class QPrinter;

namespace Qorbin {
class CMainFrame;
}

// The print tool's view: the text of the print file with its highlighted
// spans, the settings of section "Print" laid out as pages, and the print
// preview of those pages. It prints on the application's printer.
class CQorbinView : public QWidget, public CTextCodeConverter
{
    Q_OBJECT

public:
    CQorbinView(CQorbinApp &app, Qorbin::CMainFrame &frame);
    ~CQorbinView() override;

    // Reads the file, chooses its code (m_strCharset first), cuts out the
    // highlight marks and applies the settings. False only when the file
    // cannot be read; a hand-off file must be a regular file of this user,
    // and is removed once read.
    BOOL LoadPrintFile(const QString &path, bool handOff);
    // Reads section "Print" again: the printer's paper and margins, the
    // frame's title, and the settings the pages are laid out with. A layout
    // made with the same settings serves on (the text never changes); any
    // other is made anew when pages are next wanted.
    BOOL ApplyPrintSettings();

    // Opens (or shows again) the preview of the pages.
    void ShowPreview();
    // Prints on the application's printer without a dialog, then ends the
    // tool. The job carries the paper's name and counts as printed only
    // when the print system took it; else the user is told which printer
    // and why, and where its pages were kept as a PDF file. With no printer
    // the pages go to a PDF file in the documents folder, whose path the
    // caller is told (or, with none to tell, the user); a PDF file named
    // before stays the one written.
    void PrintDirect();

    // The pages as last laid out (after a preview or a print).
    const PageLayout &Layout() const { return *m_layout; }
    PrintProgress &Progress() const { return *m_progress; }
    const PrintText &Text() const { return m_text; }
    QPrintPreviewWidget *Preview() const { return m_preview; }

    // The window that gave the last order, 0 when it may not be answered.
    WindowId m_hCallerWnd = 0;
    QString m_strCharset;
    int m_nTextLength = 0;
    std::vector<int> m_nPageStart;

private:
    // Lays the pages out unless a layout of these settings is there; false
    // when a quit stopped it.
    bool EnsureLayout();
    // A real print starts: the caller is told (with the PDF file the pages
    // go to, if the tool chose one) and the frame hides.
    void OnPreparePrinting(const QString &pdfPath);
    // The job ended: the tool ends, with status 1 when nothing was printed.
    void OnEndPrinting(bool printed);
    void PaintPreview(QPrinter *printer);
    QString FrameTitle() const;
    // The pages to the print system; false when it did not take them, with
    // what the user is to be told (nothing where the user stopped the print).
    bool PrintOnPrinter(const QPrinter &printer, QString *failure);
    // A remembered printer that has gone is told before the print, with the
    // printer the pages go to instead.
    void TellGonePrinter();
    // A print's progress, which never stops it.
    PageLayout::Progress PrintStep();
    // A failed print is told by the caller when it answers that it will,
    // else by the tool.
    void TellFailure(WindowId caller, const QString &message);
    // The paper's name: the job's title and the name of its PDF file; the
    // title the command line gave, else the print file's name.
    QString PaperName() const;

    CQorbinApp &m_app;
    Qorbin::CMainFrame &m_frame;
    QString m_path;
    PRINTSETTINGS m_settings;
    PrintText m_text;
    std::unique_ptr<PageLayout> m_layout;
    QPrintPreviewWidget *m_preview = nullptr;
    PrintProgress *m_progress = nullptr;
};
