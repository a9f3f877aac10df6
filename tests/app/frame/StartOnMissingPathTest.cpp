// The program started on a path that is not there (a deleted paper, a
// symbolic link that loops, a name whose bytes are not UTF-8): the start
// says so once (for the name that is not UTF-8, that such a name does not
// open) and leaves the window where what is typed next is kept, in a box
// whose folder is there, or, where no box has its folder, in one that
// takes no typing and says why.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CIVApp.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

class StartOnMissingPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        // The boxes as a start reads them from the settings.
        CMainFrame boxes;
        for (int i = 0; i < 3; ++i)
            boxes.AddTopic(boxRecord(kNames[i], folder(i), i == 2 ? CTopic::Trash : CTopic::Ordinary, 1000 + i));
        boxes.SaveTopics();
    }

    void TearDown() override
    {
        // Qt cannot name it to remove it with the rest.
        ::unlink(badName().constData());
        forgetFrameSettings();
    }

    QString folder(int box) const { return data.filePath(QStringLiteral("box%1").arg(box)); }
    QString papers() const { return data.filePath(QStringLiteral("papers")); }
    QByteArray badName() const { return QFile::encodeName(papers()) + "/bad\xff\xfe.txt"; }

    // The paths a start is given, each missing in its own way.
    QStringList missingPaths() const
    {
        QDir().mkpath(papers());
        // A paper deleted since.
        const QString deleted = papers() + QStringLiteral("/deleted.txt");
        const QString loop = papers() + QStringLiteral("/loop.txt");
        QFile::link(loop, loop);
        // The file is there, but its name is not UTF-8: decoded, the
        // start's argument names no file.
        ::close(::open(badName().constData(), O_WRONLY | O_CREAT, 0600));
        return {deleted, loop, QString::fromLocal8Bit(badName())};
    }

    // What the start says of a path of missingPaths().
    QString told(const QString &path) const
    {
        if (path == QString::fromLocal8Bit(badName()))
            return LoadString(IDS_NON_UTF8_NAME_NOT_OPENED).arg(path);
        return LoadString(IDS_PATH_NOT_FOUND);
    }

    QTemporaryDir data;
    const QStringList kNames{QStringLiteral("Box"), QStringLiteral("Other"), QStringLiteral("ゴミ箱")};
};

} // namespace

TEST_F(StartOnMissingPathTest, TheWindowShowsABoxThatKeepsWhatIsTyped)
{
    // Which boxes have their folder, and the box the window then shows.
    const struct
    {
        QList<int> folders;
        int shown;
    } cases[] = {{{0, 1, 2}, 0}, {{1, 2}, 1}};
    for (const auto &c : cases) {
        for (const QString &path : missingPaths()) {
            SCOPED_TRACE(path.toStdString());
            for (int box = 0; box < 3; ++box) {
                if (!c.folders.contains(box))
                    QDir(folder(box)).removeRecursively();
                else
                    QDir().mkpath(folder(box));
            }
            Prompt::Script script;
            CIVApp app;
            ASSERT_TRUE(app.InitInstance({path}));
            CMainFrame *frame = app.MainFrame();
            EXPECT_EQ(script.texts, QStringList{told(path)});
            EXPECT_EQ(frame->CFolderSet::GetCurSel(), c.shown);
            EXPECT_EQ(frame->windowTitle(), kNames[c.shown] + QStringLiteral(" - Vopadesk"));
            EXPECT_TRUE(frame->IsNewPaper());

            // What is typed becomes a paper of that box.
            QTest::keyClicks(frame->Editor(), "Kept");
            QTest::keyClick(frame->Editor(), Qt::Key_Return);
            QTest::keyClicks(frame->Editor(), "typing");
            const QString kept = folder(c.shown) + QStringLiteral("/Kept.txt");
            EXPECT_TRUE(QTest::qWaitFor([&] { return TestFiles::readFile(kept) == "typing"; }, 3000));
            QFile::remove(kept);
            app.ExitInstance();
        }
    }
}

TEST_F(StartOnMissingPathTest, WithoutABoxFolderTheWindowTakesNoTypingAndSaysWhy)
{
    for (const QString &path : missingPaths()) {
        SCOPED_TRACE(path.toStdString());
        for (int box = 0; box < 3; ++box)
            QDir(folder(box)).removeRecursively();
        Prompt::Script script;
        CIVApp app;
        ASSERT_TRUE(app.InitInstance({path}));
        CMainFrame *frame = app.MainFrame();
        EXPECT_EQ(script.texts, QStringList{told(path)});
        EXPECT_EQ(frame->CFolderSet::GetCurSel(), 0);
        EXPECT_TRUE(frame->IsFolderMissing());
        EXPECT_TRUE(frame->Editor()->IsReadOnly());
        QTest::keyClicks(frame->Editor(), "lost");
        EXPECT_EQ(frame->Editor()->GetWindowText(), QString());
        app.ExitInstance();
    }
}
