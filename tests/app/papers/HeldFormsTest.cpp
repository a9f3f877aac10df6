// The forms of characters a paper's code holds twice, as its file held them,
// on every road that writes the file in its own code: the pause's save, a
// new name from the heading, the backup of typing that could not be
// written, the rewrite of the companion-folder links at a rename, an
// archive's page written from the browser. A paper converted into another
// code takes that code's forms; a no-break space pasted into a Shift_JIS
// paper is saved as a blank.

#include "tests/app/PaperRoadFixture.h"

#include "app/hosts/BrowserHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "store/codec/CTextCodeConverter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

QByteArray sjis(const QString &text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    EXPECT_TRUE(converter.ConvertToCharset(QStringLiteral("shift-jis"), text, bytes));
    return bytes;
}

// 纊 of the NEC-selected IBM rows, ∵ of NEC row 13 and IBM's Ⅰ in the forms
// another program wrote, which CP932 writes FA 5C, 81 E6 and 87 54.
const QByteArray kSecondForms = QByteArray::fromHex("ed40879afa4a");
const QByteArray kOwnForms = QByteArray::fromHex("fa5c81e68754");
// Made when a test asks: the converter reads the settings, which must
// not be opened before the test run has its own home.
QByteArray body()
{
    return kSecondForms + sjis(u"の記録\r\n日本語の本文です。"_qs);
}

class HeldFormsTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"), 0);
        write(box + "/forms.txt", body());
        write(box + "/plain.txt", sjis(u"日本語の本文です。"_qs));
    }

    QByteArray backupEndingWith(const QByteArray &tail) const
    {
        for (const QString &path : backups()) {
            const QByteArray bytes = read(path);
            if (bytes.endsWith(tail))
                return bytes;
        }
        return {};
    }
};

} // namespace

TEST_F(HeldFormsTest, ThePauseANewNameAndTheBackupWriteTheFormsTheFileHeld)
{
    ASSERT_TRUE(open("forms.txt"));
    ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    typeAtEnd("x");
    expireSaveTimer();
    EXPECT_EQ(hex(read(box + "/forms.txt")), hex(body() + "x"));

    retypeHeading(u"記録"_qs);
    expireSaveTimer();
    settle();
    EXPECT_EQ(hex(read(box + u"/記録.txt"_qs)), hex(body() + "x"));

    // The folder gone: the backup holds the whole text as the file did.
    typeAtEnd("y");
    ASSERT_TRUE(QDir(box).removeRecursively());
    expireSaveTimer();
    EXPECT_EQ(hex(backupEndingWith("xy")), hex(sjis(u"記録\r\n"_qs) + body() + "xy"));
}

TEST_F(HeldFormsTest, AConvertedPaperTakesTheFormsOfItsNewCode)
{
    ASSERT_TRUE(open("forms.txt"));
    modal.NextAnswer(Prompt::Yes);
    ASSERT_TRUE(frame->Commands().Run(ID_CONVERT_UTF8));
    modal.NextAnswer(Prompt::Yes);
    ASSERT_TRUE(frame->Commands().Run(ID_CONVERT_SHIFT_JIS));
    EXPECT_EQ(hex(read(box + "/forms.txt")), hex(kOwnForms + body().mid(kSecondForms.size())));
}

TEST_F(HeldFormsTest, TheCompanionLinksAreRewrittenInTheFormsTheFileHeld)
{
    const QString page = box + "/page.html";
    const QByteArray original = "<meta charset=shift_jis><img src=\"old.files/a.png\">" + body();
    write(page, original);
    QString out;
    ASSERT_TRUE(frame->Papers().RewriteFilesFolderLinks(page, "old", "new", out, TRUE));
    EXPECT_EQ(hex(read(page)), hex(QByteArray(original).replace("old.files", "new.files")));
}

TEST_F(HeldFormsTest, ThePageTheBrowserWritesTakesTheFormsOfTheOpenPaper)
{
    ASSERT_TRUE(open("forms.txt"));
    BrowserHost host(*frame);
    QByteArray bytes;
    ASSERT_TRUE(host.EncodeText("shift-jis", u"<p>纊∵Ⅰ</p>"_qs, bytes));
    EXPECT_EQ(hex(bytes), hex("<p>" + kSecondForms + "</p>"));
    // Another code's in its own.
    ASSERT_TRUE(host.EncodeText("euc-jp", u"纊"_qs, bytes));
    QByteArray own;
    CTextCodeConverter().ConvertToCharset("euc-jp", u"纊"_qs, own);
    EXPECT_EQ(hex(bytes), hex(own));
}

TEST_F(HeldFormsTest, ANoBreakSpacePastedIntoAShiftJisPaperIsSavedAsABlank)
{
    ASSERT_TRUE(open("plain.txt"));
    ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    QGuiApplication::clipboard()->setText(u"a\u00a0b"_qs);
    editor()->SetSel(-1, -1, FALSE);
    ASSERT_TRUE(editor()->OnCommand(ID_EDIT_PASTE));
    expireSaveTimer();
    EXPECT_EQ(hex(read(box + "/plain.txt")), hex(sjis(u"日本語の本文です。a b"_qs)));
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('\n').toStdString();
}
