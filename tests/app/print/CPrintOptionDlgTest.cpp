#include "app/print/CPrintOptionDlg.h"

#include "app/print/PrintHandOff.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/support/DropDownCombos.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <tuple>

namespace {

const QString kQorbin = QStringLiteral(VOPA_BIN_DIR "/qorbin");
const QString kLinkFailed = PrintHandOff::LinkFailedMessage();

int printInt(const char *key)
{
    return __GetProfileInt(QStringLiteral("Print"), QLatin1String(key), -999);
}

QString printString(const char *key)
{
    QString value;
    __GetProfileString(QStringLiteral("Print"), QLatin1String(key), value, QStringLiteral("<none>"));
    return value;
}

class CPrintOptionDlgTest : public testing::Test
{
protected:
    // Each test starts from the section's defaults, whatever ran before it
    // in this process.
    CPrintOptionDlgTest()
    {
        VopaSet::instance().removeSection(QStringLiteral("Print"));
        handOff.SetProgram(QStringLiteral("/nonexistent/qorbin"));
    }
    ~CPrintOptionDlgTest() override { VopaSet::instance().removeSection(QStringLiteral("Print")); }

    std::unique_ptr<CPrintOptionDlg> open(const QByteArray &bytes = "text",
                                          const QString &charset = QStringLiteral("utf-8"))
    {
        auto dialog = std::make_unique<CPrintOptionDlg>(
            handOff, PrintHandOff::PrintFile{QStringLiteral("paper.txt"), bytes, charset});
        dialog->OnInitDialog();
        return dialog;
    }

    PrintHandOff handOff;
    // The user's answers; the messages shown are its texts.
    Prompt::Script modal;
    QStringList &told = modal.texts;
};

} // namespace

TEST_F(CPrintOptionDlgTest, TheControlsShowTheSection)
{
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), 1);
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Bmargin"), 10);
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("PageNum"), 0);
    __WriteProfileString(QStringLiteral("Print"), QStringLiteral("KeikoFont"), QStringLiteral("ＭＳ 明朝"));
    auto dialog = open();
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_PAPER)->currentText(), QStringLiteral("B5"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_FONTPOINT)->currentText(), QStringLiteral("10.5"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_BMARGIN)->currentText(), QStringLiteral("10"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_LMARGIN)->currentText(), QStringLiteral("20"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_OFFSET)->currentText(), QStringLiteral("50"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_FONT)->currentText(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_FALSE(dialog->Check(CPrintOptionDlg::IDC_PAGENUM)->isChecked());
    EXPECT_TRUE(dialog->Check(CPrintOptionDlg::IDC_TITLEBIG)->isChecked());
    // The markers' face equals the body's: no face of their own.
    EXPECT_FALSE(dialog->Check(CPrintOptionDlg::IDC_KEIKOFONT_ON)->isChecked());
    EXPECT_TRUE(dialog->Control(CPrintOptionDlg::IDC_KEIKOFONT)->isHidden());
    // The print tool could not be started.
    EXPECT_EQ(told, QStringList{kLinkFailed});
}

TEST_F(CPrintOptionDlgTest, NumbersAreReadAsTheFieldsHoldThem)
{
    const std::pair<const char *, int> ints[] = {{"20", 20}, {"  -5x", -5}, {"+7", 7}, {"abc", 0}, {"", 0}, {"12.9", 12}};
    for (const auto &[text, value] : ints)
        EXPECT_EQ(CPrintOptionDlg::ReadInt(QLatin1String(text)), value) << text;
    const std::pair<const char *, int> sizes[] = {{"10.55", 105}, {"10.5", 105}, {"9", 90}, {" 12pt", 120}, {"x", 0}};
    for (const auto &[text, value] : sizes)
        EXPECT_EQ(CPrintOptionDlg::ReadTenths(QLatin1String(text)), value) << text;
}

// Every order button writes all thirteen keys first; without a print tool
// it then says so.
TEST_F(CPrintOptionDlgTest, ButtonsWriteTheSectionFirst)
{
    auto dialog = open();
    told.clear();
    dialog->Control(CPrintOptionDlg::IDC_FONTPOINT)->setCurrentText(QStringLiteral("10.55"));
    dialog->Control(CPrintOptionDlg::IDC_LMARGIN)->setCurrentText(QStringLiteral("letters"));
    dialog->Control(CPrintOptionDlg::IDC_PAPER)->setCurrentIndex(2);
    dialog->Control(CPrintOptionDlg::IDC_FONT)->setCurrentText(QStringLiteral("IPAGothic"));
    dialog->Check(CPrintOptionDlg::IDC_KEIKOFONT_ON)->setChecked(false);
    dialog->Check(CPrintOptionDlg::IDC_KEIKORED)->setChecked(false);
    dialog->OnPreview();
    EXPECT_EQ(printInt("FontPoint"), 105);
    EXPECT_EQ(printInt("Lmargin"), 0);
    EXPECT_EQ(printInt("Rmargin"), 20);
    EXPECT_EQ(printInt("Paper"), 2);
    EXPECT_EQ(printInt("KeikoRed"), 0);
    EXPECT_EQ(printInt("KeikoUnder"), 1);
    EXPECT_EQ(printInt("PageNum"), 1);
    EXPECT_EQ(printInt("TitleBig"), 1);
    EXPECT_EQ(printInt("Offset"), 50);
    EXPECT_EQ(printString("FontName"), QStringLiteral("IPAGothic"));
    EXPECT_EQ(printString("KeikoFont"), QStringLiteral("IPAGothic"));
    EXPECT_EQ(told, QStringList{kLinkFailed});

    // OK writes nothing.
    dialog->Control(CPrintOptionDlg::IDC_PAPER)->setCurrentIndex(0);
    dialog->accept();
    EXPECT_EQ(printInt("Paper"), 2);
}

// A number typed where the list offers longer ones is the number written:
// "1" is one millimetre, never the listed 10.
TEST_F(CPrintOptionDlgTest, TypedNumbersAreWrittenAsTyped)
{
    auto dialog = open();
    const std::tuple<int, const char *, const char *, int> fields[] = {
        {CPrintOptionDlg::IDC_LMARGIN, "1", "Lmargin", 1},
        {CPrintOptionDlg::IDC_FONTPOINT, "1", "FontPoint", 10},
        {CPrintOptionDlg::IDC_OFFSET, "5", "Offset", 5}};
    for (const auto &[id, typed, key, value] : fields)
        TypeIntoCombo(dialog->Control(id), QLatin1String(typed));
    dialog->OnPreview();
    for (const auto &[id, typed, key, value] : fields)
        EXPECT_EQ(printInt(key), value) << key;
    // Every field of the dialog that takes typed text.
    EXPECT_EQ(ExpectDropDownCombosKeepWhatIsTyped(*dialog), 8);
}

// The print dialog with a real print tool printing to PDF (no printer is
// installed in the tests): the tool says it started, the dialog closes as
// after OK, and the paper's text is in the PDF.
TEST_F(CPrintOptionDlgTest, PrintsThroughTheRealTool)
{
    handOff.SetProgram(kQorbin);
    QSignalSpy ready(&handOff, &PrintHandOff::Ready);
    QString charset = QStringLiteral("euc-jp");
    CTextCodeConverter converter;
    const QString text = PrintHandOff::PrintText(QStringLiteral("印刷の見出し\r\n本文に｢大事な言葉｣があります。\r\n\r\n"), true);
    const QByteArray bytes = PrintHandOff::PrintBytes(converter, text, charset);
    ASSERT_EQ(charset, QStringLiteral("euc-jp"));
    auto dialog = open(bytes, charset);
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_TRUE(told.isEmpty());
    const qint64 pid = GetWindowProcessId(handOff.Tool());

    QSignalSpy started(&handOff, &PrintHandOff::PrintStarted);
    dialog->OnPrint();
    ASSERT_TRUE(started.wait(20000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 30000));

    const QString pdf = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/paper.pdf";
    const QString out = TestFiles::pdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("印刷の見出し"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("大事な言葉"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("- 1 -"))) << out.toStdString();
}

// After a printer set-up in the tool the paper list shows the paper the
// tool wrote.
TEST_F(CPrintOptionDlgTest, TheSetupsPaperIsShown)
{
    auto dialog = open();
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Paper"), 1);
    QMetaObject::invokeMethod(&handOff, "SetupDone");
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_PAPER)->currentText(), QStringLiteral("B5"));
}

// A number past an int's range reads as its end, never as an undefined
// conversion.
TEST_F(CPrintOptionDlgTest, NumbersPastAnIntsRangeReadAsItsEnd)
{
    EXPECT_EQ(CPrintOptionDlg::ReadInt(QStringLiteral("99999999999999999999")), INT_MAX);
    EXPECT_EQ(CPrintOptionDlg::ReadInt(QStringLiteral("-99999999999999999999")), INT_MIN);
    EXPECT_EQ(CPrintOptionDlg::ReadTenths(QStringLiteral("999999999.9")), INT_MAX);
}

// After a printer set-up in the tool the margins are the ones it wrote,
// so the next order does not write the old ones back.
TEST_F(CPrintOptionDlgTest, TheSetupsMarginsAreShown)
{
    auto dialog = open();
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Lmargin"), 35);
    __WriteProfileInt(QStringLiteral("Print"), QStringLiteral("Bmargin"), 12);
    QMetaObject::invokeMethod(&handOff, "SetupDone");
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_LMARGIN)->currentText(), QStringLiteral("35"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_BMARGIN)->currentText(), QStringLiteral("12"));
    EXPECT_EQ(dialog->Control(CPrintOptionDlg::IDC_TMARGIN)->currentText(), QStringLiteral("20"));
}

// A tool that runs but has not answered within the hand-off's bound (it is
// still making ready) is no failure: the dialog says printing is being
// made ready and the tool is waited for; cancelling ends it.
TEST_F(CPrintOptionDlgTest, ASlowToolIsToldAsMakingReady)
{
    QTemporaryDir folder;
    handOff.SetProgram(TestFiles::writeScript(folder.filePath("qorbin"), "exec sleep 60\n"));
    QSignalSpy failed(&handOff, &PrintHandOff::StartFailed);
    auto dialog = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 20000));
    EXPECT_EQ(told, QStringList{PrintHandOff::StillStartingMessage()});
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(handOff.IsRunning());
    dialog->reject();
    EXPECT_FALSE(handOff.IsRunning());
}
