#include "printtool/CQorbinView.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/WholeFile.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "platform/print/PrintSystem.h"
#include "printtool/CMainFrame.h"
#include "printtool/CQorbinApp.h"
#include "printtool/PageLayout.h"
#include "printtool/PrintProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace {

constexpr int kNoPrinterId = 61458; // "（通常）"
constexpr int kTitleId = 61459;     // the frame's title with paper, face, size and printer
constexpr int kPreparingId = 61460; // the busy window while the pages are laid out or previewed
constexpr int kPrintingId = 61461;  // the busy window while they are printed
constexpr int kPdfWrittenId = 61462; // no printer: where the pages went
// How long the caller may take to say it tells a failed print.
constexpr int kTellTimeoutMs = 5000;

// The placeholders %s and %g of a table text, filled in order.
QString fillIn(QString format, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        qsizetype at = format.indexOf(QLatin1Char('%'), from);
        while (at >= 0 && at + 1 < format.size() && format[at + 1] != u's' && format[at + 1] != u'g')
            at = format.indexOf(QLatin1Char('%'), at + 1);
        if (at < 0 || at + 1 >= format.size())
            break;
        format.replace(at, 2, value);
        from = at + value.size();
    }
    return format;
}

// The largest print file the main program hands over: a paper's positions
// are ints (the editor's and the layout's), so no paper's text takes more
// bytes than that.
constexpr qint64 kMaxPrintFileBytes = std::numeric_limits<int>::max();

std::optional<QByteArray> readFile(const QString &path, bool handOff)
{
    if (handOff) {
        // A hand-off file is the tool's once read: it goes at once, before
        // the tool can be found (a later print's file may take its name).
        std::optional<QByteArray> bytes = HandOffFile::read(path, kMaxPrintFileBytes);
        if (bytes)
            HandOffFile::remove(path);
        return bytes;
    }
    // Any other file given to preview is a paper.
    return HandOffFile::readRegularFile(path, kLargestPaperBytes);
}

} // namespace

CQorbinView::CQorbinView(CQorbinApp &app, Qorbin::CMainFrame &frame)
    : QWidget(&frame)
    , CTextCodeConverter(CodecOptions::printTool())
    , m_app(app)
    , m_frame(frame)
{
    auto *bar = new QToolBar(this);
    m_preview = new QPrintPreviewWidget(&app.Printer(), this);
    m_progress = new PrintProgress(&frame);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &CQorbinView::PaintPreview);
    bar->addAction(QStringLiteral("印刷(&P)..."), &frame, &Qorbin::CMainFrame::OnFilePrint);
    bar->addAction(QStringLiteral("次ページ(&N)"), m_preview,
                   [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    bar->addAction(QStringLiteral("前ページ(&V)"), m_preview,
                   [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    bar->addAction(QStringLiteral("拡大(&I)"), m_preview, [this] { m_preview->zoomIn(); });
    bar->addAction(QStringLiteral("縮小(&O)"), m_preview, [this] { m_preview->zoomOut(); });
    bar->addAction(QStringLiteral("閉じる(&C)"), &frame, &Qorbin::CMainFrame::OnEndPrintPreview);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addWidget(m_preview);
}

CQorbinView::~CQorbinView() = default;

BOOL CQorbinView::LoadPrintFile(const QString &path, bool handOff)
{
    const std::optional<QByteArray> bytes = readFile(path, handOff);
    if (!bytes)
        return FALSE;
    m_path = path;
    m_text = PrintText::FromBytes(*this, *bytes, m_strCharset);
    m_nTextLength = int(m_text.text.size());
    return ApplyPrintSettings();
}

BOOL CQorbinView::ApplyPrintSettings()
{
    m_settings = PRINTSETTINGS::Read();
    m_app.UseRememberedPrinter();
    // The printer carries what the printer set-up shows: the paper, upright,
    // and the margins of the section.
    QPrinter &printer = m_app.Printer();
    printer.setPageSize(QPageSize(m_settings.PageSizeId()));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(m_settings.Lmargin, m_settings.Tmargin, m_settings.Rmargin, m_settings.Bmargin),
                           QPageLayout::Millimeter);
    m_frame.setWindowTitle(FrameTitle());
    if (m_layout && !(m_layout->Settings() == m_settings))
        m_layout.reset();
    if (m_preview->isVisible())
        m_preview->updatePreview();
    return TRUE;
}

bool CQorbinView::EnsureLayout()
{
    if (m_layout)
        return true;
    const PrintProgress::Work work(*m_progress, LoadString(kPreparingId));
    auto layout = std::make_unique<PageLayout>(m_settings, m_text, [this](qint64 done, qint64 total) {
        return m_progress->Step(done, total);
    });
    if (!layout->IsComplete())
        return false;
    m_layout = std::move(layout);
    m_nPageStart = m_layout->PageStarts();
    return true;
}

QString CQorbinView::FrameTitle() const
{
    QString printer = m_app.Printer().printerName();
    if (printer.isEmpty())
        printer = LoadString(kNoPrinterId);
    return fillIn(LoadString(kTitleId), {m_settings.PaperName(), m_settings.FontName,
                                         QString::number(m_settings.FontPoint / 10.0, 'g', 6), printer});
}

void CQorbinView::ShowPreview()
{
    m_preview->updatePreview();
}

void CQorbinView::PaintPreview(QPrinter *printer)
{
    // Laying out and drawing are one piece of work, so the busy window stays
    // up between them and a waiting order runs only after both.
    const PrintProgress::Work work(*m_progress, LoadString(kPreparingId));
    if (!EnsureLayout())
        return;
    m_layout->Print(*printer, true, [this](qint64 done, qint64 total) { return m_progress->Step(done, total); });
}

void CQorbinView::PrintDirect()
{
    QPrinter &printer = m_app.Printer();
    printer.setDocName(PaperName());
    const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    // With no printer the pages go into a PDF file made first, the user's
    // alone; where none can be made the print fails, naming the file.
    QString pdfPath;
    bool pdfMade = true;
    if (!toPrinter && printer.outputFileName().isEmpty()) {
        pdfPath = PrintSystem::ReservePdf(PaperName());
        pdfMade = !pdfPath.isEmpty();
        printer.setOutputFileName(pdfMade ? pdfPath : PrintSystem::PdfPathFor(PaperName()));
    }
    // The file made for these pages goes where it gets none of them.
    const auto dropUnwritten = [&pdfPath] {
        if (!pdfPath.isEmpty())
            QFile::remove(pdfPath);
    };
    const WindowId caller = m_hCallerWnd;
    TellGonePrinter();
    OnPreparePrinting(pdfPath);
    QString failure;
    bool printed = true;
    {
        const PrintProgress::Work work(*m_progress, LoadString(kPrintingId));
        if (!EnsureLayout()) {
            dropUnwritten();
            return;
        }
        if (toPrinter) {
            printed = PrintOnPrinter(printer, &failure);
        } else if (!pdfMade || !m_layout->Print(printer, false, PrintStep())) {
            printed = false;
            failure = PrintSystem::PdfFailedMessage(QDir::toNativeSeparators(printer.outputFileName()));
            dropUnwritten();
        }
    }
    if (!failure.isEmpty())
        TellFailure(caller, failure);
    else if (printed && !pdfPath.isEmpty() && !caller)
        CQorbinApp::MessageBox(LoadString(kPdfWrittenId).arg(QDir::toNativeSeparators(pdfPath)));
    OnEndPrinting(printed);
}

PageLayout::Progress CQorbinView::PrintStep()
{
    // A print under way goes on to its end, also when a quit comes.
    return [this](qint64 done, qint64 total) {
        m_progress->Step(done, total);
        return true;
    };
}

void CQorbinView::TellGonePrinter()
{
    const QString gone = m_app.GonePrinter();
    if (gone.isEmpty())
        return;
    const QString instead = m_app.Printer().printerName();
    const QString what = instead.isEmpty() ? QStringLiteral("印刷する内容はPDFファイルに保存します。")
                                           : QStringLiteral("プリンタ「%1」で印刷します。").arg(instead);
    CQorbinApp::MessageBox(QStringLiteral("プリンタ「%1」が見つかりません。\n").arg(gone) + what, Prompt::WarningIcon);
}

bool CQorbinView::PrintOnPrinter(const QPrinter &printer, QString *failure)
{
    // The pages go to the print system as a PDF document of one copy, which
    // it takes or refuses as a whole.
    QTemporaryDir folder;
    QPrinter pages(QPrinter::HighResolution);
    pages.setOutputFormat(QPrinter::PdfFormat);
    pages.setOutputFileName(folder.filePath(QStringLiteral("pages.pdf")));
    pages.setDocName(printer.docName());
    QFile file(pages.outputFileName());
    if (!folder.isValid() || !m_layout->Print(pages, false, PrintStep()) || !file.open(QIODevice::ReadOnly)) {
        const PrintSystem::Result unmade{PrintSystem::Failure::NotHandedOver, 0, file.fileName()};
        *failure = PrintSystem::FailureMessage(printer.printerName(), unmade, {});
        return false;
    }
    const QByteArray pdf = file.readAll();
    const PrintSystem::Result result =
        PrintSystem::Submit(PrintSystem::JobFor(printer), pdf, [this] { return m_progress->Wait(); });
    if (result.Accepted())
        return true;
    if (result.failure != PrintSystem::Failure::Cancelled)
        *failure = PrintSystem::FailureMessage(printer.printerName(), result, PrintSystem::KeepPdf(pdf, PaperName()));
    return false;
}

void CQorbinView::TellFailure(WindowId caller, const QString &message)
{
    // The main program tells it in its own window where it answers that it
    // will; a tool with no one to answer tells it itself.
    if (caller && SendMessageTimeout(caller, WM_COMMAND, ID_PRINT_FAILED, 0, kTellTimeoutMs, message.toUtf8()) == 1)
        return;
    CQorbinApp::MessageBox(message, Prompt::WarningIcon);
}

void CQorbinView::OnPreparePrinting(const QString &pdfPath)
{
    if (m_hCallerWnd)
        PostMessage(m_hCallerWnd, WM_COMMAND, ID_PRINT_STARTED, 0, pdfPath.toUtf8());
    m_frame.hide();
}

void CQorbinView::OnEndPrinting(bool printed)
{
    // A print that did not get out is no success for whoever started the tool.
    CQorbinApp::PostQuit(printed ? 0 : 1);
}

QString CQorbinView::PaperName() const
{
    // The title given whole, else the print file's own name.
    QString name = m_app.CommandLine().title;
    if (name.isEmpty()) {
        name = QFileInfo(m_path).completeBaseName();
        if (m_app.m_bDriven)
            name = name.mid(VopaNames::kPrintFilePrefix.size());
    }
    return name.isEmpty() ? QStringLiteral("Qorbin") : name;
}
