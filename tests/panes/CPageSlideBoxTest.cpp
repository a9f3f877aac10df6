// The paper slider: its states (collapsed, slid by the keyboard, slid by a
// held strip button, dragged) stepped through with a fake clock, the thumb's
// place and labels, the drag step, and the sheets' previews.

#include "panes/CPageSlideBox.h"

#include "tests/panes/StripTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace {

class PageSlideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.SetTimers(clock.MakeTimers());
        slider.setGeometry(0, 0, CPageSlideBox::kWidth, 300);
    }

    FakeStripFrame frame;
    FakeClock clock;
    QWidget owner; // the strip whose held button slides
    CPageSlideBox slider{&frame};
};

// One step of a slide and what the slider shows after it.
struct Step
{
    enum Do { KeyNext, KeyPrevious, ButtonNext, OpenCurrent, Wait, LetGoOfKeys, LetGoOfButton } what;
    int ms = 0;
    bool expanded;
    int highlighted;
    QList<int> opened; // every paper opened so far
};

struct Story
{
    const char *name;
    int papers;
    int current; // -1: the new paper
    QList<Step> steps;
};

} // namespace

TEST_F(PageSlideTest, SlidesOpenTheHighlightedPaperWhenTheyEnd)
{
    const QList<Story> stories = {
        {"keys page on, letting go of Alt opens", 10, 2,
         {{Step::KeyNext, 0, true, 3, {}},
          {Step::KeyNext, 0, true, 4, {}},
          {Step::KeyNext, 0, true, 5, {}},
          {Step::Wait, 300, true, 5, {}}, // Alt still held
          {Step::LetGoOfKeys, 0, true, 5, {}},
          {Step::Wait, 30, false, 5, {5}}}},
        {"back to the open paper opens nothing", 10, 2,
         {{Step::KeyNext, 0, true, 3, {}},
          {Step::KeyPrevious, 0, true, 2, {}},
          {Step::LetGoOfKeys, 0, true, 2, {}},
          {Step::Wait, 30, false, 2, {}}}},
        {"a held button pages; letting go of it opens", 10, 2,
         {{Step::ButtonNext, 0, true, 3, {}},
          {Step::ButtonNext, 0, true, 4, {}},
          {Step::ButtonNext, 0, true, 5, {}},
          {Step::Wait, 90, true, 5, {}},
          {Step::LetGoOfButton, 0, true, 5, {}},
          {Step::Wait, 30, false, 5, {5}}}},
        {"the new paper and the first paper are the ends", 3, 0,
         {{Step::KeyPrevious, 0, true, -1, {}},
          {Step::KeyPrevious, 0, true, -1, {}},
          {Step::LetGoOfKeys, 0, true, -1, {}},
          {Step::Wait, 30, false, -1, {-1}}}},
        {"past the last paper nothing happens", 3, 2, {{Step::KeyNext, 0, false, 2, {}}}},
        {"an empty box does not slide", 0, -1, {{Step::KeyNext, 0, false, -1, {}}}},
        {"a box switch with Alt highlights the open paper", 4, -1,
         {{Step::OpenCurrent, 0, true, 0, {}},
          {Step::OpenCurrent, 0, true, 0, {}},
          {Step::LetGoOfKeys, 0, true, 0, {}},
          {Step::Wait, 30, false, 0, {0}}}},
    };
    for (const Story &story : stories) {
        SCOPED_TRACE(story.name);
        FakeStripFrame frame;
        FakeClock clock;
        QWidget owner;
        CPageSlideBox slider(&frame);
        slider.SetTimers(clock.MakeTimers());
        slider.setGeometry(0, 0, CPageSlideBox::kWidth, 300);
        frame.AddPapers(story.papers);
        frame.files.SetCurSel(story.current);
        frame.modifiers = Qt::AltModifier;
        for (const Step &step : story.steps) {
            switch (step.what) {
            case Step::KeyNext: slider.Slide(CPageSlideBox::Next, false, nullptr); break;
            case Step::KeyPrevious: slider.Slide(CPageSlideBox::Previous, false, nullptr); break;
            case Step::OpenCurrent: slider.Slide(CPageSlideBox::OpenPaper, false, nullptr); break;
            case Step::ButtonNext:
                frame.grabber = &owner;
                slider.Slide(CPageSlideBox::Next, true, &owner);
                break;
            case Step::Wait: clock.Advance(step.ms); break;
            case Step::LetGoOfKeys: frame.modifiers = Qt::NoModifier; break;
            case Step::LetGoOfButton: frame.grabber = &slider; break; // anyone but the owner
            }
            EXPECT_EQ(slider.IsSliding(), step.expanded);
            EXPECT_EQ(slider.HighlightedEntry(), step.highlighted);
            EXPECT_EQ(frame.opened, step.opened);
        }
    }
}

TEST_F(PageSlideTest, AKeyboardSlideShrinksBackAndAButtonSlideKeepsItsSize)
{
    frame.AddPapers(5);
    frame.files.SetCurSel(1);
    frame.modifiers = Qt::ControlModifier;
    slider.Slide(CPageSlideBox::Next, false, nullptr);
    EXPECT_EQ(slider.size(), QSize(400, 300));
    frame.modifiers = Qt::NoModifier;
    clock.Advance(30);
    EXPECT_EQ(slider.width(), CPageSlideBox::kWidth);
    EXPECT_FALSE(slider.isVisible()); // the column is not shown (Option/Tumami off)

    frame.grabber = &owner;
    slider.Slide(CPageSlideBox::Next, true, &owner);
    frame.grabber = nullptr;
    clock.Advance(30);
    EXPECT_FALSE(slider.IsSliding());
    EXPECT_EQ(slider.width(), 400); // behind the paper view until the next layout
}

TEST_F(PageSlideTest, TheThumbStandsWhereThePaperLiesAndIsLabelled)
{
    // Empty box: the new paper at the top.
    frame.Scan();
    EXPECT_EQ(slider.ThumbRect(), QRect(1, 1, 16, 16));
    EXPECT_EQ(slider.Text(), QStringLiteral("(新しい紙)"));
    frame.AddPapers(3);
    frame.files.SetCurSel(2);
    slider.grab(); // a collapsed paint takes the open paper
    EXPECT_EQ(slider.HighlightedEntry(), 2);
    EXPECT_EQ(slider.ThumbRect().top(), (300 - 16) * 3 / 4 + 1);
    EXPECT_EQ(slider.Text(), QStringLiteral("002"));
}

TEST_F(PageSlideTest, ADragMovesTheHighlightOnceItHasGoneFifteenPixels)
{
    frame.AddPapers(10);
    frame.files.SetCurSel(4);
    slider.show();
    slider.grab(); // drawn collapsed: the thumb stands at the open paper
    const QPoint thumb = slider.ThumbRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
    ASSERT_TRUE(slider.IsSliding());
    frame.grabber = &slider;
    const QPoint start = thumb;
    moveTo(&slider, start); // anchors the drag
    moveTo(&slider, start + QPoint(0, 14));
    EXPECT_EQ(slider.HighlightedEntry(), 4);
    moveTo(&slider, start + QPoint(0, 15));
    EXPECT_EQ(slider.HighlightedEntry(), 5);
    // A diagonal move goes by its larger axis: up.
    moveTo(&slider, start + QPoint(5, 15 - 20));
    EXPECT_EQ(slider.HighlightedEntry(), 4);
    moveTo(&slider, start + QPoint(5, 15 - 20 + 15));
    moveTo(&slider, start + QPoint(5, 15 - 20 + 30));
    EXPECT_EQ(slider.HighlightedEntry(), 6);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, start);
    EXPECT_FALSE(slider.IsSliding());
    EXPECT_EQ(frame.opened, QList<int>{6});
}

TEST_F(PageSlideTest, APressBesideTheThumbGoesToTheEditor)
{
    frame.AddPapers(10);
    frame.files.SetCurSel(0);
    slider.show();
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(5, 250));
    EXPECT_FALSE(slider.IsSliding());
    EXPECT_EQ(frame.editorPresses, QList<int>{250});
}

TEST_F(PageSlideTest, APreviewIsTheStartOfThePaperCutAsTheProgramAlwaysCut)
{
    frame.AddPapers(1, QByteArray("abc\0def", 7));
    EXPECT_EQ(slider.PreviewText(0), QStringLiteral("abc"));
    // 125 CP932 bytes at most: a Japanese text keeps 125 characters.
    QFile file(frame.PathOf("japanese.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString(200, QChar(0x3042)).toUtf8().left(1022));
    file.close();
    frame.Scan();
    EXPECT_EQ(slider.PreviewText(frame.files.FindPaper(file.fileName())), QString(125, QChar(0x3042)));
    EXPECT_EQ(slider.PreviewText(-1), QString());
    // Drawn expanded without trouble over the whole box.
    frame.files.SetCurSel(1);
    slider.Slide(CPageSlideBox::OpenPaper, false, nullptr);
    EXPECT_FALSE(slider.grab().isNull());
}
