// A captured page's folder of pictures: its name, the page's links into it
// led to a new name, and a page that a taken name numbers as it moves
// taking its folder and its links with it.

#include "store/CompanionFolder.h"

#include "platform/FileAttributes.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace StoreTest;

TEST(CompanionFolderTest, APagesFolderIsItsTitleWithFiles)
{
    EXPECT_EQ(CompanionFolder::Of("/box/頁.html"), "/box/頁.files");
    EXPECT_EQ(CompanionFolder::Of("/box/a.b.HTM"), "/box/a.b.files");
    EXPECT_EQ(CompanionFolder::Of("/box/memo.txt"), "");
    EXPECT_EQ(CompanionFolder::Of("/box/archive.mht"), "");
}

TEST(CompanionFolderTest, LinksIntoTheFolderFollowItsNewNameAndNoOthers)
{
    const struct
    {
        const char *what;
        QString oldTitle, newTitle, text, led;
    } cases[] = {
        {"as the page names it", "頁", "頁 (2)", R"(<img src="頁.files/a.png">)", R"(<img src="頁 (2).files/a.png">)"},
        {"percent-encoded, as captured", "頁", "頁 (2)", R"(<img src="%E9%A0%81.files/a.png">)",
         R"(<img src="%E9%A0%81%20%282%29.files/a.png">)"},
        {"a name whose forms are one, unquoted", "page", "page (2)", "<img src=page.files/a.png>",
         "<img src=page%20%282%29.files/a.png>"},
        {"a step of a longer path", "頁", "新", R"(<a href="./頁.files/b.png">)", R"(<a href="./新.files/b.png">)"},
        {"another page's folder that ends alike", "頁", "頁 (2)", R"(<img src="表頁.files/a.png">)",
         R"(<img src="表頁.files/a.png">)"},
        {"the name in the text, no link", "頁", "頁 (2)", "頁.filesの画像", "頁.filesの画像"},
        {"every link", "p", "q", R"(<img src="p.files/1.png"><img src='p.files/2.png'>)",
         R"(<img src="q.files/1.png"><img src='q.files/2.png'>)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompanionFolder::WithLinks(c.text, c.oldTitle, c.newTitle), c.led) << c.what;
}

namespace {

class CompanionFolderMoveTest : public StoreFixture
{
protected:
    CompanionFolderMoveTest()
    {
        QDir().mkpath(path("a"));
        QDir().mkpath(path("b"));
        files.SetStoreHost(&host);
        files.SetDefaultCharset("shift-jis");
    }

    FakeHost host;
    CFileSet files;
};

} // namespace

TEST_F(CompanionFolderMoveTest, APageNumberedByATakenNameLinksItsFolderUnderThatName)
{
    // A Shift_JIS page captured with its pictures; the other box holds a
    // page of its name already.
    const auto sjis = [](const char16_t *text) { return encodedIn("shift-jis", QString::fromUtf16(text)); };
    const QByteArray head = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">"
                            "</head><body>" + sjis(u"画像の頁 ｢引用｣ ～") + "<br>";
    const QByteArray other = sjis(u"<img src=\"表頁.files/x.png\"> 頁.filesの画像");
    const QByteArray page = head + "<img src=\"%E9%A0%81.files/a.png\">" + sjis(u"<img src=\"頁.files/b.png\">")
        + other + "</body></html>";
    makeFile(path("a/頁.html"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", page);
    QDir().mkpath(path("a/頁.files"));
    makeFile(path("a/頁.files/a.png"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", "a png");
    makeFile(path("a/頁.files/b.png"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", "b png");
    makeFile(path("b/頁.html"), "2024-04-01T09:00:00", "2024-04-02T09:00:00", "another page");
    files.WriteLabel(path("a/頁.html"), 2);
    files.Reload(path("a"));

    QList<FileOps::Result> results;
    ASSERT_TRUE(files.MoveOrCopyPapers({path("a/頁.html")}, {path("b")}, FALSE, TRUE, &results));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].target, path("b/頁 (2).html"));
    EXPECT_EQ(readFile(path("b/頁 (2).files/a.png")), "a png");
    EXPECT_EQ(readFile(path("b/頁 (2).files/b.png")), "b png");
    EXPECT_EQ(readFile(path("b/頁.html")), "another page");
    EXPECT_TRUE(QDir(path("a")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Only the links into its folder changed, byte for byte as the page
    // holds them; its last write and label are as they were.
    EXPECT_EQ(readFile(path("b/頁 (2).html")),
              head + "<img src=\"%E9%A0%81%20%282%29.files/a.png\">" + sjis(u"<img src=\"頁 (2).files/b.png\">") + other
                  + "</body></html>");
    EXPECT_EQ(FileAttributes::lastWriteTime(path("b/頁 (2).html")), at("2024-04-02T09:00:00"));
    EXPECT_EQ(files.ReadLabel(path("b/頁 (2).html"), nullptr), 2);

    // A copy into its own box: the copy links its own folder, the page its.
    ASSERT_TRUE(files.MoveOrCopyPapers({path("b/頁 (2).html")}, {path("b")}, TRUE, FALSE, &results));
    EXPECT_EQ(results[0].target, path("b/頁 (2) (2).html"));
    const QByteArray copy = readFile(path("b/頁 (2) (2).html"));
    EXPECT_TRUE(copy.contains("\"%E9%A0%81%20%282%29%20%282%29.files/a.png\""));
    EXPECT_TRUE(copy.contains(sjis(u"\"頁 (2) (2).files/b.png\"")));
    EXPECT_TRUE(readFile(path("b/頁 (2).html")).contains("\"%E9%A0%81%20%282%29.files/a.png\""));
    EXPECT_EQ(readFile(path("b/頁 (2) (2).files/b.png")), "b png");
}
