#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

// The desktop's print system (CUPS): a print goes to a printer as one job,
// a PDF document of its pages, and counts as printed only once the print
// system has taken the whole document. Qt's own printer hands its pages
// over and says nothing of what became of them, so the programs make the
// pages as PDF and give them to the print system here.
class PrintSystem
{
public:
    // What a job asks of its printer besides the pages.
    struct Job
    {
        QString printer; // the queue
        QString title;   // the job's name in the queue
        int copies = 1;  // made by the print system; the pages hold one copy
        bool collate = false;
        QStringList options; // further "name=value" options of the job
        QPageSize paper;     // the paper the pages were made for; none: not asked
    };

    enum class Failure {
        None,
        Refused,       // the printer does not accept jobs now
        NotFound,      // the print system has no such printer
        Unreachable,   // the print system does not answer
        NotHandedOver, // anything else on the way
        NoSuchPaper,   // the printer does not offer the paper (detail: its name)
        Dropped,       // taken, then cancelled or aborted by the print system
        Cancelled,     // the user stopped the print while it waited
    };

    struct Result
    {
        Failure failure = Failure::None;
        int jobId = 0;
        QString detail; // the print system's own words, for NotHandedOver and Dropped
        bool Accepted() const { return failure == Failure::None; }
    };

    // The job a print on printer asks for: its queue, its document name as
    // the title, the copies, and the paper, sides, order, colour and the
    // print dialog's further options it was given.
    static Job JobFor(const QPrinter &printer);
    // Answers whether to go on waiting for the print system; it may let the
    // user stop the print (false).
    using KeepWaiting = std::function<bool()>;
    // Hands pdf to the print system as one job, after asking that the
    // printer offers the job's paper, and watches the job through its first
    // seconds, in which a printer that cannot print it has it cancelled. Each
    // wait for the print system asks keepWaiting, when given, every tenth of
    // a second.
    static Result Submit(const Job &job, const QByteArray &pdf, const KeepWaiting &keepWaiting = {});
    // False only where the print system says the printer has no paper of
    // that size; a printer it cannot say anything of counts as offering it.
    static bool OffersPaper(const QString &printer, const QPageSize &paper);

    // What the user is told of a job the print system did not take: the
    // printer, why, and where the pages were kept instead (keptPdf; empty:
    // they could not be kept).
    static QString FailureMessage(const QString &printer, const Result &result, const QString &keptPdf);
    // What the user is told of pages that could not be written to a PDF file.
    static QString PdfFailedMessage(const QString &path);

    // Where a print that goes to no printer is written: "<name>.pdf" in the
    // documents folder, "<name> (2).pdf" and on where that is taken (by
    // any entry, a link to nothing too); a long name gives way to the
    // number and ".pdf" within a file name's bytes.
    static QString PdfPathFor(const QString &name);
    // The PDF files made here hold a paper's pages: they are the user's
    // alone (0600), whoever may read the paper, as the user's documents
    // are on Windows.
    // Writes pdf as a new file at PdfPathFor(name), never over another
    // file; its path, or empty when it could not be written.
    static QString KeepPdf(const QByteArray &pdf, const QString &name);
    // Makes an empty file at PdfPathFor(name) the same way, for a print to
    // write its pages into; its path, or empty when it could not be made.
    static QString ReservePdf(const QString &name);
};
