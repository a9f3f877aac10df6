/*
 * Checks the HTML converter dialog from outside: the command-line switches pick its tabs and mode,
 * a hand-off list is read and deleted, dropped paths are filtered, and runs label each file and
 * add to counters that feed the final message. The fixture builds each dialog from parsed switches
 * and writes pages into a fresh temporary folder. It can also put a named pipe first in the list
 * so the worker stays inside that file until the test writes to it, which lets stopping and
 * closing be tried mid-run. The Prompt script member records every message text and supplies the
 * answers to questions.
 */
#include "linkconv/CAbsToRltDlg.h"

#include "common/MarliskList.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "linkconv/CFileBox.h"
#include "linkconv/CFileDropTarget.h"
#include "linkconv/ConvertWorker.h"
#include "linkconv/PageLibrary.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace PageLibrary;

namespace {

// Each test gets its own temporary folder, held path and prompt script, so pages, pipes and
// recorded messages never carry over between tests.
class CAbsToRltDlgTest : public testing::Test
{
protected:
    // Set before any dialog is built, so the dialog and the test's LoadString calls both read the
    // converter's table.
    void SetUp() override { StringTable::setProgram(QStringLiteral("marlisk")); }

    // Parses the switches as the program's start does; the returned pointer lets a test destroy
    // one dialog with reset() before it opens the next.
    std::unique_ptr<CAbsToRltDlg> open(const QStringList &arguments)
    {
        return std::make_unique<CAbsToRltDlg>(MarliskCommandLine::Parse(arguments));
    }

    // Writes the page into the temporary folder and returns its full path, e.g. page("a.htm")
    // gives folder/a.htm; the default body has an html tag, so a zone run converts it.
    QString page(const QString &name, const QByteArray &bytes = "<html>x</html>")
    {
        const QString path = folder.filePath(name);
        TestFiles::writeFile(path, bytes);
        return path;
    }

    QStringList paths(const CAbsToRltDlg &dialog) const
    {
        QStringList out;
        for (int row = 0; row < dialog.Files()->count(); ++row)
            out.append(dialog.Files()->PathAt(row));
        return out;
    }

    // One label per row, in list order; a row with no result yet gives an empty label.
    QStringList labels(const CAbsToRltDlg &dialog) const
    {
        QStringList out;
        for (int row = 0; row < dialog.Files()->count(); ++row)
            out.append(CFileBox::Label(dialog.Files()->ResultAt(row)));
        return out;
    }

    // A page whose reading waits until it is written: the worker is held
    // inside this file.
    QString heldPage()
    {
        held = folder.filePath(QStringLiteral("held.html"));
        // A FIFO: the worker's open and read block until a writer opens the pipe and sends data,
        // so it cannot finish this file on its own.
        EXPECT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0644), 0);
        return held;
    }
    // Waits until the worker is reading the held page.
    int waitForReader()
    {
        int fd = -1;
        const auto opened = [&] {
            // Opening the write end with O_NONBLOCK fails while no reader has the FIFO open, so
            // the first success means the worker has reached the file; -1 is returned if that
            // never happens within 30 s.
            fd = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0;
        };
        EXPECT_TRUE(QTest::qWaitFor(opened, 30000));
        return fd;
    }
    void release(int fd)
    {
        const QByteArray bytes = "<html>held</html>";
        // Closing after the write gives the reader end-of-file; these exact bytes come back after
        // the zone mark in AStoppedRunSaysSoAndGoesOnLater.
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

    void run(CAbsToRltDlg &dialog)
    {
        // The spy is made before OnOK so a RunFinished that comes quickly is still counted.
        QSignalSpy finished(&dialog, &CAbsToRltDlg::RunFinished);
        dialog.OnOK();
        ASSERT_TRUE(finished.wait(30000));
    }

    QTemporaryDir folder;
    QString held;
    // The user's answers; the messages shown are its texts.
    Prompt::Script modal;
    // A reference, so it shows every message added after the fixture was built.
    const QStringList &messages = modal.texts;
};

QStringList tabTexts(const CAbsToRltDlg &dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.Tabs()->count(); ++i)
        out.append(dialog.Tabs()->tabText(i));
    return out;
}

} // namespace

TEST_F(CAbsToRltDlgTest, TheSwitchesChooseTheTabs)
{
    const QString a = page("a.htm");
    // With /z the path argument goes into the list and only the zone tab is shown.
    auto zone = open({"/z", a});
    EXPECT_EQ(tabTexts(*zone), QStringList{QStringLiteral("セキュリティゾーンの変換")});
    EXPECT_EQ(zone->Mode(), ConvertWorker::Zone);
    EXPECT_EQ(paths(*zone), QStringList{a});
    EXPECT_EQ(zone->RunButtonText(), QStringLiteral("変換実行"));
    zone.reset();

    auto relative = open({"/i"});
    EXPECT_EQ(tabTexts(*relative), QStringList{QStringLiteral("相対パスに変換")});
    EXPECT_EQ(relative->Mode(), ConvertWorker::Relative);
    EXPECT_EQ(relative->TitleText(), LoadString(57348));
    relative.reset();

    // With no switch both tabs appear: index 0 is relative and index 1 is zone, as the mode checks
    // show.
    auto both = open({});
    EXPECT_EQ(tabTexts(*both), (QStringList{LoadString(57346), LoadString(57347)}));
    EXPECT_EQ(both->Mode(), ConvertWorker::Relative);
    both->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(both->Mode(), ConvertWorker::Zone);
    EXPECT_EQ(both->TitleText(), LoadString(57349));
}

// With the keyboard in the file list, the page keys turn the tabs as in
// the other tabbed dialogs.
TEST_F(CAbsToRltDlgTest, ThePageKeysTurnTheTabsFromTheFileList)
{
    auto dialog = open({page("a.htm")});
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Files()->setFocus();
    ASSERT_EQ(dialog->Tabs()->currentIndex(), 0);
    // From tab 0, Ctrl+Tab moves to the zone tab and Ctrl+PageDown then brings back the relative
    // tab, while the focus stays in the list.
    QTest::keyClick(dialog->Files(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->Mode(), ConvertWorker::Zone);
    QTest::keyClick(dialog->Files(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog->Mode(), ConvertWorker::Relative);
    EXPECT_TRUE(dialog->Files()->hasFocus());
}

TEST_F(CAbsToRltDlgTest, TheListFileIsReadAndDeleted)
{
    const QString list = HandOffFile::path(VopaNames::kMarliskList);
    // Of five lines, "/x/readme" has no page extension and one is empty, so three paths are kept;
    // the upper-case ".HTM" still counts. ListText keeps the whole text as it was.
    const QString text = QStringLiteral("/x/a.html\r\n/x/readme\r\n\r\n/x/page.HTM\r\n/x/b.htm\r\n");
    ASSERT_TRUE(HandOffFile::create(list, MarliskList::Encode(text)));
    auto dialog = open({"/i", list});
    EXPECT_EQ(paths(*dialog), (QStringList{"/x/a.html", "/x/page.HTM", "/x/b.htm"}));
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_EQ(dialog->ListText(), text);

    // A name without "/" is no file here; a list that is a link is not read.
    EXPECT_TRUE(paths(*open({"a.html"})).isEmpty());
    const QString target = page("target.ini");
    // The list name now points to another file; the link is neither read nor deleted.
    ASSERT_TRUE(QFile::link(target, list));
    EXPECT_TRUE(paths(*open({"/i", list})).isEmpty());
    EXPECT_TRUE(QFileInfo(list).isSymLink());
    QFile::remove(list);
}

TEST_F(CAbsToRltDlgTest, DropsAddPagesOnly)
{
    auto dialog = open({});
    CFileDropTarget drop(*dialog);
    const QString c = page("c.html");
    QDir().mkpath(folder.filePath("folder.html"));
    // A folder named like a page and a .txt file are dropped; dropping c again adds a second row,
    // so duplicates are kept.
    drop.OnDropPaths({folder.filePath("folder.html"), page("b.txt"), c});
    drop.OnDropPaths({c});
    EXPECT_EQ(paths(*dialog), (QStringList{c, c}));
}

TEST_F(CAbsToRltDlgTest, ARunLabelsTheFilesAndSumsThemUp)
{
    const QString locked = page("locked.html");
    ::chmod(QFile::encodeName(locked).constData(), 0444);
    auto dialog = open({"/z", page("a.html")});
    // A page that already carries the saved-from-url mark is labelled as already converted; "no
    // tag" below is labelled as not HTML.
    dialog->AddFile(page("marked.html", "<!-- saved from url=(0014)about:internet -->\r\n<html></html>"));
    dialog->AddFile(locked);
    dialog->AddFile(page("text.html", "no tag"));
    run(*dialog);
    EXPECT_EQ(labels(*dialog), (QStringList{"(完了)", "(変換済み)", "(失敗)", "(不正)"}));
    EXPECT_EQ(dialog->SummaryText(), QStringLiteral("【結果の説明】\n(完了)：変換に成功しました。\n"
                                                    "(失敗)：ファイルの書き込みが禁止されています。\n"
                                                    "(変換済み)：ファイルはすでに正しく変換されています。\n"
                                                    "(不正)：ファイルは正しいHTMLではありません。\n"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("変換は、一部のファイルを除いて正常に完了しました。")});
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_EQ(dialog->RunButtonText(), QStringLiteral("変換実行"));

    // The next run passes over the converted file and adds to the counters.
    run(*dialog);
    // Only the locked file fails again, so failures go from 1 to 2; the converted count stays at
    // 1.
    EXPECT_EQ(dialog->Counts()[kConverted], 1);
    EXPECT_EQ(dialog->Counts()[kFailed], 2);
    // A tab change clears every label and counter.
    dialog->RefreshTab();
    EXPECT_EQ(labels(*dialog), QStringList(4, QString()));
    EXPECT_EQ(dialog->Counts()[kFailed], 0);
}

TEST_F(CAbsToRltDlgTest, FinalMessages)
{
    const auto counts = [](std::initializer_list<std::pair<int, int>> set) {
        // Ten slots indexed by result code, zero where no count is given: counts({{kConverted,
        // 3}}) holds 3 at kConverted only.
        std::vector<int> c(10, 0);
        for (auto [code, n] : set)
            c[size_t(code)] = n;
        return c;
    };
    struct Case
    {
        bool stopped, error;
        std::vector<int> counts;
        int id;
        Prompt::Icon icon;
    };
    // A stop wins over a failure (id 2), an error wins over a converted file (id 5), and empty
    // counts or counts only of code 4 give the same id and icon as an all-converted run.
    const Case cases[] = {
        {true, false, counts({{kFailed, 1}}), 2, Prompt::InformationIcon},
        {false, false, counts({{kNoImageFolder, 1}, {kConverted, 2}}), 3, Prompt::NoIcon},
        {false, false, counts({{kConverted, 3}}), 6, Prompt::InformationIcon},
        {false, false, counts({}), 6, Prompt::InformationIcon},
        {false, false, counts({{kFailed, 1}, {kConverted, 2}}), 4, Prompt::InformationIcon},
        {false, false, counts({{kFailed, 1}, {kNotHtml, 2}}), 5, Prompt::NoIcon},
        {false, true, counts({{kConverted, 1}}), 5, Prompt::NoIcon},
        {false, false, counts({{4, 1}}), 6, Prompt::InformationIcon},
    };
    for (const Case &c : cases) {
        const CAbsToRltDlg::FinalMessage m = CAbsToRltDlg::FinalMessageOf(c.stopped, c.error, c.counts);
        EXPECT_EQ(m.id, c.id);
        EXPECT_EQ(m.icon, c.icon);
    }
    // Result 4 has no line of its own.
    EXPECT_EQ(CAbsToRltDlg::Summary(counts({{4, 2}})), QStringLiteral("【結果の説明】\n"));
}

TEST_F(CAbsToRltDlgTest, AStoppedRunSaysSoAndGoesOnLater)
{
    // The held page is first in the list, so the worker blocks on it before touching the four
    // pages added below.
    auto dialog = open({"/z", heldPage()});
    for (int i = 0; i < 4; ++i)
        dialog->AddFile(page(QStringLiteral("p%1.html").arg(i)));
    QSignalSpy finished(dialog.get(), &CAbsToRltDlg::RunFinished);
    dialog->OnOK();
    const int fd = waitForReader();
    // A second OnOK while running asks for a stop; IsBusy turns false at once, before the worker
    // has left the held file.
    dialog->OnOK(); // stop
    EXPECT_FALSE(dialog->IsBusy());
    dialog->OnOK(); // no second run while the first is ending
    release(fd);
    ASSERT_TRUE(finished.wait(30000));
    // The file in progress was finished; the others wait.
    EXPECT_EQ(messages, QStringList{LoadString(2)});
    EXPECT_EQ(labels(*dialog), (QStringList{"(完了)", "", "", "", ""}));
    EXPECT_EQ(dialog->Counts()[kConverted], 1);
    run(*dialog);
    // The four pages left waiting are converted, taking the total from 1 to 5.
    EXPECT_EQ(dialog->Counts()[kConverted], 5);
    EXPECT_EQ(TestFiles::readFile(held), ConvertWorker::ZONE_MARK + "<html>held</html>");
}

// Closing the dialog during a run stops the worker and waits for it before
// anything goes.
TEST_F(CAbsToRltDlgTest, ClosingDuringARunStopsAndJoinsTheWorker)
{
    auto dialog = open({"/z", heldPage()});
    dialog->AddFile(page(QStringLiteral("p.html")));
    dialog->OnOK();
    EXPECT_TRUE(dialog->IsRunning());
    const int fd = waitForReader();
    // The write comes from another thread after 50 ms, so the worker is released while reject() is
    // waiting for it; done on this thread after reject(), it would never arrive.
    std::thread writer([this, fd] {
        QThread::msleep(50);
        release(fd);
    });
    dialog->reject();
    writer.join();
    EXPECT_FALSE(dialog->IsRunning());
    dialog.reset();
    // Lets anything still queued run, to show no message follows the closed dialog.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CAbsToRltDlgTest, MessagesFromTheMainProgram)
{
    auto dialog = open({"/i"});
    const WindowId marlisk = FindWindow(VopaNames::kMarliskClass);
    ASSERT_EQ(marlisk, dialog->Endpoint()->id());

    // A new list for the zone mode: read, deleted, and its tab selected.
    const QString list = HandOffFile::path(VopaNames::kMarliskList);
    ASSERT_TRUE(HandOffFile::create(list, MarliskList::Encode(QStringLiteral("/y/new.html\r\n"))));
    // With a last argument of 1 the new list lands in the zone tab, as the checks below show.
    ASSERT_TRUE(PostMessage(marlisk, WM_VOPA_CONVLIST, 0, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(paths(*dialog), QStringList{"/y/new.html"});
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_EQ(tabTexts(*dialog), (QStringList{LoadString(57346), LoadString(57347)}));
    EXPECT_EQ(dialog->Mode(), ConvertWorker::Zone);

    // Topmost follows the main program only for a converter it started.
    dialog->OnConvActivate(1);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    dialog->OnConvActivate(0);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // Opened without a switch, the dialog ignores the main program's activation.
    auto plain = open({});
    plain->OnConvActivate(1);
    EXPECT_FALSE(plain->windowFlags() & Qt::WindowStaysOnTopHint);
}

// The restart writes the list again, leaves the way free for the new
// instance and starts it with the same switch.
TEST_F(CAbsToRltDlgTest, TheRestartStartsTheConverterAgain)
{
    const QString list = HandOffFile::path(VopaNames::kMarliskList);
    ASSERT_TRUE(HandOffFile::create(list, MarliskList::Encode(QStringLiteral("/x/a.html\r\n"))));
    auto dialog = open({"/z", list});
    QStringList restartedWith;
    // Records the arguments instead of starting a process and reports success.
    dialog->SetRestarter([&](const QStringList &arguments) {
        restartedWith = arguments;
        return true;
    });
    // Answering No to the restart question leaves the restarter uncalled.
    modal.NextAnswer(Prompt::No);
    dialog->OnConvLanguage();
    EXPECT_TRUE(restartedWith.isEmpty());

    modal.NextAnswer(Prompt::Yes);
    dialog->OnConvLanguage();
    // The same switch and list path are passed on; the list is written again with its encoded
    // content and the dialog's endpoint can no longer be found, so the new instance can take the
    // name. Message 57345 was shown for both questions.
    EXPECT_EQ(restartedWith, (QStringList{"/z", list}));
    EXPECT_EQ(TestFiles::readFile(list), MarliskList::Encode(QStringLiteral("/x/a.html\r\n")));
    EXPECT_EQ(FindWindow(VopaNames::kMarliskClass), 0u);
    EXPECT_EQ(messages, QStringList(2, LoadString(57345)));
}

// Each result code maps to a fixed label and colour; codes 0 and 4 have no label.
TEST(CFileBoxTest, LabelsAndColours)
{
    StringTable::setProgram(QStringLiteral("marlisk"));
    const struct
    {
        int result;
        const char16_t *label;
        QColor colour;
    } cases[] = {
        {kFailed, u"(失敗)", QColor(255, 0, 0)},     {kConverted, u"(完了)", QColor(0, 0, 255)},
        {kNoImages, u"(画像なし)", QColor(0, 0, 150)}, {kAlreadyConverted, u"(変換済み)", QColor(0, 0, 150)},
        {kNotHtml, u"(不正)", QColor(255, 128, 255)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CFileBox::Label(c.result), QString::fromUtf16(c.label));
        EXPECT_EQ(CFileBox::LabelColor(c.result), c.colour);
    }
    EXPECT_TRUE(CFileBox::Label(0).isEmpty());
    EXPECT_TRUE(CFileBox::Label(4).isEmpty());
}
