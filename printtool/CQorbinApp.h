#pragma once

#include "common/WinTypes.h"
#include "platform/gui/Prompt.h"
#include "printtool/QorbinCommandLine.h"

#include <QStringList>

#include <memory>

class QPageSize;
class QPrinter;

namespace Qorbin {
class CMainFrame;
}

// The print tool's application object, beside the QApplication: the start
// (command line, reading the file, the preview of a standalone start), the
// application's printer and its set-up command.
class CQorbinApp
{
public:
    CQorbinApp();
    ~CQorbinApp();
    CQorbinApp(const CQorbinApp &) = delete;
    CQorbinApp &operator=(const CQorbinApp &) = delete;

    // FALSE when the tool is to end at once (its message was shown).
    BOOL InitInstance(const QStringList &arguments);

    // The printer set-up: the dialog, which chooses the printer and its
    // paper, then Print/Paper from the printer's paper, whether or not the
    // dialog was confirmed. A printer chosen is kept in Print/Printer.
    void OnFilePrintSetup();
    // The printer kept in Print/Printer becomes the application's printer,
    // while the print system has it.
    void UseRememberedPrinter();
    // The printer kept in Print/Printer where the print system no longer
    // has it, else empty.
    QString GonePrinter() const;

    QPrinter &Printer() { return *m_printer; }
    Qorbin::CMainFrame *MainFrame() const { return m_frame.get(); }
    const QorbinCommandLine &CommandLine() const { return m_commandLine; }
    int m_bDriven = 0;

    // The tool's message boxes (OK, the application title "Vopa").
    static void MessageBox(const QString &text, Prompt::Icon icon = Prompt::InformationIcon);
    // Ends the tool as a posted WM_QUIT would: after what runs now, with
    // code as its exit status.
    static void PostQuit(int code = 0);

private:
    void RunSetupDialog();
    // A paper the chosen printer does not offer is told, and A4 taken.
    void RefuseMissingPaper(const QPageSize &chosen);
    void UsePrinter(const QString &name);

    QorbinCommandLine m_commandLine;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<Qorbin::CMainFrame> m_frame;
};
