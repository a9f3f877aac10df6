// The print system's side of a print, against a CUPS scheduler of the
// test's own: only a job the print system took counts as printed, and what
// the user is told of one it did not take.

#include "platform/print/PrintSystem.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestPrintSystem.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A PDF document of one page holding text.
QByteArray onePage(const QString &text)
{
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("page.pdf")));
    QPainter painter(&printer);
    painter.setFont(QFont(QStringLiteral("IPAMincho"), 12));
    painter.drawText(QPointF(200, 400), text);
    painter.end();
    return TestFiles::readFile(printer.outputFileName());
}

} // namespace

// A job counts as printed only where the print system took it: a printer
// that takes jobs prints it (with its title and its copies), a stopped
// printer holds it; a queue that refuses jobs, a queue that was removed and
// a print system that was stopped each fail, and the user is told which
// printer and why.
TEST(PrintSystemTest, OnlyAJobThePrintSystemTookCountsAsPrinted)
{
    const std::unique_ptr<TestPrintSystem> system =
        TestPrintSystem::startForTest({.taking = {"taking", "paused", "refusing", "removed"}});
    if (!system)
        return;
    QString why;
    ASSERT_TRUE(system->pause(QStringLiteral("paused"), &why)) << why.toStdString();
    ASSERT_TRUE(system->reject(QStringLiteral("refusing"), &why)) << why.toStdString();
    ASSERT_TRUE(system->removeQueue(QStringLiteral("removed"), &why)) << why.toStdString();

    const QByteArray pdf = onePage(QStringLiteral("the page of a job"));
    const QString title = QStringLiteral("日本語の題名「メモ」");
    struct Case
    {
        const char *queue;
        PrintSystem::Failure failure;
        QString reason;
    };
    const Case cases[] = {
        {"taking", PrintSystem::Failure::None, {}},
        {"paused", PrintSystem::Failure::None, {}},
        {"refusing", PrintSystem::Failure::Refused, QStringLiteral("受け付けていません")},
        {"removed", PrintSystem::Failure::NotFound, QStringLiteral("見つかりません")},
    };
    for (const Case &c : cases) {
        const QString queue = QLatin1String(c.queue);
        const PrintSystem::Result result = PrintSystem::Submit({queue, title, 2, true, {}}, pdf);
        EXPECT_EQ(result.failure, c.failure) << c.queue << ": " << result.detail.toStdString();
        EXPECT_EQ(result.Accepted(), result.jobId > 0) << c.queue;
        if (result.Accepted())
            continue;
        const QString message = PrintSystem::FailureMessage(queue, result, QStringLiteral("/kept/memo.pdf"));
        EXPECT_TRUE(message.contains(QStringLiteral("「%1」").arg(queue))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("/kept/memo.pdf"))) << message.toStdString();
    }

    // The job came out once, as two copies of its one page, under its name.
    const QList<TestPrintSystem::Job> printed = system->waitForPrinted(QStringLiteral("taking"), 1);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, title);
    EXPECT_EQ(printed[0].sheets, 2);
    EXPECT_TRUE(TestFiles::pdfText(printed[0].pdf).contains(QStringLiteral("the page of a job")));
    EXPECT_EQ(system->activeJobs(QStringLiteral("paused")), 1);
    EXPECT_TRUE(system->printed(QStringLiteral("paused")).isEmpty());
    EXPECT_TRUE(system->printed(QStringLiteral("refusing")).isEmpty());

    system->stop();
    const PrintSystem::Result result = PrintSystem::Submit({QStringLiteral("taking"), title, 1, false, {}}, pdf);
    EXPECT_EQ(result.failure, PrintSystem::Failure::Unreachable) << result.detail.toStdString();
    const QString message = PrintSystem::FailureMessage(QStringLiteral("taking"), result, {});
    EXPECT_TRUE(message.contains(QStringLiteral("接続できません"))) << message.toStdString();
    EXPECT_EQ(system->printed(QStringLiteral("taking")).size(), 1);
}

// Pages kept as a PDF file never take the place of a file: the paper's name
// is numbered on while it is taken, and the user's own file stays as it was.
TEST(PrintSystemTest, KeptPagesNeverReplaceAFile)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString own = documents + QStringLiteral("/メモ.pdf");
    TestFiles::writeFile(own, "the user's own file");
    const QString first = PrintSystem::KeepPdf("%PDF first", QStringLiteral("メモ"));
    const QString second = PrintSystem::KeepPdf("%PDF second", QStringLiteral("メモ"));
    EXPECT_EQ(first, documents + QStringLiteral("/メモ (2).pdf"));
    EXPECT_EQ(second, documents + QStringLiteral("/メモ (3).pdf"));
    EXPECT_EQ(TestFiles::readFile(own), "the user's own file");
    EXPECT_EQ(TestFiles::readFile(first), "%PDF first");
    EXPECT_EQ(TestFiles::readFile(second), "%PDF second");
    for (const QString &file : {own, first, second})
        QFile::remove(file);
}

// The PDF files made for a paper's pages are the user's alone whatever the
// umask, and a title as long as a file name gives way to the number and
// ".pdf", never half a character.
TEST(PrintSystemTest, KeptPagesAreTheUsersAloneAndNumberedWithinANamesBytes)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString title(83, u'漢');
    const mode_t umask = ::umask(022);
    const QStringList made = {PrintSystem::KeepPdf("%PDF first", title), PrintSystem::KeepPdf("%PDF second", title),
                              PrintSystem::ReservePdf(title)};
    ::umask(umask);
    EXPECT_EQ(made[0], documents + "/" + title + ".pdf");
    EXPECT_EQ(made[1], documents + "/" + QString(82, u'漢') + " (2).pdf");
    EXPECT_EQ(made[2], documents + "/" + QString(82, u'漢') + " (3).pdf");
    const QList<QByteArray> contents = {"%PDF first", "%PDF second", ""};
    for (int i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TestFiles::readFile(made[i]), contents[i]);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(made[i]).constData(), &st), 0);
        EXPECT_EQ(QString::number(st.st_mode & 07777, 8), "600");
        QFile::remove(made[i]);
    }
}

// A link to nothing with the kept file's name takes the name as a file
// does: the pages go to the next number, and nothing is made through the
// link.
TEST(PrintSystemTest, ALinkToNothingTakesTheKeptFilesName)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("gone.pdf"));
    const QString link = documents + QStringLiteral("/リンク.pdf");
    ASSERT_TRUE(QFile::link(target, link));
    const QString kept = PrintSystem::KeepPdf("%PDF kept", QStringLiteral("リンク"));
    EXPECT_EQ(kept, documents + QStringLiteral("/リンク (2).pdf"));
    EXPECT_EQ(TestFiles::readFile(kept), "%PDF kept");
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    for (const QString &file : {link, kept})
        QFile::remove(file);
}

// A driverless printer, added as the print system adds one it finds, offers
// only the papers it reports (no JIS B5). A print on a paper it lacks is
// told before it goes, naming the printer and the paper; a job that reaches
// the printer on such a paper all the same is cancelled by the print system
// within seconds, which is no print either; a paper it has prints.
TEST(PrintSystemTest, APaperTheDriverlessPrinterLacksIsNoPrint)
{
    const QString queue = QStringLiteral("driverless");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.driverless = queue});
    if (!system)
        return;
    const QByteArray pdf = onePage(QStringLiteral("a page for a driverless printer"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    printer.setDocName(QStringLiteral("B5の紙"));
    printer.setPageSize(QPageSize(QPageSize::JisB5));
    const PrintSystem::Result before = PrintSystem::Submit(PrintSystem::JobFor(printer), pdf);
    EXPECT_FALSE(before.Accepted());
    const QString told = PrintSystem::FailureMessage(queue, before, {});
    EXPECT_TRUE(told.startsWith(QStringLiteral("プリンタ「driverless」で印刷できませんでした。"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("用紙「B5」"))) << told.toStdString();
    EXPECT_EQ(system->activeJobs(queue), 0);

    const PrintSystem::Result dropped =
        PrintSystem::Submit({queue, QStringLiteral("B5のまま"), 1, false, {QStringLiteral("media=B5")}}, pdf);
    EXPECT_FALSE(dropped.Accepted());
    const QString cancelled = PrintSystem::FailureMessage(queue, dropped, QStringLiteral("/kept/B5.pdf"));
    EXPECT_TRUE(cancelled.contains(QStringLiteral("取り消しました"))) << cancelled.toStdString();

    printer.setPageSize(QPageSize(QPageSize::A4));
    const PrintSystem::Result a4 = PrintSystem::Submit(PrintSystem::JobFor(printer), pdf);
    EXPECT_TRUE(a4.Accepted()) << a4.detail.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !system->driverlessPrinted(queue).isEmpty(); }, 30000));
    const QStringList printed = system->driverlessPrinted(queue);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(TestFiles::pdfText(printed.value(0)).contains(QStringLiteral("a page for a driverless printer")));
}

// A print system that does not answer keeps a print waiting only while the
// caller wants it to: a wait given up (the user's cancel) ends at once, and
// one that hears nothing for half a minute ends by itself, told as a print
// system that does not answer.
TEST(PrintSystemTest, AWaitForASilentPrintSystemEnds)
{
    const QString queue = QStringLiteral("taking");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {queue}});
    if (!system)
        return;
    const QByteArray pdf = onePage(QStringLiteral("a page nobody answers for"));
    PrintSystem::Job job{queue, QStringLiteral("待つ紙"), 1, false, {}};
    job.paper = QPageSize(QPageSize::A4);
    system->hold();
    QElapsedTimer waited;
    waited.start();
    const PrintSystem::Result cancelled =
        PrintSystem::Submit(job, pdf, [&] { return waited.elapsed() < 1000; });
    EXPECT_EQ(cancelled.failure, PrintSystem::Failure::Cancelled);
    EXPECT_LT(waited.elapsed(), 3000);

    waited.restart();
    const PrintSystem::Result silent = PrintSystem::Submit(job, pdf, [] { return true; });
    EXPECT_EQ(silent.failure, PrintSystem::Failure::Unreachable);
    EXPECT_LT(waited.elapsed(), 45000);
    system->resume();
}
