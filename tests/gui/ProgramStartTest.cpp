#include "platform/gui/ProgramStart.h"

#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char *, QString>> values)
{
    QProcessEnvironment env;
    for (const auto &[name, value] : values)
        env.insert(QString::fromLatin1(name), value);
    return env;
}

} // namespace

TEST(ProgramStartTest, TheStandardBusStandsInOnlyWhereAutolaunchCannotWork)
{
    QTemporaryDir launcherFolder;
    TestFiles::writeScript(launcherFolder.filePath("dbus-launch"), "exit 1\n");
    const QString noLauncher = QStringLiteral("/nonexistent:/also/not/here");
    const QString display = QStringLiteral(":99");
    const QString runtime = QStringLiteral("/run/user/1000");

    struct Case
    {
        const char *what;
        QProcessEnvironment env;
        QString address;
    };
    const Case cases[] = {
        {"no address, no dbus-launch",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher}}),
         QStringLiteral("unix:path=/run/user/1000/bus")},
        {"a folder name escaped as an address value",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", QStringLiteral("/tmp/run time,1")}, {"PATH", noLauncher}}),
         QStringLiteral("unix:path=/tmp/run%20time%2c1/bus")},
        {"the desktop's address kept",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher},
                      {"DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/run/user/1000/bus")}}),
         QString()},
        {"dbus-launch installed: autolaunch can work",
         environment({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime},
                      {"PATH", noLauncher + QLatin1Char(':') + launcherFolder.path()}}),
         QString()},
        {"no display: libdbus does not autolaunch",
         environment({{"XDG_RUNTIME_DIR", runtime}, {"PATH", noLauncher}}), QString()},
        {"no runtime folder: no standard socket to name",
         environment({{"DISPLAY", display}, {"PATH", noLauncher}}), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionBusInsteadOfAutolaunch(c.env).toStdString(), c.address.toStdString()) << c.what;
}

// What follows "--" is the program's: Qt's own "-platform" there is an
// argument like any other, and every program with windows starts. Each is
// started as a user would (the print tool with a paper to print); the
// update tool ends on its own (no update server is named), the others are
// seen running by their windows.
TEST(ProgramStartTest, QtsOwnOptionsAfterTheOperandMarkAreTheProgramsArguments)
{
    // The main program starts no other program of its own.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    QTemporaryDir folder;
    const QString paper = folder.filePath(QStringLiteral("paper.txt"));
    TestFiles::writeFile(paper, "a paper to print");
    const struct
    {
        const char *program;
        QStringList first;
        QString windowClass;
        QString title;
    } programs[] = {
        {"vopa", {}, VopaNames::kFrameClass, {}},
        {"dadided", {}, {}, VopaNames::kDadidedTitle},
        {"qorbin", {paper}, VopaNames::kQorbinClass, {}},
        {"marlisk", {}, VopaNames::kMarliskClass, {}},
        {"VopaTag", {}, VopaNames::kTagClass, {}},
        {"rennow", {}, {}, {}},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.program);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VOPA_BIN_DIR "/") + QLatin1String(p.program),
                      p.first + QStringList{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("nonexistent")});
        ASSERT_TRUE(program.waitForStarted());
        const auto ownWindow = [&] {
            for (const WindowId window : FindWindows(p.windowClass, p.title)) {
                if (GetWindowProcessId(window) == program.processId())
                    return true;
            }
            return false;
        };
        const bool running = !p.windowClass.isEmpty() || !p.title.isEmpty();
        EXPECT_TRUE(WaitUntil([&] { return program.state() == QProcess::NotRunning || (running && ownWindow()); }));
        if (running) {
            EXPECT_EQ(program.state(), QProcess::Running);
            program.kill();
        }
        program.waitForFinished();
        if (!running) {
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
        }
        EXPECT_FALSE(program.readAllStandardError().contains("nonexistent"));
    }
}

// Qt's X11 platform shows a program on the display its "-display" option
// names: the program, its desktop bridge and the programs it starts belong
// to that display (the runtime folder's keys are taken from DISPLAY).
TEST(ProgramStartTest, QtsDisplayOptionIsTheProgramsDisplay)
{
    const QByteArray before = qgetenv("DISPLAY");
    const struct
    {
        QList<QByteArray> arguments;
        QByteArray display;
    } cases[] = {
        {{"vopa", "-display", ":5"}, ":5"},
        {{"vopa", "paper.txt", "--display", "host:2.0"}, "host:2.0"},
        {{"vopa", "-display"}, ":1"},              // no name follows
        {{"vopa", "--", "-display", ":6"}, ":1"}, // the program's own arguments
    };
    for (const auto &c : cases) {
        qputenv("DISPLAY", ":1");
        QList<QByteArray> arguments = c.arguments;
        QList<char *> argv;
        for (QByteArray &argument : arguments)
            argv.append(argument.data());
        int argc = int(argv.size());
        PrepareDesktopSession(argc, argv.data());
        EXPECT_EQ(qgetenv("DISPLAY"), c.display) << c.arguments.join(' ').toStdString();
    }
    if (before.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", before);
}

// Started from a text console or an ssh without -X: no DISPLAY and no
// WAYLAND_DISPLAY. Each program with windows says why it cannot start, in
// Japanese and English, and ends with a failure of its own, not killed by
// Qt's abort. A platform that needs no display still starts.
TEST(ProgramStartTest, WithoutADisplayEachProgramSaysWhyAndEndsWithAFailure)
{
    QTemporaryDir folder; // the programs' working folder: no core file of theirs lands in the tree
    const QString paper = folder.filePath(QStringLiteral("paper.txt"));
    TestFiles::writeFile(paper, "a paper");
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QString::fromLatin1(name));
    QProcessEnvironment x11Named = noDisplay;
    x11Named.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcessEnvironment waylandNamed = noDisplay;
    waylandNamed.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland;xcb"));

    const struct
    {
        const char *program;
        QStringList arguments;
        QProcessEnvironment environment;
    } starts[] = {
        {"vopa", {paper}, noDisplay},
        {"vopa", {paper}, x11Named},
        {"vopa", {paper}, waylandNamed},
        {"vopa", {paper, QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("offscreen")}, noDisplay},
        {"dadided", {}, noDisplay},
        {"qorbin", {paper}, noDisplay},
        {"marlisk", {paper}, noDisplay},
        {"rennow", {QStringLiteral("/version:Vopadesk")}, noDisplay},
        {"VopaTag", {}, noDisplay},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE((QLatin1String(start.program) + u' ' + start.arguments.join(u' ') + QStringLiteral(" QT_QPA_PLATFORM=")
                      + start.environment.value(QStringLiteral("QT_QPA_PLATFORM")))
                         .toStdString());
        QProcess program;
        program.setWorkingDirectory(folder.path());
        program.setProcessEnvironment(start.environment);
        program.start(QStringLiteral(VOPA_BIN_DIR "/") + QLatin1String(start.program), start.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("表示するディスプレイが見つからないため、起動できません"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)")));
        EXPECT_TRUE(said.contains(QStringLiteral("README の「A display」")));
        EXPECT_TRUE(said.contains(QStringLiteral("\"A display\" in the README")));
    }

    // Qt's own offscreen platform, named by its option or by the
    // environment, needs no display: the update tool, named no edition,
    // ends on its own as it does on a desktop.
    QProcessEnvironment offscreen = noDisplay;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const struct
    {
        QStringList arguments;
        QProcessEnvironment environment;
    } offscreenStarts[] = {
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, noDisplay},
        {{QStringLiteral("--platform"), QStringLiteral("offscreen:fontengine=freetype")}, x11Named},
        {{}, offscreen},
    };
    for (const auto &start : offscreenStarts) {
        SCOPED_TRACE(start.arguments.join(u' ').toStdString());
        QProcess rennow;
        rennow.setWorkingDirectory(folder.path());
        rennow.setProcessEnvironment(start.environment);
        rennow.start(QStringLiteral(VOPA_BIN_DIR "/rennow"), start.arguments);
        ASSERT_TRUE(rennow.waitForFinished(30000));
        EXPECT_EQ(rennow.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(rennow.exitCode(), 0);
        EXPECT_FALSE(rennow.readAllStandardError().contains("no display was found"));
    }
}

TEST(ProgramStartTest, QtsOwnTextsReadJapaneseWhateverTheMachinesLocale)
{
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(SpeakJapaneseInQtsOwnTexts()) << "qt6-translations-l10n is not installed";

    // A standard question, as the user sees it: its buttons' texts, less
    // their mnemonic.
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        QAbstractButton *no = nullptr;
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            buttons.append(button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))));
            if (buttons.last() == QStringLiteral("いいえ"))
                no = button;
        }
        if (no)
            no->click();
        else
            box->close();
    });
    EXPECT_FALSE(Prompt::AskYesNo(nullptr, QStringLiteral("消しますか?")));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));

    // Qt's own file dialog and the calendar's names follow.
    QFileDialog files(nullptr, QString(), QDir::tempPath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    const auto *name = files.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("ファイル名"))) << name->text().toStdString();
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("1月"));

    for (QTranslator *texts : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(texts);
        delete texts;
    }
    QLocale::setDefault(machine);
}
