// The charset commands on the open paper: what converting and reloading
// ask, write and show, and what the frame's editing commands reach.

#include "tests/app/PaperRoadFixture.h"

#include "app/boxes/BoxSwitch.h"
#include "app/editing/CCharsetReloadDlg.h"
#include "app/editing/CConvMessageDlg.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

class CharsetCommandsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        CTextCodeConverter converter;
        QByteArray sjis;
        ASSERT_TRUE(converter.ConvertToCharset("shift-jis", text, sjis));
        write(box + "/sjis.txt", sjis);
    }

    CommandTable &table() { return frame->Commands(); }

    const QString text = u"<meta charset=Shift_JIS>日本語の紙</head>\r\ncharset=keep"_qs;
};

} // namespace

TEST_F(CharsetCommandsTest, ConvertingRewritesThePaperInTheNewCodeAfterTheQuestion)
{
    ASSERT_TRUE(open("sjis.txt"));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");

    // "No" changes nothing.
    modal.NextAnswer(Prompt::No);
    table().Run(ID_CONVERT_UTF8);
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_EQ(modal.texts[0], LoadString(IDS_ASK_CONVERT_CHARSET).arg("Shift-JIS", "UTF-8"));
    CTextCodeConverter converter;
    QByteArray sjis;
    ASSERT_TRUE(converter.ConvertToCharset("shift-jis", text, sjis));
    EXPECT_EQ(read(box + "/sjis.txt"), sjis);

    modal.NextAnswer(Prompt::Yes);
    table().Run(ID_CONVERT_UTF8);
    EXPECT_EQ(QString::fromUtf8(read(box + "/sjis.txt")),
              u"<meta charset=utf-8>日本語の紙</head>\r\ncharset=keep"_qs);
    // Shown again, read in the new code.
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "utf-8");
    EXPECT_TRUE(editor()->GetWindowText().contains(u"日本語の紙"_qs));
    QAction *utf8 = table().Action(ID_CONVERT_UTF8);
    table().Update(utf8);
    EXPECT_TRUE(utf8->isChecked());

    // Converting to the code it has asks nothing.
    const int asked = modal.texts.size();
    table().Run(ID_CONVERT_UTF8);
    EXPECT_EQ(modal.texts.size(), asked);

    // The new paper is no paper to convert.
    frame->NewPaper(TRUE, TRUE);
    EXPECT_FALSE(table().IsEnabled(ID_CONVERT_EUC_JP));
}

TEST_F(CharsetCommandsTest, ReloadingNamesTheCodeUnlessToldNotTo)
{
    ASSERT_TRUE(open("sjis.txt"));
    QString shown;
    modal.NextDialog([&](QDialog &dialog) {
        shown = dialog.findChild<QLabel *>(QString::number(CCharsetReloadDlg::IDC_TEXT))->text();
        dialog.findChild<QWidget *>(QString::number(CCharsetReloadDlg::IDC_NO_MORE))->setProperty("checked", true);
        dialog.accept();
        return int(QDialog::Accepted);
    });
    table().Run(ID_RELOAD_EUC_KR);
    EXPECT_EQ(shown, LoadString(IDS_RELOAD_IN_CHARSET).arg("euc_kr"));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "euc-kr");
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Option"), QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), 0), 1);

    // The file is as it was; the notice is not shown again.
    table().Run(ID_RELOAD_SHIFT_JIS);
    EXPECT_EQ(modal.dialogs, QStringList{"CCharsetReloadDlg"});
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    EXPECT_TRUE(editor()->GetWindowText().contains(u"日本語の紙"_qs));
}

TEST_F(CharsetCommandsTest, TheFramesEditingCommandsReachTheEditor)
{
    ASSERT_TRUE(open("sjis.txt"));
    table().Run(ID_GO_TO_END);
    EXPECT_EQ(editor()->GetCaret(), editor()->GetWindowTextLength());
    table().Run(ID_GO_TO_START);
    EXPECT_EQ(editor()->GetCaret(), 0);
    table().Run(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(editor()->HasSelection());
    // The editor's context menu offers the frame's character information.
    EXPECT_TRUE(editor()->IsCommandEnabled(ID_CHARACTER_INFO));
}

TEST_F(CharsetCommandsTest, APaperReadAgainInItsCodeSavesWithItsStrayBytes)
{
    // Too short to be taken for nearly Shift_JIS: it opens in a code that
    // reads every byte, and is read again in Shift_JIS by the user.
    CTextCodeConverter converter;
    QByteArray bytes;
    converter.ConvertToCharset("shift-jis", u"メモ"_qs, bytes);
    bytes += "\x82\xff";
    write(box + "/short.txt", bytes);
    frame->Boxes().ReloadPapers(QString());
    modal.NextDialog([](QDialog &dialog) {
        dialog.accept(); // "開く" at the code question
        return dialog.result();
    });
    ASSERT_TRUE(open("short.txt"));
    EXPECT_NE(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), 1);
    table().Run(ID_RELOAD_SHIFT_JIS);
    EXPECT_EQ(editor()->GetWindowText(), u"short\r\nメモ\xdc82\xdcff"_qs);
    typeAtEnd(QStringLiteral("x"));
    expireSaveTimer();
    EXPECT_EQ(read(box + "/short.txt").toHex(' '), (bytes + "x").toHex(' '));
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join(" ").toStdString();
    // Cut and pasted within it, they stay its bytes, though its next
    // opening would not choose its code.
    editor()->SetSel(9, 11, FALSE);
    ASSERT_TRUE(editor()->OnCommand(ID_EDIT_CUT));
    editor()->SetSel(-1, -1, FALSE);
    ASSERT_TRUE(editor()->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(editor()->GetWindowText(), u"short\r\nメモx\xdc82\xdcff"_qs);
    expireSaveTimer();
    EXPECT_EQ(read(box + "/short.txt").toHex(' '), (bytes.chopped(2) + "x\x82\xff").toHex(' '));
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join(" ").toStdString();
}

TEST_F(CharsetCommandsTest, ConvertingKeepsStrayBytesOrLeavesThePaperAsItIs)
{
    const QString before = u"今日は天気がいいので、公園まで散歩に行きました。\r\n桜の花がきれいに咲いていて、"_qs;
    const QString after = u"たくさんの人が写真を撮っていました。\r\n明日も晴れるといいですね。"_qs;
    CTextCodeConverter converter;
    const auto in = [&](const char *code, const QString &text) {
        QByteArray bytes;
        converter.ConvertToCharset(code, text, bytes);
        return bytes;
    };
    const QByteArray sjis = in("shift-jis", before) + "\x82\xff" + in("shift-jis", after);
    const QString shown = before + u"\xdc82\xdcff"_qs + after;
    write(box + "/stray.txt", sjis);
    frame->Boxes().ReloadPapers(QString());
    ASSERT_TRUE(open("stray.txt"));
    ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");

    // In EUC-JP 82 is a control character of its own: nothing is converted.
    modal.NextAnswer(Prompt::Yes);
    table().Run(ID_CONVERT_EUC_JP);
    ASSERT_EQ(modal.texts.size(), 2);
    EXPECT_EQ(modal.texts[1], LoadString(IDS_STRAY_BYTES_NOT_HELD).arg("82 FF", "EUC-JP"));
    EXPECT_EQ(read(box + "/stray.txt"), sjis);
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    EXPECT_EQ(editor()->GetWindowText(), "stray\r\n" + shown);

    // In UTF-8 the stray bytes stay what they were.
    modal.NextAnswer(Prompt::Yes);
    table().Run(ID_CONVERT_UTF8);
    EXPECT_EQ(read(box + "/stray.txt").toHex(' '), (in("utf-8", before) + "\x82\xff" + in("utf-8", after)).toHex(' '));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "utf-8");
    EXPECT_EQ(editor()->GetWindowText(), "stray\r\n" + shown);
}

// Neither a paper shown as data nor one shown only (a zero byte the text
// test passes over, shown as its mark) is converted: the reading of either
// stopped at its first zero byte, and converting it once wrote the file
// without all behind it.
TEST_F(CharsetCommandsTest, DataIsNotConverted)
{
    const QByteArray papers[] = {QByteArray("abc\r\ndef\0more bytes", 20), QByteArray("abc\r\ndef\0B", 10)};
    for (const QByteArray &data : papers) {
        write(box + "/data.txt", data);
        frame->Boxes().ReloadPapers(QString());
        ASSERT_TRUE(open("data.txt"));
        EXPECT_FALSE(table().IsEnabled(ID_CONVERT_UTF8));
        modal.NextAnswer(Prompt::Yes);
        table().Run(ID_CONVERT_UTF8);
        EXPECT_EQ(read(box + "/data.txt").toHex(' ').toStdString(), data.toHex(' ').toStdString());
        ASSERT_TRUE(open("sjis.txt"));
    }
}

TEST_F(CharsetCommandsTest, AnotherProgramsLongMessageWrapsWithinTheScreen)
{
    // The conversion message shows the sender's text as it came, of any
    // length: Japanese, or a path without a blank, breaks within the
    // screen, nothing of it is cut (a text too long for the screen
    // scrolls), and OK stays on the screen.
    const QString words = QStringLiteral("変換しました。").repeated(430).left(3000);
    const QString run = QStringLiteral("/home/user/") + QString(2990, u'x');
    const QString longer = QStringLiteral("ファイル「報告書.html」はUTF-8になりました。").repeated(1000);
    for (const QString &text : {words, run, longer}) {
        WindowMessageEvent message(WM_VOPA_CONVMESSAGE, 0, 0, text.toUtf8(), true);
        QCoreApplication::sendEvent(frame.get(), &message);
        auto *box = frame->findChild<CConvMessageDlg *>();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const QRect screen = box->screen()->availableGeometry();
        auto *label = box->findChild<QLabel *>(QString::number(CConvMessageDlg::IDC_TEXT));
        EXPECT_EQ(label->text().remove(QChar(0x200B)), text);
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.size();
        EXPECT_LE(box->frameGeometry().width(), screen.width()) << box->frameGeometry().width();
        auto *ok = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        const QRect okOnScreen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(screen.contains(okOnScreen)) << okOnScreen.x() << "," << okOnScreen.y() << " on " << screen.width()
                                                 << "x" << screen.height();
        box->close();
    }
}
