#include "vopatag/CTagProgram.h"

#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "vopatag/CTagNote.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void writeTag(int date, const QString &name, const QString &dir, int x, int y)
{
    const QString section = CTagSet::TagSection(date);
    VopaSet &settings = VopaSet::instance();
    VopaSet::Batch batch(settings);
    settings.writeInt(section, "Date", date);
    settings.writeInt(section, "x", x);
    settings.writeInt(section, "y", y);
    settings.writeString(section, "Name", name);
    settings.writeString(section, "Dir", dir);
}

class FrameRecorder : public QObject
{
public:
    QList<UINT> messages;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        messages.append(static_cast<WindowMessageEvent *>(event)->message());
        return true;
    }
};

class CTagProgramTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        VopaSet::instance().removeSection("Tag");
        VopaSet::instance().removeSection("Recent");
    }

    QStringList titles() const
    {
        QStringList result;
        for (const CTagNote *note : tags.Notes())
            result << note->Title();
        result.sort();
        return result;
    }

    void deliver(UINT message, WPARAM wParam = 0)
    {
        PostMessage(tags.windowId(), message, wParam, 0);
        QCoreApplication::processEvents();
    }

    CTagProgram tags;
};

} // namespace

TEST_F(CTagProgramTest, ShowsEachTagAsANote)
{
    writeTag(100, "会議.txt", "/papers/box", 10, 20);
    writeTag(200, "page.html", "/papers/other/", 30, 40);
    ASSERT_TRUE(tags.Create());
    EXPECT_EQ(FindWindow(VopaNames::kTagClass, VopaNames::kTagClass), tags.windowId());

    deliver(WM_VOPA_TAGSHOW);
    EXPECT_EQ(titles(), (QStringList{"page", "会議"}));
    const CTagNote *first = tags.Notes().first();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), QPoint(10, 20));
    EXPECT_EQ(first->PaperPath(), QStringLiteral("/papers/box/会議.txt"));
    EXPECT_EQ(tags.Notes().last()->PaperPath(), QStringLiteral("/papers/other/page.html"));

    // A record that went takes its note with it.
    VopaSet::instance().removeSection(CTagSet::TagSection(100));
    deliver(WM_VOPA_TAGCHANGED);
    EXPECT_EQ(titles(), QStringList{"page"});
}

TEST_F(CTagProgramTest, ABookmarkForTheNewestRecentPaper)
{
    VopaSet::instance().writeString("Recent", "0", "最新.txt");
    VopaSet::instance().writeString("Recent", "0P", "/papers/box");
    ASSERT_TRUE(tags.Create());
    FrameRecorder frame;
    IpcEndpoint frameWindow(VopaNames::kFrameClass, "frame", &frame);

    deliver(WM_VOPA_TAGBOOKMARK);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList{"最新"});
    EXPECT_EQ(VopaSet::instance().childSections("Tag").size(), 1);
    EXPECT_EQ(frame.messages, QList<UINT>{WM_VOPA_TAGSRESET});
}

TEST_F(CTagProgramTest, ClosesOnRequest)
{
    ASSERT_TRUE(tags.Create());
    const WindowId window = tags.windowId();
    QSignalSpy closed(&tags, &CTagProgram::closed);
    deliver(WM_CLOSE);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(CTagProgramTest, GoesWhenNeitherAMainWindowNorTheStationRuns)
{
    ASSERT_TRUE(tags.Create());
    QSignalSpy closed(&tags, &CTagProgram::closed);
    EXPECT_TRUE(closed.wait(CTagProgram::kWatchMs * 3));
}
