#include "printtool/CQorbinApp.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/print/PrintSystem.h"
#include "printtool/CMainFrame.h"
#include "printtool/CQorbinView.h"
#include "printtool/PRINTSETTINGS.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int kAppTitleId = 57344;   // "Vopa"
constexpr int kDropHintId = 61448;   // no file given
constexpr int kPaperSizeId = 61452;  // a paper the tool does not lay out
constexpr int kLoadFailedId = 61455; // the file cannot be read
constexpr int kNoPrinterId = 61458;  // "（通常）"

const QString kPrint = QStringLiteral("Print");
const QString kPrinterKey = QStringLiteral("Printer");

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
        int chosen = 0;
        {
            const QSignalBlocker quiet(papers);
            papers->clear();
            for (const auto &[id, name] : kPapers) {
                if (id == current)
                    chosen = papers->count();
                papers->addItem(QLatin1String(name), QVariant::fromValue(QPageSize(id)));
            }
            papers->setCurrentIndex(-1);
        }
        // Qt's set-up starts a printer of the print system on the printer's
        // own paper, whatever the printer was given: choosing the paper in
        // the list, heard, makes the page the set-up holds (its sizes, and
        // what its OK gives the printer) the printer's.
        papers->setCurrentIndex(chosen);
    }
    for (const char *turned : {"landscape", "reverseLandscape", "reversePortrait"}) {
        if (auto *button = dialog.findChild<QAbstractButton *>(QLatin1String(turned)))
            button->setEnabled(false);
    }
}

// The printer choice the set-up puts above the page, as the system's printer
// set-up has it: the print system's printers, the application's printer
// chosen (the default one where that printer has gone). With no printer the
// pages go to a PDF file, and the list says so.
QComboBox *addPrinterChoice(QPageSetupDialog &dialog, const QString &current)
{
    auto *row = new QWidget(&dialog);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *printers = new QComboBox(row);
    printers->setObjectName(QStringLiteral("printers"));
    auto *label = new QLabel(QStringLiteral("プリンタ名(&N):"), row);
    label->setBuddy(printers);
    line->addWidget(label);
    line->addWidget(printers, 1);
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        printers->addItem(name, name);
    if (printers->count() == 0) {
        printers->addItem(LoadString(kNoPrinterId), QString());
        printers->setEnabled(false);
    }
    int chosen = printers->findData(current);
    if (chosen < 0)
        chosen = printers->findData(QPrinterInfo::defaultPrinterName());
    printers->setCurrentIndex(qMax(0, chosen));
    if (auto *column = qobject_cast<QBoxLayout *>(dialog.layout()))
        column->insertWidget(0, row);
    return printers;
}

} // namespace

CQorbinApp::CQorbinApp() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CQorbinApp::~CQorbinApp() = default;

void CQorbinApp::MessageBox(const QString &text, Prompt::Icon icon)
{
    Prompt::Message(nullptr, icon, text, LoadString(kAppTitleId));
}

void CQorbinApp::PostQuit(int code)
{
    // exit(), not quit(): quit() first asks every window to close, and the
    // frame answers a close by leaving the preview instead.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                              Qt::QueuedConnection);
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
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    offerOnlyWhatThePrintUses(dialog);
    const QComboBox *printers = addPrinterChoice(dialog, m_printer->printerName());
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    const QString chosen = printers->currentData().toString();
    if (chosen.isEmpty())
        return;
    UsePrinter(chosen);
    __WriteProfileString(kPrint, kPrinterKey, chosen);
    // Qt's set-up gives a printer a paper it lacks as none, and its OK keeps
    // the printer's own: the paper chosen in the list is the one asked for.
    const auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
    RefuseMissingPaper(papers ? papers->currentData().value<QPageSize>() : m_printer->pageLayout().pageSize());
}

void CQorbinApp::RefuseMissingPaper(const QPageSize &chosen)
{
    const QString printer = m_printer->printerName();
    if (!chosen.isValid() || printer.isEmpty() || PrintSystem::OffersPaper(printer, chosen))
        return;
    MessageBox(QStringLiteral("プリンタ「%1」には用紙「%2」がありません。\nA4に変更します。").arg(printer, chosen.key()),
               Prompt::WarningIcon);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
}

QString CQorbinApp::GonePrinter() const
{
    QString remembered;
    __GetProfileString(kPrint, kPrinterKey, remembered, QString());
    if (remembered.isEmpty() || remembered == m_printer->printerName()
        || QPrinterInfo::availablePrinterNames().contains(remembered))
        return {};
    return remembered;
}

void CQorbinApp::UsePrinter(const QString &name)
{
    if (name == m_printer->printerName())
        return;
    // The page the set-up chose stays, whatever the printer's own default.
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setPrinterName(name);
    m_printer->setPageLayout(layout);
}

void CQorbinApp::UseRememberedPrinter()
{
    QString remembered;
    __GetProfileString(kPrint, kPrinterKey, remembered, QString());
    // A printer that has gone leaves the one the tool has.
    if (!remembered.isEmpty() && remembered != m_printer->printerName()
        && QPrinterInfo::availablePrinterNames().contains(remembered))
        UsePrinter(remembered);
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
    VopaSet::Batch batch;
    __WriteProfileInt(kPrint, QStringLiteral("Paper"), paper);
    // The margins the set-up showed, as the print uses them: whole
    // millimetres.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    __WriteProfileInt(kPrint, QStringLiteral("Lmargin"), qRound(margins.left()));
    __WriteProfileInt(kPrint, QStringLiteral("Tmargin"), qRound(margins.top()));
    __WriteProfileInt(kPrint, QStringLiteral("Rmargin"), qRound(margins.right()));
    __WriteProfileInt(kPrint, QStringLiteral("Bmargin"), qRound(margins.bottom()));
}
