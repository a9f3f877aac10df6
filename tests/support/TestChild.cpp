/*
 * Lets a test program run itself again as a child process that executes one named function.
 * Registrars fill a process-wide table of functions during static initialization. start and run
 * launch the program's own executable with the switch and the name as its first argument.
 * dispatch, called from the child's main, finds that argument, looks the function up and hands
 * back its exit code. The same file starts a foreground server with fork and exec, and checks
 * loopback ports.
 */
#include "tests/support/TestChild.h"

#include "tests/support/TestUser.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The switch and the name travel as one argument, e.g. "--vopa-test-child=writer"; sizeof kSwitch
// - 1 is the switch's length without its terminating null.
const char kSwitch[] = "--vopa-test-child=";

QHash<QString, TestChild::Function> &registry()
{
    // A function-local static exists before its first use, so Registrars in other files can insert
    // into it during static initialization.
    static QHash<QString, TestChild::Function> functions;
    return functions;
}

} // namespace

namespace TestChild {

Registrar::Registrar(const char *name, Function function)
{
    // A second registration under the same name replaces the first.
    registry().insert(QString::fromLatin1(name), function);
}

QProcess *start(const QString &name, const QStringList &args, const QProcessEnvironment &environment)
{
    auto *process = new QProcess;
    // Merged channels, so run's readAll gets stdout and stderr together, including what fail
    // prints.
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    // Called before start, so whatever it sets on the process applies to the child.
    TestUser::startAs(*process, environment);
    process->start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(kSwitch) + name} + args);
    return process;
}

Result run(const QString &name, const QStringList &args, int timeoutMs)
{
    std::unique_ptr<QProcess> process(start(name, args));
    Result result;
    // On timeout the child is killed and finished stays false, so callers can tell a hang from an
    // exit code.
    result.finished = process->waitForFinished(timeoutMs);
    if (!result.finished)
        process->kill();
    result.exitCode = process->exitCode();
    result.output = process->readAll();
    return result;
}

void expectPasses(const QString &name, int timeoutMs)
{
    const Result result = run(name, {}, timeoutMs);
    // ASSERT stops here on a timeout, so a killed child's exit code is never compared.
    ASSERT_TRUE(result.finished) << name.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

int fail(const QString &why)
{
    std::puts(qPrintable(why));
    return 1;
}

bool dispatch(int argc, char **argv, int &exitCode)
{
    if (argc < 2 || std::strncmp(argv[1], kSwitch, sizeof kSwitch - 1) != 0)
        return false;
    // The name is whatever follows the switch in the same argument.
    const QString name = QString::fromLocal8Bit(argv[1] + sizeof kSwitch - 1);
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const Function function = registry().value(name);
    // An unregistered name gives 127.
    exitCode = function ? function(args) : 127;
    return true;
}

int startServer(const QString &program, const QStringList &arguments, const QString &log)
{
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // argv points into the buffers of words, which stay alive until execv.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray output = QFile::encodeName(log);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Each start truncates the log; only the owner may read it (0600).
        const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // In the parent: the child's pid, or -1 when fork fails.
    return pid;
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose an unused port; getsockname reads it back.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    // Closing frees the port again for the server to bind.
    if (fd >= 0)
        ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

bool portAnswers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    // A blocking connect succeeds only when something listens; a refused connection gives false.
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

} // namespace TestChild
