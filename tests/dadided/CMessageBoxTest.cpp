/*
 * Checks the capture notice: a NOTICEDATA is encoded into the named block kDadidedMessage, and a
 * CMessageBox takes it. ShowNotice reads the block and removes it, then shows the window at kSize
 * for about kShowMs. While the window is open, its id stays in the "Setting"/"Message" value,
 * which OpenNotice reads back only if that id belongs to a notice window. WM_VOPA_NOTICEUPDATE
 * sent to the open notice either re-reads the block (wParam 0) or closes the window (wParam 1),
 * and closing emits noticeClosed.
 */
#include "dadided/CMessageBox.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/gui/Prompt.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/RenderedContrast.h"

#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

namespace {

class CMessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Picks the program's string table, so the notice and prompt texts and LoadString come
        // from the dadided strings.
        StringTable::setProgram(QStringLiteral("dadided"));
    }
    void TearDown() override
    {
        // Removes any leftover block and the open-notice value, so no test finds another test's
        // notice.
        NamedBlock::remove(VopaNames::kDadidedMessage);
        VopaSet::instance().removeValue("Setting", "Message");
    }

    // Writes a notice block with a fixed detail text, failing the test if the named block can't be
    // written.
    static void writeNotice(const QString &text, int success, const QString &path = {})
    {
        NOTICEDATA notice;
        notice.text = text;
        notice.detail = QStringLiteral("詳細");
        notice.path = path;
        notice.success = success;
        ASSERT_TRUE(NamedBlock::write(VopaNames::kDadidedMessage, notice.Encode()));
    }

    Prompt::Script script;
    // Refers to the texts the prompt script records, so tests can check which prompts were shown.
    QStringList &prompts = script.texts;
};

} // namespace

TEST_F(CMessageBoxTest, TheBlockLayout)
{
    NOTICEDATA notice;
    notice.text = QString(300, QChar(u'あ'));
    notice.detail = QStringLiteral("detail");
    notice.path = QStringLiteral("heart");
    notice.success = 1;
    const QByteArray block = notice.Encode();
    // The block holds three fields of 260 UTF-16 units each (3 × 520 bytes = 1560), then a 4-byte
    // little-endian success value. The 300-character text is cut to 259 characters so that its
    // terminator still fits in the first field. The detail field starts at byte 520.
    ASSERT_EQ(block.size(), 1564);
    EXPECT_EQ(block.mid(520, 2), QByteArray("d\0", 2));
    EXPECT_EQ(block.mid(518, 2), QByteArray(2, '\0')); // each field ends inside its 260 units
    EXPECT_EQ(block.mid(1560), QByteArray("\1\0\0\0", 4));

    const NOTICEDATA back = NOTICEDATA::Decode(block);
    EXPECT_EQ(back.text, QString(259, QChar(u'あ')));
    EXPECT_EQ(back.detail, QStringLiteral("detail"));
    EXPECT_TRUE(back.IsWaiting());
    EXPECT_EQ(back.success, 1);
}

TEST_F(CMessageBoxTest, ANoticeTakesItsBlockAndGoesAfterAMoment)
{
    writeNotice(QStringLiteral("取り込みに成功しました！"), 1, QStringLiteral("/box/a.html"));
    CMessageBox notice(false, false);
    ASSERT_TRUE(notice.Create());
    EXPECT_EQ(CMessageBox::OpenNotice(), notice.windowId());
    QSignalSpy closed(&notice, &CMessageBox::noticeClosed);
    ASSERT_TRUE(notice.ShowNotice());
    EXPECT_EQ(notice.Notice().text, QStringLiteral("取り込みに成功しました！"));
    EXPECT_FALSE(NamedBlock::exists(VopaNames::kDadidedMessage)); // taken
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.size(), CMessageBox::kSize);
    // Waiting five times the show time leaves room for a slow timer. Once the notice closes,
    // OpenNotice finds nothing and "Message" is set back to "0".
    ASSERT_TRUE(closed.wait(CMessageBox::kShowMs * 5));
    EXPECT_EQ(CMessageBox::OpenNotice(), 0u);
    EXPECT_EQ(VopaSet::instance().getString("Setting", "Message"), QStringLiteral("0"));
}

TEST_F(CMessageBoxTest, WithoutABlock)
{
    CMessageBox waiting(false, true);
    waiting.Create();
    // A waiting notice with no block to read stays waiting with success 0. A final notice with no
    // block falls back to the failure text.
    ASSERT_TRUE(waiting.ShowNotice());
    EXPECT_TRUE(waiting.Notice().IsWaiting());
    EXPECT_EQ(waiting.Notice().success, 0);

    CMessageBox failed(false, false);
    failed.Create();
    ASSERT_TRUE(failed.ShowNotice());
    EXPECT_EQ(failed.Notice().text, QStringLiteral("取り込みに失敗しました。"));

    // With the first flag set, ShowNotice shows nothing: it emits noticeClosed at once and shows
    // the "終了！" prompt instead.
    CMessageBox hide(true, false);
    hide.Create();
    QSignalSpy closed(&hide, &CMessageBox::noticeClosed);
    EXPECT_FALSE(hide.ShowNotice());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("終了！")});
}

TEST_F(CMessageBoxTest, ALaterNoticeReusesTheOpenOne)
{
    CMessageBox open(false, true);
    open.Create();
    open.ShowNotice();
    writeNotice(QStringLiteral("次"), 0);
    const WindowId notice = CMessageBox::OpenNotice();
    ASSERT_EQ(notice, open.windowId());
    // The open notice answers 100 and takes the new block, so it stops waiting. A second update
    // with wParam 1 closes it.
    EXPECT_EQ(SendMessageTimeout(notice, WM_VOPA_NOTICEUPDATE, 0, 0, 5000).value_or(0), 100);
    EXPECT_EQ(open.Notice().text, QStringLiteral("次"));
    EXPECT_FALSE(open.Notice().IsWaiting());

    QSignalSpy closed(&open, &CMessageBox::noticeClosed);
    EXPECT_EQ(SendMessageTimeout(notice, WM_VOPA_NOTICEUPDATE, 1, 0, 5000).value_or(0), 100);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(CMessageBoxTest, ALaterNoticeWhoseBlockTheOpenOneTookAlreadyChangesNothing)
{
    // A waiting notice and the final one started close together: the
    // first process took the final block as it started, and the second
    // finds it open with no block left.
    writeNotice(QStringLiteral("取り込みに成功しました！"), 1, QStringLiteral("/box/a.html"));
    CMessageBox open(false, false);
    open.Create();
    ASSERT_TRUE(open.ShowNotice());
    // The block is already gone, so the update leaves the text, success value and path that
    // ShowNotice read.
    EXPECT_EQ(SendMessageTimeout(open.windowId(), WM_VOPA_NOTICEUPDATE, 0, 0, 5000).value_or(0), 100);
    EXPECT_EQ(open.Notice().text, QStringLiteral("取り込みに成功しました！"));
    EXPECT_EQ(open.Notice().success, 1);
    EXPECT_EQ(open.Notice().path, QStringLiteral("/box/a.html"));
}

TEST_F(CMessageBoxTest, OnlyANoticeIsTakenForTheOpenNotice)
{
    // A stale value, or the id of a window that is no notice, names none.
    VopaSet::instance().writeString("Setting", "Message", "12345");
    // OpenNotice checks the stored id against a real notice window, so a stale number or another
    // window's id gives 0.
    EXPECT_EQ(CMessageBox::OpenNotice(), 0u);
    FakeWindow other(QStringLiteral("OTHER"), QString());
    VopaSet::instance().writeString("Setting", "Message", QString::number(other.id()));
    EXPECT_EQ(CMessageBox::OpenNotice(), 0u);

    // A notice that goes leaves a newer notice's value alone.
    CMessageBox older(false, true);
    older.Create();
    CMessageBox newer(false, true);
    newer.Create();
    QSignalSpy closed(&older, &CMessageBox::noticeClosed);
    // Each new notice writes its own id, so after newer is created the value names newer. Closing
    // older must not clear that value.
    SendMessageTimeout(older.windowId(), WM_VOPA_NOTICEUPDATE, 1, 0, 5000);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(CMessageBox::OpenNotice(), newer.windowId());
}

// The waiting, success and failure notices keep their named colours on a
// light face; on a dark one each is a shade of its hue that reads there.
TEST_F(CMessageBoxTest, EachNoticeReadsOnItsFaceInEveryTheme)
{
    // One row per kind of text: the success value to write (-1 writes no block and makes a waiting
    // notice), the rectangle its text is painted in, and the colour expected on a light palette.
    struct Kind
    {
        const char *what;
        int success; // -1: the waiting notice
        QRect text;  // where its text stands
        QColor named;
    };
    const Kind kinds[] = {
        {"waiting", -1, QRect(45, 13, 175, 43), QColor(0, 0, 255)},
        {"success", 1, QRect(45, 13, 175, 27), QColor(0, 0, 0)},
        {"success's detail", 1, QRect(45, 44, 175, 12), QColor(0, 0, 0)},
        {"failure", 0, QRect(45, 13, 175, 43), QColor(255, 0, 0)},
    };
    // Each desktop palette is applied for as long as inUse lives. The text is measured on a grab
    // of the shown notice, and its background must be the palette's Button colour.
    for (const ThemePalette &theme : DesktopPalettes()) {
        const ThemeInUse inUse(theme.palette);
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(theme.name) + ", " + kind.what);
            if (kind.success >= 0)
                writeNotice(QStringLiteral("取り込みました"), kind.success, QStringLiteral("/box/a.txt"));
            CMessageBox notice(false, kind.success < 0);
            ASSERT_TRUE(notice.ShowNotice());
            const PaintedText text = MeasurePaintedText(notice.grab().toImage(), kind.text);
            EXPECT_EQ(text.ground, theme.palette.color(QPalette::Button));
            EXPECT_GT(text.pixels, 0);
            // A dark palette needs a contrast ratio of at least kReadableContrast. A light palette
            // needs each colour channel within 16 of the named colour.
            if (IsDarkPalette(theme.palette))
                EXPECT_GE(text.ratio, kReadableContrast) << qPrintable(text.text.name());
            else // the named colour, short of what anti-aliasing takes
                EXPECT_LE(std::max({std::abs(text.text.red() - kind.named.red()),
                                    std::abs(text.text.green() - kind.named.green()),
                                    std::abs(text.text.blue() - kind.named.blue())}),
                          16)
                    << qPrintable(text.text.name());
        }
    }
}
