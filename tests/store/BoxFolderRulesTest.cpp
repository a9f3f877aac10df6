/*
 * Tests of the box folder rules: whether a folder holds a path by whole path components, which
 * parent of a sub-box stays below its box, and why a new folder name is refused. The refusal cases
 * run against two boxes whose folders sit under one data folder. The last test checks the length
 * limit counted in ANSI bytes per path and per name, and the trimming of trailing white space.
 */
#include "store/BoxFolderRules.h"

#include "common/StringIds.h"
#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

using namespace StoreTest;

TEST(BoxFolderRulesTest, FoldersHoldPathsByWholeComponents)
{
    struct Case
    {
        const char *folder, *path;
        bool holds, inside;
    };
    // Paths are compared after "." and ".." are resolved, so "/a/Box/../Boxes" falls outside
    // "/a/Box" while "/a/Box/./sub" stays inside.
    const Case cases[] = {
        {"/a/Box", "/a/Box", true, false},
        {"/a/Box", "/a/Box/", true, false},
        {"/a/Box/", "/a/Box/sub/x.txt", true, true},
        {"/a/Box", "/a/Boxes", false, false},
        {"/a/Box", "/a/Box2/x", false, false},
        {"/a/Box", "/a", false, false},
        {"/a/Box", "/a/Box/../Boxes", false, false},
        {"/a/Box", "/a/Box/./sub", true, true},
        {"/", "/etc", true, true},
        {"/a/Box", "", false, false},
        {"/a/box", "/a/Box/x", false, false}, // case counts
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoxFolderRules::Holds(c.folder, c.path), c.holds) << c.folder << " " << c.path;
        // IsStrictlyInside takes the path first and the folder second; a path equal to its folder
        // is held but not strictly inside.
        EXPECT_EQ(BoxFolderRules::IsStrictlyInside(c.path, c.folder), c.inside) << c.folder << " " << c.path;
    }
}

TEST(BoxFolderRulesTest, TheParentOfASubBoxIsKeptOnlyWhileItLiesBelowTheBox)
{
    EXPECT_EQ(BoxFolderRules::ParentWithinBox("/d/Box/a/b", "/d/Box"), "/d/Box/a");
    EXPECT_EQ(BoxFolderRules::ParentWithinBox("/d/Box/a", "/d/Box"), "");
    EXPECT_EQ(BoxFolderRules::ParentWithinBox("/d/Box", "/d/Box"), "");
    // "/d/Boxes" shares only a text prefix with "/d/Box", so it gives no parent.
    EXPECT_EQ(BoxFolderRules::ParentWithinBox("/d/Boxes/a/b", "/d/Box"), "");
}

class BoxFolderRefusalTest : public StoreFixture
{
protected:
    BoxFolderRefusalTest()
    {
        addBox(boxes, "標準", path("data/標準"), 1000);
        // Box 1 is named Work but its folder is 仕事, which lets the cases tell a box's name from
        // its folder.
        addBox(boxes, "Work", path("data/仕事"), 1001);
    }
    CFolderSet boxes;
};

TEST_F(BoxFolderRefusalTest, NamesAndFoldersThatWouldLeaveTheParentOrTakeAnotherBoxesFolderAreRefused)
{
    struct Case
    {
        const char *name;
        int refusal;
    };
    const QString root = path("data");
    const Case cases[] = {
        {"旅行", 0},
        {".hidden", 0},
        {"a.b", 0},
        {".", IDS_FOLDER_OUTSIDE},
        {"..", IDS_FOLDER_OUTSIDE},
        {"...", IDS_DOT_NAME},
        {"メモ.", IDS_DOT_NAME},
        {"仕事", IDS_FOLDER_IN_USE},   // Work's folder
        {"標準", IDS_FOLDER_IN_USE},
        {"Work", 0},                   // a box name is no folder
        {"a/../../x", IDS_FOLDER_OUTSIDE},
        {"sub/x", IDS_FOLDER_OUTSIDE}, // not a child of the parent itself
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(BoxFolderRules::FolderRefusal(root, root + "/" + name, boxes), c.refusal) << c.name;
    }
    // A box keeps its own folder.
    EXPECT_EQ(BoxFolderRules::FolderRefusal(root, root + "/仕事", boxes, 1), 0);
    // The trailing slash still matches box 1's folder, so index 1 is returned.
    EXPECT_EQ(BoxFolderRules::BoxUsingFolder(root + "/仕事/", boxes), 1);
    EXPECT_EQ(BoxFolderRules::NameRefusal(".."), IDS_DOT_NAME);
    EXPECT_EQ(BoxFolderRules::NameRefusal("x"), 0);
}

TEST(BoxFolderRulesTest, LengthCountsAnsiBytesAndEveryNameStaysWithinTheSystemsLimit)
{
    EXPECT_FALSE(BoxFolderRules::IsTooLong(QString(254, 'a'), 6));
    EXPECT_TRUE(BoxFolderRules::IsTooLong(QString(255, 'a'), 6));
    // 128 two-byte characters make 256 ANSI bytes, one more than the 255 that already fails.
    EXPECT_TRUE(BoxFolderRules::IsTooLong(QString(128, QChar(0x7D19)), 6)); // 紙: two bytes each
    // 90 kana: 180 ANSI bytes, 270 UTF-8 bytes in one name.
    EXPECT_TRUE(BoxFolderRules::IsTooLong("/d/" + QString(90, QChar(0x30A2)), 6));
    // 85 kana take 255 UTF-8 bytes in the name, which passes, while the 90 kana above take 270 and
    // fail.
    EXPECT_FALSE(BoxFolderRules::IsTooLong("/d/" + QString(85, QChar(0x30A2)), 6));
    // Only trailing white space goes, the ideographic space and tab included; the leading space
    // stays.
    EXPECT_EQ(BoxFolderRules::WithoutTrailingSpace(QStringLiteral(" 旅行 　\t")), QStringLiteral(" 旅行"));
}
