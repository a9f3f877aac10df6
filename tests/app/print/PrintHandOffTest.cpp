#include "app/print/PrintHandOff.h"

#include "common/Names.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "tests/support/TestFiles.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kQorbin = QStringLiteral(VOPA_BIN_DIR "/qorbin");

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

} // namespace

TEST(PrintHandOffTest, TheTextAsItIsPrinted)
{
    struct Case
    {
        QString editor;
        bool textPaper;
        QString printed;
    };
    const Case cases[] = {
        {QStringLiteral("見出し\r\n｢大事｣な話"), true, QStringLiteral("見出し\r\n\x01大事\x02な話")},
        // A page shown as source keeps its brackets.
        {QStringLiteral("<p>｢大事｣</p>"), false, QStringLiteral("<p>｢大事｣</p>")},
        // Trailing blanks, tabs, ideographic spaces and blank lines go.
        {QStringLiteral("last word \t\u3000\r\n\r\n  \r\n"), true, QStringLiteral("last word")},
        {QStringLiteral("  inner  \r\n  kept"), true, QStringLiteral("  inner  \r\n  kept")},
        {QStringLiteral(" \r\n"), true, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintHandOff::PrintText(c.editor, c.textPaper), c.printed) << c.editor.toStdString();
}

// The marks are the bytes 0x01 and 0x02 in every code; a code that cannot
// carry the text gives UTF-8, and the code used is the one reported.
TEST(PrintHandOffTest, PrintFileBytesPerCode)
{
    const QString text = QStringLiteral("見出し\r\n\x01本文\x02です");
    struct Case
    {
        QString charset;
        QByteArray bytes;
        QString used;
    };
    const QByteArray utf8 = "\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97\r\n\x01\xe6\x9c\xac\xe6\x96\x87\x02"
                            "\xe3\x81\xa7\xe3\x81\x99";
    const Case cases[] = {
        {"shift-jis", "\x8c\xa9\x8f\x6f\x82\xb5\r\n\x01\x96\x7b\x95\xb6\x02\x82\xc5\x82\xb7", "shift-jis"},
        {"euc-jp", "\xb8\xab\xbd\xd0\xa4\xb7\r\n\x01\xcb\xdc\xca\xb8\x02\xa4\xc7\xa4\xb9", "euc-jp"},
        {"utf-8", utf8, "utf-8"},
        {"iso-2022-jp", "\x1b$B8+=P$7\x1b(B\r\n\x01\x1b$BK\\J8\x1b(B\x02\x1b$B$G$9\x1b(B", "iso-2022-jp"},
        // UTF-16 would put zero bytes into the file.
        {"unicode", utf8, "utf-8"},
        // Latin-1 cannot hold the Japanese text: it would print "?".
        {"iso-8859-1", utf8, "utf-8"},
        {"no-such-code", utf8, "utf-8"},
    };
    CTextCodeConverter converter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charset.toStdString());
        QString charset = c.charset;
        EXPECT_EQ(PrintHandOff::PrintBytes(converter, text, charset), c.bytes);
        EXPECT_EQ(charset, c.used);
    }
}

TEST(PrintHandOffTest, TheCodeIsChosenInFiveSteps)
{
    CFileSet files;
    CTextCodeConverter converter;
    const QString path = QStringLiteral("/box/paper.txt");
    // 1. The code remembered for the paper.
    files.RememberCharset(path, QStringLiteral("euc-jp"));
    EXPECT_EQ(PrintHandOff::ChooseCharset(files, converter, path, QStringLiteral("charset=big5>")),
              QStringLiteral("euc-jp"));
    // 2. The code the text declares; 3. detection; 4. and 5. the default for
    // nothing and for ASCII (Setting/DefaultCharset 2, "utf-8").
    EXPECT_EQ(PrintHandOff::ChooseCharset(files, converter, QString(), QStringLiteral("<meta charset=big5>")),
              QStringLiteral("big5"));
    EXPECT_TRUE(CodeNames::isShiftJis(PrintHandOff::ChooseCharset(
        files, converter, QStringLiteral("/box/other.txt"), QStringLiteral("日本語の文章です。漢字と仮名が並んでいます。"))));
    EXPECT_EQ(PrintHandOff::ChooseCharset(files, converter, QString(), QStringLiteral("plain words")),
              QStringLiteral("utf-8"));
    EXPECT_EQ(PrintHandOff::ChooseCharset(files, converter, QString(), QString()), QStringLiteral("utf-8"));
}

TEST(PrintHandOffTest, ThePreviewCommandsRules)
{
    EXPECT_TRUE(PrintHandOff::CanPreview(false, QStringLiteral(".txt")));
    EXPECT_TRUE(PrintHandOff::CanPreview(false, QStringLiteral(".mht")));
    EXPECT_FALSE(PrintHandOff::CanPreview(true, QStringLiteral(".txt")));
    EXPECT_FALSE(PrintHandOff::CanPreview(false, QStringLiteral(".pdf")));
    EXPECT_TRUE(PrintHandOff::UsesPrintTool(QStringLiteral(".txt"), false));
    EXPECT_TRUE(PrintHandOff::UsesPrintTool(QStringLiteral(".html"), true));
    EXPECT_FALSE(PrintHandOff::UsesPrintTool(QStringLiteral(".html"), false));
    EXPECT_FALSE(PrintHandOff::UsesPrintTool(QStringLiteral(".doc"), true));
    // The new paper's print file is "QORBIN" alone.
    CFileSet files;
    CTextCodeConverter converter;
    EXPECT_TRUE(PrintHandOff::MakePrintFile(files, converter, QString(), true, QStringLiteral("x")).paperName.isEmpty());
}

// The print file's name is "QORBIN" and the paper's file name; where that
// would pass a file name's bytes the title gives way, never the extension
// nor half a character.
TEST(PrintHandOffTest, ThePrintFilesNameFitsAFileName)
{
    const QString four = QString::fromUtf16(u"𠮷");
    struct Case
    {
        QString paper;
        QString printFile;
    };
    const Case cases[] = {
        {QString(), "QORBIN"},
        {"paper.txt", "QORBINpaper.txt"},
        {"a.b.html", "QORBINa.b.html"},
        {QString(82, u'漢') + ".txt", "QORBIN" + QString(81, u'漢') + ".txt"},
        {four.repeated(62) + ".txt", "QORBIN" + four.repeated(61) + ".txt"},
        {QString(251, u'a') + ".txt", "QORBIN" + QString(245, u'a') + ".txt"},
        {QString(255, u'a'), "QORBIN" + QString(249, u'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper.toStdString());
        const QString name = PrintHandOff::PrintFileName(c.paper);
        EXPECT_EQ(name, c.printFile);
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }
}

// The preview command with a real print tool: the tool answers once it has
// read the file, which is then removed, and opens the preview; closing the
// hand-off ends the tool.
TEST(PrintHandOffTest, PreviewWithTheRealTool)
{
    PrintHandOff handOff;
    handOff.SetProgram(kQorbin);
    QSignalSpy ready(&handOff, &PrintHandOff::Ready);
    CFileSet files;
    CTextCodeConverter converter;
    const PrintHandOff::PrintFile file =
        PrintHandOff::MakePrintFile(files, converter, QStringLiteral("/box/paper.txt"), true, QStringLiteral("preview text\r\n"));
    EXPECT_EQ(file.paperName, QStringLiteral("paper.txt"));
    EXPECT_EQ(file.bytes, "preview text");
    ASSERT_EQ(handOff.LaunchPrintTool(file, PrintHandOff::Caller::PreviewCommand), PrintHandOff::Launch::Started);
    const QString printFile = handOff.PrintFilePath();
    EXPECT_EQ(printFile, HandOffFile::path(QStringLiteral("QORBINpaper.txt")));
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_FALSE(QFile::exists(printFile));
    const WindowId tool = handOff.Tool();
    ASSERT_NE(tool, 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(tool); }, 20000));
    EXPECT_TRUE(GetWindowTitle(tool).startsWith(QStringLiteral("印刷プレビュー (A4用紙")));

    // A second preview ends the first tool and starts a new one.
    const qint64 first = GetWindowProcessId(tool);
    ASSERT_EQ(handOff.LaunchPrintTool(file, PrintHandOff::Caller::PreviewCommand), PrintHandOff::Launch::Started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(first); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 20000));
    EXPECT_NE(handOff.Tool(), tool);

    const qint64 pid = GetWindowProcessId(handOff.Tool());
    handOff.ClosePrintTool();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 20000));
    EXPECT_FALSE(handOff.IsRunning());
}

TEST(PrintHandOffTest, AToolThatDoesNotAnswerIsAFailure)
{
    PrintHandOff handOff;
    handOff.SetProgram(QStringLiteral("/nonexistent/qorbin"));
    const PrintHandOff::PrintFile file{QStringLiteral("a.txt"), "x", QStringLiteral("utf-8")};
    EXPECT_EQ(handOff.LaunchPrintTool(file, PrintHandOff::Caller::PreviewCommand), PrintHandOff::Launch::StartFailed);
    EXPECT_FALSE(QFile::exists(HandOffFile::path(QStringLiteral("QORBINa.txt"))));
    EXPECT_FALSE(handOff.Order(PRINT_ORDER_PRINT));

    // A program that ends without ever answering. The file it was given
    // is there until the hand-off sees that: the preview command's with a
    // closing NUL, the dialog's without.
    handOff.SetProgram(QStringLiteral("/bin/true"));
    QSignalSpy failed(&handOff, &PrintHandOff::StartFailed);
    ASSERT_EQ(handOff.LaunchPrintTool(file, PrintHandOff::Caller::PrintDialog), PrintHandOff::Launch::Started);
    EXPECT_EQ(TestFiles::readFile(handOff.PrintFilePath()), "x");
    ASSERT_EQ(handOff.LaunchPrintTool(file, PrintHandOff::Caller::PreviewCommand), PrintHandOff::Launch::Started);
    EXPECT_EQ(TestFiles::readFile(handOff.PrintFilePath()), QByteArray("x", 2));
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_FALSE(QFile::exists(HandOffFile::path(QStringLiteral("QORBINa.txt"))));
    EXPECT_FALSE(handOff.IsRunning());
}
