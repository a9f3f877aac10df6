/*
 * Tests CTopic's defaults, its current name and folder switching with the sub-box, and CreateID
 * under a scripted random source. drawFrom replaces StoreRandom's source, so the IDs that CreateID
 * draws are known in advance.
 */
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/StoreRandom.h"

#include "tests/store/StoreTestSupport.h"

#include <deque>

using namespace StoreTest;

namespace {

// Each draw returns the front value and removes it, so the values are handed out in the order
// listed.
void drawFrom(std::deque<int> values)
{
    StoreRandom::setSource([values]() mutable {
        const int v = values.front();
        values.pop_front();
        return v;
    });
}

} // namespace

class CTopicTest : public StoreFixture
{
};

TEST_F(CTopicTest, NewRecordHasTheDefaultsOfANewBox)
{
    const CTopic t;
    EXPECT_EQ(t.GetFont(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(t.GetFontSize(), 14);
    EXPECT_EQ(t.GetReturn(), 1);
    EXPECT_EQ(t.GetID(), -1);
    EXPECT_EQ(t.GetHeader(), 1);
    EXPECT_EQ(t.GetKeikoColor(), 0xC080FFu);
    EXPECT_EQ(t.GetType(), CTopic::Ordinary);
}

// The current name and path report the sub-box's only while it is open; before that they echo the
// box's own.
TEST_F(CTopicTest, CurrentNameAndFolderFollowTheOpenSubBox)
{
    CTopic t;
    t.SetName("Box");
    t.SetPath("/data/Box");
    t.SetCurrentName("Sub");
    t.SetCurrentPath("/data/Box/Sub");
    EXPECT_EQ(t.GetCurrentName(), "Box");
    EXPECT_EQ(t.GetCurrentPath(), "/data/Box");
    t.SetSubBoxOpen(1);
    EXPECT_EQ(t.GetCurrentName(), "Sub");
    EXPECT_EQ(t.GetCurrentPath(), "/data/Box/Sub");
    EXPECT_EQ(t.GetName(), "Box");
    EXPECT_EQ(t.GetPath(), "/data/Box");
    // SetName changes the current name as well, even while the sub-box is open.
    t.SetName("Renamed"); // setting the name sets the current name too
    EXPECT_EQ(t.GetCurrentName(), "Renamed");
}

TEST_F(CTopicTest, CreateIdIsNeverZeroNorHeldByAnotherBox)
{
    CFolderSet boxes;
    CTopic held;
    held.SetID(1);
    boxes.AddTopic(held);
    held.SetID(77);
    boxes.AddTopic(held);

    // Boxes hold IDs 1 and 77; the draws 0 (taken as 1) and 77 are both rejected, so the third
    // draw, 5, is used.
    drawFrom({0, 77, 5}); // 0 becomes 1, which is held; 77 is held too
    CTopic fresh;
    fresh.CreateID(boxes);
    EXPECT_EQ(fresh.GetID(), 5);
}
