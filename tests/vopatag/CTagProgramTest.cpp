/*
 * These tests drive a CTagProgram through window messages posted to its window. Tags written as
 * settings sections appear as notes, and a change message drops a note whose section is gone. A
 * bookmark message makes a tag from the newest recent paper and sends WM_VOPA_TAGSRESET to the
 * frame window. A close request, or finding neither a main window nor the station, ends the
 * program with the closed signal. A child process on an 800 x 800 X server checks that notes kept
 * off the screen open whole on it while their records keep the given places; the fixture removes
 * the Tag and Recent sections after each test.
 */
#include "vopatag/CTagProgram.h"

#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "vopatag/CTagNote.h"
#include "tests/support/PlacedWindow.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Writes one tag record under the section that CTagSet::TagSection derives from the date, the same
// name the change test later removes. All five writes happen while a VopaSet::Batch is alive.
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

// Stands behind the fake frame window: it accepts each WindowMessageEvent and records its message,
// and passes every other event on to QObject.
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

    // The titles are sorted so that checks do not depend on the order Notes returns.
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
        // PostMessage only queues the message; the following processEvents runs the handler before
        // the caller's checks.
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
    // Titles drop the extension, so "会議.txt" shows as "会議".
    EXPECT_EQ(titles(), (QStringList{"page", "会議"}));
    const CTagNote *first = tags.Notes().first();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), QPoint(10, 20));
    EXPECT_EQ(first->PaperPath(), QStringLiteral("/papers/box/会議.txt"));
    // The path joins Dir and Name with exactly one slash, whether or not Dir ends in one.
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
    // A second round of events lets the message the tag program sends to the frame arrive too.
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList{"最新"});
    // The bookmark adds exactly one Tag child section.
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
    // With no main window or station found, the program closes itself; three watch intervals give
    // its check time to run.
    EXPECT_TRUE(closed.wait(CTagProgram::kWatchMs * 3));
}

// Notes at the places kept on a day with a monitor right of, below, above
// or left of the screen left (800 x 800), or with a sliver of them on it:
// each stands whole on the screen; one on it stays exactly where it was.
// args: none. Runs on the test's X server.
VOPA_TEST_CHILD(notesAtTheirPlaces)
{
    const struct
    {
        const char *name;
        QPoint place;
        bool kept;
    } cases[] = {
        {"right", QPoint(1000, 100), false}, {"below", QPoint(100, 1000), false},
        {"above", QPoint(100, -300), false}, {"left", QPoint(-500, 100), false},
        {"a sliver at the right edge", QPoint(786, 300), false},
        {"a sliver at the bottom", QPoint(300, 797), false},
        {"on the screen", QPoint(300, 400), true},
    };
    std::vector<std::unique_ptr<CTagNote>> notes;
    for (const auto &c : cases) {
        CTagSet::TAGDATA tag;
        tag.Name = QString::fromLatin1(c.name) + QStringLiteral(".txt");
        tag.Dir = QStringLiteral("/papers");
        tag.x = c.place.x();
        tag.y = c.place.y();
        notes.push_back(std::make_unique<CTagNote>(tag));
        notes.back()->show();
    }
    QStringList failures;
    // Each note must end whole on the screens; the note kept on the screen must also keep its
    // exact frame position. In every case Tag() must still hold the place that was given.
    for (size_t i = 0; i < notes.size(); ++i) {
        CTagNote &note = *notes[i];
        const QString placed = PlacedWindow::WaitWholeOnTheScreens(&note);
        if (!placed.isEmpty())
            failures << QString::fromLatin1(cases[i].name) + QStringLiteral(": ") + placed;
        else if (cases[i].kept && PlacedWindow::FrameOf(&note).topLeft() != cases[i].place)
            failures << QString::fromLatin1(cases[i].name) + QStringLiteral(": moved");
        // What is kept is the place the user gave.
        if (note.Tag().x != cases[i].place.x() || note.Tag().y != cases[i].place.y())
            failures << QString::fromLatin1(cases[i].name) + QStringLiteral(": its record changed");
    }
    return failures.isEmpty() ? 0 : TestChild::fail(failures.join(QStringLiteral("; ")));
}

TEST(CTagNoteTest, ANoteKeptOffTheScreenOpensWholeOnIt)
{
    XServer server(QSize(800, 800));
    WindowManager manager(server);
    // Without a running window manager there is nothing to place windows, so the test is skipped.
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("notesAtTheirPlaces"), {}, server.environment()));
    ASSERT_TRUE(child->waitForFinished(60000));
    // The child's output holds the joined failures when it exits with a non-zero code.
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
}
