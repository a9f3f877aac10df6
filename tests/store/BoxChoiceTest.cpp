#include "store/BoxChoice.h"

#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

using namespace StoreTest;

namespace {

// Boxes Box (/d/Box, current), Deep (/d/Box/sub), Other (/d/Other),
// Others (/d/Others) and Root (/d).
class BoxChoiceTest : public ::testing::Test
{
protected:
    BoxChoiceTest()
    {
        const char *boxesIn[][2] = {{"Box", "/d/Box"}, {"Deep", "/d/Box/sub"}, {"Other", "/d/Other/"},
                                    {"Others", "/d/Others"}, {"Root", "/d"}};
        int id = 1000;
        for (const auto &[name, folder] : boxesIn) {
            CTopic topic;
            topic.SetName(name);
            topic.SetPath(folder);
            topic.SetID(id++);
            m_boxes.push_back(topic);
        }
        fill();
    }

    // The box list in the order above; AddTopic puts later boxes second, so
    // they are added in reverse after the first.
    void fill()
    {
        boxes.RemoveAllTopics();
        boxes.AddTopic(m_boxes[0]);
        for (size_t i = m_boxes.size() - 1; i >= 1; --i)
            boxes.AddTopic(m_boxes[i]);
        boxes.SetCurSel(0);
    }

    CFolderSet boxes;
    std::vector<CTopic> m_boxes;
};

} // namespace

TEST_F(BoxChoiceTest, TheBestBoxForAFolderOrAFileFolder)
{
    ASSERT_EQ(boxes.GetTopic(1)->GetName(), "Deep");
    struct Case
    {
        const char *folder;
        bool isFile, asNewBox;
        int box;
        bool sub;
        int score;
    };
    const Case cases[] = {
        {"/d/Box", false, false, 0, false, 1000},
        {"/d/Box/", true, false, 0, false, 1000},
        {"/d/Box/sub", false, false, 0, true, 500},       // a sub-box of the current box ...
        {"/d/Box/sub", true, false, 1, false, 300},       // ... unless a file lies right in another box
        {"/d/Box/sub/deeper", true, false, 0, true, 500}, // the current box wins below both
        {"/d/Other", true, false, 2, false, 300},
        {"/d/Other/x", false, false, 2, true, 8},         // the longest folder that holds it
        {"/d/Others/x", false, false, 3, true, 9},
        {"/d/Otherside", false, false, 4, true, 2},       // "/d/Other" does not hold it
        {"/d", false, false, 4, false, 2},
        {"/elsewhere", false, false, -1, false, 0},
        {"/d/Other", false, true, -1, false, 0},          // a folder as a new box
        {"/d/Other", true, true, 2, false, 300},          // a file's folder that is a box
        {"/d/Box", false, true, -1, false, 0},
    };
    for (const Case &c : cases) {
        const BoxChoice choice = BoxChoice::Choose(boxes, c.folder, c.isFile, c.asNewBox);
        EXPECT_EQ(choice.box, c.box) << c.folder << " file " << c.isFile << " new " << c.asNewBox;
        EXPECT_EQ(choice.sub, c.sub) << c.folder;
        EXPECT_EQ(choice.score, c.score) << c.folder;
    }
}

TEST_F(BoxChoiceTest, TheOpenSubBoxOfTheCurrentBoxScoresAboveItsOtherFolders)
{
    CTopic *box = boxes.GetTopic(0);
    box->SetCurrentPath("/d/Box/sub/deeper");
    box->SetSubBoxOpen(1);
    const BoxChoice open = BoxChoice::Choose(boxes, "/d/Box/sub/deeper", true, false);
    EXPECT_EQ(open.box, 0);
    EXPECT_TRUE(open.sub);
    EXPECT_EQ(open.score, 800);
    // With no box current, the folder's own box is found by the walk.
    boxes.SetCurSel(-1);
    const BoxChoice walked = BoxChoice::Choose(boxes, "/d/Box", false, false);
    EXPECT_EQ(walked.box, 0);
    EXPECT_FALSE(walked.sub);
}
