#include "platform/print/PrintSystem.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintEngine>
#include <QPrinter>
#include <QStandardPaths>

#include <cups/cups.h>

#include <cerrno>
#include <memory>

namespace {

// How long the print system may take to answer a connection.
constexpr int kConnectMs = 10000;
constexpr qsizetype kChunk = 64 * 1024;
// Where Qt's print dialog keeps the print system's options it set (pages
// per sheet, odd or even pages, banners, priority): name and value in turn.
constexpr auto kDialogOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

PrintSystem::Failure failureOf(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return PrintSystem::Failure::Refused;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return PrintSystem::Failure::NotFound;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return PrintSystem::Failure::Unreachable;
    default:
        return PrintSystem::Failure::NotHandedOver;
    }
}

bool printerExists(http_t *http, const QByteArray &name)
{
    cups_dest_t *dest = cupsGetNamedDest(http, name.constData(), nullptr);
    if (!dest)
        return cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND;
    cupsFreeDests(1, dest);
    return true;
}

// Why the job was not taken, asked right after the print system said no:
// a printer removed meanwhile is told as such, whatever the answer said.
PrintSystem::Result refusal(http_t *http, const QByteArray &name)
{
    PrintSystem::Result result;
    const ipp_status_t status = cupsLastError();
    result.detail = lastError();
    result.failure = failureOf(status);
    if (result.failure != PrintSystem::Failure::Refused && !printerExists(http, name))
        result.failure = PrintSystem::Failure::NotFound;
    return result;
}

// A job whose document did not get through is taken back.
PrintSystem::Result cancelled(http_t *http, const QByteArray &name, int id)
{
    const PrintSystem::Result result = refusal(http, name);
    cupsCancelJob2(http, name.constData(), id, 0);
    return result;
}

QString sidesOf(const QPrinter &printer)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexAuto:
        return printer.pageLayout().orientation() == QPageLayout::Portrait ? QStringLiteral("two-sided-long-edge")
                                                                           : QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexNone:
        break;
    }
    return QStringLiteral("one-sided");
}

QString reasonOf(const PrintSystem::Result &result)
{
    switch (result.failure) {
    case PrintSystem::Failure::Refused:
        return QStringLiteral("印刷システムがこのプリンタへの印刷を受け付けていません。");
    case PrintSystem::Failure::NotFound:
        return QStringLiteral("印刷システムにこのプリンタが見つかりません。");
    case PrintSystem::Failure::Unreachable:
        return QStringLiteral("印刷システムに接続できません。");
    case PrintSystem::Failure::NotHandedOver:
    case PrintSystem::Failure::None:
        break;
    }
    return QStringLiteral("印刷システムに印刷を渡せませんでした（%1）。").arg(result.detail);
}

} // namespace

PrintSystem::Job PrintSystem::JobFor(const QPrinter &printer)
{
    Job job;
    // An instance ("queue/instance") names its options, not another queue.
    job.printer = printer.printerName().section(QLatin1Char('/'), 0, 0);
    job.title = printer.docName();
    job.copies = qMax(1, printer.copyCount());
    job.collate = printer.collateCopies();
    job.options = {QStringLiteral("media=") + printer.pageLayout().pageSize().key(),
                   QStringLiteral("sides=") + sidesOf(printer)};
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        job.options.append(QStringLiteral("outputorder=reverse"));
    if (printer.colorMode() == QPrinter::GrayScale)
        job.options.append(QStringLiteral("print-color-mode=monochrome"));
    const QStringList dialog = printer.printEngine()->property(kDialogOptions).toStringList();
    for (qsizetype i = 0; i + 1 < dialog.size(); i += 2)
        job.options.append(dialog[i] + QLatin1Char('=') + dialog[i + 1]);
    return job;
}

PrintSystem::Result PrintSystem::Submit(const Job &job, const QByteArray &pdf)
{
    const Connection http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
    if (!http)
        return {Failure::Unreachable, 0, lastError()};

    const QByteArray name = job.printer.toUtf8();
    const QByteArray title = job.title.toUtf8();
    int count = 0;
    cups_option_t *options = nullptr;
    count = cupsAddOption("copies", QByteArray::number(job.copies).constData(), count, &options);
    if (job.copies > 1 && job.collate)
        count = cupsAddOption("Collate", "True", count, &options);
    for (const QString &option : job.options) {
        const QByteArray pair = option.toUtf8();
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            count = cupsAddOption(pair.left(equals).constData(), pair.mid(equals + 1).constData(), count, &options);
    }
    const int id = cupsCreateJob(http.get(), name.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0)
        return refusal(http.get(), name);

    if (cupsStartDocument(http.get(), name.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        return cancelled(http.get(), name, id);
    }
    bool written = true;
    for (qsizetype at = 0; written && at < pdf.size(); at += kChunk) {
        written = cupsWriteRequestData(http.get(), pdf.constData() + at, size_t(qMin(kChunk, pdf.size() - at)))
            == HTTP_STATUS_CONTINUE;
    }
    // The document is taken only when the print system says so at its end.
    if (cupsFinishDocument(http.get(), name.constData()) <= IPP_STATUS_OK_CONFLICTING && written)
        return {Failure::None, id, {}};
    return cancelled(http.get(), name, id);
}

QString PrintSystem::FailureMessage(const QString &printer, const Result &result, const QString &keptPdf)
{
    QString message = QStringLiteral("プリンタ「%1」で印刷できませんでした。\n%2").arg(printer, reasonOf(result));
    if (!keptPdf.isEmpty())
        message += QStringLiteral("\n印刷する内容はPDFファイルに保存しました。\n") + keptPdf;
    return message;
}

QString PrintSystem::PdfFailedMessage(const QString &path)
{
    return QStringLiteral("PDFファイルに印刷できませんでした。\n%1").arg(path);
}

QString PrintSystem::PdfPathFor(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return path;
}

QString PrintSystem::KeepPdf(const QByteArray &pdf, const QString &name)
{
    // Another program may take the free name first: the next one serves.
    for (int tries = 0; tries < 100; ++tries) {
        const QString path = PdfPathFor(name);
        if (AtomicFile::create(path, pdf))
            return QDir::toNativeSeparators(path);
        if (errno != EEXIST)
            break;
    }
    return {};
}
