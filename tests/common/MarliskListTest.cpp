#include "common/MarliskList.h"

#include <gtest/gtest.h>

// UTF-16LE, no byte-order mark, no closing NUL: each path and CR LF.
TEST(MarliskListTest, BytesOfTheListFile)
{
    const QString japanese = QStringLiteral("/home/u/紙/ページ.html");
    const QByteArray bytes = MarliskList::Encode(MarliskList::Join({QStringLiteral("/a.html"), japanese}));
    EXPECT_EQ(bytes.size(), 2 * (7 + 2) + 2 * (japanese.size() + 2));
    EXPECT_EQ(bytes.left(18), QByteArray("/\0a\0.\0h\0t\0m\0l\0\r\0\n\0", 18));
    // 紙 is U+7D19.
    EXPECT_EQ(bytes.mid(18 + 16, 2), QByteArray("\x19\x7d", 2));
    EXPECT_TRUE(bytes.endsWith(QByteArray("l\0\r\0\n\0", 6)));
    EXPECT_EQ(MarliskList::Decode(bytes), MarliskList::Join({QStringLiteral("/a.html"), japanese}));
    EXPECT_TRUE(MarliskList::Encode(QString()).isEmpty());
}

TEST(MarliskListTest, ReadingKeepsTheHtmlLines)
{
    const QString text = QStringLiteral("/x/a.html\r\n/x/readme\r\n\r\n/x/page.HTM\r\n/x/b.txt\r\n/x/c.htm");
    EXPECT_EQ(MarliskList::HtmlPaths(text), (QStringList{"/x/a.html", "/x/page.HTM", "/x/c.htm"}));
    // The text ends at its first NUL character; an odd last byte is no unit.
    EXPECT_EQ(MarliskList::Decode(QByteArray("a\0b\0\0\0c\0d", 9)), QStringLiteral("ab"));
    EXPECT_EQ(MarliskList::Decode(QByteArray("a\0b", 3)), QStringLiteral("a"));
    EXPECT_TRUE(MarliskList::IsHtmlPath(QStringLiteral("/p/x.HtMl")));
    EXPECT_FALSE(MarliskList::IsHtmlPath(QStringLiteral("/p.html/x")));
    EXPECT_FALSE(MarliskList::IsHtmlPath(QStringLiteral("/p/xhtml")));
}
