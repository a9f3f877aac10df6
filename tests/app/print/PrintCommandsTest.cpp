// The main window's print and link-converter commands: which road each paper
// and view takes, the print dialog and the preview with the real print tool
// (printing to PDF, read back with pdftotext), the frame ending only the tool
// it started, and the pages handed to the link converter.

#include "tests/app/PaperRoadFixture.h"

#include "app/print/CPrintOptionDlg.h"
#include "app/print/LinkConverterHandOff.h"
#include "app/print/PrintCommands.h"
#include "app/print/PrintHandOff.h"
#include "common/CommandIds.h"
#include "common/MarliskList.h"
#include "common/StringTable.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "tests/app/RunningConverter.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestPrintSystem.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>

namespace {

constexpr int kWait = 20000;

const QString kMemoBody = QStringLiteral("印刷の見出しです。\r\n本文に[[大事な言葉]]があります。日本語の文章を印刷します。");

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// A main window whose program folder holds the real print tool and no
// other program. The text paper is in Shift-JIS.
class PrintCommandsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        QFile::link(QStringLiteral(VOPA_BIN_DIR "/qorbin"), programs.filePath(QStringLiteral("qorbin")));
        UseProgramFolder(programs.path());
        CTextCodeConverter converter;
        QByteArray memo;
        ASSERT_TRUE(converter.ConvertToCharset(QStringLiteral("shift_jis"), kMemoBody, memo));
        write(box + "/memo.txt", memo);
        write(box + "/page.html", "<html><head><title>t</title></head><body>｢page｣ text</body></html>");
        write(box + "/other.htm", "<html><body>other</body></html>");
    }
    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        UseProgramFolder({});
        QFile::remove(LinkConverterHandOff::ListPath());
    }

    QTemporaryDir programs;
    CommandTable &table() { return frame->Commands(); }
    PrintHandOff &handOff() { return frame->Printing().HandOff(); }
    // A print tool that cannot be started.
    void withoutPrintTool() { handOff().SetProgram(QStringLiteral("/nonexistent/qorbin")); }
    // The user's part in the print dialog 印刷... opens: once the tool
    // answers (its process is then tool), the print button; the dialog
    // closes when the print starts.
    void printFromTheDialog(qint64 &tool)
    {
        modal.NextDialog([&](QDialog &dialog) {
            auto &print = static_cast<CPrintOptionDlg &>(dialog);
            QSignalSpy ready(&handOff(), &PrintHandOff::Ready);
            print.show();
            if (!ready.wait(kWait))
                return int(QDialog::Rejected);
            tool = GetWindowProcessId(handOff().Tool());
            QSignalSpy started(&handOff(), &PrintHandOff::PrintStarted);
            print.OnPrint();
            started.wait(kWait);
            return print.result();
        });
    }
    // 印刷を開始 for memo.txt through the print dialog, which closes as the
    // print starts; then the main window's one message names printer, says
    // why, and ends with the file the pages were kept in; the tool ends.
    void printTheMemoAndHearWhy(const QString &printer, const QString &why)
    {
        ASSERT_TRUE(open("memo.txt"));
        qint64 tool = 0;
        printFromTheDialog(tool);
        EXPECT_TRUE(table().Run(ID_PRINT));
        EXPECT_EQ(modal.dialogs, QStringList{"CPrintOptionDlg"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, kWait));
        const QString message = modal.texts.value(0);
        EXPECT_TRUE(message.startsWith(QStringLiteral("プリンタ「%1」で印刷できませんでした。").arg(printer)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(why)) << message.toStdString();
        const QString pdf = message.section(u'\n', -1);
        EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("印刷の見出しです。"))) << message.toStdString();
        ASSERT_GT(tool, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(tool); }, kWait));
    }
    // The page shown by the browser, as a click on it shows it.
    bool openInBrowser(const QString &name)
    {
        if (!open(name))
            return false;
        return QTest::qWaitFor([&] { return frame->MainHost()->isVisibleTo(frame.get()); }, kWait);
    }
    // The same once the page is loaded.
    bool loadInBrowser(const QString &name)
    {
        return openInBrowser(name) && QTest::qWaitFor([&] {
            const IWebBrowser *browser = frame->MainHost()->GetBrowser();
            return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
        }, kWait);
    }
    const QString kQueue = QStringLiteral("vopa-pdf");
};

} // namespace

// A page printed to a PDF file from the main window keeps its text as text
// in the page's fonts, Japanese included, so it can be searched and copied.
TEST_F(PrintCommandsTest, APagePrintedToAPdfFileKeepsItsText)
{
    const QString body = QStringLiteral("印刷する日本語の本文です。");
    write(box + "/page.html", QStringLiteral("<html><head><meta charset=\"utf-8\"><title>t</title></head>"
                                             "<body><p>%1</p><p>second line</p></body></html>")
                                  .arg(body)
                                  .toUtf8());
    ASSERT_TRUE(openInBrowser(QStringLiteral("page.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const IWebBrowser *browser = frame->MainHost()->GetBrowser();
        return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
    }, kWait));
    const QString pdf = data.filePath(QStringLiteral("page.pdf"));
    modal.NextDialog([&pdf](QDialog &dialog) {
        QPrinter *printer = static_cast<QPrintDialog &>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // Done once the engine says so, which may come after the file is there.
    std::vector<std::unique_ptr<QSignalSpy>> finished;
    for (QWidget *widget : frame->findChildren<QWidget *>())
        if (widget->inherits("QWebEngineView"))
            finished.push_back(std::make_unique<QSignalSpy>(widget, SIGNAL(pdfPrintingFinished(QString, bool))));
    ASSERT_FALSE(finished.empty());
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_EQ(modal.dialogs, QStringList{"QPrintDialog"});
    // The engine prints in the background.
    QString text;
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf) && (text = TestFiles::pdfText(pdf)).contains(body); },
                                kWait))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second line"))) << text.toStdString();
    const QList<TestFiles::PdfFont> fonts = TestFiles::pdfFonts(pdf);
    EXPECT_FALSE(fonts.isEmpty());
    for (const TestFiles::PdfFont &font : fonts)
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(finished.cbegin(), finished.cend(), [](const auto &spy) { return !spy->isEmpty(); });
    }, kWait));
}

// Closed while the engine still writes the page's PDF file, the window waits
// for the print: the engine would go on for a page that is gone.
TEST_F(PrintCommandsTest, ClosingWhileAPageIsPrintedWaitsForThePrint)
{
    write(box + "/page.html", "<html><body><p>closing while printed</p></body></html>");
    ASSERT_TRUE(openInBrowser(QStringLiteral("page.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const IWebBrowser *browser = frame->MainHost()->GetBrowser();
        return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
    }, kWait));
    std::vector<std::unique_ptr<QSignalSpy>> finished;
    for (QWidget *widget : frame->findChildren<QWidget *>())
        if (widget->inherits("QWebEngineView"))
            finished.push_back(std::make_unique<QSignalSpy>(widget, SIGNAL(pdfPrintingFinished(QString, bool))));
    const QString pdf = data.filePath(QStringLiteral("closing.pdf"));
    modal.NextDialog([&pdf](QDialog &dialog) {
        QPrinter *printer = static_cast<QPrintDialog &>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(table().Run(ID_PRINT));
    frame->close();
    EXPECT_TRUE(std::any_of(finished.cbegin(), finished.cend(), [](const auto &spy) { return !spy->isEmpty(); }));
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("closing while printed")));
}

// The print dialog for the paper the editor shows, the preview by the print
// tool for a text paper and a page shown as source, the browser's own print
// and preview for a page it shows.
TEST_F(PrintCommandsTest, EachPaperAndViewTakesItsRoad)
{
    withoutPrintTool();
    const QString linkFailed = PrintHandOff::LinkFailedMessage();
    ASSERT_TRUE(open("memo.txt"));
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_TRUE(table().Run(ID_PRINT_PREVIEW));
    EXPECT_EQ(modal.dialogs, QStringList{"CPrintOptionDlg"});
    EXPECT_EQ(modal.texts, QStringList{linkFailed});

    modal.dialogs.clear();
    modal.texts.clear();
    ASSERT_TRUE(openInBrowser("page.html"));
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_TRUE(table().Run(ID_PRINT_PREVIEW));
    EXPECT_EQ(modal.dialogs, (QStringList{"QPrintDialog", "QPrintPreviewDialog"}));
    EXPECT_TRUE(modal.texts.isEmpty());

    modal.dialogs.clear();
    ASSERT_TRUE(frame->SetViewMode(2));
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_TRUE(table().Run(ID_PRINT_PREVIEW));
    EXPECT_EQ(modal.dialogs, QStringList{"CPrintOptionDlg"});
    EXPECT_EQ(modal.texts, QStringList{linkFailed});

    // The new paper is neither printed nor previewed.
    frame->NewPaper(TRUE, TRUE);
    EXPECT_FALSE(table().IsEnabled(ID_PRINT));
    EXPECT_FALSE(table().IsEnabled(ID_PRINT_PREVIEW));
}

// 印刷... from the main window: the dialog starts the real print tool with
// the paper's print file in the paper's own code, its print button prints
// (to PDF, as no printer is installed), the dialog closes as after OK and the
// tool ends after the job.
TEST_F(PrintCommandsTest, ThePrintCommandPrintsThePaperThroughTheRealTool)
{
    ASSERT_TRUE(open("memo.txt"));
    QString charset;
    frame->GetRememberedCharset(box + "/memo.txt", charset);
    ASSERT_TRUE(CodeNames::isShiftJis(charset)) << charset.toStdString();

    qint64 tool = 0;
    printFromTheDialog(tool);
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_EQ(modal.dialogs, QStringList{"CPrintOptionDlg"});
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join(u'|').toStdString();
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return processGone(tool); }, kWait));

    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/memo.pdf";
    const QString text = TestFiles::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("印刷の見出しです。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("本文に大事な言葉があります。"))) << text.toStdString();
}

// With no printer the pages go to a PDF file in the documents folder: once
// the print dialog has closed the user is told its path.
TEST_F(PrintCommandsTest, APrintWithoutPrinterTellsWhereThePdfFileIs)
{
    ASSERT_TRUE(open("memo.txt"));
    qint64 tool = 0;
    printFromTheDialog(tool);
    EXPECT_TRUE(table().Run(ID_PRINT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, kWait));
    // The paper's name, numbered when an earlier print took it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString pdf = modal.texts.value(0).section(u'\n', -1);
    EXPECT_TRUE(pdf.startsWith(documents + "/memo")) << pdf.toStdString();
    EXPECT_EQ(modal.texts, QStringList{PrintHandOff::PdfFileMessage(pdf)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestFiles::pdfText(pdf).contains(QStringLiteral("印刷の見出しです。")); },
                                kWait));
}

// A paper whose file name takes 250 bytes prints: its print file's name
// gives way within a file name's bytes, and the tool is given the title
// whole, which names the PDF file and is its document's title.
TEST_F(PrintCommandsTest, APaperWithALongNamePrintsUnderItsWholeTitle)
{
    const QString title(82, u'漢');
    ASSERT_EQ(QFile::encodeName(title + ".txt").size(), 250);
    write(box + "/" + title + ".txt", QStringLiteral("長い名前の紙の本文です。").toUtf8());
    frame->RefreshPaperList();
    ASSERT_TRUE(open(title + ".txt"));
    qint64 tool = 0;
    printFromTheDialog(tool);
    EXPECT_TRUE(table().Run(ID_PRINT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, kWait));
    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + title + ".pdf";
    EXPECT_EQ(modal.texts, QStringList{PrintHandOff::PdfFileMessage(pdf)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestFiles::pdfText(pdf).contains(QStringLiteral("長い名前の紙の本文です。")); },
                                kWait));
    EXPECT_EQ(TestFiles::pdfTitle(pdf), title);
}

// On a machine set up as Debian sets up its users (umask 022, homes open
// to others), a private paper's pages kept as a PDF file with no printer
// are the user's alone: another account reads none of them.
TEST_F(PrintCommandsTest, APrivatePapersPdfFileIsTheUsersAlone)
{
    const OtherAccount::SharedHome shared;
    ASSERT_TRUE(QFile::setPermissions(box + "/memo.txt", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(open("memo.txt"));
    qint64 tool = 0;
    printFromTheDialog(tool);
    EXPECT_TRUE(table().Run(ID_PRINT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, kWait));
    const QString pdf = modal.texts.value(0).section(u'\n', -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestFiles::pdfText(pdf).contains(QStringLiteral("印刷の見出しです。")); },
                                kWait));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
    EXPECT_EQ(QString::number(st.st_mode & 07777, 8), "600");

    const QString why = OtherAccount::whyNot();
    if (!why.isEmpty())
        GTEST_SKIP() << "the file's mode was checked; another account's reading is not tried: " << why.toStdString();
    // Beside it a file of the usual permissions is the other account's to
    // read: the home is open to it.
    const QString beside = QFileInfo(pdf).path() + "/open.txt";
    write(beside, "open");
    EXPECT_TRUE(OtherAccount::reads(beside));
    EXPECT_FALSE(OtherAccount::reads(pdf));
}

// The preview runs in the tool the frame started; the frame's end ends that
// tool and no other, so a preview the user opened on their own (the newest
// print tool window) stays.
TEST_F(PrintCommandsTest, TheFrameEndsOnlyTheToolItStarted)
{
    ASSERT_TRUE(open("memo.txt"));
    QSignalSpy ready(&handOff(), &PrintHandOff::Ready);
    EXPECT_TRUE(table().Run(ID_PRINT_PREVIEW));
    ASSERT_TRUE(ready.wait(kWait));
    const WindowId tool = handOff().Tool();
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(tool); }, kWait));
    EXPECT_TRUE(GetWindowTitle(tool).startsWith(QStringLiteral("印刷プレビュー (A4用紙")));
    const qint64 pid = GetWindowProcessId(tool);

    const QString note = data.filePath("note.txt");
    TestFiles::writeFile(note, "a note of the user's");
    QProcess own;
    own.start(QStringLiteral(VOPA_BIN_DIR "/qorbin"), {note});
    WindowId ownWindow = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ownWindow = FindWindow(VopaNames::kQorbinClass);
            return ownWindow != 0 && ownWindow != tool;
        },
        kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(ownWindow); }, kWait));

    frame.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, kWait));
    settle(300);
    EXPECT_EQ(own.state(), QProcess::Running);
    EXPECT_EQ(FindWindows(VopaNames::kQorbinClass), QList<WindowId>{ownWindow});
    own.kill();
    own.waitForFinished(kWait);
    EXPECT_EQ(TestFiles::readFile(note), "a note of the user's");
}

// The zone commands and the paper list's own menu hand the HTML pages of the
// selection (or of the box) to the converter, here one that runs already.
TEST_F(PrintCommandsTest, TheLinkConverterCommandsHandOverTheSelectedPages)
{
    RunningConverter converter;
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CBinderCtrl *list = frame->PaperList();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    list->selectAll();
    const auto handedOver = [&] {
        QCoreApplication::processEvents();
        QStringList pages = MarliskList::HtmlPaths(MarliskList::Decode(TestFiles::readFile(LinkConverterHandOff::ListPath())));
        pages.sort();
        return pages;
    };
    const QStringList pages{box + "/other.htm", box + "/page.html"};

    EXPECT_TRUE(table().Run(ID_CONVERT_SELECTED));
    EXPECT_EQ(handedOver(), pages);
    list->RunMenuItem(ID_RELATIVE_IMAGE_PATHS);
    EXPECT_EQ(handedOver(), pages);
    EXPECT_TRUE(table().Run(ID_CONVERT_BOX));
    EXPECT_EQ(handedOver(), pages);
    // Zone, relative, zone: each list told to the running converter (which
    // also hears of the window's activation).
    using Told = std::tuple<UINT, WPARAM, LPARAM>;
    QList<Told> lists;
    for (const Told &told : converter.told) {
        if (std::get<0>(told) == WM_VOPA_CONVLIST)
            lists.append(told);
    }
    EXPECT_EQ(lists, (QList<Told>{{WM_VOPA_CONVLIST, 0, 1}, {WM_VOPA_CONVLIST, 1, 1}, {WM_VOPA_CONVLIST, 0, 1}}));
    EXPECT_TRUE(modal.texts.isEmpty());

    // A box without pages says so and hands nothing over.
    QFile::remove(LinkConverterHandOff::ListPath());
    frame->SelectBox(1, 0, 1, 1, 1);
    EXPECT_TRUE(table().Run(ID_CONVERT_BOX));
    EXPECT_EQ(modal.texts, QStringList{LoadString(61353)});
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));
}

// The group row of a long box selected alone is a selection without pages:
// both the zone command and the list's own menu say so and hand nothing
// over.
TEST_F(PrintCommandsTest, TheGroupRowAloneSaysNoPageIsSelected)
{
    for (int i = 0; i <= CBinderModel::kGroupRowsBefore; ++i)
        TestFiles::writeFile(other + QStringLiteral("/p%1.html").arg(i, 3, 10, QLatin1Char('0')), "<html></html>");
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CBinderCtrl *list = frame->PaperList();
    ASSERT_TRUE(list->Model()->IsGroupRow(CBinderModel::kGroupRowsBefore));
    list->setFocus();
    list->selectionModel()->select(list->Model()->index(CBinderModel::kGroupRowsBefore, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(list->SelectedPapers().isEmpty());

    EXPECT_TRUE(table().Run(ID_CONVERT_SELECTED));
    list->RunMenuItem(ID_RELATIVE_IMAGE_PATHS);
    EXPECT_EQ(modal.texts, QStringList(2, LoadString(61354)));
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));
}

// 印刷を開始 for a text paper whose printer refuses jobs: the print dialog
// closes as the print starts, and then the main window says which printer
// and why, and where the pages were kept; nothing is printed.
TEST_F(PrintCommandsTest, APrintTheQueueRefusesIsToldByTheMainWindow)
{
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.refusing = {kQueue}});
    if (!system)
        return;
    printTheMemoAndHearWhy(kQueue, QStringLiteral("受け付けていません"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(modal.texts.size(), 1);
    EXPECT_TRUE(system->printed(kQueue).isEmpty());
}

// 印刷を開始 for a text paper on JIS B5 to a driverless printer, which offers
// only the papers it reports (no B5): nothing goes to the printer, and once
// the print dialog has closed the main window says which printer and which
// paper, and where the pages were kept.
TEST_F(PrintCommandsTest, APaperThePrinterLacksIsToldByTheMainWindow)
{
    const QString driverless = QStringLiteral("driverless");
    const std::unique_ptr<TestPrintSystem> system =
        TestPrintSystem::startForTest({.taking = {kQueue}, .driverless = driverless});
    if (!system)
        return;
    __WriteProfileString(QStringLiteral("Print"), QStringLiteral("Printer"), driverless);
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), 1);
    printTheMemoAndHearWhy(driverless, QStringLiteral("用紙「B5」"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(system->activeJobs(driverless), 0);
    EXPECT_TRUE(system->driverlessPrinted(driverless).isEmpty());
}

// An HTML page printed with 印刷部数 2 comes out as two copies of its one
// page: the print system gets the page once and makes the copies. The job
// carries the page's title.
TEST_F(PrintCommandsTest, AnHtmlPagesCopiesAreMadeOnceUnderItsTitle)
{
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {kQueue}});
    if (!system)
        return;
    write(box + "/page.html", QStringLiteral("<html><head><meta charset=\"utf-8\"><title>日本語のページ</title></head>"
                                             "<body><p>one page of text</p></body></html>")
                                  .toUtf8());
    ASSERT_TRUE(loadInBrowser(QStringLiteral("page.html")));
    QString printer;
    modal.NextDialog([&printer](QDialog &dialog) {
        QPrinter *chosen = static_cast<QPrintDialog &>(dialog).printer();
        printer = chosen->printerName();
        chosen->setCopyCount(2);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(table().Run(ID_PRINT));
    EXPECT_EQ(printer, kQueue);
    const QList<TestPrintSystem::Job> jobs = system->waitForPrinted(kQueue, 1, kWait);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].sheets, 2);
    EXPECT_EQ(jobs[0].title, QStringLiteral("日本語のページ"));
    EXPECT_TRUE(TestFiles::pdfText(jobs[0].pdf).contains(QStringLiteral("one page of text")));
    settle(300);
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join(u'|').toStdString();
    EXPECT_EQ(system->printed(kQueue).size(), 1);
}

// The printer of an HTML page's print dialog is removed while the dialog is
// open: the main window says which printer and why, and where the page was
// kept as a PDF file.
TEST_F(PrintCommandsTest, AnHtmlPageWhosePrinterWentIsToldAndKept)
{
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {kQueue}});
    if (!system)
        return;
    write(box + "/page.html", "<html><head><title>t</title></head><body><p>a page to keep</p></body></html>");
    ASSERT_TRUE(loadInBrowser(QStringLiteral("page.html")));
    QString why;
    modal.NextDialog([&](QDialog &) {
        EXPECT_TRUE(system->removeQueue(kQueue, &why)) << why.toStdString();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(table().Run(ID_PRINT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, kWait));
    const QString message = modal.texts.value(0);
    EXPECT_TRUE(message.startsWith(QStringLiteral("プリンタ「vopa-pdf」で印刷できませんでした。"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("見つかりません"))) << message.toStdString();
    const QString pdf = message.section(u'\n', -1);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(pdf.startsWith(documents + QStringLiteral("/page"))) << message.toStdString();
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("a page to keep"))) << message.toStdString();
}
