#include "platform/print/PrintSystem.h"

#include "platform/AtomicFile.h"
#include "platform/PathLimits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

// How long the print system may take to answer a connection.
constexpr int kConnectMs = 10000;
constexpr qsizetype kChunk = 64 * 1024;
// A wait for the print system asks every so often whether to go on.
constexpr double kWaitStepSeconds = 0.1;
constexpr int kWaitStepMs = 100;
// A print system that has said nothing for so long counts as not answering
// (a printer it found but cannot reach held the print for over a minute).
constexpr time_t kSilentSeconds = 30;
// A printer that cannot print a job has it cancelled in its first seconds:
// so long a job taken is watched, unless it ends or waits for its printer.
constexpr int kWatchMs = 10000;
constexpr int kWatchStepMs = 250;
// Where Qt's print dialog keeps the print system's options it set (pages
// per sheet, odd or even pages, banners, priority): name and value in turn.
constexpr auto kDialogOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
// The permissions of the PDF files made here.
constexpr mode_t kPdfMode = 0600;

struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Answer = std::unique_ptr<ipp_t, IppDelete>;

// A print's waits for the print system: the caller's question whether to go
// on, and why a wait was given up.
struct Waiting
{
    const PrintSystem::KeepWaiting &keepWaiting;
    bool stopped = false;
    bool silent = false;

    bool goOn()
    {
        stopped = stopped || (keepWaiting && !keepWaiting());
        return !stopped;
    }
};

int onWait(http_t *http, void *data)
{
    auto &waiting = *static_cast<Waiting *>(data);
    if (!waiting.goOn())
        return 0;
    waiting.silent = std::time(nullptr) - httpGetActivity(http) >= kSilentSeconds;
    return waiting.silent ? 0 : 1;
}

// Lets time pass in steps, asking whether to go on after each.
bool pause(int ms, Waiting &waiting)
{
    for (int slept = 0; slept < ms; slept += kWaitStepMs) {
        QThread::msleep(kWaitStepMs);
        if (!waiting.goOn())
            return false;
    }
    return true;
}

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
    case PrintSystem::Failure::NoSuchPaper:
        return QStringLiteral("このプリンタには用紙「%1」がありません。").arg(result.detail);
    case PrintSystem::Failure::Dropped:
        return QStringLiteral("印刷システムが印刷を取り消しました（%1）。").arg(result.detail);
    case PrintSystem::Failure::Cancelled:
    case PrintSystem::Failure::NotHandedOver:
    case PrintSystem::Failure::None:
        break;
    }
    return QStringLiteral("印刷システムに印刷を渡せませんでした（%1）。").arg(result.detail);
}

QByteArray printerUri(const QByteArray &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.constData());
    return uri;
}

// The printer's attribute, asked on the print's own connection (libcups'
// destination calls open connections of their own, which wait for no one).
Answer printerAttribute(http_t *http, const QByteArray &name, const char *attribute)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute);
    return Answer(cupsDoRequest(http, request, "/"));
}

// A paper's size within a printer's: its sizes are whole points or whole
// hundredths of a millimetre, rounded either way.
constexpr int kSizeSlack = 100;

bool within(ipp_attribute_t *dimension, int value)
{
    if (!dimension)
        return false;
    if (ippGetValueTag(dimension) == IPP_TAG_RANGE) {
        int upper = 0;
        const int lower = ippGetRange(dimension, 0, &upper);
        return value >= lower - kSizeSlack && value <= upper + kSizeSlack;
    }
    return qAbs(ippGetInteger(dimension, 0) - value) <= kSizeSlack;
}

// The print system's word on whether the printer has paper of that size.
bool offersPaper(http_t *http, const QByteArray &name, const QPageSize &paper)
{
    const Answer answer = printerAttribute(http, name, "media-size-supported");
    ipp_attribute_t *sizes =
        answer ? ippFindAttribute(answer.get(), "media-size-supported", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    if (!sizes)
        return true;
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    const int width = qRound(mm.width() * 100);
    const int length = qRound(mm.height() * 100);
    for (int i = 0; i < ippGetCount(sizes); ++i) {
        ipp_t *size = ippGetCollection(sizes, i);
        if (within(ippFindAttribute(size, "x-dimension", IPP_TAG_ZERO), width)
            && within(ippFindAttribute(size, "y-dimension", IPP_TAG_ZERO), length)) {
            return true;
        }
    }
    return false;
}

struct JobState
{
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QStringList reasons;
    QString message; // the printer's words on it
};

std::optional<JobState> jobState(http_t *http, int id)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const Answer answer(cupsDoRequest(http, request, "/"));
    ipp_attribute_t *state = answer ? ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    if (!state)
        return std::nullopt;
    JobState job;
    job.state = ipp_jstate_t(ippGetInteger(state, 0));
    if (ipp_attribute_t *reasons = ippFindAttribute(answer.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(reasons); ++i)
            job.reasons.append(QString::fromUtf8(ippGetString(reasons, i, nullptr)));
    }
    if (ipp_attribute_t *message = ippFindAttribute(answer.get(), "job-printer-state-message", IPP_TAG_TEXT))
        job.message = QString::fromUtf8(ippGetString(message, 0, nullptr));
    return job;
}

bool printerStopped(http_t *http, const QByteArray &name)
{
    const Answer answer = printerAttribute(http, name, "printer-state");
    ipp_attribute_t *state = answer ? ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM) : nullptr;
    return state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
}

// A job that waits for its printer (held, or on a stopped printer) stays
// as it is for now.
bool waitsForPrinter(http_t *http, const QByteArray &name, const JobState &job)
{
    return job.state == IPP_JSTATE_HELD || job.state == IPP_JSTATE_STOPPED
        || (job.state == IPP_JSTATE_PENDING && printerStopped(http, name));
}

// The print system took the job: a printer that cannot print it (a paper or
// an option it lacks) has it cancelled within its first seconds, which is
// no print either.
PrintSystem::Result watched(http_t *http, const QByteArray &name, int id, Waiting &waiting)
{
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < kWatchMs) {
        const std::optional<JobState> job = jobState(http, id);
        if (waiting.stopped)
            break;
        if (job && job->state == IPP_JSTATE_COMPLETED)
            return {PrintSystem::Failure::None, id, {}};
        if (job && (job->state == IPP_JSTATE_CANCELED || job->state == IPP_JSTATE_ABORTED)) {
            const QString why = job->message.isEmpty() ? job->reasons.join(QStringLiteral(", ")) : job->message;
            return {PrintSystem::Failure::Dropped, 0, why};
        }
        if ((job && waitsForPrinter(http, name, *job)) || !pause(kWatchStepMs, waiting))
            break;
    }
    if (!waiting.stopped)
        return {PrintSystem::Failure::None, id, {}};
    cupsCancelJob2(http, name.constData(), id, 0);
    return {PrintSystem::Failure::Cancelled, 0, {}};
}

// Why a wait for the print system was given up, where it was.
std::optional<PrintSystem::Result> givenUp(const Waiting &waiting)
{
    if (waiting.stopped)
        return PrintSystem::Result{PrintSystem::Failure::Cancelled, 0, {}};
    if (waiting.silent)
        return PrintSystem::Result{PrintSystem::Failure::Unreachable, 0, lastError()};
    return std::nullopt;
}

// A job whose document did not get through is taken back, and told as the
// wait given up where it was, else as the print system's answer.
PrintSystem::Result takenBack(http_t *http, const QByteArray &name, int id, const Waiting &waiting)
{
    const std::optional<PrintSystem::Result> result = givenUp(waiting);
    if (!result)
        return cancelled(http, name, id);
    cupsCancelJob2(http, name.constData(), id, 0);
    return *result;
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// Any entry takes a name, a link to nothing too: a file made there would go
// through the link.
bool nameTaken(const QString &path)
{
    struct stat entry;
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

// Writes pdf as a new file, the user's alone, at the free name for name;
// its path, or empty.
QString newPdf(const QByteArray &pdf, const QString &name)
{
    // Another program may take the free name first: the next one serves.
    for (int tries = 0; tries < 100; ++tries) {
        const QString path = PrintSystem::PdfPathFor(name);
        if (AtomicFile::create(path, pdf, nullptr, kPdfMode))
            return path;
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

PrintSystem::Job PrintSystem::JobFor(const QPrinter &printer)
{
    Job job;
    // An instance ("queue/instance") names its options, not another queue.
    job.printer = printer.printerName().section(QLatin1Char('/'), 0, 0);
    job.title = printer.docName();
    job.paper = printer.pageLayout().pageSize();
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

PrintSystem::Result PrintSystem::Submit(const Job &job, const QByteArray &pdf, const KeepWaiting &keepWaiting)
{
    const Connection http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
    if (!http)
        return {Failure::Unreachable, 0, lastError()};
    Waiting waiting{keepWaiting};
    httpSetTimeout(http.get(), kWaitStepSeconds, onWait, &waiting);

    const QByteArray name = job.printer.toUtf8();
    // A printer given a paper it lacks refuses the job only once it has it,
    // and then the print system cancels it: the paper is asked first.
    if (job.paper.isValid()) {
        const bool offered = offersPaper(http.get(), name, job.paper);
        if (const std::optional<Result> result = givenUp(waiting))
            return *result;
        if (!offered)
            return {Failure::NoSuchPaper, 0, job.paper.key()};
    }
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
    if (id == 0) {
        const std::optional<Result> result = givenUp(waiting);
        return result ? *result : refusal(http.get(), name);
    }
    if (cupsStartDocument(http.get(), name.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        return takenBack(http.get(), name, id, waiting);
    }
    bool written = true;
    for (qsizetype at = 0; written && at < pdf.size(); at += kChunk) {
        written = cupsWriteRequestData(http.get(), pdf.constData() + at, size_t(qMin(kChunk, pdf.size() - at)))
            == HTTP_STATUS_CONTINUE;
    }
    // The document is taken only when the print system says so at its end.
    if (cupsFinishDocument(http.get(), name.constData()) <= IPP_STATUS_OK_CONFLICTING && written)
        return watched(http.get(), name, id, waiting);
    return takenBack(http.get(), name, id, waiting);
}

bool PrintSystem::OffersPaper(const QString &printer, const QPageSize &paper)
{
    const Connection http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
    return !http || offersPaper(http.get(), printer.section(QLatin1Char('/'), 0, 0).toUtf8(), paper);
}

QString PrintSystem::FailureMessage(const QString &printer, const Result &result, const QString &keptPdf)
{
    QString message = QStringLiteral("プリンタ「%1」で印刷できませんでした。\n%2").arg(printer, reasonOf(result));
    if (!keptPdf.isEmpty())
        message += QStringLiteral("\n印刷する内容はPDFファイルに保存しました。\n") + keptPdf;
    else
        message += QStringLiteral("\n印刷する内容をPDFファイルに保存することもできませんでした（%1）。")
                       .arg(QDir::toNativeSeparators(documentsFolder()));
    return message;
}

QString PrintSystem::PdfFailedMessage(const QString &path)
{
    return QStringLiteral("PDFファイルに印刷できませんでした。\n%1").arg(path);
}

QString PrintSystem::PdfPathFor(const QString &name)
{
    const QString folder = documentsFolder();
    QDir().mkpath(folder);
    QString path = QDir(folder).filePath(PathLimits::FittedName({}, name, QStringLiteral(".pdf")));
    for (int n = 2; nameTaken(path); ++n)
        path = QDir(folder).filePath(PathLimits::FittedName({}, name, QStringLiteral(" (%1).pdf").arg(n)));
    return path;
}

QString PrintSystem::KeepPdf(const QByteArray &pdf, const QString &name)
{
    return QDir::toNativeSeparators(newPdf(pdf, name));
}

QString PrintSystem::ReservePdf(const QString &name)
{
    return newPdf({}, name);
}
