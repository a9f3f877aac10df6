// The caption in each of its forms, the paper number, and the window items
// that stood in the system menu.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameMenus.h"
#include "app/frame/FrameSettings.h"
#include "app/frame/WindowState.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

TEST(CaptionTest, TheCaptionIsMadeOfWhatTheOptionsAsk)
{
    using Facts = WindowState::CaptionFacts;
    // Builds one row's facts: a plain text paper shown in its own box with a charset set, then the
    // row's lambda changes only what that row tests.
    const auto facts = [](auto change) {
        Facts f;
        f.product = QStringLiteral("Vopadesk");
        f.boxName = QStringLiteral("Work");
        f.currentName = QStringLiteral("Work");
        f.newPaper = false;
        f.fileName = QStringLiteral("memo.txt");
        f.path = QStringLiteral("/data/Work/memo.txt");
        f.charset = QStringLiteral("EUC-JP");
        change(f);
        return f;
    };
    // The rows follow the options one at a time. With no option the caption is the box name and
    // the product. A sub-box path "A/B" is joined with '>'. With the title bar option the file
    // name, full path, document title or the new-paper mark comes first, and the current box name
    // goes in brackets. The charset shows in brackets, by its listed name where it has one. The
    // top-most, read-only and label marks follow in that order.
    const std::pair<Facts, const char *> rows[] = {
        {facts([](Facts &) {}), "Work - Vopadesk"},
        {facts([](Facts &f) { f.subBoxPath = QStringLiteral("A/B"); }), "Work>A>B - Vopadesk"},
        {facts([](Facts &f) { f.titleBar = 1; }), "memo.txt - Vopadesk [Work]"},
        {facts([](Facts &f) {
             f.titleBar = 1;
             f.fullPath = 1;
         }),
         "/data/Work/memo.txt - Vopadesk [Work]"},
        {facts([](Facts &f) {
             f.titleBar = 1;
             f.newPaper = true;
             f.currentName = QStringLiteral("B");
         }),
         "(新しい紙) - Vopadesk [B]"},
        {facts([](Facts &f) {
             f.titleBar = 1;
             f.documentTitle = QStringLiteral("Page");
         }),
         "Page - Vopadesk [Work]"},
        {facts([](Facts &f) { f.displayCharset = true; }), "Work - Vopadesk [EUC-JP]"},
        {facts([](Facts &f) {
             f.displayCharset = true;
             f.charset = QStringLiteral("Big5");
         }),
         "Work - Vopadesk [繁体中国語(big-5)]"},
        {facts([](Facts &f) {
             f.displayCharset = true;
             f.charset = QStringLiteral("iso-2022-jp");
         }),
         "Work - Vopadesk [iso-2022-jp]"},
        {facts([](Facts &f) {
             f.topMost = true;
             f.readOnly = true;
             f.labelName = QStringLiteral("最重要");
         }),
         "Work - Vopadesk （最前面） （書き込み禁止） <<最重要>>"},
    };
    for (const auto &[row, caption] : rows)
        EXPECT_EQ(WindowState::CaptionText(row), QString::fromUtf8(caption));
    // The number is the index plus one with a trailing space, so index 2 gives "No.3 ". A new
    // paper gives "New " whatever index is passed.
    EXPECT_EQ(WindowState::PaperNumberText(true, -1), "New ");
    EXPECT_EQ(WindowState::PaperNumberText(false, 2), "No.3 ");
}

namespace {

class WindowStateTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/a.txt", "a");
        write(box + "/b.txt", "b");
    }
};

} // namespace

TEST_F(WindowStateTest, ThePaperNumberFollowsTheOpenPaper)
{
    // Sorting by title puts b.txt second, so opening it gives "No.2 ".
    frame->Commands().Run(ID_SORT_TITLE);
    ASSERT_TRUE(open("b.txt"));
    EXPECT_EQ(frame->Menus().PaperNumber(), "No.2 ");
    frame->NewPaper(TRUE, TRUE);
    EXPECT_EQ(frame->Menus().PaperNumber(), "New ");
}

TEST_F(WindowStateTest, TheWindowItemsTurnTheirSettings)
{
    // Shown first so that isVisible below proves that changing the window flags leaves the window
    // visible, since Qt hides a widget whose flags are set.
    frame->show();
    frame->Commands().Run(ID_TOPMOST);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(__GetProfileInt("Setting", "TopMost", 0), 1);
    EXPECT_TRUE(frame->windowTitle().endsWith(LoadString(IDS_TOPMOST_MARK)));
    frame->Commands().Run(ID_TOPMOST);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowStaysOnTopHint);

    // The menu row collapses to height 0 when hidden and comes back at 36, and each turn is stored
    // under Setting/ShowMenu.
    ASSERT_EQ(frame->MainChild()->m_bShowMenu, 1);
    frame->Commands().Run(ID_SHOW_MENU_ROW);
    EXPECT_EQ(frame->MainChild()->m_bShowMenu, 0);
    EXPECT_EQ(__GetProfileInt("Setting", "ShowMenu", 1), 0);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::MenuRow)->height(), 0);
    frame->Commands().Run(ID_SHOW_MENU_ROW);
    EXPECT_EQ(frame->MainChild()->GetPane(CMainChild::MenuRow)->height(), 36);

    // The layout reset asks first; Cancel keeps everything.
    __WriteProfileInt("Window\\Main", "CX", 700);
    // Cancel leaves the stored width of 700 and the layout-save flag untouched.
    modal.NextAnswer(Prompt::Cancel);
    frame->Commands().Run(ID_RESET_LAYOUT);
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_ASK_RESET_LAYOUT));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(__GetProfileInt("Window\\Main", "CX", 0), 700);
    EXPECT_EQ(frame->m_bNoLayoutSave, 0);

    // Resetting the placement sets the window to 640 by 400.
    frame->Commands().Run(ID_RESET_PLACEMENT);
    EXPECT_EQ(frame->size(), QSize(640, 400));
}
