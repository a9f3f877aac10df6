/*
 * Runs a CUPS scheduler of the test's own, as root, for printing tests. start checks for the tools
 * and the cups-pdf PPD. configure writes a server root in a temporary folder, with links to the
 * system's filters and a shell backend that turns each job into a PDF with Ghostscript. run then
 * starts cupsd on a Unix socket and points libcups at it through CUPS_SERVER. Queues are set up
 * with lpadmin and the other cups tools, and driverless queues point at ippeveprinter processes
 * started here; printed reads jobs back from the output folders and page_log, and the destructor
 * stops each process and restores CUPS_SERVER.
 */
#include "tests/support/TestPrintSystem.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <csignal>
#include <cstdlib>

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The PPD of every queue that addQueue makes; start refuses to run without it.
const QString kDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// The backend's file name and its URI scheme; a queue's device is vopa-pdf:<output folder>.
const QString kBackend = QStringLiteral("vopa-pdf");
// The folders of the print system's own programs that the scheduler runs.
const QStringList kServerPrograms = {QStringLiteral("filter"), QStringLiteral("daemon"), QStringLiteral("cgi-bin"),
                                     QStringLiteral("driver"), QStringLiteral("monitor"), QStringLiteral("notifier")};
const QString kSystemPrograms = QStringLiteral("/usr/lib/cups");

// The printer: a job's PostScript becomes job-<id>.pdf in the folder its
// device names; job-<id>.job (its title) follows once the PDF is whole.
const QByteArray kBackendScript = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file vopa-pdf "Vopa test printer" "Vopa test printer"'
  exit 0
fi
job="${DEVICE_URI#vopa-pdf:}/job-$1"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$job.pdf" "${6:--}" || exit 1
printf '%s\n' "$3" > "$job.tmp" && mv "$job.tmp" "$job.job"
)";

// PATH first, then the sbin folders, where cupsd may live; empty when neither has the tool.
QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
        ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
        : found;
}

// Permissions are set after the whole content is written; any failing step gives false.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

bool socketAnswers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the name's NUL, which the zeroed address supplies. A longer path
    // cannot be reached and counts as not answering.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means cupsd accepts, and the socket is closed at once.
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// libcups keeps the server it first read: it reads CUPS_SERVER again.
void pointCupsAt(const QByteArray &server)
{
    // Empty restores libcups' default by dropping the variable.
    if (server.isEmpty())
        ::unsetenv("CUPS_SERVER");
    else
        ::setenv("CUPS_SERVER", server.constData(), 1);
    cupsSetServer(nullptr);
}

} // namespace

std::unique_ptr<TestPrintSystem> TestPrintSystem::start(QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("the test's print system runs cupsd as root");
        return nullptr;
    }
    // Each program with its package, for the why of a skipped test.
    const std::pair<QString, QString> needs[] = {{QStringLiteral("cupsd"), QStringLiteral("cups-daemon")},
                                                 {QStringLiteral("lpadmin"), QStringLiteral("cups-client")},
                                                 {QStringLiteral("gs"), QStringLiteral("ghostscript")}};
    for (const auto &[program, package] : needs) {
        if (findTool(program).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (%2)").arg(program, package);
            return nullptr;
        }
    }
    if (!QFile::exists(kDriver)) {
        *why = QStringLiteral("the cups-pdf driver is not installed (printer-driver-cups-pdf)");
        return nullptr;
    }
    std::unique_ptr<TestPrintSystem> system(new TestPrintSystem);
    // Saved before run changes it, so the destructor puts back what the test had.
    system->m_previousServer = qgetenv("CUPS_SERVER");
    // On failure the object is destroyed, which stops a cupsd that run started.
    if (!system->configure(why) || !system->run(why))
        return nullptr;
    return system;
}

TestPrintSystem::~TestPrintSystem()
{
    stop();
    // After stop, so nothing is left running at the restored server.
    pointCupsAt(m_previousServer);
}

std::unique_ptr<TestPrintSystem> TestPrintSystem::startForTest(const Queues &queues)
{
    QString why;
    // GTEST_SKIP returns only from the lambda, so each call is followed by an explicit return
    // nullptr; the test is still marked skipped.
    const auto skip = [&why] { GTEST_SKIP() << why.toStdString(); };
    std::unique_ptr<TestPrintSystem> system = start(&why);
    if (!system) {
        skip();
        return nullptr;
    }
    // Refusing queues are added like taking ones and then set to reject. Either step failing is a
    // test failure, not a skip.
    for (const QString &queue : queues.taking + queues.refusing) {
        if (!system->addQueue(queue, &why)
            || (queues.refusing.contains(queue) && !system->reject(queue, &why))) {
            ADD_FAILURE() << "the queue " << queue.toStdString() << ": " << why.toStdString();
            return nullptr;
        }
    }
    // A driverless printer that is missing or does not start only skips the test.
    if (!queues.driverless.isEmpty() && !system->addDriverlessQueue(queues.driverless, &why)) {
        skip();
        return nullptr;
    }
    return system;
}

bool TestPrintSystem::configure(QString *why)
{
    // The scheduler's filters run as the user lp, who must reach the spool.
    const bool folders = m_dir.isValid() && QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner
                                                                                    | QFile::ExeOwner | QFile::ExeGroup
                                                                                    | QFile::ExeOther);
    // Each step runs only while every step before it succeeded, and a failure anywhere gives the
    // one why below.
    bool made = folders;
    for (const char *folder : {"etc", "spool/tmp", "cache", "state", "log", "lib/backend", "printed"})
        made = made && QDir().mkpath(path(QLatin1String(folder)));
    // Filters and helpers are the system's own, linked into ServerBin; only the backend folder
    // holds a file of the test's.
    for (const QString &programs : kServerPrograms)
        made = made && QFile::link(kSystemPrograms + QLatin1Char('/') + programs, path(QStringLiteral("lib/") + programs));
    // The print system's own network backend, for driverless queues.
    made = made
        && QFile::link(kSystemPrograms + QStringLiteral("/backend/ipp"), path(QStringLiteral("lib/backend/ipp")));
    // Mode 0700: only its owner, root here, can read, write or run it.
    made = made
        && writeFile(path(QStringLiteral("lib/backend/") + kBackend), kBackendScript,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // %1 is the temporary folder, so every file and folder cupsd writes lies inside it.
    const QString files = QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nServerBin %1/lib\n"
                                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\nPrintcap %1/printcap\nSystemGroup root\n")
                              .arg(m_dir.path());
    // Listens only on cups.sock, with no web interface and no browsing, and any request is allowed
    // without authentication.
    const QString scheduler = QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                             "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                             "  </Limit>\n</Policy>\n")
                                  .arg(m_dir.path());
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    made = made && writeFile(path(QStringLiteral("etc/cups-files.conf")), files.toUtf8(), readable)
        && writeFile(path(QStringLiteral("etc/cupsd.conf")), scheduler.toUtf8(), readable);
    if (!made)
        *why = QStringLiteral("no folder for the test's print system");
    return made;
}

bool TestPrintSystem::run(QString *why)
{
    const QString output = path(QStringLiteral("log/cupsd.out"));
    // -f keeps cupsd in the foreground, so pid stays the scheduler's own and waitpid can reap it.
    const int pid = TestChild::startServer(findTool(QStringLiteral("cupsd")),
                                           {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("etc/cupsd.conf")),
                                            QStringLiteral("-s"), path(QStringLiteral("etc/cups-files.conf"))},
                                           output);
    m_schedulerPid = pid;
    const QString socket = path(QStringLiteral("cups.sock"));
    // Up to 1000 × 10 ms (10 s) for the socket to accept; libcups is pointed at it only then.
    for (int waited = 0; waited < 1000; ++waited) {
        if (socketAnswers(socket)) {
            pointCupsAt(QFile::encodeName(socket));
            return true;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            // Already reaped, so stop must not wait for it.
            m_schedulerPid = -1;
            break;
        }
        QThread::msleep(10);
    }
    // Also ends a cupsd that still runs but never answered.
    stop();
    QFile log(path(QStringLiteral("log/error_log")));
    QFile out(output);
    *why = QStringLiteral("cupsd does not start: ")
        + QString::fromLocal8Bit((log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray())
                                 + (out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray()))
              .trimmed();
    return false;
}

void TestPrintSystem::stop()
{
    // keys() is a copy, so stopDriverlessPrinter may remove entries during the loop.
    for (const QString &name : m_printerPids.keys())
        stopDriverlessPrinter(name);
    if (m_schedulerPid <= 0)
        return;
    // A scheduler stopped by hold would not act on SIGTERM, and waitpid would block.
    resume();
    ::kill(m_schedulerPid, SIGTERM);
    ::waitpid(m_schedulerPid, nullptr, 0);
    m_schedulerPid = -1;
}

void TestPrintSystem::hold()
{
    // The scheduler stays frozen, and requests wait, until resume or stop.
    if (m_schedulerPid > 0)
        ::kill(m_schedulerPid, SIGSTOP);
}

void TestPrintSystem::resume()
{
    if (m_schedulerPid > 0)
        ::kill(m_schedulerPid, SIGCONT);
}

bool TestPrintSystem::admin(const QString &tool, const QStringList &arguments, QString *why) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(findTool(tool), arguments);
    // A 30 s timeout, a crash or a non-zero exit fail, and why then holds the tool's merged
    // output. A tool findTool cannot find never starts, which also fails.
    const bool ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok)
        *why = tool + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

QString TestPrintSystem::outFolder(const QString &queue) const
{
    return path(QStringLiteral("printed/") + queue);
}

bool TestPrintSystem::addQueue(const QString &name, QString *why)
{
    if (!QDir().mkpath(outFolder(name))) {
        *why = QStringLiteral("no folder for the queue's printer");
        return false;
    }
    // The page's text goes through as text (Poppler's Cairo renderer keeps
    // it, as cups-pdf's own notes advise), so pdftotext reads it back.
    const bool added = admin(QStringLiteral("lpadmin"),
                             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                              kBackend + QLatin1Char(':') + outFolder(name), QStringLiteral("-P"), kDriver,
                              QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
                             why);
    // The first queue added, driverless or not, becomes the default; later ones leave the default
    // as it is.
    if (!added || m_hasDefault)
        return added;
    m_hasDefault = true;
    return admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, why);
}

int TestPrintSystem::startDriverlessPrinter(const QString &name, QString *why)
{
    const QString spool = path(QStringLiteral("driverless/") + name);
    if (!QDir().mkpath(spool)) {
        *why = QStringLiteral("no folder for the driverless printer");
        return 0;
    }
    const QString log = path(QStringLiteral("log/") + name + QStringLiteral(".out"));
    // Another program may take the port between the look and the start.
    for (int tries = 0; tries < 5; ++tries) {
        const int port = TestChild::freePort();
        // env sets LD_PRELOAD to VOPA_QUIET_DNSSD for ippeveprinter alone. -k keeps each job's
        // file in spool, and -f makes PDF its format.
        const int pid = TestChild::startServer(
            QStringLiteral("/usr/bin/env"),
            {QStringLiteral("LD_PRELOAD=") + QStringLiteral(VOPA_QUIET_DNSSD), findTool(QStringLiteral("ippeveprinter")),
             QStringLiteral("-p"), QString::number(port), QStringLiteral("-n"), QStringLiteral("localhost"),
             QStringLiteral("-d"), spool, QStringLiteral("-k"), QStringLiteral("-f"), QStringLiteral("application/pdf"),
             name},
            log);
        // A printer that cannot be started at all is not tried again.
        if (pid <= 0)
            break;
        // Recorded before the wait, so stopDriverlessPrinter can end a printer that never answers.
        m_printerPids.insert(name, pid);
        // The wait also ends when the process exits, so the port is checked once more.
        if (WaitUntil([&] { return TestChild::portAnswers(port) || ::waitpid(pid, nullptr, WNOHANG) == pid; }, 10000)
            && TestChild::portAnswers(port)) {
            return port;
        }
        // Stopped before another port is tried, for five tries in all.
        stopDriverlessPrinter(name);
    }
    QFile out(log);
    *why = QStringLiteral("ippeveprinter does not start: ")
        + QString::fromLocal8Bit(out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray()).trimmed();
    return 0;
}

bool TestPrintSystem::addDriverlessQueue(const QString &name, QString *why)
{
    if (findTool(QStringLiteral("ippeveprinter")).isEmpty()) {
        *why = QStringLiteral("ippeveprinter is not installed (cups-ipp-utils)");
        return false;
    }
    const int port = startDriverlessPrinter(name, why);
    if (port == 0)
        return false;
    // ippeveprinter's print resource. With -m everywhere, cupsd builds the queue's PPD from the
    // printer's own attributes.
    const QString uri = QStringLiteral("ipp://localhost:%1/ipp/print").arg(port);
    if (!admin(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), uri, QStringLiteral("-m"),
                QStringLiteral("everywhere")},
               why)) {
        return false;
    }
    if (m_hasDefault)
        return true;
    m_hasDefault = true;
    return admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, why);
}

void TestPrintSystem::stopDriverlessPrinter(const QString &name)
{
    // take removes the entry and gives 0 for an unknown name, so a second call does nothing.
    const int pid = m_printerPids.take(name);
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

QStringList TestPrintSystem::driverlessPrinted(const QString &name) const
{
    const QDir spool(path(QStringLiteral("driverless/") + name));
    QStringList files;
    // The PDFs that ippeveprinter kept (-k), sorted by name.
    for (const QString &file : spool.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        files.append(spool.filePath(file));
    return files;
}

bool TestPrintSystem::setPaper(const QString &name, const QString &paper, QString *why)
{
    // Sets the queue's default page size, e.g. PageSize=A4.
    return admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-o"),
                                             QStringLiteral("PageSize=") + paper},
                 why);
}

bool TestPrintSystem::reject(const QString &name, QString *why)
{
    // The queue stops accepting new jobs.
    return admin(QStringLiteral("cupsreject"), {name}, why);
}

bool TestPrintSystem::pause(const QString &name, QString *why)
{
    // The queue stops printing, while jobs are still accepted and wait.
    return admin(QStringLiteral("cupsdisable"), {name}, why);
}

bool TestPrintSystem::removeQueue(const QString &name, QString *why)
{
    return admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}, why);
}

QList<TestPrintSystem::Job> TestPrintSystem::printed(const QString &queue) const
{
    // The sheets of each job ended, as the print system counts them
    // ("<printer> <user> <job> [<time>] total <sheets> ...").
    QHash<int, int> sheets;
    QFile log(path(QStringLiteral("log/page_log")));
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            const qsizetype total = words.indexOf("total");
            // The time field holds a blank, so "total" is looked up by position. words[0] is the
            // printer and words[2] the job id: "q root 7 [..] total 2" maps job 7 to 2 sheets, and
            // a later line for the same job overwrites it.
            if (total > 2 && total + 1 < words.size() && QString::fromUtf8(words[0]) == queue)
                sheets.insert(words[2].toInt(), words[total + 1].toInt());
        }
    }
    QList<Job> jobs;
    const QDir folder(outFolder(queue));
    // Only jobs whose .job file exists, which the backend writes after the PDF is whole.
    for (const QString &name : folder.entryList({QStringLiteral("job-*.job")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Job job;
        // For "job-7.job", mid(4, 9 - 8 = 1) gives "7".
        job.id = name.mid(4, name.size() - 8).toInt();
        job.title = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 0, 0);
        // 0 until page_log has a line for the job.
        job.sheets = sheets.value(job.id);
        job.pdf = folder.filePath(QStringLiteral("job-%1.pdf").arg(job.id));
        jobs.append(job);
    }
    std::sort(jobs.begin(), jobs.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return jobs;
}

QList<TestPrintSystem::Job> TestPrintSystem::waitForPrinted(const QString &queue, int count, int timeoutMs) const
{
    QList<Job> jobs;
    // The last jobs read are returned even on timeout, so callers check the count themselves.
    // sheets > 0 also waits for page_log.
    WaitUntil(
        [&] {
            jobs = printed(queue);
            return jobs.size() >= count && std::all_of(jobs.cbegin(), jobs.cend(), [](const Job &job) { return job.sheets > 0; });
        },
        timeoutMs);
    return jobs;
}

int TestPrintSystem::activeJobs(const QString &queue) const
{
    cups_job_t *jobs = nullptr;
    // Asks the scheduler that pointCupsAt set; myjobs 0 counts the jobs of every user.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    // A negative count on error becomes 0.
    return qMax(0, count);
}
