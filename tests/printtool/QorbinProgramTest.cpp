#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "tests/printtool/QorbinTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPrintSystem.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kQorbin = QStringLiteral(VOPA_BIN_DIR "/qorbin");

void writePrint(const char *key, int value)
{
    __WriteProfileInt(QStringLiteral("Print"), QLatin1String(key), value);
}

// Lines "l000", "l001", ... of a print file.
QByteArray numberedLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("l%1\r\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    lines.chop(2);
    return lines;
}

// Prints a print file through the real tool as the main program does: the
// hand-off file, the tool started with it, the print order. With no printer
// the pages go to a PDF file of the paper's name in the documents folder,
// whose path this answers; empty when the tool did not end in time.
QString printThroughTheTool(const QByteArray &bytes, int timeoutMs = 60000)
{
    static int prints = 0;
    const QString name = QStringLiteral("print%1").arg(++prints);
    const QString path = HandOffFile::path(VopaNames::kPrintFilePrefix + name + QStringLiteral(".txt"));
    EXPECT_TRUE(HandOffFile::create(path, bytes));
    CallerWindow caller;
    QProcess qorbin;
    qorbin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qorbin.start(kQorbin, {path, VopaNames::kPrintCharsetMark + QStringLiteral("utf-8")});
    WindowId tool = 0;
    const auto found = [&] {
        for (const WindowId window : FindWindows(VopaNames::kQorbinClass)) {
            if (GetWindowProcessId(window) == qorbin.processId())
                tool = window;
        }
        return tool != 0;
    };
    if (!QTest::qWaitFor(found, 20000))
        return {};
    PostMessage(tool, WM_VOPA_PRINTCOMMAND, PRINT_ORDER_PRINT, LPARAM(caller.endpoint.id()));
    if (!QTest::qWaitFor([&] { return qorbin.state() == QProcess::NotRunning; }, timeoutMs)) {
        qorbin.kill();
        qorbin.waitForFinished();
        return {};
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + name
        + QStringLiteral(".pdf");
}

// Each test starts from the section's defaults and leaves them so.
class PrintSettings
{
public:
    PrintSettings() { clear(); }
    ~PrintSettings() { clear(); }

private:
    static void clear() { VopaSet::instance().removeSection(QStringLiteral("Print")); }
};

} // namespace

// A page holds only the lines that fit it, at every line spacing the print
// dialog offers: each line is printed once, whole, above the bottom margin,
// never the top of the next page's first line below the last.
TEST(QorbinProgramTest, APageHoldsOnlyTheLinesThatFitIt)
{
    const PrintSettings defaults;
    const std::pair<int, int> cases[] = {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 40}, {0, 50}, {0, 60}, {1, 0}};
    for (const auto &[paper, offset] : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << paper << ", spacing " << offset << " %");
        writePrint("Paper", paper);
        writePrint("Offset", offset);
        const QString pdf = printThroughTheTool(numberedLines(150));
        ASSERT_FALSE(pdf.isEmpty());
        const QList<TestFiles::PdfPage> pages = TestFiles::pdfPages(pdf);
        ASSERT_GE(pages.size(), 2);
        QMap<QString, int> printed;
        const QRegularExpression line(QStringLiteral("^l\\d{3}$"));
        for (const TestFiles::PdfPage &page : pages) {
            // The bottom margin's edge, 20 mm above the paper's, in points.
            const qreal edge = page.size.height() - 20 * 72 / 25.4;
            for (const TestFiles::PdfWord &word : page.words) {
                if (!line.match(word.text).hasMatch())
                    continue;
                ++printed[word.text];
                EXPECT_LE(word.box.bottom(), edge + 0.01) << word.text.toStdString();
            }
        }
        EXPECT_EQ(printed.size(), 150);
        for (auto it = printed.cbegin(); it != printed.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

// Settings no page can hold (a line spacing of millions of twips, a margin
// of 200,000 mm, a negative size) are kept within the paper before any
// arithmetic: the print ends, with every line.
TEST(QorbinProgramTest, SettingsNoPageCanHoldArePrintedWithinThePaper)
{
    const PrintSettings defaults;
    writePrint("Offset", 1900000); // lines of about 4,000,000 twips
    writePrint("Lmargin", 200000);
    writePrint("Tmargin", -200000);
    writePrint("FontPoint", -5);
    const QString pdf = printThroughTheTool(numberedLines(12), 30000);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = TestFiles::pdfText(pdf);
    for (const char *line : {"l000", "l011"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << text.toStdString();
}

// A standalone print tool shows its preview at once and ends when told,
// also while the preview is open.
TEST(QorbinProgramTest, AStandaloneToolEndsWithItsPreviewOpen)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    TestFiles::writeFile(file, "a note to print");
    QProcess qorbin;
    qorbin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qorbin.start(QStringLiteral(VOPA_BIN_DIR "/qorbin"), {file});
    WindowId window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = FindWindow(VopaNames::kQorbinClass)) != 0; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(window); }, 20000));
    ASSERT_TRUE(PostMessage(window, WM_QUIT));
    ASSERT_TRUE(qorbin.waitForFinished(20000));
    EXPECT_EQ(qorbin.exitCode(), 0);
    // The user's file stays.
    EXPECT_EQ(TestFiles::readFile(file), "a note to print");
}

// A print the print system refuses, ordered by the main program: the tool
// says the print started, then hands the caller the message to tell (the
// printer and why), and ends with a status that says nothing was printed.
TEST(QorbinProgramTest, ARefusedPrintIsHandedToTheCallerAndEndsTheToolWithAFailure)
{
    const QString queue = QStringLiteral("vopa-pdf");
    const std::unique_ptr<TestPrintSystem> system = TestPrintSystem::startForTest({.refusing = {queue}});
    if (!system)
        return;
    const QString path = HandOffFile::path(VopaNames::kPrintFilePrefix + QStringLiteral("refused.txt"));
    ASSERT_TRUE(HandOffFile::create(path, "a paper the queue refuses"));
    CallerWindow caller;
    QProcess qorbin;
    qorbin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qorbin.start(kQorbin, {path, VopaNames::kPrintCharsetMark + QStringLiteral("utf-8")});
    WindowId tool = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tool = FindWindow(VopaNames::kQorbinClass)) != 0; }, 20000));
    PostMessage(tool, WM_VOPA_PRINTCOMMAND, PRINT_ORDER_PRINT, LPARAM(caller.endpoint.id()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qorbin.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(qorbin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qorbin.exitCode(), 1);
    EXPECT_EQ(caller.takeAnswers(), (QList<std::pair<UINT, WPARAM>>{{WM_COMMAND, ID_PRINT_STARTED},
                                                                    {WM_COMMAND, ID_PRINT_FAILED}}));
    const QString message = QString::fromUtf8(caller.data.value(1));
    EXPECT_TRUE(message.startsWith(QStringLiteral("プリンタ「vopa-pdf」で印刷できませんでした。"))) << message.toStdString();
    EXPECT_TRUE(TestFiles::pdfText(message.section(u'\n', -1)).contains(QStringLiteral("a paper the queue refuses")))
        << message.toStdString();
    EXPECT_TRUE(system->printed(queue).isEmpty());
}
