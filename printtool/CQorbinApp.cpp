#include "printtool/CQorbinApp.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "printtool/CMainFrame.h"
#include "printtool/CQorbinView.h"
#include "printtool/PRINTSETTINGS.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

constexpr int kAppTitleId = 57344;   // "Vopa"
constexpr int kDropHintId = 61448;   // no file given
constexpr int kPaperSizeId = 61452;  // a paper the tool does not lay out
constexpr int kLoadFailedId = 61455; // the file cannot be read

// The papers the tool lays out, under the names the print dialog gives them.
const std::pair<QPageSize::PageSizeId, const char *> kPapers[] = {
    {QPageSize::A4, "A4"}, {QPageSize::JisB5, "B5"}, {QPageSize::Letter, "Letter"}};

// The set-up offers what the print uses: the tool's three papers, upright
// (the pages are always laid out upright). The controls are Qt's own; one
// that is not found stays as it is.
void offerOnlyWhatThePrintUses(QPageSetupDialog &dialog)
{
    if (auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))) {
        const QPageSize::PageSizeId current = dialog.printer()->pageLayout().pageSize().id();
        const QSignalBlocker quiet(papers);
        papers->clear();
        for (const auto &[id, name] : kPapers) {
            papers->addItem(QLatin1String(name), QVariant::fromValue(QPageSize(id)));
            if (id == current)
                papers->setCurrentIndex(papers->count() - 1);
        }
    }
    for (const char *turned : {"landscape", "reverseLandscape", "reversePortrait"}) {
        if (auto *button = dialog.findChild<QAbstractButton *>(QLatin1String(turned)))
            button->setEnabled(false);
    }
}

} // namespace

CQorbinApp::CQorbinApp() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CQorbinApp::~CQorbinApp() = default;

void CQorbinApp::MessageBox(const QString &text, Prompt::Icon icon)
{
    Prompt::Message(nullptr, icon, text, LoadString(kAppTitleId));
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
    offerOnlyWhatThePrintUses(dialog);
    Prompt::Run(dialog);
}

void CQorbinApp::OnFilePrintSetup()
{
    RunSetupDialog();
    const QPageLayout layout = m_printer->pageLayout();
    int paper = PRINTSETTINGS::PaperOfPageSize(layout.pageSize().id());
    if (paper < 0) {
        MessageBox(LoadString(kPaperSizeId));
        paper = PRINTSETTINGS::A4;
    }
    const QString print = QStringLiteral("Print");
    VopaSet::Batch batch;
    __WriteProfileInt(print, QStringLiteral("Paper"), paper);
    // The margins the set-up showed, as the print uses them: whole
    // millimetres.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    __WriteProfileInt(print, QStringLiteral("Lmargin"), qRound(margins.left()));
    __WriteProfileInt(print, QStringLiteral("Tmargin"), qRound(margins.top()));
    __WriteProfileInt(print, QStringLiteral("Rmargin"), qRound(margins.right()));
    __WriteProfileInt(print, QStringLiteral("Bmargin"), qRound(margins.bottom()));
}
