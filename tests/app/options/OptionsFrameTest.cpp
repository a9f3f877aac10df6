// The options dialog in the main window: its commands and openers, one
// change on every page reaching the store, the window and a capture
// station and hook program running in a second process, the data root's
// move around the update tool, and the news ticker following its switch.

#include "tests/app/PaperRoadFixture.h"
#include "tests/app/StandInPrograms.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/options/COptionDlgEx.h"
#include "app/options/COptionDlgEx_Tab1.h"
#include "app/options/COptionDlgEx_Tab2.h"
#include "app/options/COptionDlgEx_Tab3.h"
#include "app/options/COptionDlgEx_Tab4.h"
#include "app/options/COptionDlgEx_Tab5.h"
#include "app/options/COptionDlgEx_Tab6.h"
#include "app/options/COptionDlgEx_Tab7.h"
#include "app/outside/OutsideLinks.h"
#include "common/CommandIds.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CCloseBtn.h"
#include "panes/CEditAdBar.h"
#include "platform/HookKeyTable.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "tests/support/TestChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

namespace {

// Prints a line for every message it is given, as the second process's
// capture station and hook program.
class NoticeRecorder : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        const auto *message = static_cast<WindowMessageEvent *>(event);
        QTextStream out(stdout);
        switch (message->message()) {
        case WM_COMMAND:
            out << "hooker " << message->wParam() << Qt::endl;
            break;
        case WM_VOPA_RELOADHOTKEYS: {
            // What the station reads when it is told: OK wrote before it told.
            const HOOKKEYDATA first = HookKeyTable::LoadHookKeys()[0];
            out << "hotkeys " << first.vk << ' ' << first.modifier << Qt::endl;
            break;
        }
        case WM_VOPA_RELOADCHARSET:
            out << "charset " << __GetProfileInt("Setting", "DefaultCharset", -1) << Qt::endl;
            break;
        default:
            break;
        }
        // Returning true marks every window message as handled, including the ones that no case
        // prints.
        return true;
    }
};

} // namespace

// Runs in the second process that TestChild::start launches. It registers two endpoints: the
// capture station, found by title with no class, and the hook program, found by class and title.
// Both feed a NoticeRecorder, so this one process prints whatever the options dialog sends to
// either program.
VOPA_TEST_CHILD(runningStation)
{
    NoticeRecorder station;
    IpcEndpoint stationWindow(QString(), VopaNames::kDadidedTitle, &station);
    NoticeRecorder hooker;
    IpcEndpoint hookerWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle, &hooker);
    // The station's window id goes into the named block so the frame can find it. If writing
    // fails, the child exits with 2 before printing ready, and the parent's "ready" check fails.
    if (!NamedBlock::writeWindowId(VopaNames::kDadidedMap, stationWindow.id()))
        return 2;
    // This is printed only after both endpoints exist and the id is written. The parent waits for
    // this line before opening the dialog, so nothing is sent to a window that is not yet
    // registered.
    QTextStream(stdout) << "ready" << Qt::endl;
    // The event loop runs until the parent kills the process; it never ends by itself.
    return QCoreApplication::exec();
}

namespace {

// A running update tool: SC_CLOSE ends it.
class UpdateToolWindow : public QObject
{
public:
    // Registers under the update tool's class so the frame finds a running update tool while this
    // object lives.
    UpdateToolWindow() : m_endpoint(VopaNames::kRennowClass, QStringLiteral("Vopa"), this) {}
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        const auto *message = static_cast<WindowMessageEvent *>(event);
        // Only SC_CLOSE counts. Unregistering the endpoint makes the tool look ended to any lookup
        // after the close.
        if (message->message() == WM_SYSCOMMAND && message->wParam() == SC_CLOSE) {
            closed = true;
            m_endpoint.unregister();
        }
        return true;
    }
    // Set once the close arrives; the data-root test reads it after the options command has
    // returned.
    bool closed = false;

private:
    IpcEndpoint m_endpoint;
};

class OptionsFrameTest : public PaperRoadFixture
{
protected:
    // ASSERT_TRUE stops setup if the temporary folder could not be made; UseProgramFolder then
    // points the program folder at that folder.
    void prepare() override
    {
        ASSERT_TRUE(programs.isValid());
        UseProgramFolder(programs.path());
    }
    // The base teardown runs first. The named block and the Network section that tests wrote are
    // then removed, and the program folder is reset to empty, so the next test starts without this
    // one's state.
    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        NamedBlock::remove(VopaNames::kDadidedMap);
        VopaSet::instance().removeSection(QStringLiteral("Network"));
        UseProgramFolder({});
    }

    // The next options dialog is filled in by change and then accepted.
    void answerOptions(std::function<void(COptionDlgEx &)> change)
    {
        // Applies to the next modal dialog only. The reference dynamic_cast throws std::bad_cast
        // if that dialog is not a COptionDlgEx.
        modal.NextDialog([this, change](QDialog &dialog) {
            auto &options = dynamic_cast<COptionDlgEx &>(dialog);
            // Folders are pointed into the temporary folder before change runs, so accepting works
            // on folders the test owns.
            options.Basic()->SetFolders({programs.filePath("autostart"), programs.filePath("common"),
                                         programs.filePath("applications")});
            // The tab is read before change runs, so it is the page the opener showed, not one
            // that change switched to.
            shownTab = options.Tabs()->currentIndex();
            change(options);
            options.accept();
            // After accept() the result is QDialog::Accepted, which is handed back as the dialog's
            // exec result.
            return options.result();
        });
    }
    template <class T>
    static T *control(COptionDlgEx &dialog, int page, int id)
    {
        return dialog.Page(page)->Control<T>(id);
    }

    QTemporaryDir programs;
    // Stays -1 until an options dialog is shown, so an opener that shows no dialog fails the tab
    // check.
    int shownTab = -1;
};

} // namespace

TEST_F(OptionsFrameTest, EveryOpenerShowsItsPageAndTheWindowTakesTheOptions)
{
    CommandTable &table = frame->Commands();
    EXPECT_TRUE(table.IsEnabled(ID_OPTIONS));
    EXPECT_TRUE(table.IsEnabled(ID_DATE_OPTIONS));
    EXPECT_EQ(table.Text(ID_OPTIONS), QStringLiteral("動作設定..."));

    // Each opener is paired with the tab it must show first. The last one opens the dialog through
    // the window message the frame takes from outside, not through a command.
    const struct
    {
        std::function<void()> open;
        int tab;
    } openers[] = {
        {[&] { table.Run(ID_OPTIONS); }, 0},
        {[&] { table.Run(ID_DATE_OPTIONS); }, 1},
        {[&] { table.Run(ID_CAPTURE_OPTIONS); }, 3},
        {[&] { frame->DefWindowProc(WM_VOPA_OPENOPTIONS, 0, 0, {}, true); }, 3},
    };
    int slider = 0;
    // slider goes 1, 0, 1, 0 over the four openers, so every accept must change m_bShowSlider; a
    // value left over from the previous round would fail.
    for (const auto &opener : openers) {
        // Whichever opener it was, the window takes what OK wrote.
        slider = 1 - slider;
        answerOptions([slider](COptionDlgEx &dialog) {
            control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_TUMAMI)->setChecked(slider != 0);
        });
        opener.open();
        EXPECT_EQ(shownTab, opener.tab);
        EXPECT_EQ(frame->MainChild()->m_bShowSlider, slider);
    }
    // Exactly four dialogs were shown, one per opener, and each was the options dialog.
    EXPECT_EQ(modal.dialogs, QStringList(4, QStringLiteral("COptionDlgEx")));

    // The commands leave the link list for a new paper first.
    frame->Settings().m_bLinkBoxMode = 1;
    // An empty change still accepts. m_bLinkBoxMode was set to 1 above and must read 0 afterwards,
    // with the frame on a new paper.
    answerOptions([](COptionDlgEx &) {});
    table.Run(ID_DATE_OPTIONS);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_TRUE(frame->IsNewPaper());
}

TEST_F(OptionsFrameTest, AChangeOnEveryPageReachesTheStoreTheWindowAndTheRunningPrograms)
{
    // makeRecorder places a program at the station's path; the returned handle later gives the
    // arguments it was run with.
    const QString dadided = makeRecorder(ProgramPath(VopaNames::kDadidedProgram));
    // Starts this test binary again, running the runningStation child.
    std::unique_ptr<QProcess> station(TestChild::start(QStringLiteral("runningStation")));
    // Waits for a line or for the child to end, so a child that fails before printing ready fails
    // the next check instead of hanging.
    ASSERT_TRUE(WaitUntil([&] { return station->canReadLine() || station->state() == QProcess::NotRunning; }));
    ASSERT_EQ(station->readLine().trimmed(), "ready");
    // The date timer is off before the dialog, so the check after OK shows that accepting started
    // it.
    ASSERT_FALSE(frame->IsTimerRunning(FrameHost::kDateTimer));

    // One control on each of pages 1 to 7; each drives one store entry checked below.
    answerOptions([](COptionDlgEx &dialog) {
        control<QCheckBox>(dialog, 1, COptionDlgEx_Tab1::IDC_SYNCTASK)->setChecked(true);
        auto *dates = control<QComboBox>(dialog, 2, COptionDlgEx_Tab2::IDC_DATELIST);
        // findData selects by the stored format rather than by the shown text.
        dates->setCurrentIndex(dates->findData(QStringLiteral("%y/%m/%d")));
        control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_CHARSET)->setChecked(true);
        control<QCheckBox>(dialog, 4, COptionDlgEx_Tab4::IDC_GETAPD)->setChecked(false);
        control<QCheckBox>(dialog, 5, COptionDlgEx_Tab5::IDC_RENNOWDATE)->setChecked(true);
        control<QComboBox>(dialog, 6, COptionDlgEx_Tab6::kKeyLists[0])->setCurrentText(QStringLiteral("Q"));
        control<QComboBox>(dialog, 7, COptionDlgEx_Tab7::IDC_CHARSET)->setCurrentText(QStringLiteral("EUC-JP"));
    });
    frame->Commands().Run(ID_OPTIONS);
    ASSERT_EQ(modal.dialogs, QStringList{QStringLiteral("COptionDlgEx")});

    // The store.
    EXPECT_EQ(__GetProfileInt("Option", "SyncTask", 0), 1);
    // Each read's default differs from the expected value, so a missing key fails: SyncTask
    // defaults to 0 and must be 1, and GetApd defaults to 1 and must be 0.
    EXPECT_EQ(VopaSet::instance().getString("Setting", "Date"), QStringLiteral("%y/%m/%d"));
    EXPECT_EQ(__GetProfileInt("Option", "DisplayCharsetToTitleBar", 0), 1);
    EXPECT_EQ(__GetProfileInt("Setting", "GetApd", 1), 0);
    EXPECT_EQ(__GetProfileInt("Option", "Rennowdate", 0), 1);
    EXPECT_EQ(HookKeyTable::LoadHookKeys()[0].vk, 'Q');
    // EUC-JP on page 7 is stored as 1, the same number the station prints in its charset line
    // below.
    EXPECT_EQ(__GetProfileInt("Setting", "DefaultCharset", -1), 1);

    // The window: the editor's date is the chosen format's.
    EXPECT_EQ(frame->FormatDateString(), QStringLiteral("24/05/01"));
    // The date typed into the editor must follow the new format, not only FormatDateString.
    editor()->OnInsertDate();
    QString typed;
    editor()->GetText(typed);
    EXPECT_TRUE(typed.contains(QStringLiteral("24/05/01"))) << typed.toStdString();
    EXPECT_EQ(frame->Settings().m_bDisplayCharset, 1);
    EXPECT_TRUE(frame->IsTimerRunning(FrameHost::kDateTimer));
    QString charset;
    // Calls CFileSet's version explicitly; the name it gives back is in lower case.
    frame->CFileSet::GetDefaultCharset(charset);
    EXPECT_EQ(charset, QStringLiteral("euc-jp"));

    // The running programs, told after everything was written; the station
    // hears of its keys before its charsets.
    QByteArray output;
    // Output is accumulated because readAll may return only part of it. Waiting ends once both the
    // charset line and the hooker line have arrived.
    ASSERT_TRUE(WaitUntil([&] {
        output += station->readAll();
        return output.contains("charset") && output.contains("hooker");
    }));
    QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    // The hooker line is taken out wherever it arrived, since it comes from a separate endpoint.
    // What remains must be hotkeys, then charset, in that order.
    EXPECT_TRUE(lines.removeOne(QStringLiteral("hooker %1").arg(ID_HOOKER_RELOADKEYS)));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("hotkeys %1 0").arg(int('Q')), QStringLiteral("charset 1")}));
    // The browsers' menu entries are asked for again while the switch is
    // on; the station runs, so it is not started.
    EXPECT_EQ(recordedArguments(dadided), QStringList{QStringLiteral("/setup/option")});
    // The child never exits by itself, so it is killed and then reaped.
    station->kill();
    station->waitForFinished();
}

TEST_F(OptionsFrameTest, TheDataRootChangeMovesTheUpdateFolderAroundAClosedUpdateTool)
{
    // Records the arguments that the update tool program is run with.
    const QString rennow = makeRecorder(ProgramPath(VopaNames::kRennowProgram));
    const QString oldRoot = data.filePath("old root");
    const QString newRoot = data.filePath("new root");
    QDir().mkpath(oldRoot + "/Rennowdate");
    // The file's content is what must turn up under the new root after the move.
    write(oldRoot + "/Rennowdate/update.txt", "20240501");
    __WriteProfileString("Option", "NewTray", oldRoot);
    // A running update tool that the move has to close first.
    UpdateToolWindow running;

    answerOptions([&](COptionDlgEx &dialog) {
        control<QLineEdit>(dialog, 1, COptionDlgEx_Tab1::IDC_NEWTRAY)->setText(newRoot);
    });
    frame->Commands().Run(ID_OPTIONS);
    // The tool got SC_CLOSE, the whole folder moved and the old one is gone, and the update tool
    // program was run with exactly these two arguments.
    EXPECT_TRUE(running.closed);
    EXPECT_EQ(read(newRoot + "/Rennowdate/update.txt"), "20240501");
    EXPECT_FALSE(QDir(oldRoot + "/Rennowdate").exists());
    EXPECT_EQ(recordedArguments(rennow), (QStringList{"/version:Vopadesk", "Direct"}));
    // A successful move shows no message.
    EXPECT_TRUE(modal.texts.isEmpty());

    // A root that cannot be made: the folder stays, the boxes too, and the
    // user is told.
    write(data.filePath("a file"), "x");
    // A path under a regular file cannot be made as a folder, so this move has to fail.
    const QString blocked = data.filePath("a file/root");
    answerOptions([&](COptionDlgEx &dialog) {
        control<QLineEdit>(dialog, 1, COptionDlgEx_Tab1::IDC_NEWTRAY)->setText(blocked);
    });
    // The store is set to newRoot before Run, so the move starts from where the file now sits.
    __WriteProfileString("Option", "NewTray", newRoot);
    frame->Commands().Run(ID_OPTIONS);
    EXPECT_TRUE(QFile::exists(newRoot + "/Rennowdate/update.txt"));
    ASSERT_EQ(modal.texts.size(), 1);
    // Only the start of the message is compared: it names the update folder under newRoot and then
    // the blocked path.
    EXPECT_TRUE(modal.texts[0].startsWith(QStringLiteral("「%1」を「%2」へ").arg(newRoot + "/Rennowdate", blocked)))
        << modal.texts[0].toStdString();
    // The first topic still points at box after the failed move.
    EXPECT_EQ(frame->GetTopic(0)->GetPath(), box);
}

TEST_F(OptionsFrameTest, TheTickerFollowsItsSwitchAtOnce)
{
    __WriteProfileString("Network", "TickerHost", QStringLiteral("127.0.0.1:1"));
    // There is no ticker until its switch turns on; the host written above is in the store before
    // the dialog runs.
    ASSERT_EQ(frame->Outside().Ticker(), nullptr);
    answerOptions([](COptionDlgEx &dialog) {
        control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_SHOWADBAR)->setChecked(true);
    });
    frame->Commands().Run(ID_OPTIONS);
    ASSERT_NE(frame->Outside().Ticker(), nullptr);
    // Only the widget's existence and visibility are checked, not any connection to the host.
    EXPECT_FALSE(frame->Outside().Ticker()->isHidden());

    answerOptions([](COptionDlgEx &dialog) {
        control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_SHOWADBAR)->setChecked(false);
    });
    frame->Commands().Run(ID_OPTIONS);
    // Turning the switch off removes the ticker rather than hiding it.
    EXPECT_EQ(frame->Outside().Ticker(), nullptr);
}

TEST_F(OptionsFrameTest, TheListsCloseButtonFollowsItsSwitchAtOnce)
{
    frame->show();
    // The frame must be shown and exposed, because isVisible() is false for any child of a hidden
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The same button pointer is checked after each accept, so the button must be shown and hidden
    // in place, not replaced.
    auto *button = frame->DockBar()->titleBarWidget()->findChild<CCloseBtn *>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    answerOptions([](COptionDlgEx &dialog) {
        control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_CLOSEBTN)->setChecked(true);
    });
    frame->Commands().Run(ID_OPTIONS);
    EXPECT_TRUE(button->isVisible());

    answerOptions([](COptionDlgEx &dialog) {
        control<QCheckBox>(dialog, 3, COptionDlgEx_Tab3::IDC_CLOSEBTN)->setChecked(false);
    });
    frame->Commands().Run(ID_OPTIONS);
    EXPECT_FALSE(button->isVisible());
}
