#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A print system of the test's own: a CUPS scheduler (cupsd, as root)
// with its configuration, spool, logs and its one socket in a temporary
// folder, and CUPS_SERVER pointing at that socket while it lives (this
// process and the programs it starts; nothing reaches the machine's own
// print system). Its queues have the cups-pdf driver (its PPD, so the jobs
// go through the print system's own filters as to a PostScript printer);
// their printer is a backend of the test's own, since cups-pdf reads where
// to write only from /etc/cups: it turns each job into a PDF file with
// Ghostscript in a folder of the queue, beside the job's title; the sheets
// a job took are the print system's own count (its page log). A driverless
// queue is added as the print system adds a printer it finds: the print
// system's own IPP Everywhere printer (ippeveprinter) on a port of its own,
// made a queue with lpadmin -m everywhere, offering only the papers the
// printer reports (US Letter and Legal, A4, envelopes; no JIS B5).
// The scheduler ends with the object, and with the test program however
// that ends; CUPS_SERVER then points at nothing again.
class TestPrintSystem
{
public:
    // A job as the printer wrote it.
    struct Job
    {
        int id = 0;
        QString title;
        // The sheets it took, as the print system counts them (copies
        // included) once the job has ended; 0 before.
        int sheets = 0;
        QString pdf;
    };

    // nullptr, with why, where the machine cannot run one (not root, no
    // cupsd, no cups-pdf driver, no Ghostscript, or cupsd does not start).
    static std::unique_ptr<TestPrintSystem> start(QString *why);
    // The queues a test prints to.
    struct Queues
    {
        QStringList taking = {};   // the first of all the default
        QStringList refusing = {}; // queues that refuse jobs (cupsreject)
        QString driverless = {};   // a driverless printer's queue, where named
    };
    // What a test that prints sets up first: a print system with those
    // queues. Where the machine cannot run one, or has no driverless
    // printer, the running test is skipped, saying why; a queue the
    // scheduler refuses to add or to set fails it. Either way the answer is
    // nullptr, and the test returns.
    static std::unique_ptr<TestPrintSystem> startForTest(const Queues &queues);
    ~TestPrintSystem();
    TestPrintSystem(const TestPrintSystem &) = delete;
    TestPrintSystem &operator=(const TestPrintSystem &) = delete;

    // A queue that takes jobs; the first one added is the default. False,
    // with why, when the scheduler refuses it.
    bool addQueue(const QString &name, QString *why);
    // A queue for a driverless printer of its own; false, with why, where
    // the printer is not installed (cups-ipp-utils) or does not start.
    bool addDriverlessQueue(const QString &name, QString *why);
    // The driverless queue's printer goes away (as one switched off); the
    // queue stays.
    void stopDriverlessPrinter(const QString &name);
    // The documents the driverless queue's printer took, as PDF files.
    QStringList driverlessPrinted(const QString &name) const;
    // The queue's own paper, the one a job that names none takes (a name
    // of its driver, "Letter").
    bool setPaper(const QString &name, const QString &paper, QString *why);
    // The queue refuses new jobs (cupsreject).
    bool reject(const QString &name, QString *why);
    // The queue's printer stops: jobs wait in the queue (cupsdisable).
    bool pause(const QString &name, QString *why);
    bool removeQueue(const QString &name, QString *why);
    // The scheduler ends, as when the print system is stopped.
    void stop();
    // The scheduler stops answering until resumed (SIGSTOP), as a print
    // system held up by a printer it found but cannot reach.
    void hold();
    void resume();

    // The jobs the queue's printer has written, in their order.
    QList<Job> printed(const QString &queue) const;
    // The same once there are count of them, all ended, or when timeoutMs
    // has passed; the event loop runs meanwhile.
    QList<Job> waitForPrinted(const QString &queue, int count, int timeoutMs = 30000) const;
    // The jobs of the queue that wait or are printed now.
    int activeJobs(const QString &queue) const;

private:
    TestPrintSystem() = default;
    bool configure(QString *why);
    bool run(QString *why);
    bool admin(const QString &tool, const QStringList &arguments, QString *why) const;
    QString outFolder(const QString &queue) const;
    int startDriverlessPrinter(const QString &name, QString *why);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QByteArray m_previousServer;
    int m_schedulerPid = -1;
    QHash<QString, int> m_printerPids;
    bool m_hasDefault = false;
};
