#include "printtool/CQorbinApp.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "printtool/CMainFrame.h"
#include "printtool/CQorbinView.h"
#include "printtool/PRINTSETTINGS.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

constexpr int kAppTitleId = 57344;   // "Vopa"
constexpr int kDropHintId = 61448;   // no file given
constexpr int kPaperSizeId = 61452;  // a paper the tool does not lay out
constexpr int kLoadFailedId = 61455; // the file cannot be read

} // namespace

CQorbinApp::CQorbinApp() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CQorbinApp::~CQorbinApp() = default;

void CQorbinApp::MessageBox(const QString &text)
{
    Prompt::Information(nullptr, text, LoadString(kAppTitleId));
}

void CQorbinApp::PostQuit()
{
    // exit(), not quit(): quit() first asks every window to close, and the
    // frame answers a close by leaving the preview instead.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

BOOL CQorbinApp::InitInstance(const QStringList &arguments)
{
    m_commandLine = QorbinCommandLine::Parse(arguments);
    if (m_commandLine.path.isEmpty()) {
        MessageBox(LoadString(kDropHintId));
        return FALSE;
    }
    m_frame = std::make_unique<Qorbin::CMainFrame>(*this);
    CQorbinView &view = m_frame->View();
    view.m_strCharset = m_commandLine.charset;
    if (!view.LoadPrintFile(m_commandLine.path, m_commandLine.driven)) {
        MessageBox(LoadString(kLoadFailedId));
        return FALSE;
    }
    m_bDriven = m_commandLine.driven ? 1 : 0;
    m_frame->RegisterEndpoint();
    if (!m_bDriven) {
        m_frame->OnFilePrintPreview();
        view.Preview()->zoomIn();
        m_frame->show();
    }
    return TRUE;
}

void CQorbinApp::RunSetupDialog()
{
    QPageSetupDialog dialog(m_printer.get(), m_frame.get());
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    Prompt::Run(dialog);
}

void CQorbinApp::OnFilePrintSetup()
{
    RunSetupDialog();
    int paper = PRINTSETTINGS::PaperOfPageSize(m_printer->pageLayout().pageSize().id());
    if (paper < 0) {
        MessageBox(LoadString(kPaperSizeId));
        paper = PRINTSETTINGS::A4;
    }
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), paper);
}
