#include "printtool/CQorbinApp.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "printtool/CMainFrame.h"
#include "printtool/CQorbinView.h"
#include "printtool/PageLayout.h"
#include "printtool/PrintProgress.h"
#include "store/codec/Cp932.h"
#include "tests/printtool/QorbinTestSupport.h"
#include "tests/support/PlacedWindow.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPrintSystem.h"
#include "tests/support/TestWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// The busy window: a visible dialog of the tool with a bar.
bool busyWindowShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QDialog *>(window) && window->findChild<QProgressBar *>())
            return true;
    }
    return false;
}

class CQorbinAppTest : public testing::Test
{
protected:
    void SetUp() override { StringTable::setProgram(QStringLiteral("qorbin")); }

    // The user's printer set-up: the paper chosen in the dialog, confirmed.
    void nextSetup(QPageSize::PageSizeId paper)
    {
        modal.NextDialog([paper](QDialog &dialog) {
            static_cast<QPageSetupDialog &>(dialog).printer()->setPageSize(QPageSize(paper));
            return int(QDialog::Accepted);
        });
    }

    // A print file handed over as the main program writes it.
    QString handOff(const QByteArray &bytes, const QString &paper = QStringLiteral("paper.txt"))
    {
        const QString path = HandOffFile::path(VopaNames::kPrintFilePrefix + paper);
        EXPECT_TRUE(HandOffFile::create(path, bytes));
        return path;
    }

    // Starts a driven tool on a small paper.
    void startDriven()
    {
        path = handOff(QByteArrayLiteral("Heading\r\n\x01marked\x02 words\r\nmore words"));
        ASSERT_TRUE(app.InitInstance({path, QStringLiteral("CHARSET:utf-8")}));
        frame = app.MainFrame();
    }

    LRESULT order(WPARAM what)
    {
        return frame->OnPrintCommand(what, LPARAM(caller.endpoint.id()), QCoreApplication::applicationPid());
    }

    // The user's answers; the messages shown are its texts.
    Prompt::Script modal;
    const QStringList &messages = modal.texts;
    CQorbinApp app;
    QString path;
    Qorbin::CMainFrame *frame = nullptr;
    CallerWindow caller;
};

} // namespace

TEST_F(CQorbinAppTest, StartFailuresShowTheirMessage)
{
    EXPECT_FALSE(app.InitInstance({}));
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/no/such/file.txt")}));
    // A hand-off name that is a link is never read.
    const QString link = HandOffFile::path(QStringLiteral("QORBINlink.txt"));
    QTemporaryDir folder;
    TestFiles::writeFile(folder.filePath("target.txt"), "text");
    ASSERT_TRUE(QFile::link(folder.filePath("target.txt"), link));
    EXPECT_FALSE(app.InitInstance({link}));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("テキストファイルをドラッグ・ドロップしてみてください。"),
                                     QStringLiteral("印刷のための文書が読み込めませんでした。"),
                                     QStringLiteral("印刷のための文書が読み込めませんでした。")}));
}

// The tool started on a file that is no regular file, in a process of its
// own: it must end with its message rather than read without end.
VOPA_TEST_CHILD(qorbinOnNoRegularFile)
{
    StringTable::setProgram(QStringLiteral("qorbin"));
    Prompt::Script modal;
    CQorbinApp app;
    if (app.InitInstance({args.value(0)}))
        return TestChild::fail(QStringLiteral("started"));
    if (modal.texts != QStringList{LoadString(61455)})
        return TestChild::fail(modal.texts.join(u'|'));
    return 0;
}

// An endless input (a device, a pipe) is refused at once, as a file that
// cannot be read.
TEST_F(CQorbinAppTest, AFileThatIsNoRegularFileIsRefused)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {QStringLiteral("/dev/zero"), fifo}) {
        const TestChild::Result result = TestChild::run(QStringLiteral("qorbinOnNoRegularFile"), {path}, 15000);
        EXPECT_TRUE(result.finished) << path.toStdString();
        EXPECT_EQ(result.exitCode, 0) << path.toStdString() << ": " << result.output.toStdString();
    }
}

TEST_F(CQorbinAppTest, ADrivenToolStaysHiddenAndIsFoundOnlyAfterReading)
{
    startDriven();
    EXPECT_EQ(app.m_bDriven, 1);
    EXPECT_FALSE(frame->isVisible());
    const WindowId tool = FindWindow(VopaNames::kQorbinClass);
    ASSERT_NE(tool, 0u);
    EXPECT_EQ(frame->Endpoint()->id(), tool);
    EXPECT_EQ(SendMessage(tool, WM_VOPA_PRINTCOMMAND, PRINT_ORDER_PRESENCE, 0), PRINT_PRESENT);
    const CQorbinView &view = frame->View();
    EXPECT_EQ(view.Text().text, QStringLiteral("Heading\r\nmarked words\r\nmore words"));
    EXPECT_EQ(view.Text().spans, (std::vector<HIGHLIGHTSPAN>{{8, 14}}));
    EXPECT_EQ(view.Text().charset, QStringLiteral("utf-8"));
    // The title names the paper, the face, the size and the printer.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("印刷プレビュー (A4用紙, ＭＳ 明朝, 10.5ポイント, プリンタ：（通常）)"));

    // The tool took the file: it is gone before the tool can be found.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CQorbinAppTest, AStandaloneToolOpensThePreviewAtOnce)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("QORBIN note.txt");
    TestFiles::writeFile(file, "some text");
    ASSERT_TRUE(app.InitInstance({file}));
    EXPECT_EQ(app.m_bDriven, 0);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_TRUE(app.MainFrame()->View().Preview()->isVisible());
    // A file the user gave is the user's: it stays.
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(CQorbinAppTest, OrdersAndTheirAnswers)
{
    startDriven();
    EXPECT_EQ(order(PRINT_ORDER_PRESENCE), PRINT_PRESENT);
    EXPECT_EQ(frame->View().m_hCallerWnd, caller.endpoint.id());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(order(7), 1);

    // Preview: shown; a second preview says so and keeps it.
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_EQ(order(PRINT_ORDER_SETUP), 0);
    EXPECT_EQ(order(PRINT_ORDER_PRINT), 0);
    EXPECT_EQ(messages, (QStringList{LoadString(61454), LoadString(61453), LoadString(61453)}));
    // Closing the preview leaves a driven tool waiting, hidden.
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(caller.takeAnswers().isEmpty());
}

// An order names the window to answer; the answer goes there only when that
// window belongs to the process that gave the order.
TEST_F(CQorbinAppTest, AnswersGoOnlyToTheRequester)
{
    startDriven();
    EXPECT_EQ(frame->OnPrintCommand(PRINT_ORDER_PRESENCE, LPARAM(caller.endpoint.id()), 1), PRINT_PRESENT);
    EXPECT_EQ(frame->View().m_hCallerWnd, 0u);
    EXPECT_EQ(frame->OnPrintCommand(PRINT_ORDER_PRESENCE, 12345, QCoreApplication::applicationPid()),
              PRINT_PRESENT);
    EXPECT_EQ(frame->View().m_hCallerWnd, 0u);
    EXPECT_EQ(frame->OnPrintCommand(PRINT_ORDER_SETUP, LPARAM(caller.endpoint.id()), 1), 1);
    EXPECT_TRUE(caller.takeAnswers().isEmpty());
}

TEST_F(CQorbinAppTest, OrdersAreRefusedWhileADialogIsOpen)
{
    startDriven();
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    for (WPARAM what : {PRINT_ORDER_SETUP, PRINT_ORDER_PREVIEW, PRINT_ORDER_PRINT})
        EXPECT_EQ(order(what), 0) << what;
    EXPECT_EQ(messages, QStringList(3, QStringLiteral("プリンタの設定中です。")));
    EXPECT_FALSE(frame->isVisible());
}

// The set-up writes Print/Paper from the printer's paper, whether or not the
// dialog was confirmed, and answers when the dialog has closed.
TEST_F(CQorbinAppTest, SetupWritesThePaperAndAnswers)
{
    startDriven();
    nextSetup(QPageSize::JisB5);
    EXPECT_EQ(order(PRINT_ORDER_SETUP), 1);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), -1), 1);
    EXPECT_EQ(caller.takeAnswers(), (QList<std::pair<UINT, WPARAM>>{{WM_COMMAND, ID_PRINT_SETUPDONE}}));
    // The next order lays B5 out.
    EXPECT_EQ(order(PRINT_ORDER_PRESENCE), PRINT_PRESENT);
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("印刷プレビュー (B5用紙")));
    EXPECT_EQ(frame->View().Layout().Settings().PageTwips(), QSize(10318, 14570));
    frame->close();

    nextSetup(QPageSize::A3);
    EXPECT_EQ(order(PRINT_ORDER_SETUP), 1);
    EXPECT_EQ(messages, QStringList{LoadString(61452)});
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), -1), 0);
    EXPECT_EQ(modal.dialogs, QStringList(2, QStringLiteral("QPageSetupDialog")));
}

// The set-up of the menu of a preview the print dialog ordered answers that
// dialog as an ordered set-up does, so the dialog prints the paper chosen
// there instead of writing back the one it showed.
TEST_F(CQorbinAppTest, TheMenusSetupInAnOrderedPreviewAnswersTheCaller)
{
    startDriven();
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    caller.takeAnswers();
    nextSetup(QPageSize::JisB5);
    frame->OnFilePrintSetup();
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), -1), 1);
    EXPECT_EQ(caller.takeAnswers(), (QList<std::pair<UINT, WPARAM>>{{WM_COMMAND, ID_PRINT_SETUPDONE}}));
    frame->close();
}

// The printer set-up shows and changes what the print uses: the section's
// paper and margins, the tool's three papers only, always upright. (Before
// any test that ends the tool: its dialog runs its own loop.)
TEST_F(CQorbinAppTest, TheSetupShowsAndChangesWhatThePrintUses)
{
    const QString print = QStringLiteral("Print");
    __WriteProfileInt(print, QStringLiteral("Paper"), 1);
    __WriteProfileInt(print, QStringLiteral("Lmargin"), 12);
    __WriteProfileInt(print, QStringLiteral("Tmargin"), 15);
    __WriteProfileInt(print, QStringLiteral("Rmargin"), 25);
    __WriteProfileInt(print, QStringLiteral("Bmargin"), 30);
    startDriven();
    QStringList papers;
    QString paper;
    QList<double> margins;
    QList<bool> turns;
    modal.NextDialog([&](QDialog &dialog) {
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        for (int i = 0; list && i < list->count(); ++i)
            papers.append(list->itemText(i));
        paper = list ? list->currentText() : QString();
        for (const char *side : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"})
            margins.append(dialog.findChild<QDoubleSpinBox *>(QLatin1String(side))->value());
        for (const char *turn : {"portrait", "landscape", "reverseLandscape", "reversePortrait"})
            turns.append(dialog.findChild<QAbstractButton *>(QLatin1String(turn))->isEnabled());
        // The user takes A4 and a left margin of 40 mm.
        QTimer::singleShot(0, &dialog, [&dialog, list] {
            list->setCurrentIndex(0);
            dialog.findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"))->setValue(40);
            dialog.accept();
        });
        return dialog.exec();
    });
    EXPECT_EQ(order(PRINT_ORDER_SETUP), 1);
    EXPECT_EQ(papers, (QStringList{"A4", "B5", "Letter"}));
    EXPECT_EQ(paper, QStringLiteral("B5"));
    EXPECT_EQ(margins, (QList<double>{12, 15, 25, 30}));
    EXPECT_EQ(turns, (QList<bool>{true, false, false, false}));
    EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Paper"), -1), 0);
    EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Lmargin"), -1), 40);
    EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Bmargin"), -1), 30);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // The next pages take them.
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_EQ(frame->View().Layout().Settings().MarginTwips().left(), PRINTSETTINGS::MmToTwips(40));
    EXPECT_EQ(frame->View().Layout().Settings().PageTwips(), QSize(11905, 16837));
    frame->close();
    VopaSet::instance().removeSection(print);
}

// Opened again and confirmed as it stands, the printer set-up keeps the
// paper and the margins the print uses, whatever paper the printer itself
// takes: its paper list and its sizes show the same page. (Qt's set-up
// starts a printer of the print system on the printer's own paper.) Before
// any test that ends the tool: its dialog runs its own loop.
TEST_F(CQorbinAppTest, ASetupConfirmedAsItStandsKeepsThePaper)
{
    const QString a4Queue = QStringLiteral("vopa-a4");
    const QString letterQueue = QStringLiteral("vopa-letter");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {a4Queue, letterQueue}});
    if (!system)
        return;
    QString why;
    ASSERT_TRUE(system->setPaper(letterQueue, QStringLiteral("Letter"), &why)) << why.toStdString();
    struct Case
    {
        QString printer; // Print/Printer; empty: the default one, vopa-a4
        int paper;
        QString name;
        QSizeF mm;
    };
    const Case cases[] = {
        {QString(), PRINTSETTINGS::B5, QStringLiteral("B5"), {182, 257}},
        {a4Queue, PRINTSETTINGS::Letter, QStringLiteral("Letter"), {215.9, 279.4}},
        // The first paper of the list, on a printer of another paper.
        {letterQueue, PRINTSETTINGS::A4, QStringLiteral("A4"), {210, 297}},
    };
    const QString print = QStringLiteral("Print");
    for (const Case &c : cases) {
        const std::string name = c.name.toStdString() + " on " + c.printer.toStdString();
        __WriteProfileString(print, QStringLiteral("Printer"), c.printer);
        __WriteProfileInt(print, QStringLiteral("Paper"), c.paper);
        __WriteProfileInt(print, QStringLiteral("Lmargin"), 30);
        __WriteProfileInt(print, QStringLiteral("Tmargin"), 25);
        CQorbinApp tool;
        ASSERT_TRUE(tool.InitInstance({handOff("a paper"), QStringLiteral("CHARSET:utf-8")}));
        QString shown;
        QSizeF size;
        int answer = -1;
        modal.NextDialog([&](QDialog &dialog) {
            const auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            shown = papers ? papers->currentText() : QString();
            size = {dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"))->value(),
                    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"))->value()};
            QTimer::singleShot(0, &dialog, &QDialog::accept);
            return answer = dialog.exec();
        });
        EXPECT_EQ(tool.MainFrame()->OnPrintCommand(PRINT_ORDER_SETUP, LPARAM(caller.endpoint.id()),
                                                   QCoreApplication::applicationPid()),
                  1);
        ASSERT_EQ(answer, QDialog::Accepted) << name;
        EXPECT_EQ(shown, c.name) << name;
        EXPECT_NEAR(size.width(), c.mm.width(), 0.01) << name;
        EXPECT_NEAR(size.height(), c.mm.height(), 0.01) << name;
        EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Paper"), -1), c.paper) << name;
        EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Lmargin"), -1), 30) << name;
        EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Tmargin"), -1), 25) << name;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    VopaSet::instance().removeSection(print);
}

// A paper chosen in the set-up that the chosen printer does not offer (JIS
// B5 on a driverless printer, which offers only what it reports) is told,
// naming the printer, and A4 is taken in its place, never silently.
TEST_F(CQorbinAppTest, TheSetupTellsAPaperThePrinterLacks)
{
    const std::unique_ptr<TestPrintSystem> system =
        TestPrintSystem::startForTest({.driverless = QStringLiteral("driverless")});
    if (!system)
        return;
    const QString print = QStringLiteral("Print");
    __WriteProfileInt(print, QStringLiteral("Paper"), PRINTSETTINGS::A4);
    CQorbinApp tool;
    ASSERT_TRUE(tool.InitInstance({handOff("a paper"), QStringLiteral("CHARSET:utf-8")}));
    int answer = -1;
    modal.NextDialog([&](QDialog &dialog) {
        auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        if (!papers)
            return int(QDialog::Rejected);
        papers->setCurrentIndex(papers->findText(QStringLiteral("B5")));
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        return answer = dialog.exec();
    });
    EXPECT_EQ(tool.MainFrame()->OnPrintCommand(PRINT_ORDER_SETUP, LPARAM(caller.endpoint.id()),
                                               QCoreApplication::applicationPid()),
              1);
    ASSERT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("プリンタ「driverless」には用紙「B5」がありません。\nA4に変更します。")});
    EXPECT_EQ(__GetProfileInt(print, QStringLiteral("Paper"), -1), PRINTSETTINGS::A4);
    VopaSet::instance().removeSection(print);
}

// The set-up of the tool's own menu while its preview is open: the title,
// the pages shown and the print all take the printer and the paper it chose.
// (The last test whose dialog runs its own loop: its print ends the tool.)
TEST_F(CQorbinAppTest, TheMenusSetupChangesTheOpenPreviewAsThePrint)
{
    const QString chosen = QStringLiteral("vopa-a");
    const QString before = QStringLiteral("vopa-b");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {chosen, before}});
    if (!system)
        return;
    const QString print = QStringLiteral("Print");
    __WriteProfileString(print, QStringLiteral("Printer"), before);
    __WriteProfileInt(print, QStringLiteral("Paper"), PRINTSETTINGS::A4);
    // 120 lines: three pages of A4, four of B5.
    QByteArray lines;
    for (int i = 0; i < 120; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, lines);
    ASSERT_TRUE(app.InitInstance({file}));
    frame = app.MainFrame();
    const QPrintPreviewWidget *preview = frame->View().Preview();
    ASSERT_EQ(preview->pageCount(), 3);
    ASSERT_EQ(frame->windowTitle().toStdString(), "印刷プレビュー (A4用紙, ＭＳ 明朝, 10.5ポイント, プリンタ：vopa-b)");

    int answer = -1;
    modal.NextDialog([&](QDialog &dialog) {
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        if (!printers || !papers)
            return int(QDialog::Rejected);
        printers->setCurrentIndex(printers->findText(chosen));
        papers->setCurrentIndex(papers->findText(QStringLiteral("B5")));
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        return answer = dialog.exec();
    });
    frame->OnFilePrintSetup();
    ASSERT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(frame->windowTitle().toStdString(), "印刷プレビュー (B5用紙, ＭＳ 明朝, 10.5ポイント, プリンタ：vopa-a)");
    EXPECT_EQ(preview->pageCount(), 4);
    EXPECT_EQ(frame->View().Layout().Settings().PageTwips(), QSize(10318, 14570));

    frame->OnFilePrint();
    const QList<TestPrintSystem::Job> jobs = system->waitForPrinted(chosen, 1);
    ASSERT_EQ(jobs.size(), 1);
    const QList<TestFiles::PdfPage> pages = TestFiles::pdfPages(jobs[0].pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_NEAR(pages[0].size.width(), 515.9, 3);
    EXPECT_NEAR(pages[0].size.height(), 728.5, 3);
    EXPECT_TRUE(system->printed(before).isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    VopaSet::instance().removeSection(print);
}

// Pages that take long to make show a busy window from the first second,
// and an order that comes meanwhile waits for them (then it is the set-up
// during a preview, which is refused as ever).
TEST_F(CQorbinAppTest, LongWorkShowsItsProgressAndOrdersWait)
{
    QByteArray lines;
    for (int i = 0; i < 60000; ++i)
        lines += "line " + QByteArray::number(i) + " of a long paper\r\n";
    path = handOff(lines);
    ASSERT_TRUE(app.InitInstance({path, QStringLiteral("CHARSET:utf-8")}));
    frame = app.MainFrame();
    // Timed from the work's own start: on a busy machine the paper may take
    // a while to be read before the pages are made.
    QElapsedTimer busyFor;
    qint64 shownAfterMs = -1;
    LRESULT waiting = -1;
    QStringList toldMeanwhile;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!frame->View().Progress().IsBusy())
            return;
        if (!busyFor.isValid())
            busyFor.start();
        if (!busyWindowShown())
            return;
        watch.stop();
        shownAfterMs = busyFor.elapsed();
        waiting = order(PRINT_ORDER_SETUP);
        toldMeanwhile = messages;
    });
    watch.start();
    // Laying the pages out and drawing them are one piece of work: the window
    // stays up from the first to the last, and no waiting order slips in.
    QSignalSpy idle(&frame->View().Progress(), &PrintProgress::idle);
    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_EQ(idle.size(), 1);
    EXPECT_GE(shownAfterMs, 0);
    EXPECT_LE(shownAfterMs, 1000);
    EXPECT_EQ(waiting, 1);
    EXPECT_TRUE(toldMeanwhile.isEmpty());
    EXPECT_TRUE(modal.dialogs.isEmpty());
    EXPECT_FALSE(busyWindowShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
    EXPECT_EQ(messages, QStringList{LoadString(61453)});
    EXPECT_TRUE(frame->isVisible());
    frame->close();
}

// A print says it started before the pages go out, hides the tool and ends
// it after the job.
TEST_F(CQorbinAppTest, PrintAnswersAndPrints)
{
    startDriven();
    QTemporaryDir folder;
    const QString pdf = folder.filePath("out.pdf");
    app.Printer().setOutputFormat(QPrinter::PdfFormat);
    app.Printer().setOutputFileName(pdf);
    EXPECT_EQ(order(PRINT_ORDER_PRINT), 1);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(caller.takeAnswers(), (QList<std::pair<UINT, WPARAM>>{{WM_COMMAND, ID_PRINT_STARTED}}));
    const QString text = TestFiles::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("marked words"))) << text.toStdString();
}

// With no printer and no caller to tell, the tool itself says where the
// pages went; a PDF file named before stays the one written, without a word.
TEST_F(CQorbinAppTest, APrintWithoutPrinterNamesItsPdfFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("note.txt");
    TestFiles::writeFile(file, "a note to print");
    ASSERT_TRUE(app.InitInstance({file}));
    ASSERT_EQ(app.Printer().outputFormat(), QPrinter::PdfFormat);
    ASSERT_TRUE(app.Printer().outputFileName().isEmpty());
    app.MainFrame()->OnFilePrint();
    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/note.pdf";
    EXPECT_EQ(messages, QStringList{LoadString(61462).arg(pdf)});
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("a note to print")));

    const QString chosen = folder.filePath("chosen.pdf");
    app.Printer().setOutputFileName(chosen);
    app.MainFrame()->OnFilePrint();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(TestFiles::pdfText(chosen).contains(QStringLiteral("a note to print")));
}

// A driven tool hands the PDF file's path to the window that ordered the
// print, with its answer, and leaves the telling to the main program.
TEST_F(CQorbinAppTest, TheCallerIsGivenThePdfFilesPath)
{
    startDriven();
    EXPECT_EQ(order(PRINT_ORDER_PRINT), 1);
    EXPECT_EQ(caller.takeAnswers(), (QList<std::pair<UINT, WPARAM>>{{WM_COMMAND, ID_PRINT_STARTED}}));
    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/paper.pdf";
    EXPECT_EQ(caller.data, QList<QByteArray>{pdf.toUtf8()});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("marked words")));
}

// A Shift_JIS paper opened in the tool directly, without a code (彅 written
// as Windows writes it, FA 67), is shown and printed in its own code, as the
// main program reads it.
TEST_F(CQorbinAppTest, APaperOpenedDirectlyIsPrintedInItsOwnCode)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("草彅.txt");
    const QString lines = TestFiles::japaneseLines(12);
    TestFiles::writeFile(file, Cp932::encode(lines));
    ASSERT_TRUE(app.InitInstance({file}));
    const CQorbinView &view = app.MainFrame()->View();
    EXPECT_TRUE(view.Preview()->isVisible());
    EXPECT_EQ(view.Text().text, lines);
    EXPECT_EQ(view.Text().charset, QStringLiteral("shift-jis"));

    app.MainFrame()->OnFilePrint();
    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/草彅.pdf";
    EXPECT_EQ(messages, QStringList{LoadString(61462).arg(pdf)});
    const QString printed = TestFiles::pdfText(pdf);
    for (const QString &line : lines.split(QStringLiteral("\r\n")))
        EXPECT_TRUE(printed.contains(line)) << line.toStdString() << "\n" << printed.toStdString();
}

// The printer set-up chooses the printer among the print system's, as the
// system's own printer set-up does: the choice is kept for later tools, the
// preview's title names it, and the print goes there, on the set-up's paper,
// as a job named after the paper.
TEST_F(CQorbinAppTest, TheSetupChoosesThePrinterThePrintGoesTo)
{
    const std::unique_ptr<TestPrintSystem> system =
        TestPrintSystem::startForTest({.taking = {"vopa-pdf", "other-pdf"}});
    if (!system)
        return;
    const QString print = QStringLiteral("Print");
    __WriteProfileInt(print, QStringLiteral("Paper"), 1);
    __WriteProfileInt(print, QStringLiteral("Lmargin"), 30);
    __WriteProfileInt(print, QStringLiteral("Tmargin"), 25);
    path = handOff(QByteArrayLiteral("Heading\r\nthe words of a paper with a Japanese name"),
                   QStringLiteral("日本語の題.txt"));
    ASSERT_TRUE(app.InitInstance({path, QStringLiteral("CHARSET:utf-8")}));
    frame = app.MainFrame();

    QStringList listed;
    modal.NextDialog([&listed](QDialog &dialog) {
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        for (int i = 0; printers && i < printers->count(); ++i)
            listed.append(printers->itemText(i));
        if (!printers)
            return int(QDialog::Rejected);
        printers->setCurrentIndex(printers->findText(QStringLiteral("other-pdf")));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(order(PRINT_ORDER_SETUP), 1);
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains(QStringLiteral("vopa-pdf")) && listed.contains(QStringLiteral("other-pdf")));
    QString remembered;
    __GetProfileString(print, QStringLiteral("Printer"), remembered, QString());
    EXPECT_EQ(remembered, QStringLiteral("other-pdf"));

    EXPECT_EQ(order(PRINT_ORDER_PREVIEW), 1);
    EXPECT_TRUE(frame->windowTitle().endsWith(QStringLiteral("プリンタ：other-pdf)"))) << frame->windowTitle().toStdString();
    frame->close();
    EXPECT_EQ(order(PRINT_ORDER_PRINT), 1);
    const QList<TestPrintSystem::Job> jobs = system->waitForPrinted(QStringLiteral("other-pdf"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("日本語の題"));
    EXPECT_TRUE(TestFiles::pdfText(jobs[0].pdf).contains(QStringLiteral("the words of a paper")));
    const QList<TestFiles::PdfPage> pages = TestFiles::pdfPages(jobs[0].pdf);
    ASSERT_EQ(pages.size(), 1);
    // JIS B5, 182 x 257 mm (the driver rounds it to whole points), with the
    // text 30 mm from the left edge.
    EXPECT_NEAR(pages[0].size.width(), 515.9, 3);
    EXPECT_NEAR(pages[0].size.height(), 728.5, 3);
    ASSERT_FALSE(pages[0].words.isEmpty());
    EXPECT_NEAR(pages[0].words[0].box.left(), 30 * 72 / 25.4, 3);
    EXPECT_TRUE(system->printed(QStringLiteral("vopa-pdf")).isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // A tool started later has that printer too.
    QTemporaryDir folder;
    const QString note = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(note, "a note");
    CQorbinApp later;
    ASSERT_TRUE(later.InitInstance({note}));
    EXPECT_EQ(later.Printer().printerName(), QStringLiteral("other-pdf"));
    EXPECT_TRUE(later.MainFrame()->windowTitle().endsWith(QStringLiteral("プリンタ：other-pdf)")));
    VopaSet::instance().removeSection(print);
}

// A print the print system does not take is no good print: the tool alone
// tells which printer and why, and keeps the pages as a PDF file in the
// documents folder, whose path it gives. The queue refuses jobs, was
// removed, or the print system was stopped, after the tool chose it.
TEST_F(CQorbinAppTest, APrintThePrintSystemDidNotTakeIsToldAndKept)
{
    const QString queue = QStringLiteral("vopa-pdf");
    struct Case
    {
        std::function<bool(TestPrintSystem &, QString *)> fail;
        const char *reason;
    };
    const Case cases[] = {
        {[&](TestPrintSystem &system, QString *why) { return system.reject(queue, why); }, "受け付けていません"},
        {[&](TestPrintSystem &system, QString *why) { return system.removeQueue(queue, why); }, "見つかりません"},
        {[](TestPrintSystem &system, QString *) {
             system.stop();
             return true;
         },
         "接続できません"},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("メモ.txt"));
    TestFiles::writeFile(file, "a note to print");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const Case &c : cases) {
        const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.taking = {queue}});
        if (!system)
            return;
        QString why;
        CQorbinApp tool;
        ASSERT_TRUE(tool.InitInstance({file}));
        ASSERT_EQ(tool.Printer().printerName(), queue);
        ASSERT_TRUE(c.fail(*system, &why)) << why.toStdString();
        modal.texts.clear();
        tool.MainFrame()->OnFilePrint();
        ASSERT_EQ(messages.size(), 1) << c.reason;
        const QString message = messages[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("プリンタ「vopa-pdf」で印刷できませんでした。"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        const QString pdf = message.section(u'\n', -1);
        EXPECT_TRUE(pdf.startsWith(documents + QStringLiteral("/メモ"))) << message.toStdString();
        EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("a note to print"))) << message.toStdString();
        QFile::remove(pdf);
        EXPECT_TRUE(system->printed(queue).isEmpty()) << c.reason;
    }
}

// A print on a paper the printer does not offer (JIS B5 on a driverless
// printer) is told before anything goes to the printer, naming the printer
// and the paper, and its pages are kept as a PDF file.
TEST_F(CQorbinAppTest, APaperThePrinterLacksIsToldAndKept)
{
    const QString queue = QStringLiteral("driverless");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.driverless = queue});
    if (!system)
        return;
    const QString print = QStringLiteral("Print");
    __WriteProfileInt(print, QStringLiteral("Paper"), PRINTSETTINGS::B5);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("B5の紙.txt"));
    TestFiles::writeFile(file, "a note on B5");
    CQorbinApp tool;
    ASSERT_TRUE(tool.InitInstance({file}));
    ASSERT_EQ(tool.Printer().printerName(), queue);
    tool.MainFrame()->OnFilePrint();
    ASSERT_EQ(messages.size(), 1);
    const QString message = messages[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("プリンタ「driverless」で印刷できませんでした。"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("用紙「B5」"))) << message.toStdString();
    const QString pdf = message.section(u'\n', -1);
    EXPECT_TRUE(TestFiles::pdfText(pdf).contains(QStringLiteral("a note on B5"))) << message.toStdString();
    QFile::remove(pdf);
    EXPECT_EQ(system->activeJobs(queue), 0);
    EXPECT_TRUE(system->driverlessPrinted(queue).isEmpty());
    VopaSet::instance().removeSection(print);
}

// A printer the set-up chose that the print system no longer has is told
// before the print, with the printer the pages go to instead.
TEST_F(CQorbinAppTest, APrinterThatHasGoneIsToldBeforeThePrint)
{
    const std::unique_ptr<TestPrintSystem> system =
        TestPrintSystem::startForTest({.taking = {"vopa-pdf", "gone-pdf"}});
    if (!system)
        return;
    QString why;
    const QString print = QStringLiteral("Print");
    __WriteProfileString(print, QStringLiteral("Printer"), QStringLiteral("gone-pdf"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, "a note for a printer that went");
    ASSERT_TRUE(system->removeQueue(QStringLiteral("gone-pdf"), &why)) << why.toStdString();
    CQorbinApp tool;
    ASSERT_TRUE(tool.InitInstance({file}));
    tool.MainFrame()->OnFilePrint();
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("プリンタ「gone-pdf」が見つかりません。\nプリンタ「vopa-pdf」で印刷します。")});
    const QList<TestPrintSystem::Job> jobs = system->waitForPrinted(QStringLiteral("vopa-pdf"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(TestFiles::pdfText(jobs[0].pdf).contains(QStringLiteral("a printer that went")));
    VopaSet::instance().removeSection(print);
}

// Where the pages of a print the print system did not take cannot be kept
// either (the documents folder takes no files), the message says so too.
TEST_F(CQorbinAppTest, ARefusedPrintWhosePagesCannotBeKeptSaysSo)
{
    const QString queue = QStringLiteral("vopa-pdf");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.refusing = {queue}});
    if (!system)
        return;
    // The documents folder on a file system that makes no files (as a
    // read-only or full one), even for root.
    const QString userDirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/user-dirs.dirs");
    ASSERT_FALSE(QFile::exists(userDirs));
    TestFiles::writeFile(userDirs, "XDG_DOCUMENTS_DIR=\"/proc\"\n");
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("/proc"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, "a note to print");
    CQorbinApp tool;
    ASSERT_TRUE(tool.InitInstance({file}));
    tool.MainFrame()->OnFilePrint();
    QFile::remove(userDirs);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("受け付けていません"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("印刷する内容をPDFファイルに保存することもできませんでした（/proc）。")))
        << messages[0].toStdString();
}

// A print that waits for a printer the print system found but cannot reach
// (a driverless printer switched off) offers to cancel in its busy window:
// cancelling ends the wait at once and takes the job back, without a
// message.
TEST_F(CQorbinAppTest, APrintWaitingForAnUnreachablePrinterCanBeCancelled)
{
    const QString queue = QStringLiteral("driverless");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.driverless = queue});
    if (!system)
        return;
    system->stopDriverlessPrinter(queue);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, "a note to print");
    CQorbinApp tool;
    ASSERT_TRUE(tool.InitInstance({file}));
    ASSERT_EQ(tool.Printer().printerName(), queue);
    QElapsedTimer waited;
    qint64 cancelledAfterMs = -1;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *cancel = window->isVisible() ? window->findChild<QAbstractButton *>(QStringLiteral("cancel")) : nullptr;
            if (cancel && cancel->isVisible() && waited.elapsed() >= 1000) {
                cancelledAfterMs = waited.elapsed();
                cancel->click();
                return;
            }
        }
    });
    waited.start();
    user.start();
    tool.MainFrame()->OnFilePrint();
    const qint64 printMs = waited.elapsed();
    user.stop();
    EXPECT_GE(cancelledAfterMs, 0);
    EXPECT_LT(printMs - cancelledAfterMs, 2000);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(busyWindowShown());
    EXPECT_TRUE(WaitUntil([&] { return system->activeJobs(queue) == 0; }, 10000));
}

// The preview of a paper the user opens with the tool, on the test's X
// server; args: "fits" (the screen holds 800 x 900: it has that size) or
// "smaller" (it does not: the window is as large as the screen).
VOPA_TEST_CHILD(previewOnTheScreen)
{
    StringTable::setProgram(QStringLiteral("qorbin"));
    QTemporaryDir folder;
    const QString file = folder.filePath("QORBIN note.txt");
    TestFiles::writeFile(file, "some text");
    CQorbinApp app;
    if (!app.InitInstance({file}))
        return TestChild::fail(QStringLiteral("the tool did not start"));
    Qorbin::CMainFrame *frame = app.MainFrame();
    if (const QString placed = PlacedWindow::WaitWholeOnTheScreens(frame); !placed.isEmpty())
        return TestChild::fail(placed);
    const QSize size = PlacedWindow::ClientOf(frame).size();
    if (args.value(0) == QLatin1String("fits") && size != QSize(800, 900))
        return TestChild::fail(QStringLiteral("%1 x %2, not 800 x 900").arg(size.width()).arg(size.height()));
    return 0;
}

TEST(QorbinPreviewPlacementTest, ThePreviewFitsTheScreenItOpensOn)
{
    for (const auto &[screen, fit] : {std::pair(QSize(1024, 768), "smaller"), std::pair(QSize(1280, 1024), "fits")}) {
        SCOPED_TRACE(fit);
        XServer server(screen);
        WindowManager manager(server);
        if (!manager.isRunning())
            GTEST_SKIP() << manager.skipReason().toStdString();
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("previewOnTheScreen"), {fit}, server.environment()));
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
}
