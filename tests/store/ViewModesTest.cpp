#include "store/ViewModes.h"

#include "common/FileTime.h"
#include "store/CFileSet.h"
#include "store/StatusInfo.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

using namespace StoreTest;

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

// A paper shown in the browser (or, with editor set, in the editor).
ViewModes::State paper(const char *ext, bool editor = false, bool htmlEdit = false)
{
    ViewModes::State state;
    state.ext = QString::fromLatin1(ext);
    state.editorVisible = editor;
    state.browserShown = !editor;
    state.htmlEdit = htmlEdit;
    return state;
}

// The modes offered as "012" with "-" for one that is not.
QString offered(const ViewModes::State &state, bool flag)
{
    QString modes;
    for (int mode = 0; mode < 3; ++mode)
        modes += ViewModes::IsAvailable(state, mode, flag) ? QChar(u'0' + mode) : QChar(u'-');
    return modes;
}

} // namespace

TEST(ViewModesTest, ModesOfferedByPaperType)
{
    struct Case
    {
        const char *ext;
        const char *withoutFlag;
        const char *withFlag;
    };
    const Case cases[] = {
        {".html", "012", "012"}, {".HTM", "012", "012"}, {".mht", "012", "012"}, {".xml", "012", "012"},
        {".shtml", "012", "012"}, {".txt", "-12", "-12"},  {".csv", "-12", "-12"}, {".jpg", "01-", "01-"},
        {".pdf", "01-", "-1-"},  {".docx", "01-", "-1-"}, {".jtd", "01-", "01-"}, {".xdw", "01-", "01-"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(offered(paper(c.ext), false), c.withoutFlag) << c.ext;
        EXPECT_EQ(offered(paper(c.ext), true), c.withFlag) << c.ext;
    }
    ViewModes::State fresh;
    fresh.newPaper = true;
    fresh.ext = ".txt";
    EXPECT_EQ(offered(fresh, false), "--2");
}

TEST(ViewModesTest, TheCurrentModeFollowsWhatIsShown)
{
    EXPECT_EQ(ViewModes::Current(paper(".html", true), false), ViewModes::Source);
    ViewModes::State hidden = paper(".html");
    hidden.browserShown = false;
    EXPECT_EQ(ViewModes::Current(hidden, false), ViewModes::Source);
    EXPECT_EQ(ViewModes::Current(paper(".html"), false), ViewModes::View);
    EXPECT_EQ(ViewModes::Current(paper(".html", false, true), false), ViewModes::Process);
    EXPECT_EQ(ViewModes::Current(paper(".txt"), false), ViewModes::Process);
    // An Office document asked about with the flag is in process mode.
    EXPECT_EQ(ViewModes::Current(paper(".docx"), true), ViewModes::Process);
    EXPECT_EQ(ViewModes::Current(paper(".docx"), false), ViewModes::View);
}

TEST(ViewModesTest, F5StepsToTheNextModeThePaperOffers)
{
    // A text paper toggles between process and source, either way.
    EXPECT_EQ(ViewModes::Step(paper(".txt", true), true), ViewModes::Process);
    EXPECT_EQ(ViewModes::Step(paper(".txt"), true), ViewModes::Source);
    EXPECT_EQ(ViewModes::Step(paper(".txt", true), false), ViewModes::Process);
    // HTML: 0, 1, 2, 0 forward and 0, 2, 1, 0 backward.
    EXPECT_EQ(ViewModes::Step(paper(".html"), true), ViewModes::Process);
    EXPECT_EQ(ViewModes::Step(paper(".html", false, true), true), ViewModes::Source);
    EXPECT_EQ(ViewModes::Step(paper(".html", true), true), ViewModes::View);
    EXPECT_EQ(ViewModes::Step(paper(".html"), false), ViewModes::Source);
    // A picture: view and process.
    EXPECT_EQ(ViewModes::Step(paper(".jpg"), false), ViewModes::Process);
    // The new paper offers nothing else: the frame beeps.
    ViewModes::State fresh = paper(".txt", true);
    fresh.newPaper = true;
    EXPECT_EQ(ViewModes::Step(fresh, true), -1);
    EXPECT_EQ(ViewModes::Step(fresh, false), -1);
}

TEST(ViewModesTest, TheSourceCommandNamesWhatItShows)
{
    EXPECT_EQ(ViewModes::SourceCommandText(paper(".mht")), u(u"ソース"));
    EXPECT_EQ(ViewModes::SourceCommandText(paper(".jpg")), u(u"文字入力"));
    EXPECT_EQ(ViewModes::SourceCommandText(paper(".txt")), u(u"文字入力"));
}

class RememberedViewTest : public StoreFixture
{
protected:
    CFileSet files;
};

TEST_F(RememberedViewTest, ModesAreRememberedByFileNameAcrossBoxes)
{
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    makeFile(path("a/page.html"), "2024-01-01T09:00:00", "2024-02-03T04:05:06");
    makeFile(path("b/page.html"), "2024-01-01T09:00:00", "2024-01-02T09:00:00");
    makeFile(path("b/Page.html"), "2024-01-01T09:00:00", "2024-01-02T09:00:00");
    files.Reload(path("a"));
    files.SetCurSel(0);
    EXPECT_EQ(files.GetHtmlView(), 0);
    files.SetHtmlView(2);
    files.SetHtmlView(1);
    files.SetHtmlView(2);
    EXPECT_EQ(files.GetHtmlView(), 2);

    // The same name in another box shares the memory; another case does not.
    files.Reload(path("b"));
    EXPECT_EQ(files.GetHtmlView(files.FindPaper(path("b/page.html"))), 2);
    EXPECT_EQ(files.GetHtmlView(files.FindPaper(path("b/Page.html"))), 0);
    // The new paper has no file name.
    files.SetCurSel(CFileSet::kNewPaper);
    files.SetHtmlView(2);
    EXPECT_EQ(files.GetHtmlView(), 0);
}

TEST_F(RememberedViewTest, PaperTimesAsTheStatusBarShowsThem)
{
    QDir().mkpath(path("a"));
    makeFile(path("a/memo.txt"), "2024-01-01T09:08:07", "2024-02-03T04:05:06");
    files.Reload(path("a"));
    files.SetCurSel(0);
    QString created, written;
    files.FormatPaperTimes(created, written);
    EXPECT_EQ(created, "2024/01/01 09:08:07");
    EXPECT_EQ(written, "2024/02/03 04:05:06");
}

TEST(StatusInfoTest, ColumnsCountAnsiBytesAndWidenAtTabs)
{
    struct Case
    {
        const char16_t *before;
        bool wideTab;
        int column;
    };
    const Case cases[] = {
        {u"", false, 0},
        {u"abc", false, 3},
        {u"日本", false, 4},       // two bytes each
        {u"\t", false, 4},         // one byte, three more to the stop
        {u"\t", true, 8},
        {u"ab\t", false, 4},
        {u"abcd\t", false, 8},     // a tab at a stop goes a whole step
        {u"a\tb\t", false, 8},     // counted again from after each tab
        {u"日\t", false, 5},       // the stop counts characters, the width bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusInfo::CaretColumn(QStringView(c.before), c.wideTab), c.column) << QString::fromUtf16(c.before).toStdString();
    // Only the first 500 characters of a line count.
    EXPECT_EQ(StatusInfo::CaretColumn(QString(800, u'x'), false), 500);
}

TEST(StatusInfoTest, Texts)
{
    EXPECT_EQ(StatusInfo::LineColText(12, 7), u(u"12行  7桁"));
    EXPECT_EQ(StatusInfo::FormatTime(localAt("2007-12-31T23:59:58")), "2007/12/31 23:59:58");
    EXPECT_EQ(StatusInfo::CharsetDisplayName("shift-jis"), "Shift-JIS");
    EXPECT_EQ(StatusInfo::CharsetDisplayName("euc-jp"), "EUC-JP");
    EXPECT_EQ(StatusInfo::CharsetDisplayName("utf-8"), "UTF-8");
    EXPECT_EQ(StatusInfo::CharsetDisplayName("iso-2022-jp"), "iso-2022-jp");
}
