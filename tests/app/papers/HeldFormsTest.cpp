// A no-break space pasted into a Shift_JIS paper is saved as a blank.

#include "tests/app/PaperRoadFixture.h"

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

class HeldFormsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"), 0);
        write(box + "/plain.txt", sjis(u"日本語の本文です。"_qs));
    }
};

} // namespace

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
