// What comes while the main window moves many papers on its own thread,
// which lets the events through between two papers: a close from another
// program (the capture station's key) or the session's end stops the move
// between two papers and closes once it is over; a paper handed over by a
// second start opens once every paper has arrived. Nothing the move holds
// is freed under it.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/StartupCommand.h"
#include "common/Messages.h"
#include "panes/CBinderCtrl.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/WorkProgress.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPapers = 40;
// How many papers have arrived when the message is sent.
constexpr int kSentAfter = 10;

QString paperName(int i)
{
    return QStringLiteral("紙%1.txt").arg(i, 2, 10, QLatin1Char('0'));
}

// The papers of box and trash: every one of them whole in exactly one of
// the two; how many arrived, or -1 where one is not.
int arrivedWhole(const QString &box, const QString &trash)
{
    int arrived = 0;
    for (int i = 0; i < kPapers; ++i) {
        const QString name = paperName(i);
        const bool here = QFileInfo::exists(box + u'/' + name);
        const bool there = QFileInfo::exists(trash + u'/' + name);
        if (here == there || TestFiles::readFile((here ? box : trash) + u'/' + name) != name.toUtf8())
            return -1;
        arrived += there;
    }
    return arrived;
}

// Every paper of the list selected and thrown into the trash box with
// Delete; send runs once kSentAfter papers have arrived, while the move
// goes on. Whether the frame closed before the command returned.
void deleteAllSending(CMainFrame &frame, const QString &trash, const std::function<void()> &send)
{
    CBinderCtrl *list = frame.PaperList();
    list->selectionModel()->clearSelection();
    for (int i = 0; i < kPapers; ++i)
        list->SelectItem(frame.FindPaper(paperName(i)));
    // Fires at each turn of the events the move lets through.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QDir(trash).entryList({QStringLiteral("*.txt")}, QDir::Files).size() < kSentAfter)
            return;
        watch.stop();
        send();
    });
    watch.start(0);
    list->DeleteSelected();
}

// A move lets the events through at every paper.
class EveryPaperPace
{
public:
    EveryPaperPace() : m_before(WorkProgress::SetPace({0, 0})) {}
    ~EveryPaperPace() { WorkProgress::SetPace(m_before); }
    EveryPaperPace(const EveryPaperPace &) = delete;
    EveryPaperPace &operator=(const EveryPaperPace &) = delete;

private:
    WorkProgress::Pace m_before;
};

class CloseDuringAMoveTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        for (int i = 0; i < kPapers; ++i)
            write(box + u'/' + paperName(i), paperName(i).toUtf8());
        write(other + QStringLiteral("/handed.txt"), "handed over");
    }

    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QObject::connect(frame.get(), &CMainFrame::frameClosed, [this] { closed = true; });
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    WindowId frameWindow() const { return frame->windowId(); }

    const EveryPaperPace pace;
    bool closed = false;
};

} // namespace

TEST_F(CloseDuringAMoveTest, ACloseFromAnotherProgramStopsTheMoveBetweenPapersThenCloses)
{
    ASSERT_NE(frameWindow(), 0u);
    // As the capture station's key closes the main window in front.
    deleteAllSending(*frame, trash, [&] { ASSERT_TRUE(PostMessage(frameWindow(), WM_SYSCOMMAND, SC_CLOSE)); });

    EXPECT_FALSE(closed) << "closed in the middle of the move";
    const int arrived = arrivedWhole(box, trash);
    EXPECT_GE(arrived, kSentAfter);
    EXPECT_LT(arrived, kPapers) << "the move went on after the close";
    EXPECT_TRUE(WaitUntil([&] { return closed; })) << "the close never came";
    EXPECT_EQ(arrivedWhole(box, trash), arrived);
}

TEST_F(CloseDuringAMoveTest, APaperHandedOverOpensOnceEveryPaperHasArrived)
{
    ASSERT_NE(frameWindow(), 0u);
    const QString handed = other + QStringLiteral("/handed.txt");
    // As a second start hands its paper over and ends.
    deleteAllSending(*frame, trash, [&] {
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), handed);
        EXPECT_TRUE(SendMessageTimeout(frameWindow(), WM_VOPA_SHOWMODE, StartupCommand::OpenFile, 0, 5000));
    });

    EXPECT_EQ(arrivedWhole(box, trash), kPapers);
    EXPECT_NE(frame->GetPaperPath(CFileSet::kCurrent), handed) << "handed over in the middle of the move";
    EXPECT_EQ(frame->CFolderSet::GetCurSel(), 0);
    EXPECT_TRUE(WaitUntil([&] { return frame->GetPaperPath(CFileSet::kCurrent) == handed; }))
        << "the paper handed over never opened";
    EXPECT_TRUE(editor()->GetWindowText().endsWith("handed over"));
    EXPECT_FALSE(closed);
}

// The main program as it runs, its close installed for the session's
// signals, throws its box's papers into the trash box with Delete; SIGTERM
// comes in the middle. Prints, in order, when the command returned and
// when the window closed, and then how many papers arrived whole.
VOPA_TEST_CHILD(signalledDuringAMove)
{
    QApplication::setQuitOnLastWindowClosed(false);
    SessionEnd::Catch();
    QTemporaryDir data;
    const QString box = data.path() + QStringLiteral("/Box");
    const QString trash = data.path() + QStringLiteral("/Trash");
    QDir().mkpath(box);
    QDir().mkpath(trash);
    for (int i = 0; i < kPapers; ++i)
        TestFiles::writeFile(box + u'/' + paperName(i), paperName(i).toUtf8());
    forgetFrameSettings();
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    const EveryPaperPace pace;
    {
        CMainFrame frame;
        frame.AddTopic(boxRecord(QStringLiteral("Box"), box, 0, 1000));
        frame.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), trash, 1, 2000));
        frame.SaveTopics();
        if (!frame.Create())
            return TestChild::fail(QStringLiteral("no frame"));
        frame.SelectBox(0, 0, 1, 1, 1);
        frame.show();
        SessionEnd::Install({[&frame] { return frame.EndWithSession(); }, {}});
        QObject::connect(&frame, &CMainFrame::frameClosed, [] {
            std::printf("closed\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        QTimer::singleShot(0, &frame, [&] {
            deleteAllSending(frame, trash, [] { ::kill(::getpid(), SIGTERM); });
            std::printf("returned\n");
            std::fflush(stdout);
        });
        QApplication::exec();
    }
    std::printf("arrived %d\n", arrivedWhole(box, trash));
    forgetFrameSettings();
    return 0;
}

TEST(CloseDuringAMoveSessionTest, TheSessionsEndStopsTheMoveBetweenPapersAndThenCloses)
{
    const TestChild::Result result = TestChild::run(QStringLiteral("signalledDuringAMove"));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    QStringList lines;
    for (const QByteArray &line : result.output.split('\n')) {
        if (line == "returned" || line == "closed" || line.startsWith("arrived "))
            lines.append(QString::fromUtf8(line));
    }
    ASSERT_EQ(lines.size(), 3) << result.output.toStdString();
    EXPECT_EQ(lines[0], "returned") << "closed in the middle of the move";
    EXPECT_EQ(lines[1], "closed");
    const int arrived = lines[2].mid(8).toInt();
    EXPECT_GE(arrived, kSentAfter) << lines[2].toStdString();
    EXPECT_LT(arrived, kPapers) << "the move went on after the signal";
}
