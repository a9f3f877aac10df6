// The status bar's message part on a real frame: a message speaks of the box
// folder and paper it was written in, and goes once the user leaves them.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/MessageBeep.h"

#include <functional>

namespace {

class PaperStatusTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "memo\r\nhello");
        write(box + "/note.txt", "note\r\nthere");
        QDir().mkpath(box + "/sub");
        write(box + "/sub/deep.txt", "deep");
        write(other + "/other.txt", "other");
    }

    QString message() const { return frame->StatusParent()->Bar()->PartText(0); }
};

} // namespace

TEST_F(PaperStatusTest, AMessageGoesOnceTheUserLeavesItsBoxFolderOrPaper)
{
    frame->RouteCommand(ID_STATUS_BAR);
    ASSERT_TRUE(frame->Settings().m_bStatusBar);
    SetMessageBeepHook([](UINT) {});
    const QString noLevel = LoadString(IDS_NO_UPPER_LEVEL);
    const std::pair<const char *, std::function<bool()>> roads[] = {
        {"another paper", [&] { return open("note.txt"); }},
        {"the new paper", [&] { return frame->RouteCommand(ID_NEW_PAPER), frame->IsNewPaper(); }},
        {"another box", [&] { return frame->SelectBox(1, 0, 1, 1, 1), frame->GetFolder() == other; }},
        {"a sub-box", [&] { return frame->OpenPath(box + "/sub/deep.txt", FALSE); }},
    };
    for (const auto &[road, leave] : roads) {
        SCOPED_TRACE(road);
        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_TRUE(open("memo.txt"));
        frame->RouteCommand(ID_UP_ONE_LEVEL);
        ASSERT_EQ(message(), noLevel);
        // The open paper's facts written anew where the user still is.
        frame->UpdateStatusInfo(1);
        EXPECT_EQ(message(), noLevel);
        ASSERT_TRUE(leave());
        EXPECT_EQ(message(), QString());
    }
    SetMessageBeepHook({});
}
