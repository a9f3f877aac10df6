#include "platform/gui/SessionEnd.h"

#include "platform/gui/Prompt.h"
#include "tests/support/TestChild.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <cstdio>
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
