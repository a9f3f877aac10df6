/*
 * Checks RssListPage's reading of saved item lists and the HTML page it builds from items.
 */
#include "store/RssListPage.h"

#include <gtest/gtest.h>

// Each item is four lines (title, date, link, description) closed by a "-----" line. The last item
// has no closing line, so it is dropped. Of the two complete items, the later one comes first.
TEST(RssListPage, ItemsAreReadNewestFirstAndAnUnfinishedOneIsDropped)
{
    QList<RSSDATA> items;
    RssListPage::ReadItems("old\r\n2008/01/02\r\nhttp://a/1\r\nfirst\r\n-----\r\n"
                           "new\r\n2008/01/10\r\nhttp://a/2\r\nsecond\r\n-----\r\n"
                           "cut\r\n2009/01/01\r\nhttp://a/3\r\nno separator\r\n",
                           items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "new");
    EXPECT_EQ(items[1].title, "old");

    // A line led by a backslash and "r" ends the item it stands in; the
    // next item starts from its fields.
    items.clear();
    RssListPage::ReadItems("t1\r\n2010/01/01\r\n\\r\r\nt2\r\n2010/02/01\r\nl2\r\nd2\r\n\r\n", items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "t2");
    EXPECT_EQ(items[1].link, "\\r");
    EXPECT_EQ(items[1].description, QString());
}

TEST(RssListPage, TheLinkCannotLeaveItsAttribute)
{
    // The href escapes &, ", > and <, so the link stays inside its attribute. The title goes into
    // the page as given, markup and all.
    const QString page = RssListPage::BuildPage({{"<b>T</b>", "2010/01/01", "http://x/?a=1&b=\"><script>", "d"}});
    EXPECT_TRUE(page.contains("charset=utf-8"));
    EXPECT_TRUE(page.contains("<a href=\"http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;\"><b>T</b></a>"));
    EXPECT_TRUE(page.endsWith("d[2010/01/01]</div>\r\n\t</body>\r\n</html>\r\n"));
}
