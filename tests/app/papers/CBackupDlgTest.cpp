#include "app/papers/CBackupDlg.h"

#include "platform/gui/Prompt.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/StrayBytes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CBackupDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        write("2026-01-01-10-00-00 - first.bak", "plain text");
        // "日本語のメモです。" in Shift-JIS, long enough to be told apart.
        write("2026-01-02-10-00-00 - second.bak",
              QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x81\x83\x82\x82\xc5\x82\xb7\x81\x42").repeated(20));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QListWidget *list(CBackupDlg &dialog) { return dialog.findChild<QListWidget *>("1038"); }
    QPlainTextEdit *text(CBackupDlg &dialog) { return dialog.findChild<QPlainTextEdit *>("1134"); }

    QTemporaryDir dir;
    CTextCodeConverter converter;
};

} // namespace

TEST_F(CBackupDlgTest, ListsTheBackupsOldestFirstAndShowsOneInItsDetectedCode)
{
    CBackupDlg dialog(PaperBackups(dir.path()), converter, "utf-8");
    ASSERT_EQ(list(dialog)->count(), 2);
    EXPECT_EQ(list(dialog)->item(0)->text(), "2026-01-01-10-00-00 - first.bak");

    list(dialog)->setCurrentRow(1);
    EXPECT_EQ(dialog.m_strCharset, "shift-jis");
    EXPECT_TRUE(text(dialog)->toPlainText().startsWith(QString::fromUtf8("日本語のメモです。")));
    EXPECT_EQ(dialog.findChild<QComboBox *>("1459")->currentIndex(), 1);

    // Shown again as UTF-8 on request: the bytes stay as they are.
    dialog.findChild<QComboBox *>("1459")->setCurrentIndex(0);
    dialog.OnChangeCharset();
    EXPECT_EQ(dialog.m_strCharset, "utf-8");
    EXPECT_FALSE(text(dialog)->toPlainText().startsWith(QString::fromUtf8("日本語")));
}

TEST_F(CBackupDlgTest, AShortShiftJisBackupIsShownInShiftJis)
{
    // "ﾃｽﾄです": UTF-8 scores it highest, but it is none.
    write("2026-01-03-10-00-00 - third.bak", QByteArray::fromHex("c3bdc482c582b7"));
    CBackupDlg dialog(PaperBackups(dir.path()), converter, "utf-8");
    list(dialog)->setCurrentRow(2);
    EXPECT_EQ(dialog.m_strCharset, "shift-jis");
    EXPECT_EQ(text(dialog)->toPlainText(), QString::fromUtf8("ﾃｽﾄです"));
    EXPECT_EQ(dialog.findChild<QComboBox *>("1459")->currentIndex(), 1);
}

// A backup is shown as the editor shows its paper. One holding a zero byte
// followed by more is data, shown as the editor's refusal in whatever code
// is chosen: it once showed the bytes before the zero as if they were all of
// it. One whose zero byte the text test passes over shows all its text, the
// zero byte as its mark.
TEST_F(CBackupDlgTest, DataIsShownAsTheEditorShowsIt)
{
    write("2026-01-03-10-00-00 - data.bak", QByteArray("abc\r\ndef\0more", 14));
    write("2026-01-04-10-00-00 - end.bak", QByteArray("abc\r\ndef\0B", 10));
    CBackupDlg dialog(PaperBackups(dir.path()), converter, "utf-8");
    const QString refused = u"このファイルは純粋なテキストファイルではありません。"_qs;
    list(dialog)->setCurrentRow(2);
    EXPECT_TRUE(text(dialog)->toPlainText().contains(refused));
    dialog.findChild<QComboBox *>("1459")->setCurrentIndex(1);
    dialog.OnChangeCharset();
    EXPECT_TRUE(text(dialog)->toPlainText().contains(refused));
    list(dialog)->setCurrentRow(3);
    EXPECT_TRUE(text(dialog)->toPlainText().endsWith("def" + QString(QChar(StrayBytes::Mark(0))) + "B"))
        << text(dialog)->toPlainText().toStdString();
}

TEST_F(CBackupDlgTest, CopiesTheShownTextAndDeletesAllOnlyWhenTheUserSaysYes)
{
    CBackupDlg dialog(PaperBackups(dir.path()), converter, "utf-8");
    Prompt::Script user;
    const QStringList &told = user.texts;
    list(dialog)->setCurrentRow(0);
    dialog.OnCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "plain text");
    EXPECT_EQ(told.size(), 1);

    user.NextAnswer(Prompt::No);
    dialog.OnDeleteAll();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    user.NextAnswer(Prompt::Yes);
    dialog.OnDeleteAll();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(list(dialog)->count(), 0);
    EXPECT_TRUE(text(dialog)->toPlainText().isEmpty());
}

TEST_F(CBackupDlgTest, AForeignBackupIsShownInACodeThatReadsEveryByte)
{
    // Latin-1 "naïve" has the shape of Shift_JIS and is none; UTF-8 with one
    // FF byte is no UTF-8. Nothing else tells their code.
    write("2026-01-03-10-00-00 - third.bak", QByteArray("na\xefve"));
    write("2026-01-04-10-00-00 - fourth.bak", QByteArray("caf\xc3\xa9 \xff"));
    converter.SetPlatformDetector([](QByteArrayView) { return std::optional<QByteArray>(); });
    CBackupDlg dialog(PaperBackups(dir.path()), converter, "utf-8");
    const struct {
        int row;
        const char16_t *text;
    } cases[] = {{2, u"naïve"}, {3, u"cafÃ© ÿ"}};
    for (const auto &c : cases) {
        list(dialog)->setCurrentRow(c.row);
        EXPECT_EQ(dialog.m_strCharset, "iso-8859-1") << c.row;
        EXPECT_EQ(text(dialog)->toPlainText(), QString::fromUtf16(c.text));
        EXPECT_EQ(dialog.findChild<QComboBox *>("1459")->currentText(), QString::fromUtf8("欧文")) << c.row;
    }
}
