// A captured page's folder of pictures: its name, and the page's links
// into it led to a new name.

#include "store/codec/CompanionFolder.h"

#include <gtest/gtest.h>

// Only a final ".html" or ".htm" extension (in any case) is replaced with ".files", in the same
// directory; "a.b.HTM" keeps "a.b", and any other extension yields an empty name.
TEST(CompanionFolderTest, APagesFolderIsItsTitleWithFiles)
{
    EXPECT_EQ(CompanionFolder::Of("/box/頁.html"), "/box/頁.files");
    EXPECT_EQ(CompanionFolder::Of("/box/a.b.HTM"), "/box/a.b.files");
    EXPECT_EQ(CompanionFolder::Of("/box/memo.txt"), "");
    EXPECT_EQ(CompanionFolder::Of("/box/archive.mht"), "");
}

// Each case gives the old title, the new title, the text and the expected result. A link written
// percent-encoded gets the new name encoded the same way, so "頁 (2)" becomes
// "%E9%A0%81%20%282%29". The name must be a whole path step, and plain text outside a link stays
// unchanged.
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
    // c.what labels each failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(CompanionFolder::WithLinks(c.text, c.oldTitle, c.newTitle), c.led) << c.what;
}
