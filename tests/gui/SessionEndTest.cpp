#include "platform/gui/SessionEnd.h"

#include "common/Names.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestChild.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// How a program's end goes, as the child prints it last.
std::string endOf(const QStringList &args)
{
    const TestChild::Result result = TestChild::run(QStringLiteral("signalledWhileAsking"), args);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return result.output.trimmed().split('\n').last().trimmed().toStdString();
}

} // namespace

// A program asks the user a question (the box open, waiting) as the
// signal comes: args are the signal, and "refuse" for a close refused the
// first time (the program holds what it could keep nowhere), or "ignored"
// for a program started with the signal ignored (nohup). It prints what
// happened, in order.
VOPA_TEST_CHILD(signalledWhileAsking)
{
    const int signal = args.value(0) == QLatin1String("SIGHUP") ? SIGHUP : SIGTERM;
    const bool refuse = args.contains(QStringLiteral("refuse"));
    if (args.contains(QStringLiteral("ignored")))
        ::signal(signal, SIG_IGN);
    // As the programs do: a message closing is no end of the program.
    QApplication::setQuitOnLastWindowClosed(false);
    SessionEnd::Catch();
    QString said;
    int closes = 0;
    SessionEnd::Install({[&] {
                             said += QStringLiteral(" close");
                             if (refuse && ++closes == 1)
                                 return false;
                             QCoreApplication::quit();
                             return true;
                         },
                         {}});
    // The user, for a question asked after a refused close: answers Yes.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [] {
        QWidget *box = QApplication::activeModalWidget();
        const auto *buttons = box ? box->findChild<QDialogButtonBox *>() : nullptr;
        for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::YesRole)
                button->click();
        }
    });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(200, [signal] { ::kill(::getpid(), signal); });
        said += Prompt::AskYesNo(nullptr, QStringLiteral("keep?"), Prompt::Yes) ? QStringLiteral(" yes")
                                                                                 : QStringLiteral(" no");
        if (!refuse)
            return;
        // Refused: the program goes on, its user answering again.
        QTimer::singleShot(300, [&] {
            user.start(50);
            said += Prompt::AskYesNo(nullptr, QStringLiteral("again?"), Prompt::No) ? QStringLiteral(" yes")
                                                                                    : QStringLiteral(" no");
            QCoreApplication::quit();
        });
    });
    QTimer::singleShot(2500, [&] {
        said += QStringLiteral(" waited");
        QCoreApplication::quit();
    });
    QApplication::exec();
    std::printf("%s\n", qPrintable(said));
    return 0;
}

TEST(SessionEndTest, TheSignalsAnswerTheQuestionAsItsEscapeKeyAndThenClose)
{
    for (const char *signal : {"SIGTERM", "SIGHUP"}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(endOf({QString::fromLatin1(signal)}), "no close");
    }
}

TEST(SessionEndTest, AProgramThatRefusesToCloseGoesOnWithItsUserAnswering)
{
    EXPECT_EQ(endOf({QStringLiteral("SIGTERM"), QStringLiteral("refuse")}), "no close yes");
}

TEST(SessionEndTest, ASignalTheProgramWasStartedToIgnoreStaysIgnored)
{
    // The question waits for its user, who never comes: the child ends
    // itself at last.
    const TestChild::Result result =
        TestChild::run(QStringLiteral("signalledWhileAsking"), {QStringLiteral("SIGHUP"), QStringLiteral("ignored")});
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.output.contains("waited")) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("close")) << result.output.toStdString();
}

// The other programs, each as it is built, while what it shows waits for
// the user: the update tool's message (no update server is set), the link
// converter's dialog, the print tool's preview of a file dropped on it.
TEST(SessionEndTest, EachProgramEndsAsItsCloseDoesWhileItsWindowWaits)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("print.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("printed") > 0);
    file.close();
    struct Program
    {
        QString name;
        QStringList args;
        QString windowClass;
    };
    const QList<Program> programs = {
        {QStringLiteral("rennow"), {QStringLiteral("/version:Vopadesk"), QStringLiteral("Direct")},
         VopaNames::kRennowClass},
        {QStringLiteral("marlisk"), {}, VopaNames::kMarliskClass},
        {QStringLiteral("qorbin"), {text}, VopaNames::kQorbinClass},
    };
    for (const Program &program : programs) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(program.name.toStdString() + " " + ::strsignal(signal));
            QProcess running;
            running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            running.start(QStringLiteral(VOPA_BIN_DIR "/") + program.name, program.args);
            ASSERT_TRUE(QTest::qWaitFor([&] { return FindWindow(program.windowClass) != 0; }, 20000));
            QTest::qWait(300);
            ASSERT_EQ(running.state(), QProcess::Running);
            ::kill(pid_t(running.processId()), signal);
            ASSERT_TRUE(running.waitForFinished(20000));
            EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(running.exitCode(), 0);
        }
    }
}

