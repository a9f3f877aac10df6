#include "platform/gui/SessionEnd.h"

#include "common/Names.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestChild.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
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
    const int signal = args.value(0) == QLatin1String("SIGHUP") ? SIGHUP
        : args.value(0) == QLatin1String("SIGINT")              ? SIGINT
                                                                : SIGTERM;
    const bool refuse = args.contains(QStringLiteral("refuse"));
    // A test run from a background job of a script inherits SIGINT ignored:
    // only "ignored" asks for that.
    ::signal(signal, args.contains(QStringLiteral("ignored")) ? SIG_IGN : SIG_DFL);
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

// A program whose close is refused twice (it holds what it can keep
// nowhere yet) as SIGTERM comes; meanwhile its user opens a question and
// answers it Yes 4.5 s after the signal. It prints what happened, in order,
// and how long after the signal the close went through.
VOPA_TEST_CHILD(refusedAtFirst)
{
    ::signal(SIGTERM, SIG_DFL);
    QApplication::setQuitOnLastWindowClosed(false);
    SessionEnd::Catch();
    QString said;
    int closes = 0;
    QElapsedTimer signalled;
    SessionEnd::Install({[&] {
                             said += QStringLiteral(" close");
                             if (++closes < 3)
                                 return false;
                             said += QStringLiteral(" after %1").arg(signalled.elapsed() / 1000);
                             QCoreApplication::quit();
                             return true;
                         },
                         {}});
    QTimer::singleShot(0, [&] {
        signalled.start();
        ::kill(::getpid(), SIGTERM);
    });
    QTimer::singleShot(1000, [&] {
        QTimer::singleShot(3500, [] {
            if (auto *box = QApplication::activeModalWidget()) {
                for (QAbstractButton *button : box->findChild<QDialogButtonBox *>()->buttons()) {
                    if (box->findChild<QDialogButtonBox *>()->buttonRole(button) == QDialogButtonBox::YesRole)
                        button->click();
                }
            }
        });
        said += Prompt::AskYesNo(nullptr, QStringLiteral("asked by the user"), Prompt::No) ? QStringLiteral(" yes")
                                                                                           : QStringLiteral(" no");
    });
    QTimer::singleShot(20000, [&] {
        said += QStringLiteral(" waited");
        QCoreApplication::quit();
    });
    QApplication::exec();
    std::printf("%s\n", qPrintable(said));
    return 0;
}

TEST(SessionEndTest, ARefusedCloseIsAskedAgainEveryThreeSecondsOnceTheUserIsAskedNothing)
{
    // Refused at the signal, asked again at 3 s while the user's question
    // waits: not then, nor is the question answered for the user; asked
    // at 6 s, then at 9 s, when it goes through.
    const TestChild::Result result = TestChild::run(QStringLiteral("refusedAtFirst"));
    const QString said = QString::fromUtf8(result.output.trimmed().split('\n').last().trimmed());
    EXPECT_TRUE(said.startsWith(QStringLiteral("close yes close close after "))) << said.toStdString();
    const int seconds = said.section(u' ', -1).toInt();
    // Three tries 3 s apart, each of a coarse timer's (up to 5 % early).
    EXPECT_GE(seconds, 8);
    EXPECT_LT(seconds, 15);
}

TEST(SessionEndTest, TheSignalsAnswerTheQuestionAsItsEscapeKeyAndThenClose)
{
    for (const char *signal : {"SIGTERM", "SIGHUP"}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(endOf({QString::fromLatin1(signal)}), "no close");
    }
}

TEST(SessionEndTest, CtrlCEndsAsTheSessionsSignalsDoUnlessTheProgramWasStartedToIgnoreIt)
{
    EXPECT_EQ(endOf({QStringLiteral("SIGINT")}), "no close");
    const TestChild::Result ignored =
        TestChild::run(QStringLiteral("signalledWhileAsking"), {QStringLiteral("SIGINT"), QStringLiteral("ignored")});
    EXPECT_TRUE(ignored.finished);
    EXPECT_EQ(ignored.exitCode, 0) << ignored.output.toStdString();
    EXPECT_TRUE(ignored.output.contains("waited")) << ignored.output.toStdString();
    EXPECT_FALSE(ignored.output.contains("close")) << ignored.output.toStdString();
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

